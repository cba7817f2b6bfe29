// Edit fields driven as a user drives them: typing, moving the focus, leaving
// the page, OK and Cancel.
#include "ctl_edit_testing.h"

#include "plt/user.h"

#include <algorithm>
#include <cstddef>

namespace {

using namespace edittest;

class CtlEdit : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        dialogs_ = LoadDialogs({{kEditTemplate, plt_WriteDialogTemplate(EditDialog(12))}});
        ASSERT_NE(dialogs_, nullptr);
        std::string why;
        ASSERT_TRUE(world_.Open(dialogs_, &why)) << why;
    }
    void TearDown() override
    {
        world_.Close();
        DesktopFixture::TearDown();
    }
    HWND Open(const std::vector<Field> &fields)
    {
        EXPECT_TRUE(world_.UseFields(fields));
        HWND page = world_.OpenPage(Owner());
        EXPECT_NE(page, nullptr);
        Notify(page, PSN_SETACTIVE);
        return page;
    }
    void Act(HWND page, const std::string &action)
    {
        std::string why;
        EXPECT_TRUE(plt_Act(page, action, &why)) << action << ": " << why;
    }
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
        size_t boxes = plt_MessageBoxLog().size();
        Act(page, Type(0, c.typed));
        Act(page, "tab");
        EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), c.stored);
        EXPECT_EQ(BoxesSince(boxes).size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(world_.Text(page, 0), u"0.0") << "the stored value shows again";
        }
        world_.ClosePage(page);
    }
}

TEST_F(CtlEdit, LeavingThePageCommitsAndObjectsToARefusedEntry)
{
    HWND page = Open({kShift});
    Act(page, Type(0, "30"));
    EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);
    EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 300);
    Notify(page, PSN_SETACTIVE);
    EXPECT_EQ(world_.Text(page, 0), u"30.0");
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
    const ControlRow *rows = world_.Records().rows.data();
    MessageContext context = world_.World().Context(page, kEditPage, PGE_MSG_VALIDATE);
    Act(page, Type(0, "40"));
    EXPECT_EQ(pge_BroadcastToControls(&context, PGE_MSG_VALIDATE, 0, 0, rows, 1, 0), 0);
    EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 400);
    Act(page, Type(0, "abc"));
    EXPECT_EQ(pge_BroadcastToControls(&context, PGE_MSG_VALIDATE, 0, 0, rows, 1, 0), 1);
    EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 400);
    pge_FreeMemory(pge_GetChangedIds(&context));
}

TEST_F(CtlEdit, CancelCommitsNothingAndRaisesNoObjection)
{
    HWND page = Open({kShift});
    const ControlRow *rows = world_.Records().rows.data();
    for (const char *typed : {"55", "5z"}) {
        SCOPED_TRACE(typed);
        size_t boxes = plt_MessageBoxLog().size();
        Act(page, Type(0, typed));
        // The Cancel button of a sub-dialog: the validation and the page's
        // deactivation run while its action is under way.
        MessageContext context = world_.World().Context(page, kEditPage);
        pge_SetActionKind(&context, 2);
        EXPECT_EQ(pge_BroadcastToControls(&context, PGE_MSG_VALIDATE, 0, 0, rows, 1, 0), 0);
        PSHNOTIFY notify{};
        notify.hdr.code = (UINT)PSN_KILLACTIVE;
        EXPECT_EQ(pge_BroadcastToControls(&context, WM_NOTIFY, 0, (LPARAM)&notify, rows, 1, 0), 0);
        EXPECT_EQ(world_.Number(ITEM_IMAGE_SHIFT_X), 0);
        EXPECT_TRUE(BoxesSince(boxes).empty());
        Notify(page, PSN_SETACTIVE);
    }
}

// The length fields of the colour sample as the sheet's length pages describe them.
std::vector<Field> LengthFields()
{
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
    ASSERT_EQ(itm_GetValue(item, s->current.document, s->current.device, &type, &size, &slot), 0u);
    slot.raw = 0;
    std::memcpy(slot.bytes, &value, 4);
    ASSERT_EQ(itm_SetItemValue(item, s->current.document, s->current.device, -1, type, &slot), 1);
}

TEST_F(CtlEdit, LengthsShowTheDecimalsOfTheUnitAndNeverDrift)
{
    // Stored values that do not come back from their shown form.
    const INT stored[] = {500, 2100, 333, 1, 299, 127, 300};
    const char16_t *millimetres[] = {u"50", u"210.0", u"33.3", u"0.1", u"29.9", u"12.7", u"30.0"};
    const char16_t *inches[] = {u"1.9", u"8.27", u"1.31", u"0.00", u"1.18", u"0.50", u"1.18"};
    std::vector<Field> fields = LengthFields();
    for (bool inch : {false, true}) {
        SCOPED_TRACE(inch ? "inches" : "millimetres");
        for (size_t i = 0; i < fields.size(); ++i)
            Store(world_, fields[i].item, stored[i]);
        world_.UseInches(inch);
        std::vector<BYTE> before = world_.Blocks();
        HWND page = Open(fields);
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(world_.Text(page, (INT)i), inch ? inches[i] : millimetres[i]) << fields[i].item;
        // Through every field and out of the page, back, and OK.
        for (size_t i = 0; i < fields.size(); ++i)
            Act(page, "tab");
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE), 0);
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
    const Case cases[] = {
        {1, "1.00", 254}, {1, "9.84", 2499}, {1, "9.85", 0}, {0, "1.0", 250}, {0, "2.0", 0}, {3, "1.18", 300},
        {3, "1.19", 0},   {0, "x", 0},
    };
    std::vector<Field> fields = LengthFields();
    world_.UseInches(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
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

} // namespace
