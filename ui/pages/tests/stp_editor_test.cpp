// The stamp editor as a user meets it on the colour sample: opened from a
// tab of the stamp tab's template over the document settings, driven by the
// desktop script, and read back from the settings it left and the stamp store.
#include "pages/tests/bas_testing.h"
#include "pages/tests/pap_subdialog_testing.h"

#include "pages/pap_source.h"
#include "pages/stp_editor.h"

#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "itm.h"
#include "itm_ids.h"
#include "sto_stamp.h"

#include "plt/gdi.h"
#include "plt/registry.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::u16string W(const std::string &text)
{
    return brtest::W(text);
}

class StampEditorTest : public bastests::PagesFixture {
protected:
    void SetUp() override
    {
        bastests::PagesFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Install("brc5150"));
    }
    void TearDown() override
    {
        pge_FreeSettingsCopy(&after_);
        plt_SetSetting("acp", "");
        plt_FailRegistryWrite(0, 0);
        bastests::PagesFixture::TearDown();
    }

    // Opens the editor page with the script (its "dialog 525" line added) and
    // answers how it ended (-1 when it did not show); prepare changes the
    // document settings before the tab is made, armed runs just before the
    // editor opens. The settings it left are in after_.
    INT_PTR Run(INT page, const std::string &script, const std::function<void(SettingsCopy &)> &prepare = {},
                const std::function<void()> &armed = {}, bool editable = true)
    {
        plt_ClearMessageBoxLog();
        pge_FreeSettingsCopy(&after_);
        return paptests::OpenSubDialog(Printer(), Owner(), page, script, false, &after_, PGE_UNIT_MM, prepare, armed,
                                       pge_GetStampPageLink(), editable);
    }

    std::u16string Text(WORD item)
    {
        const WCHAR *text = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(after_.document, after_.device, item,
                                                                        ITEM_TYPE_STRING);
        return text ? std::u16string(text) : std::u16string();
    }
    ULONGLONG Value(WORD item, WORD type) { return itm_GetTypedValue(after_.document, after_.device, item, type); }

    // The stored stamp of that name, false when there is none.
    bool Stored(const std::u16string &name, StampRecord *stamp)
    {
        ModelSession *model = ddd_OpenSession(Printer());
        bool found = model && sto_GetStamp(Printer(), name.c_str(), stamp, FALSE, model) == STAMP_OK;
        ddd_CloseSession(model);
        return found;
    }
    // Stores a user stamp of that name and text: the store's answer.
    INT Store(const std::u16string &name, const std::u16string &text)
    {
        StampRecord stamp;
        sto_BuildBuiltinStamp(&stamp, &STO_BUILTIN_STAMPS[0]);
        lstrcpynW(stamp.name, name.c_str(), STAMP_NAME_CHARS);
        lstrcpynW(stamp.text, text.c_str(), STAMP_TEXT_CHARS);
        ModelSession *model = ddd_OpenSession(Printer());
        INT answer = model ? sto_WriteStamp(Printer(), &stamp, model) : STAMP_BAD;
        ddd_CloseSession(model);
        return answer;
    }
    // The message boxes shown, their texts in order.
    std::vector<std::u16string> Messages()
    {
        std::vector<std::u16string> texts;
        for (const PltMessageBox &box : plt_MessageBoxLog())
            texts.push_back(box.text);
        return texts;
    }

    SettingsCopy after_ = {};
};

// Writes a text setting of a settings copy.
void PutText(SettingsCopy &settings, WORD item, const char16_t *text)
{
    ValueSlot slot = {};
    slot.pointer = (void *)text;
    itm_SetItemValue(item, settings.document, settings.device, -1, ITEM_TYPE_STRING, &slot);
}

void PutNumber(SettingsCopy &settings, WORD item, WORD type, INT number)
{
    itm_SetTypedValue(settings.document, settings.device, item, type, (ULONGLONG)(ULONG)number);
}

// A new stamp starts from the template stamp; its name follows the text typed
// first, cut to 32 bytes, and stays once the user typed a name of their own.
TEST_F(StampEditorTest, TheNameOfANewStampFollowsTheTextUntilItIsEdited)
{
    const std::string longText(40, 'x');
    struct Case {
        const char *what;
        std::string script;
        std::u16string name, text;
    } cases[] = {
        {"nothing typed keeps the template", "", u"New stamp", u"Stamp"},
        {"the text gives the name", "type 1388 Quarterly\ntab\n", u"Quarterly", u"Quarterly"},
        {"OK straight after the text names the stamp by it", "type 1388 Direct\n", u"Direct", u"Direct"},
        {"a long text gives its first 32 bytes", "type 1388 " + longText + "\ntab\n",
         std::u16string(32, u'x'), std::u16string(40, u'x')},
        {"a name typed first stays", "type 1369 Mine\ntab\ntype 1388 Other\ntab\n", u"Mine", u"Other"},
        {"the second text no longer moves the name", "type 1388 First\ntab\ntype 1388 Second\ntab\n", u"First",
         u"Second"},
        {"the focus going to Reset leaves the name to a later text", "type 1388 Quarterly\nclick 1406\ntype 1388 Later\ntab\n",
         u"Later", u"Later"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, c.script + "click 1091\n"), CTL_ACTION_CANCEL);
        // Cancel leaves the tab's settings as they were; the editor's own copy is gone with it.
        EXPECT_EQ(Text(ITEM_STAMP_NAME), u"");
        ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, c.script + "click 1408\n"), CTL_ACTION_OK);
        EXPECT_EQ(Text(ITEM_STAMP_NAME), c.name);
        EXPECT_EQ(Text(ITEM_STAMP_TEXT), c.text);
        StampRecord stamp;
        ASSERT_TRUE(Stored(c.name, &stamp));
        EXPECT_EQ(std::u16string(stamp.text), c.text);
        EXPECT_TRUE(Messages().empty());
    }
}

// In code page 932 the cut falls before a double-byte character the 32nd
// byte would split: 31 bytes.
TEST_F(StampEditorTest, TheNameIsCutBeforeASplitDoubleByteCharacter)
{
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    std::string text = "a";
    for (int i = 0; i < 16; ++i)
        text += "\xE3\x81\x82";  // U+3042, two bytes in code page 932
    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "type 1388 " + text + "\ntab\nclick 1408\n"), CTL_ACTION_OK);
    EXPECT_EQ(Text(ITEM_STAMP_NAME), u"a" + std::u16string(15, u'\u3042'));
    EXPECT_EQ(Text(ITEM_STAMP_TEXT), u"a" + std::u16string(16, u'\u3042'));
    WCHAR name[STAMP_NAME_CHARS] = {};
    // 32 single bytes fit whole.
    const std::u16string whole = u"b" + std::u16string(15, u'\u3042') + u"c";
    ASSERT_TRUE(stp_NameFromText(whole.c_str(), name));
    EXPECT_EQ(std::u16string(name), whole);
    EXPECT_FALSE(stp_NameFromText(nullptr, name));
}

// OK at a full store shows 427 and keeps the editor; a taken name asks with
// 428 (Cancel back to the name, OK replaces); the edit dialog saves its own
// name quietly; a write the store refuses, and an empty name, are told and
// keep the editor.
TEST_F(StampEditorTest, SavingAsksAtATakenNameAndKeepsTheEditorOnARefusal)
{
    const std::u16string full = W("No more stamps can be saved. Delete a stamp you no longer need, then save the stamp again.");
    const std::u16string taken = W("A stamp named Kept exists already. Do you want to replace it?");
    const std::u16string failed = W("The stamp could not be saved. Check the printer and try again.");
    ASSERT_EQ(Store(u"Kept", u"Old text"), STAMP_OK);

    // A taken name, Cancel: the editor stays, then is cancelled; the stored stamp is left.
    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "type 1369 Kept\ntab\ntype 1388 New text\ntab\nclick 1408\nbox cancel\n"
                                      "click 1091\n"),
              CTL_ACTION_CANCEL);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{taken});
    StampRecord stamp;
    ASSERT_TRUE(Stored(u"Kept", &stamp));
    EXPECT_EQ(std::u16string(stamp.text), u"Old text");

    // A taken name, OK: replaced.
    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "type 1369 Kept\ntab\ntype 1388 New text\ntab\nclick 1408\nbox ok\n"),
              CTL_ACTION_OK);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{taken});
    ASSERT_TRUE(Stored(u"Kept", &stamp));
    EXPECT_EQ(std::u16string(stamp.text), u"New text");

    // The edit dialog of the stamp, its name unchanged: saved without asking.
    auto kept = [](SettingsCopy &s) {
        PutText(s, ITEM_STAMP_NAME, u"Kept");
        PutText(s, ITEM_STAMP_TEXT, u"New text");
    };
    // (What the Stamp tab says of the document's stamp as it opens is not the editor's.)
    ASSERT_EQ(Run(STP_PAGE_EDIT_STAMP, "type 1388 Edited\ntab\nclick 1408\n", kept, [] { plt_ClearMessageBoxLog(); }),
              CTL_ACTION_OK);
    EXPECT_TRUE(Messages().empty());
    ASSERT_TRUE(Stored(u"Kept", &stamp));
    EXPECT_EQ(std::u16string(stamp.text), u"Edited");

    // The registry refuses the write: the message, the editor kept open, nothing stored.
    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "type 1388 Refused\ntab\nclick 1408\nbox ok\nclick 1091\n", {},
                  [] { plt_FailRegistryWrite(1, ERROR_ACCESS_DENIED); }),
              CTL_ACTION_CANCEL);
    plt_FailRegistryWrite(0, 0);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{failed});
    EXPECT_FALSE(Stored(u"Refused", &stamp));

    // No name: the user is asked for one and the editor stays.
    ASSERT_EQ(Run(STP_PAGE_EDIT_STAMP, "click 1408\nbox ok\nclick 1091\n"), CTL_ACTION_CANCEL);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Type a name for the stamp."});

    // 32 user stamps stored: 427, the editor kept open, nothing stored.
    INT stored = 0;
    while (stored <= MAX_STAMPS && Store(u"Stamp " + W(std::to_string(stored)), u"x") == STAMP_OK)
        ++stored;
    ASSERT_LT(stored, MAX_STAMPS) << "the store fills up at 32 stamps with the seeded and kept ones";
    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "type 1388 One too many\ntab\nclick 1408\nbox ok\nclick 1091\n"),
              CTL_ACTION_CANCEL);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{full});
    EXPECT_FALSE(Stored(u"One too many", &stamp));
}

// The custom colour opens the colour dialog on colour 1855 once every row
// takes its value, and stores the chosen colour in 1855 and 301; an entry a
// row refuses opens none. The colour choice sets 301 to the preset or 1855.
TEST_F(StampEditorTest, TheCustomColourAndTheColourChoiceSetTheStampColour)
{
    auto own = [](SettingsCopy &s) { PutNumber(s, ITEM_STAMP_OWN_COLOR, ITEM_TYPE_DWORD, (INT)RGB(1, 2, 3)); };
    plt_ClearDesktopLog();
    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "click 1424\ncolour 1a2b3c\nclick 1408\n", own), CTL_ACTION_OK);
    std::vector<PltDesktopCall> calls = plt_DesktopCalls("colour");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["flags"], "0x3") << "full open, initial colour";
    EXPECT_EQ(calls[0]["initial"], "010203");
    EXPECT_EQ(calls[0]["custom"].substr(0, 13), "ffffff ffffff");
    EXPECT_EQ(Value(ITEM_STAMP_OWN_COLOR, ITEM_TYPE_DWORD), (ULONGLONG)RGB(0x1a, 0x2b, 0x3c));
    EXPECT_EQ(Value(ITEM_STAMP_COLOR, ITEM_TYPE_DWORD), (ULONGLONG)RGB(0x1a, 0x2b, 0x3c));

    // An angle outside its range objects when the rows are asked: no colour
    // dialog. The button's mnemonic presses it with the focus left in the edit.
    plt_ClearDesktopLog();
    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "type 1397 95\ncommand 1424 0\nbox ok\nclick 1091\n", own), CTL_ACTION_CANCEL);
    EXPECT_TRUE(plt_DesktopCalls("colour").empty());
    ASSERT_EQ(Messages().size(), 1u) << "the angle's range message";

    struct Case {
        const char *choice;
        COLORREF colour;
    } cases[] = {{"Blue", 0xCC6633}, {"Black", 0x000000}, {"Custom", RGB(1, 2, 3)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, std::string("select 1372 ") + c.choice + "\nclick 1408\n", own),
                  CTL_ACTION_OK);
        EXPECT_EQ(Value(ITEM_STAMP_COLOR, ITEM_TYPE_DWORD), (ULONGLONG)c.colour);
    }
}

// Reset loads the built-in stamp of the name on the edit dialog, the template
// stamp otherwise, and keeps the name that was typed.
TEST_F(StampEditorTest, ResetLoadsTheBuiltInStampAndKeepsTheTypedName)
{
    WCHAR draft[STAMP_NAME_CHARS] = {}, draftText[STAMP_TEXT_CHARS] = {};
    StampRecord builtin;
    sto_BuildBuiltinStamp(&builtin, &STO_BUILTIN_STAMPS[2]);
    lstrcpynW(draft, builtin.name, STAMP_NAME_CHARS);
    lstrcpynW(draftText, builtin.text, STAMP_TEXT_CHARS);
    auto changed = [&](SettingsCopy &s) {
        PutText(s, ITEM_STAMP_NAME, draft);
        PutText(s, ITEM_STAMP_TEXT, u"Changed");
        PutNumber(s, ITEM_STAMP_FRAME, ITEM_TYPE_BYTE, 2);
    };
    ASSERT_EQ(Run(STP_PAGE_EDIT_STAMP, "click 1406\nclick 1408\n", changed), CTL_ACTION_OK);
    EXPECT_EQ(Text(ITEM_STAMP_NAME), std::u16string(draft));
    EXPECT_EQ(Text(ITEM_STAMP_TEXT), std::u16string(draftText));
    EXPECT_EQ(Value(ITEM_STAMP_FRAME, ITEM_TYPE_BYTE), (ULONGLONG)builtin.item302);

    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "type 1369 Typed\ntype 1388 Changed\ncheck 1392\nclick 1406\nclick 1408\n"),
              CTL_ACTION_OK);
    EXPECT_EQ(Text(ITEM_STAMP_NAME), u"Typed");
    EXPECT_EQ(Text(ITEM_STAMP_TEXT), u"Stamp");
    EXPECT_EQ(Value(ITEM_STAMP_FRAME, ITEM_TYPE_BYTE), 0u);
}

// The face chosen puts its font fields into the settings; the dialogs carry
// their titles; on a read-only sheet the position's labels follow the radios.
TEST_F(StampEditorTest, TheFaceCopiesItsFontAndTheLabelsFollowTheRadios)
{
    ASSERT_EQ(Run(STP_PAGE_NEW_STAMP, "select 1371 #1\npicture chosen\nclick 1408\n"), CTL_ACTION_OK);
    const bastests::Look &look = bastests::g_looks["chosen"];
    EXPECT_EQ(look.caption, u"New Stamp");
    std::u16string face = look.controls.at(STP_ID_FACE).text;
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(face.find(u'@'), std::u16string::npos);
    EXPECT_EQ(Text(ITEM_STAMP_FACE_NAME), face);
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    ASSERT_EQ(itm_GetValue(ITEM_STAMP_FONT, after_.document, after_.device, &type, &size, &value), ITM_STATUS_OK);
    const LOGFONTW *font = (const LOGFONTW *)value.pointer;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::u16string(font->lfFaceName), face);
    EXPECT_EQ(itm_ReadIntItem(319, after_.document, after_.device), 0) << "the list's fonts have no width";

    auto named = [](SettingsCopy &s) { PutText(s, ITEM_STAMP_NAME, u"Kept"); };
    ASSERT_EQ(Run(STP_PAGE_EDIT_STAMP, "picture read-only\nclick 1091\n", named, {}, false), CTL_ACTION_CANCEL);
    const bastests::Look &readOnly = bastests::g_looks["read-only"];
    EXPECT_EQ(readOnly.caption, u"Edit Stamp");
    bool radio = readOnly.controls.at(STP_ID_POSITION_FIRST).enabled;
    for (int id : {1385, 1367, 1386, 1387, 1365})
        EXPECT_EQ(readOnly.controls.at(id).enabled, radio) << id;
}

// The fonts alive when the script took its last picture.
size_t g_fontsShown = 0;
bool CountFonts(const std::string &name, const PltPicture &picture, std::string *reason)
{
    g_fontsShown = plt_GdiObjectCount(PLT_GDI_FONT);
    return bastests::TakeLook(name, picture, reason);
}

// The bold and italic sample fonts live while the editor shows (beside the
// dialog's own font) and go with it, whether it closes with OK or Cancel.
TEST_F(StampEditorTest, TheSampleFontsLiveWhileTheEditorShows)
{
    plt_SetPictureWriter(CountFonts);
    for (const char *close : {"click 1408\n", "click 1091\n"}) {
        SCOPED_TRACE(close);
        size_t opening = 0;
        g_fontsShown = 0;
        ASSERT_NE(Run(STP_PAGE_NEW_STAMP, std::string("picture open\n") + close, {},
                      [&] { opening = plt_GdiObjectCount(PLT_GDI_FONT); }),
                  -1);
        EXPECT_GE(g_fontsShown, opening + 3);
        size_t before = plt_GdiObjectCount(PLT_GDI_FONT);
        ASSERT_NE(Run(STP_PAGE_NEW_STAMP, close), -1);
        EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_FONT), before);
    }
}

// A font-list entry's fields go to the stamp's font items or to the header
// and footer's, each marked changed.
TEST_F(StampEditorTest, FontDetailsGoToTheStampOrTheAnnotationFont)
{
    LOGFONTW entry = {};
    entry.lfWidth = 17;
    const BYTE fields[7] = {1, 1, SHIFTJIS_CHARSET, 3, 2, 4, 0x31};
    entry.lfUnderline = fields[0];
    entry.lfStrikeOut = fields[1];
    entry.lfCharSet = fields[2];
    entry.lfOutPrecision = fields[3];
    entry.lfClipPrecision = fields[4];
    entry.lfQuality = fields[5];
    entry.lfPitchAndFamily = fields[6];
    lstrcpynW(entry.lfFaceName, u"Device Face", LF_FACESIZE);
    struct Case {
        INT annotation;
        WORD face, first, width;
    } cases[] = {{0, ITEM_STAMP_FACE_NAME, 312, 319}, {1, ITEM_ANNOTATION_FACE_NAME, 365, 372}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.annotation);
        bastests::TabWindow tab;
        ASSERT_TRUE(tab.Open(Printer(), Owner(), PGE_LIST_DOCUMENT, 521, pap_PaperSourcePageProc));
        MessageContext context = {};
        pge_InitContext(&context, tab.window, Owner(), 2, WM_COMMAND, PGE_HANDLER_PAGE);
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        ASSERT_TRUE(pge_GetSettingsPair(&context, &document, &device));
        ASSERT_EQ(stp_ApplyFontDetails(&context, &entry, c.annotation), 1);
        const WCHAR *face = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(document, device, c.face, ITEM_TYPE_STRING);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(std::u16string(face), u"Device Face");
        EXPECT_EQ(itm_ReadIntItem(c.width, document, device), 17);
        for (WORD i = 0; i < 7; ++i)
            EXPECT_EQ(itm_GetTypedValue(document, device, (WORD)(c.first + i), ITEM_TYPE_BYTE), fields[i]) << i;
        std::vector<WORD> changed;
        for (const WORD *id = pge_GetChangedIds(&context); id && *id; ++id)
            changed.push_back(*id);
        EXPECT_EQ(changed.size(), 9u);
        EXPECT_EQ(stp_ApplyFontDetails(nullptr, &entry, c.annotation), 0);
        EXPECT_EQ(stp_ApplyFontDetails(&context, nullptr, c.annotation), 0);
        pge_FreeMemory(context.changedIds);
        tab.Close();
    }
}

}  // namespace
