// Edit fields driven as a user drives them: typing, moving the focus, leaving
// the page, OK and Cancel.
#include "ctl_edit_testing.h"

#include "ddd_session.h"
#include "plt/system.h"
#include "plt/window.h"
#include "plt/user.h"
#include "scr.h"
#include "utf16.h"

#include <algorithm>
#include <barrier>
#include <thread>
#include <cstddef>

namespace {

using namespace edittest;

// Runs edit fields inside a real page window so each test can type, tab and notify as a user and a
// property sheet would. Open describes the fields to the world, creates the page and activates it,
// Act feeds the desktop script, and the tests then compare the window's text with the session's
// settings. A value is committed when the focus leaves its field or the page is deactivated or
// validated, so a test must cause one of these before it reads the settings.
class CtlEdit : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        // The template holds 12 edits whatever a test uses. Edits beyond the described fields have
        // no row, but Tab still stops on them.
        dialogs_ = LoadDialogs({{kEditTemplate, plt_WriteDialogTemplate(EditDialog(12))}});
        ASSERT_NE(dialogs_, nullptr);
        std::string why;
        ASSERT_TRUE(world_.Open(dialogs_, &why)) << why;
    }
    void TearDown() override
    {
        // The world sends its open pages PSN_RESET and destroys them, which needs the desktop, so
        // it closes before the base class tears down.
        world_.Close();
        DesktopFixture::TearDown();
    }
    HWND Open(const std::vector<Field> &fields)
    {
        // The fields come first, because the page procedure works on the rows and page cache built
        // here. Calling this again rebuilds the records, so pointers into the old rows end.
        EXPECT_TRUE(world_.UseFields(fields));
        HWND page = world_.OpenPage(Owner());
        EXPECT_NE(page, nullptr);
        // No sheet frame exists to activate the page, so the fixture sends the notification
        // itself.
        Notify(page, PSN_SETACTIVE);
        return page;
    }
    void Act(HWND page, const std::string &action)
    {
        std::string why;
        EXPECT_TRUE(plt_Act(page, action, &why)) << action << ": " << why;
    }
    // Builds a script action from a zero-based field index: field 1 and "246" give "type 2001
    // 246". The tests rely on typing replacing what the field showed.
    std::string Type(INT i, const std::string &text) { return "type " + std::to_string(kFirstEdit + i) + " " + text; }

    HINSTANCE dialogs_ = nullptr;
    EditWorld world_;
};


// The image shift of the colour sample (0-2500 tenths of a millimetre) in a
// field of one decimal.
const Field kShift = {ITEM_IMAGE_SHIFT_X, UUT_EDIT_NUMERIC | UUT_EDIT_FIXED_POINT | UUT_EDIT_LENGTH, 6, 1};

// Boxes shown since the count was taken.
std::vector<PltMessageBox> BoxesSince(size_t count)
{
    std::vector<PltMessageBox> log = plt_MessageBoxLog();
    // The count is capped at the log's size, so a log that has become shorter gives an empty list
    // instead of an iterator past its end.
    return std::vector<PltMessageBox>(log.begin() + (std::ptrdiff_t)std::min(count, log.size()), log.end());
}

TEST_F(CtlEdit, ANumberLeavingTheFieldIsCommittedAndAnEntryItRefusesIsNever)
{
    struct Case {
        const char *what;
        const char *typed;
        INT stored;   // what the settings hold afterwards
        bool message; // the range message shows
    };
    // One decimal means the entry is stored times ten: "25" gives 250 and "0.5" gives 5. "250.1"
    // would be 2501, one above the maximum of 2500. A refused entry leaves the starting 0.
    const Case cases[] = {
        {"a number in the range", "25", 250, false},
        {"a fraction", "0.5", 5, false},
        {"the maximum", "250.0", 2500, false},
        {"letters", "1x", 0, true},
        {"the maximum + 1", "250.1", 0, true},
        {"far above the maximum", "99999", 0, true},
        {"a sign the field refuses", "-3", 0, true},
        {"two points", "1.2.3", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND page = Open({kShift});
        // Counted after the page is open, so only boxes raised by this entry are compared.
        size_t boxes = plt_MessageBoxLog().size();
        Act(page, Type(0, c.typed));
        Act(page, "tab");
        EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), c.stored);
        EXPECT_EQ(BoxesSince(boxes).size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(world_.Text(page, 0), u"0.0") << "the stored value shows again";
        }
        // Closing sends PSN_RESET before the window goes. Each case expects to start from 0 again,
        // even after the one that stored 2500.
        world_.ClosePage(page);
    }
}

TEST_F(CtlEdit, LeavingThePageCommitsAndObjectsToARefusedEntry)
{
    HWND page = Open({kShift});
    Act(page, Type(0, "30"));
    EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);
    EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 300);
    // Activating again rewrites the field from the settings: the typed "30" was stored as 300 and
    // now shows with its decimal as "30.0".
    Notify(page, PSN_SETACTIVE);
    EXPECT_EQ(world_.Text(page, 0), u"30.0");
    // The answer is queued before the refusal, so it is ready when the box opens inside
    // PSN_KILLACTIVE.
    plt_PushMessageBoxAnswer(IDOK);
    Act(page, Type(0, "3y"));
    EXPECT_NE(Notify(page, PSN_KILLACTIVE), 0) << "a refused entry keeps the page";
    EXPECT_EQ(GetFocus(), world_.Field(page, 0)) << "the focus returns to the field";
    EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 300);
    EXPECT_EQ(world_.Text(page, 0), u"30.0");
}

TEST_F(CtlEdit, TheValidationBeforeADialogClosesCommitsOrObjects)
{
    HWND page = Open({kShift});
    // Points into the world's records and stays valid only until the next UseFields.
    const ControlRow *rows = world_.Records().rows.data();
    MessageContext context = world_.World().Context(page, kEditPage, PGE_MSG_VALIDATE);
    Act(page, Type(0, "40"));
    // A row count of 1 limits the broadcast to the edit, leaving out the two unit radio rows that
    // follow it. The result is 0 when the entry is accepted and 1 when it is refused.
    EXPECT_EQ(pge_BroadcastToControls(&context, PGE_MSG_VALIDATE, 0, 0, rows, 1, 0), 0);
    EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 400);
    Act(page, Type(0, "abc"));
    EXPECT_EQ(pge_BroadcastToControls(&context, PGE_MSG_VALIDATE, 0, 0, rows, 1, 0), 1);
    EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 400);
    // The context gathered this list over both broadcasts, so it is freed only after the second.
    pge_FreeMemory(pge_GetChangedIds(&context));
}

TEST_F(CtlEdit, CancelCommitsNothingAndRaisesNoObjection)
{
    HWND page = Open({kShift});
    const ControlRow *rows = world_.Records().rows.data();
    // One entry the field would accept and one it would refuse: neither may be stored or raise a
    // box.
    for (const char *typed : {"55", "5z"}) {
        SCOPED_TRACE(typed);
        size_t boxes = plt_MessageBoxLog().size();
        Act(page, Type(0, typed));
        // The Cancel button of a sub-dialog: the validation and the page's
        // deactivation run while its action is under way.
        MessageContext context = world_.World().Context(page, kEditPage);
        // Set before both broadcasts, since it is what sets this context apart: without it the
        // same validation commits "40" and objects to "abc" in the test above.
        pge_SetActionKind(&context, 2);
        EXPECT_EQ(pge_BroadcastToControls(&context, PGE_MSG_VALIDATE, 0, 0, rows, 1, 0), 0);
        // Built by hand and broadcast with this context. Notify would go through the page
        // procedure, which knows nothing of the action kind set here.
        PSHNOTIFY notify{};
        notify.hdr.code = (UINT)PSN_KILLACTIVE;
        EXPECT_EQ(pge_BroadcastToControls(&context, WM_NOTIFY, 0, (LPARAM)&notify, rows, 1, 0), 0);
        EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 0);
        EXPECT_TRUE(BoxesSince(boxes).empty());
        // Shows the stored value again, so the second entry does not start from the abandoned text
        // of the first.
        Notify(page, PSN_SETACTIVE);
    }
}

// The length fields of the colour sample as the sheet's length pages describe them.
std::vector<Field> LengthFields()
{
    // The order matters: tests address these fields by index, and index 1 is the horizontal image
    // shift. The binding margin alone has no decimals and a conversion value of 1.
    const WORD fixed = UUT_EDIT_NUMERIC | UUT_EDIT_LENGTH | UUT_EDIT_FIXED_POINT;
    return {
        {ITEM_BINDING_MARGIN, UUT_EDIT_NUMERIC | UUT_EDIT_LENGTH, 5, 0, 1},
        {ITEM_IMAGE_SHIFT_X, fixed, 6, 1},
        {ITEM_IMAGE_SHIFT_Y, fixed, 6, 1},
        {ITEM_MARGIN_FIRST, fixed, 6, 1},
        {ITEM_MARGIN_FIRST + 1, fixed, 6, 1},
        {ITEM_MARGIN_FIRST + 2, fixed, 6, 1},
        {ITEM_MARGIN_LAST, fixed, 6, 1},
    };
}

// Writes a number into the session's current settings, as stored before the sheet opened.
void Store(EditWorld &world, WORD item, INT value)
{
    SettingsSession *s = world.World().Session();
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    // Read first to learn the item's type, which the write below must pass. A failed assertion
    // leaves only this helper, not the calling test.
    ASSERT_EQ(itm_GetValue(item, s->current.document, s->current.device, &type, &size, &slot), 0u);
    // The whole slot is cleared because the read filled it and the copy replaces just four bytes.
    // With the low byte first, a shorter type still reads the right number.
    slot.raw = 0;
    std::memcpy(slot.bytes, &value, 4);
    ASSERT_EQ(itm_SetItemValue(item, s->current.document, s->current.device, -1, type, &slot), 1);
}

TEST_F(CtlEdit, LengthsShowTheDecimalsOfTheUnitAndNeverDrift)
{
    // Stored values that do not come back from their shown form.
    const INT stored[] = {500, 2100, 333, 1, 299, 127, 300};
    const char16_t *millimetres[] = {u"50", u"210.0", u"33.3", u"0.1", u"29.9", u"12.7", u"30.0"};
    // An inch is 254 stored units: 2100 / 254 shows as 8.27, which would convert back to 2101, so
    // rewriting an untouched field would drift. The binding margin's 500 / 254 = 1.97 is cut to
    // 1.9, not rounded to 2.0, an entry the next test sees refused.
    const char16_t *inches[] = {u"1.9", u"8.27", u"1.31", u"0.00", u"1.18", u"0.50", u"1.18"};
    std::vector<Field> fields = LengthFields();
    enum Way { kMillimetreSheet, kInchSheet, kSwitchedToInches };
    for (Way way : {kMillimetreSheet, kInchSheet, kSwitchedToInches}) {
        SCOPED_TRACE(way == kMillimetreSheet ? "millimetres" : way == kInchSheet ? "inches" : "switched to inches");
        for (size_t i = 0; i < fields.size(); ++i)
            Store(world_, fields[i].item, stored[i]);
        // Passing false restores millimetres but leaves the model's inch option set, so the third
        // pass runs with the option the second one switched on.
        world_.UseInches(way == kInchSheet);
        // Taken after the values and unit are set and before the page exists, so any later
        // difference comes from the page.
        std::vector<BYTE> before = world_.Blocks();
        HWND page = Open(fields);
        if (way == kSwitchedToInches)
            Act(page, "check " + std::to_string(kInches));
        bool inch = way != kMillimetreSheet;
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(world_.Text(page, (INT)i), inch ? inches[i] : millimetres[i]) << fields[i].item;
        // Through every field and out of the page, back, and OK.
        Act(page, Type(0, brtest::U8(world_.Text(page, 0))));
        // The focus starts in field 0, so seven tabs pass through all seven fields and end on the
        // eighth edit, which has no row.
        for (size_t i = 0; i < fields.size(); ++i)
            Act(page, "tab");
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);
        // Coming back refills the fields from the settings, so the second leaving tests freshly
        // formatted text and not the text left by the tabs.
        EXPECT_EQ(Notify(page, PSN_SETACTIVE), 0);
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);
        EXPECT_TRUE(world_.Blocks() == before) << "the settings blocks changed";
        Notify(page, PSN_APPLY, 1);
        world_.ClosePage(page);
    }
}

TEST_F(CtlEdit, ALengthTypedInInchesIsStoredInTenthsOfAMillimetre)
{
    struct Case {
        INT field;
        const char *typed;
        INT stored;
    };
    // "9.84" is 2499.36 and stored as 2499, while "9.85" is 2501.9 and above 2500. "3.14" is
    // 797.56, rounded to 798. The binding margin keeps whole millimetres, so "1.0", or 25.4 mm,
    // becomes 250.
    const Case cases[] = {
        {1, "1.00", 254}, {1, "9.84", 2499}, {1, "9.85", 0}, {0, "1.0", 250}, {0, "2.0", 0}, {3, "3.14", 798},
        {3, "3.20", 0},   {0, "x", 0},
    };
    std::vector<Field> fields = LengthFields();
    world_.UseInches(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Every field starts at 0, so a stored 0 marks a refused entry. The box count below
        // depends on no accepted case storing 0.
        for (const Field &f : fields)
            Store(world_, f.item, 0);
        HWND page = Open(fields);
        size_t boxes = plt_MessageBoxLog().size();
        Act(page, Type(c.field, c.typed));
        Act(page, "tab");
        EXPECT_EQ(world_.Number(fields[(size_t)c.field].item), c.stored);
        EXPECT_EQ(BoxesSince(boxes).size(), c.stored ? 0u : 1u) << "the range message";
        world_.ClosePage(page);
    }
}


// A second sheet over the same printer, with its own model session, unit,
// page cache and settings, whose page runs on another thread.
struct OtherSheet {
    SheetState *sheet = nullptr;
    SettingsSession *session = nullptr;
    // Builds the sheet step by step and returns false at the first failure. UseFields must have
    // run before, and must not run again while this sheet is open, because the page cache is made
    // from the world's own link.
    bool Open(EditWorld &world, WORD unit)
    {
        SheetState *first = world.World().Sheet();
        // GPTR clears the memory, so members not set below read as zero.
        sheet = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
        if (!sheet)
            return false;
        sheet->printer = first->printer;
        sheet->editable = 1;
        sheet->sheetMode = PGE_SHEET_DOCUMENT;
        sheet->model = ddd_OpenSession(first->printer);
        if (!sheet->model || !pge_LoadModelOptions(sheet))
            return false;
        // Option 34 lies in the second 32-bit word, as its bit 2. It is the same option UseInches
        // sets.
        sheet->modelOptions.words[1] |= 1u << (34 - 32);
        sheet->localeUnit = unit;
        pge_SetUnit(sheet, unit);
        const PageLink *links[] = {&world.Records().link};
        sheet->pageCache = pge_CreatePageCache(links, 1);
        // The session starts from the first session's current settings, so both pages first show
        // the same 2100, each in its own unit.
        session = sheet->pageCache ? pge_CreateSession(nullptr, sheet, &world.World().Session()->current, nullptr)
                                   : nullptr;
        return session != nullptr;
    }
    void Close()
    {
        // The session goes first because it was created on the sheet. The cache and model follow
        // while the sheet that holds their pointers still exists.
        pge_DestroySession(&session);
        if (!sheet)
            return;
        pge_FreePageCache(sheet->pageCache);
        if (sheet->model)
            ddd_CloseSession(sheet->model);
        GlobalFree(sheet);
        sheet = nullptr;
    }
};

TEST_F(CtlEdit, TwoSheetsInDifferentUnitsOnTwoThreadsLeaveEachOtherAlone)
{
    std::vector<Field> fields = LengthFields();
    for (const Field &f : fields)
        Store(world_, f.item, f.item == ITEM_IMAGE_SHIFT_X ? 2100 : 0);
    world_.UseInches(false);
    ASSERT_TRUE(world_.UseFields(fields));
    OtherSheet other;
    // Asserted before the thread starts: returning from the test with a joinable thread would end
    // the process.
    ASSERT_TRUE(other.Open(world_, PGE_UNIT_INCH));
    // Both runs must arrive exactly twice, or the other waits forever. The lambda therefore has no
    // early return and notes a failed action in trouble.
    std::barrier both(2);
    struct Seen {
        std::u16string first, after;
        INT stored = 0;
        std::string trouble;
    };
    auto run = [&](SettingsSession *session, HWND owner, const char *typed, Seen &seen) {
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.lParam = (LPARAM)session;
        // Created directly, not through OpenPage, which would use the first session and add to a
        // page list both threads would share. A window's messages are handled by the thread that
        // created it, so each run makes its own page.
        HWND page = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(kEditTemplate), owner, EditPageProc, (LPARAM)&psp);
        ShowWindow(page, SW_SHOW);
        Notify(page, PSN_SETACTIVE);
        both.arrive_and_wait();  // both pages show their fields before either types
        WCHAR text[64] = {};
        GetWindowTextW(GetDlgItem(page, kFirstEdit + 1), text, 64);
        seen.first = (const char16_t *)text;
        std::string why;
        if (!plt_Act(page, "type " + std::to_string(kFirstEdit + 1) + " " + typed, &why) || !plt_Act(page, "tab", &why))
            seen.trouble = why;
        both.arrive_and_wait();  // both have committed before either looks again
        GetWindowTextW(GetDlgItem(page, kFirstEdit + 1), text, 64);
        seen.after = (const char16_t *)text;
        // Read before PSN_RESET, which ends the page as a cancel does.
        seen.stored = (INT)itm_GetTypedValue(session->current.document, session->current.device, ITEM_IMAGE_SHIFT_X,
                                             ITEM_TYPE_SHORT);
        Notify(page, PSN_RESET);
        DestroyWindow(page);
    };
    Seen millimetres, inches;
    std::thread second([&] {
        HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
        ShowWindow(owner, SW_SHOW);
        run(other.session, owner, "1.00", inches);
        DestroyWindow(owner);
    });
    run(world_.World().Session(), Owner(), "25.4", millimetres);
    // The join comes before Close, since the thread uses the other session, and before the checks,
    // since it writes their results.
    second.join();
    other.Close();
    EXPECT_EQ(millimetres.trouble, "");
    EXPECT_EQ(inches.trouble, "");
    EXPECT_EQ(millimetres.first, u"210.0");
    EXPECT_EQ(inches.first, u"8.27");
    EXPECT_EQ(millimetres.after, u"25.4");
    EXPECT_EQ(inches.after, u"1.00");
    // 25.4 mm and 1.00 inch are the same length, so both sessions must hold 254. A unit leaking
    // between the threads would change a text or a number.
    EXPECT_EQ(millimetres.stored, 254);
    EXPECT_EQ(inches.stored, 254);
}

// Text fields of the colour sample: the user id (16 bytes) and the password
// (3 bytes, digits only, the length rule's warning), both stored scrambled.
const UINT kDigits[] = {UUT_STR_DIGITS, 0};
const CharFilter kDigitsOnly = {kDigits, nullptr, nullptr, nullptr, CTL_STR_LENGTH_RULE};
const WORD kSecret = UUT_EDIT_TEXT | UUT_EDIT_ALLOW_EMPTY | UUT_EDIT_SECRET;
// Eight characters fill the 16 bytes when each takes two. The password's limit of 12 is wider than
// its 3 bytes, so there the item's range stops the typing first.
const Field kUserId = {ITEM_USER_ID, kSecret, 8};
const Field kPassword = {ITEM_PASSWORD, kSecret, 12, 0, 0, &kDigitsOnly};

// The clear text of a stored secret.
std::u16string Clear(const std::u16string &stored)
{
    LPWSTR clear = nullptr;
    // An empty or unconvertible text gives a marker, so a comparison fails with a readable value.
    // The converted text is allocated for the caller and freed here after copying.
    if (stored.empty() || !scr_ConvertSecretText(0, (LPCWSTR)stored.c_str(), &clear))
        return u"<not scrambled>";
    std::u16string text((const char16_t *)clear);
    GlobalFree(clear);
    return text;
}

// Whether the blocks hold the text, in UTF-16 or as its ASCII bytes.
bool Holds(const std::vector<BYTE> &blocks, const std::string &ascii)
{
    std::u16string wide = brtest::W(ascii);
    // A plain byte search over both blocks, so the text is found at any offset, aligned or not.
    auto found = [&](const BYTE *p, size_t n) {
        return std::search(blocks.begin(), blocks.end(), p, p + n) != blocks.end();
    };
    return found((const BYTE *)ascii.data(), ascii.size()) ||
           found((const BYTE *)wide.data(), wide.size() * sizeof(char16_t));
}

TEST_F(CtlEdit, ASecretIsStoredScrambledAndShownInClear)
{
    HWND page = Open({kUserId, kPassword});
    Act(page, Type(0, "alice77"));
    Act(page, Type(1, "246"));
    // Typing in the second field already took the focus from the first and committed it. This tab
    // commits the second.
    Act(page, "tab");
    EXPECT_EQ(Clear(world_.Stored(ITEM_USER_ID)), u"alice77");
    EXPECT_EQ(Clear(world_.Stored(ITEM_PASSWORD)), u"246");
    std::vector<BYTE> blocks = world_.Blocks();
    EXPECT_FALSE(Holds(blocks, "alice77"));
    EXPECT_FALSE(Holds(blocks, "246"));
    EXPECT_EQ(world_.Text(page, 0), u"alice77");
    EXPECT_EQ(world_.Text(page, 1), u"246");
    // Leaving the page and coming back shows the clear text and stores nothing new.
    std::u16string stored = world_.Stored(ITEM_PASSWORD);
    EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);
    Notify(page, PSN_SETACTIVE);
    EXPECT_EQ(world_.Text(page, 1), u"246");
    // Compares the scrambled text itself, so even storing the same password in another scrambled
    // form would show.
    EXPECT_EQ(world_.Stored(ITEM_PASSWORD), stored);
}

TEST_F(CtlEdit, AnEmptiedSecretIsStoredEmpty)
{
    HWND page = Open({kUserId, kPassword});
    Act(page, Type(1, "135"));
    Act(page, "tab");
    ASSERT_EQ(Clear(world_.Stored(ITEM_PASSWORD)), u"135");
    // The letter replaces the old password and the backspace removes it, leaving the field empty.
    // The digits rule does not matter here, as the letter is gone before the focus moves.
    Act(page, Type(1, "x"));
    Act(page, "key back");
    Act(page, "tab");
    // Compared directly, because an emptied secret is stored as an empty string and Clear would
    // return its marker for that.
    EXPECT_EQ(world_.Stored(ITEM_PASSWORD), u"");
    EXPECT_EQ(world_.Text(page, 1), u"");
}

TEST_F(CtlEdit, ARefusedTextWarnsOnceAndTheLastCommittedTextStays)
{
    HWND page = Open({kUserId, kPassword});
    Act(page, Type(1, "135"));
    Act(page, "tab");
    size_t boxes = plt_MessageBoxLog().size();
    Act(page, Type(1, "1a7"));
    Act(page, "tab");
    std::vector<PltMessageBox> shown = BoxesSince(boxes);
    // Asserted, because the checks below index the first box.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"Printer Settings");
    EXPECT_NE(shown[0].text.find(u"Password must be 0 to 3 characters"), std::u16string::npos)
        << brtest::U8(shown[0].text);
    EXPECT_NE(shown[0].text.find(u"Up to 3 single-byte or 1 double-byte"), std::u16string::npos);
    EXPECT_EQ(Clear(world_.Stored(ITEM_PASSWORD)), u"135") << "the refused text is not kept";
    EXPECT_EQ(world_.Text(page, 1), u"135");
}

TEST_F(CtlEdit, AKeystrokePastTheLimitIsUndone)
{
    // The field takes 12 characters, the password's range 3 bytes.
    HWND page = Open({kUserId, kPassword});
    Act(page, Type(1, "1234"));
    // Checked before the tab, so the fourth digit must have been undone while typing and not at
    // the commit.
    EXPECT_EQ(world_.Text(page, 1), u"123");
    Act(page, "tab");
    EXPECT_EQ(Clear(world_.Stored(ITEM_PASSWORD)), u"123");
}

TEST_F(CtlEdit, ADoubleByteSecretAtItsLimitIsStoredWhole)
{
    // In code page 932 these characters take two bytes each, which is what the byte limit counts.
    // It is set before the page opens and put back at the end for later tests.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    HWND page = Open({kUserId, kPassword});
    // Eight characters of two bytes each: the user id's 16 bytes.
    const char *typed = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xA7\xE3\x81\x99";
    Act(page, Type(0, typed));
    Act(page, "tab");
    EXPECT_EQ(Clear(world_.Stored(ITEM_USER_ID)), brtest::W(typed));
    // A ninth would make 18 bytes: undone.
    Act(page, Type(0, std::string(typed) + "\xE3\x81\x82"));
    EXPECT_EQ(world_.Text(page, 0), brtest::W(typed));
    ASSERT_TRUE(plt_SetSetting("acp", "1252"));
}

} // namespace

