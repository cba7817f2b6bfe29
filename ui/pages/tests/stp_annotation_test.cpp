// The header-and-footer dialog's lock on a document tab of the sample printer:
// the restriction bit, the machine-key probe and the lock value.
#include "pages/tests/bas_testing.h"

#include "pages/pap_source.h"
#include "pages/stp_annotation.h"

#include "engine/pge.h"
#include "itm.h"
#include "itm_ids.h"

#include "plt/registry.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class AnnotationLockTest : public bastests::PagesFixture {};

TEST_F(AnnotationLockTest, RestrictionProbeAndLockValue)
{
    Install("brc5150");
    struct Case {
        WORD restrictions;
        const char *admin;
        BYTE lock;
        bool shell;  // opened by the shell's printing-preferences window
        INT answer;
    } cases[] = {
        {0, "0", 1, false, 0},                        // the bit clear never locks
        {STP_RESTRICT_ANNOTATION, "1", 1, false, -1}, // a user who can write the machine key edits
        {STP_RESTRICT_ANNOTATION, "0", 1, false, 1},  // locked by the lock value
        {STP_RESTRICT_ANNOTATION, "0", 0, false, 0},
        {STP_RESTRICT_ANNOTATION, "1", 1, true, 1},   // the shell's window skips the probe
        {STP_RESTRICT_ANNOTATION, "1", 0, true, 0},
    };
    for (const Case &c : cases) {
        // The window that opened the sheet, below the desktop's top window.
        HWND host = CreateWindowExW(0, u"Static", c.shell ? u"brenna Pages Printing Preferences" : u"Application",
                                    WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 400, 300, Owner(), nullptr,
                                    (HINSTANCE)0x400000, nullptr);
        ASSERT_NE(host, nullptr);
        bastests::TabWindow tab;
        ASSERT_TRUE(tab.Open(Printer(), host, PGE_LIST_DOCUMENT, 521, pap_PaperSourcePageProc));
        ASSERT_TRUE(plt_SetSetting("admin", c.admin));
        tab.session->sheet->restrictions = c.restrictions;
        if (c.shell)
            tab.session->sheet->sheetMode = PGE_SHEET_USER_DEFAULT;
        MessageContext context = {};
        pge_InitContext(&context, tab.window, host, 25, WM_COMMAND, PGE_HANDLER_PAGE);
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        ASSERT_TRUE(pge_GetSettingsPair(&context, &document, &device));
        ValueSlot value = {};
        std::memcpy(&value, &c.lock, 1);
        itm_SetValue((WORD)ITEM_LOCK, document, device, ITEM_TYPE_BYTE, 1, &value);
        EXPECT_EQ(stp_CanWriteMachineSettings(&context), c.answer) << "admin=" << c.admin << " lock=" << (int)c.lock
                                                              << " shell=" << c.shell;
        EXPECT_EQ(plt_DumpRegistry("HKLM").find("WriteCheck"), std::string::npos) << "no probe value stays";
        HWND control = GetWindow(tab.window, GW_CHILD);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(stp_ApplyLock(&context, control), c.answer == 1 ? 1 : 0);
        EXPECT_EQ(IsWindowEnabled(control) ? 1 : 0, c.answer == 1 ? 0 : 1);
        pge_FreeMemory(context.changedIds);
        tab.Close();
        DestroyWindow(host);
    }
}

} // namespace
