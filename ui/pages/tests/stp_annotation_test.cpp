// The header-and-footer dialog as a user meets it, opened over a document tab
// of the sample printer: the texts' lines, a text chosen and placed, a double
// click, a face chosen, a model without the texts; and the lock: the
// restriction bit, the machine-key probe, the lock value, the shell's
// preferences window.
#include "pages/tests/bas_testing.h"
#include "tests/uut_testing.h"

#include "pages/pap_source.h"
#include "pages/stp_annotation.h"

#include "controls/ctl_button.h"
#include "engine/pge.h"
#include "itm.h"
#include "itm_ids.h"

#include "plt/registry.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using bastests::g_looks;

// Every control the lock disables.
const int kLockedControls[] = {1578, 1369, 1603, 1604, 1605, 1606, 1607, 1608, 1609, 1610,
                               1611, 1612, 1613, 1587, 1581, 1583, 1584, 1585, 1614};

// How the dialog is opened: the sheet's restriction word, whether the user may
// write the machine key, the lock value (-1: as the model gives it), the
// shell's preferences window as the sheet's host, a fault of the settings library.
struct Opening {
    // The test tables fill Opening by position, as in {STP_RESTRICT_ANNOTATION, "0", 1, false,
    // "get:5138"}, so the order of the fields is part of each case. A new field belongs at the
    // end.
    WORD restrictions = 0;
    const char *admin = "1";
    // Open writes only values from 0 up, so 0 is a lock value set on purpose and not the same as
    // leaving the default.
    int lock = -1;
    // Changes two things together in Open: the caption of the host window and the sheet's mode.
    bool shell = false;
    // In force only while the dialog runs. The tab's opening before it and the copying of the
    // settings after it work without the fault.
    std::string fault;
    // Runs last before the dialog, so a counted failure such as plt_FailRegistryWrite(2, ...)
    // starts counting at the dialog's own writes and not at those of the tab's opening.
    std::function<void()> armed;
    bool editable = true;
};

// Runs the dialog whole and looks at it from two sides: Control and Lines read the pictures the
// script took while it was open, After and AfterText read the settings copy kept once it had
// ended.
class AnnotationDialogTest : public bastests::PagesFixture {
protected:
    void TearDown() override
    {
        // Both are set through global calls, and a failed ASSERT can leave a test before it has
        // undone them. Without the reset they would reach the next test.
        plt_SetSetting("brennamod_fault", "");
        plt_FailRegistryWrite(0, 0);
        pge_FreeSettingsCopy(&after_);
        PagesFixture::TearDown();
    }

    // Opens the dialog from the paper-source tab through its descriptor, as
    // the button of a tab would, with the script acting on it; the dialog's
    // answer, -1 when it did not open. The settings it left are in after_.
    INT_PTR Open(const std::string &script, const Opening &o = {})
    {
        // A test may call Open in a loop, so the copy of the round before is released first.
        pge_FreeSettingsCopy(&after_);
        std::string why;
        // The script has to be in place before the dialog opens, because the dialog runs inside
        // ctl_RunSubDialog further down. A script that is refused gives the same -1 as a dialog
        // that did not open.
        if (!plt_SetDesktopScript("dialog 536\n" + script, &why))
            return -1;
        HWND host = CreateWindowExW(0, u"Static", o.shell ? u"brenna Pages Printing Preferences" : u"Application",
                                    WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 400, 300, Owner(), nullptr,
                                    (HINSTANCE)0x400000, nullptr);
        bastests::TabWindow tab;
        INT_PTR answer = -1;
        if (host && tab.Open(Printer(), host, PGE_LIST_DOCUMENT, 521, pap_PaperSourcePageProc, o.editable)) {
            SheetState *sheet = tab.session->sheet;
            // The dialog is in no sheet's list: its page joins this sheet's table.
            sheet->pageCache->table->pages[STP_PAGE_ANNOTATION] = &stp_AnnotationPage;
            // The restriction word, the sheet mode, the admin setting and the lock value are put
            // in place on the open tab, before the dialog is run and looks at them.
            sheet->restrictions = o.restrictions;
            if (o.shell)
                sheet->sheetMode = PGE_SHEET_USER_DEFAULT;
            plt_SetSetting("admin", o.admin);
            // Written to the session's current settings, the same ones that are copied to after_
            // at the end. The settings fault is not yet set here, so this write is not touched by
            // it.
            if (o.lock >= 0)
                itm_SetTypedValue(tab.session->current.document, tab.session->current.device, (WORD)ITEM_LOCK,
                                  ITEM_TYPE_BYTE, (ULONGLONG)o.lock);
            ShowWindow(tab.window, SW_SHOW);
            // Activates the tab as a property sheet would, with a PSN_SETACTIVE notification that
            // names the host as its sender.
            NMHDR header = {};
            header.hwndFrom = host;
            header.code = (UINT)PSN_SETACTIVE;
            SendMessageW(tab.window, WM_NOTIFY, 0, (LPARAM)&header);
            // Descriptor, spec, action and row point to one another and live on this stack frame.
            // That is enough because ctl_RunSubDialog returns only after the dialog has ended.
            SubDialogDescriptor dialog = {STP_TEMPLATE_ANNOTATION, stp_AnnotationDlgProc, STP_PAGE_ANNOTATION,
                                          PGE_NONE, 0};
            SubDialogSpec subDialog = {&dialog, 0, 0};
            ButtonAction action = {CTL_ACTION_SUB_DIALOG, &subDialog};
            ControlRow row = {PGE_PAGE_CONTROL, 0, nullptr, PGE_KIND_BUTTON, nullptr, &action, PGE_NONE, PGE_NONE,
                              nullptr};
            MessageContext context;
            pge_InitContext(&context, tab.window, host, 2, WM_COMMAND, PGE_HANDLER_PAGE);
            plt_SetSetting("brennamod_fault", o.fault);
            if (o.armed)
                o.armed();
            ctl_RunSubDialog(tab.window, &context, &row, &action);
            plt_SetSetting("brennamod_fault", "");
            // The result comes from the desktop log, matched by template and the text "ended". The
            // last match wins and no match leaves -1, so a log kept from an earlier round could
            // answer for a dialog that never opened; loops clear it first.
            for (const PltDesktopEvent &e : plt_DesktopLog())
                if (e.kind == "dialog" && e.id == STP_TEMPLATE_ANNOTATION && e.text == "ended")
                    answer = (INT_PTR)e.result;
            pge_FreeMemory(pge_GetChangedIds(&context));
            // The copy has to be taken before tab.Close(), while the session that holds the
            // current settings is still open.
            if (pge_AllocSettingsCopy(&after_))
                pge_CopySettings(&after_, &tab.session->current);
        }
        // The tab goes before the host window it was opened on.
        tab.Close();
        if (host)
            DestroyWindow(host);
        return answer;
    }

    LONG After(WORD item, WORD type = ITEM_TYPE_DWORD)
    {
        // The cast to a signed LONG lets the tests compare with plain integer constants. It keeps
        // the low 32 bits, enough for the flags, bytes and words read here.
        return (LONG)itm_GetTypedValue(after_.document, after_.device, item, type);
    }
    std::u16string AfterText(WORD item)
    {
        // A string item comes back as a pointer carried in the number. The text is copied out of
        // after_, and a null pointer reads as an empty text.
        const WCHAR *text = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(after_.document, after_.device, item,
                                                                         ITEM_TYPE_STRING);
        return text ? text : u"";
    }
    static const bastests::Look::Control &Control(const std::string &look, int id)
    {
        // An unknown picture or control answers with this shared default, so the returned
        // reference stays valid and the lookup adds no empty entry to g_looks.
        static const bastests::Look::Control none;
        auto found = g_looks.find(look);
        if (found == g_looks.end() || !found->second.controls.count(id))
            return none;
        return found->second.controls.at(id);
    }
    static std::vector<std::u16string> Lines(const std::string &look) { return Control(look, 1578).choices; }

    SettingsCopy after_ = {};
};

TEST_F(AnnotationDialogTest, TextsAreChosenPlacedAndTurnedOnByDoubleClick)
{
    Install("brc5150");
    const std::string script = "picture start\n"
                               "select 1578 #3\ncheck 1369\ncheck 1607\npicture placed\n"
                               "dblclick 1578 #0\npicture doubled\n"
                               "select 1578 #0\ncheck 1604\nclick 1092\n";
    ASSERT_NE(Open(script), -1);
    // The message after << is built only when the check fails, so element 0 is read only when the
    // list has one.
    EXPECT_TRUE(plt_DesktopTrouble().empty()) << plt_DesktopTrouble()[0].text;
    // Each line has three columns parted by tabs: the text, its state and its place. The place
    // stays empty while the text is not printed, hence the tab at the end.
    std::vector<std::u16string> start = {
        u"User name\tNot printed\t",   u"User and computer name\tNot printed\t", u"Document name\tNot printed\t",
        u"Page number\tNot printed\t", u"Date\tNot printed\t",                   u"Time\tNot printed\t"};
    EXPECT_EQ(Lines("start"), start);
    EXPECT_EQ(Control("start", 1578).selected, 0) << "the first text is the current one";
    EXPECT_EQ(Lines("placed")[3], u"Page number\tPrinted\tBottom centre");
    EXPECT_EQ(Control("placed", 1578).selected, 3);
    EXPECT_EQ(Lines("doubled")[0], u"User name\tPrinted\tTop left") << "a double click turns the text on";
    EXPECT_EQ(Lines("doubled")[3], u"Page number\tPrinted\tBottom centre");
    EXPECT_EQ(After(ITEM_ANNOTATION_PAGE, ITEM_TYPE_FLAG), 1);
    EXPECT_EQ(After(ITEM_ANNOTATION_VALUE_FIRST + 3, ITEM_TYPE_WORD), 0x0203);
    EXPECT_EQ(After(ITEM_ANNOTATION_USER, ITEM_TYPE_FLAG), 1);
    EXPECT_EQ(After(ITEM_ANNOTATION_VALUE_FIRST, ITEM_TYPE_WORD), 0x0201) << "the user name moved to the top centre";
    EXPECT_EQ(After(ITEM_ANNOTATION_DATE, ITEM_TYPE_FLAG), 0);
}

TEST_F(AnnotationDialogTest, AChosenFaceBringsItsFontDetails)
{
    Install("brc5150");
    ASSERT_NE(Open("picture start\nselect 1581 #1\npicture chosen\nclick 1092\n"), -1);
    EXPECT_TRUE(plt_DesktopTrouble().empty()) << plt_DesktopTrouble()[0].text;
    const std::vector<std::u16string> &faces = Control("start", 1581).choices;
    // An ASSERT, because faces[1] is read below. The script's "#1" counts from 0, so it picks that
    // same entry.
    ASSERT_GE(faces.size(), 2u);
    for (const std::u16string &face : faces)
        EXPECT_NE(face.substr(0, 1), u"@") << "vertical faces are not offered";
    EXPECT_EQ(AfterText(ITEM_ANNOTATION_FACE_NAME), faces[1]);
    EXPECT_EQ(Control("chosen", 1581).text, faces[1]);
    // The details of the chosen family: no width, not underlined, the face in the font itself.
    EXPECT_EQ(After(ITEM_ANNOTATION_FONT_WIDTH, ITEM_TYPE_INT), 0);
    EXPECT_EQ(After(ITEM_ANNOTATION_FONT_BYTES, ITEM_TYPE_BYTE), 0);
    WORD type = 0;
    DWORD size = 0;
    ValueSlot font = {};
    ASSERT_EQ(itm_GetValue(ITEM_ANNOTATION_FONT, after_.document, after_.device, &type, &size, &font), ITM_STATUS_OK);
    // The slot's pointer may be read as a LOGFONTW only once the type is known to be
    // ITEM_TYPE_LOGFONT, so a wrong type has to end the test here.
    ASSERT_EQ(type, ITEM_TYPE_LOGFONT);
    EXPECT_EQ(std::u16string(static_cast<const LOGFONTW *>(font.pointer)->lfFaceName), faces[1]);
}

TEST_F(AnnotationDialogTest, WithoutAnyTextTheListShowsItsNote)
{
    Install("brk2040");
    ASSERT_NE(Open("picture shown\nclick 1091\n"), -1);
    EXPECT_EQ(Lines("shown"), std::vector<std::u16string>{u"(No settings to show)"});
}

TEST_F(AnnotationDialogTest, LockedForUsersWhoMayNotWriteMachineSettings)
{
    Install("brc5150");
    struct Case {
        const char *what;
        Opening opening;
        bool locked;
    } cases[] = {
        {"the bit clear never locks", {0, "0", 1}, false},
        {"a user who can write the machine key edits", {STP_RESTRICT_ANNOTATION, "1", 1}, false},
        {"locked by the lock value", {STP_RESTRICT_ANNOTATION, "0", 1}, true},
        {"a lock value of 0", {STP_RESTRICT_ANNOTATION, "0", 0}, false},
        {"a lock value that cannot be read", {STP_RESTRICT_ANNOTATION, "0", 1, false, "get:5138"}, false},
        {"the shell's window skips the probe", {STP_RESTRICT_ANNOTATION, "1", 1, true}, true},
        {"the shell's window with a lock value of 0", {STP_RESTRICT_ANNOTATION, "1", 0, true}, false},
    };
    for (const Case &c : cases) {
        plt_ClearDesktopLog();
        // Without this, a picture missing in one case would be answered by the picture of the same
        // name from the case before.
        g_looks.clear();
        // The double click the list sends, then one as a user tries it.
        ASSERT_NE(Open("picture shown\ncommand 1578 2\npicture after\ndblclick 1578 #0\nclick 1092\n", c.opening),
                  -1)
            << c.what;
        for (int id : kLockedControls)
            EXPECT_EQ(Control("shown", id).enabled, !c.locked) << c.what << ": control " << id;
        EXPECT_TRUE(Control("shown", 1092).enabled) << c.what << ": OK stays";
        ASSERT_FALSE(Lines("after").empty()) << c.what;
        EXPECT_EQ(Lines("after")[0], c.locked ? u"User name\tNot printed\t" : u"User name\tPrinted\tTop left")
            << c.what;
        // Refusal tells how the script's own double click fared: "disabled" when locked, empty
        // when it went through.
        EXPECT_EQ(Refusal(1578), c.locked ? "disabled" : "") << c.what;
        // Unlocked, each double click turned the user name over: off again.
        EXPECT_EQ(After(ITEM_ANNOTATION_USER, ITEM_TYPE_FLAG), 0) << c.what;
        EXPECT_EQ(plt_DumpRegistry("HKLM").find("WriteCheck"), std::string::npos) << c.what << ": no probe value stays";
    }
}

TEST_F(AnnotationDialogTest, AProbeValueThatCannotBeDeletedIsTraced)
{
    Install("brc5150");
    // The trace log has to be on before the dialog opens, or the message looked for below would
    // not be recorded.
    ASSERT_TRUE(uuttest::TraceLogOn());
    Opening opening = {STP_RESTRICT_ANNOTATION, "1", 1};
    // The first probe's write goes through, its delete fails.
    opening.armed = [] { plt_FailRegistryWrite(2, ERROR_ACCESS_DENIED); };
    ASSERT_NE(Open("picture shown\nclick 1092\n", opening), -1);
    // The probe's answer hangs on the write alone; the failed delete is traced but does not lock
    // the dialog.
    EXPECT_TRUE(Control("shown", 1578).enabled) << "the user wrote the machine key: the dialog is editable";
    EXPECT_NE(uuttest::TraceLogText(Root()).find("write-check value under HKEY_LOCAL_MACHINE cannot be deleted (error 5)"),
              std::string::npos)
        << uuttest::TraceLogText(Root());
    EXPECT_EQ(plt_DumpRegistry("HKLM").find("WriteCheck"), std::string::npos) << "a later probe deletes it";
}

TEST_F(AnnotationDialogTest, OnAReadOnlySheetThePlacesFrameAndLabelsGoWithTheRadios)
{
    Install("brc5150");
    // The restriction word stays 0, so the lock plays no part and the controls are disabled by the
    // read-only sheet alone.
    Opening opening;
    opening.editable = false;
    ASSERT_NE(Open("picture shown\ncommand 1578 2\npicture after\nclick 1092\n", opening), -1);
    for (int id = STP_ID_PLACE_FIRST; id <= STP_ID_PLACE_FRAME_LAST; ++id)
        EXPECT_FALSE(Control("shown", id).enabled) << "control " << id;
    ASSERT_FALSE(Lines("after").empty());
    EXPECT_EQ(Lines("after")[0], u"User name\tNot printed\t") << "a double click changes nothing on a read-only sheet";
}

// Calls the lock functions directly on a paper-source tab, without opening the dialog, so the
// three answers can be told apart: -1 the user may write the machine key, 1 locked, 0 not locked.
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
        // The lock is a single byte, copied to the start of a zeroed slot and stored with size 1.
        std::memcpy(&value, &c.lock, 1);
        itm_SetValue((WORD)ITEM_LOCK, document, device, ITEM_TYPE_BYTE, 1, &value);
        EXPECT_EQ(stp_CanWriteMachineSettings(&context), c.answer) << "admin=" << c.admin << " lock=" << (int)c.lock
                                                              << " shell=" << c.shell;
        EXPECT_EQ(plt_DumpRegistry("HKLM").find("WriteCheck"), std::string::npos) << "no probe value stays";
        HWND control = GetWindow(tab.window, GW_CHILD);
        ASSERT_NE(control, nullptr);
        // Only the answer 1 locks. Both -1 and 0 make stp_ApplyLock return 0 and leave the control
        // enabled, so a caller must not take a nonzero answer of stp_CanWriteMachineSettings for
        // locked.
        EXPECT_EQ(stp_ApplyLock(&context, control), c.answer == 1 ? 1 : 0);
        EXPECT_EQ(IsWindowEnabled(control) ? 1 : 0, c.answer == 1 ? 0 : 1);
        // The context's list of changed ids is the test's to release, once in each round.
        pge_FreeMemory(context.changedIds);
        tab.Close();
        DestroyWindow(host);
    }
}

} // namespace
