// The user-defined forms dialog as a user opens it from the device settings
// tab (button 1065): sizes typed in millimetres and inches, the checks of the
// width against the height, names, defaults, and what OK leaves in the
// spooler's forms and the printer's device settings.
#include "dvp_testing.h"

#include "plt/memory.h"
#include "plt/spooler.h"

namespace {

using dvptest::DeviceSheetFixture;
using dvptest::FormSize;

// Opens the forms from the tab, runs the lines on the dialog and closes the sheet with OK.
std::string OnForms(const std::string &lines)
{
    return std::string(sheettests::kDeviceOpen) + "click 1065\ndialog 514\n" + lines + "ok\n";
}

class DvpForms : public DeviceSheetFixture {};

TEST_F(DvpForms, TypedSizesAreStoredInBothUnits)
{
    const char16_t *range = u"Width must be from 90.0 to 297.0.";
    struct Case {
        const char *name;
        const char *lines;  // on the dialog, slot 2 selected
        INT width, height;  // stored, 0.1 mm
        std::vector<std::u16string> boxes;
    } cases[] = {
        {"whole millimetres", "type 1010 200\ntab\ntype 1011 300\ntab\n", 2000, 3000, {}},
        {"a tenth of a millimetre", "type 1010 200.5\ntab\n", 2005, 2970, {}},
        {"inches with two decimals", "check 1566\ntype 1010 8.50\ntab\n", 2159, 2970, {}},
        {"inches with one decimal", "check 1566\ntype 1010 8.5\ntab\n", 2159, 2970, {}},
        {"two decimals in millimetres are refused", "type 1010 200.55\ntab\n", 2100, 2970, {range}},
        {"a letter is refused", "type 1010 2x0\ntab\n", 2100, 2970, {range}},
        {"a width below the range is refused", "type 1010 89.9\ntab\n", 2100, 2970, {range}},
        {"a width above the height is refused", "type 1010 296\ntab\ntype 1011 250\ntab\n", 2960, 2970,
         {u"The height cannot be smaller than the width."}},
        {"a height below the width is refused", "type 1011 200\ntab\n", 2100, 2970,
         {u"The height cannot be smaller than the width."}},
        {"a width above the height is refused on leaving it", "type 1011 250\ntab\ntype 1010 260\ntab\n", 2100,
         2500, {u"The width cannot be larger than the height."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PutForm(1, 210000, 297000);
        ASSERT_EQ(Run(OnForms(std::string("select 1286 #1\n") + c.lines + "click 1306\n")), CPSUI_OK);
        EXPECT_EQ(Trouble(), "");
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(Form(1), (FormSize{c.width * 100, c.height * 100}));
        auto stored = Stored();
        EXPECT_EQ(Word(stored.get(), ITEM_USER_PAPER_WIDTH + 1), c.width);
        EXPECT_EQ(Word(stored.get(), ITEM_USER_PAPER_HEIGHT + 1), c.height);
    }
}

TEST_F(DvpForms, OkWithoutEditsKeepsFormsAndSettingsAsTheyWere)
{
    // A form a little over 210 mm reads 2101 tenths, and OK without edits neither
    // rounds it nor touches the other slots.
    PutForm(0, 210050, 297000);
    ASSERT_EQ(Run(OnForms("click 1306\n")), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Form(0), (FormSize{210050, 297000}));
    EXPECT_EQ(Form(1), FormSize{});
    // A size the 16 bits cannot hold reads as an unreadable form, and stays.
    PutForm(2, 7000000, 297000);
    ASSERT_EQ(Run(OnForms("click 1306\n")), CPSUI_OK);
    EXPECT_EQ(Form(2), (FormSize{7000000, 297000}));
    auto stored = Stored();
    EXPECT_EQ(Word(stored.get(), ITEM_USER_PAPER_WIDTH + 0), 2101);
    EXPECT_EQ(Word(stored.get(), ITEM_USER_PAPER_WIDTH + 2), 2100);
}

TEST_F(DvpForms, ChangesThatCannotBeStoredKeepTheDialogAndChangeNothing)
{
    const std::vector<std::u16string> kNotStored = {
        u"The user-defined forms could not be saved. Check that you may change this printer's settings, then try again."};
    // The fifth form refused: the four before it go back as they were, nothing is
    // stored, and the dialog stays open until Cancel.
    PutForm(0, 200000, 290000);
    plt_FailSpoolerCall(PLT_SPL_SET_FORM, 5, ERROR_ACCESS_DENIED);
    ASSERT_EQ(Run(OnForms("type 1010 190\ntab\nclick 1306\nclick 1305\n")), CPSUI_OK);
    plt_FailSpoolerCall(PLT_SPL_SET_FORM, 0, 0);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Boxes(), kNotStored);
    EXPECT_EQ(Form(0), (FormSize{200000, 290000}));
    for (INT slot = 1; slot < DVP_FORM_SLOTS; ++slot)
        EXPECT_EQ(Form(slot), FormSize{}) << slot;
    // The sheet's own OK stores what its context read from the forms, not the refused 190 mm.
    EXPECT_EQ(Word(Stored().get(), ITEM_USER_PAPER_WIDTH), 2000);
    // Full access refused: a new name cannot be stored, said so, and kept out.
    ASSERT_TRUE(plt_SetSetting("admin", "0"));
    ASSERT_EQ(Run(OnForms("select 1286 #2\nclick 1014\nclick 1014\ntype 1204 Label\nclick 1306\nclick 1305\n")),
              CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Boxes(), kNotStored);
    EXPECT_EQ(Text(Stored().get(), ITEM_USER_PAPER_NAME + 2), u"Custom3");
}

TEST_F(DvpForms, SlotsThatCannotBeMadeEndTheDialogAsCancel)
{
    // Each allocation in turn fails until one of the slots' fails: the dialog
    // says so, ends as Cancel with what it made freed, and the name its script
    // would have typed is not stored.
    auto script = [](unsigned n) {
        return OnForms("select 1286 #2\ntype 1204 Lost " + std::to_string(n) + "\nclick 1306\n");
    };
    ASSERT_EQ(Run(script(0)), CPSUI_OK);
    ASSERT_EQ(Text(Stored().get(), ITEM_USER_PAPER_NAME + 2), u"Lost 0");
    const size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    unsigned failed = 0;
    for (unsigned n = 1; n < 5000 && !failed; ++n) {
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        Run(script(n));
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        if (Boxes() == std::vector<std::u16string>{u"The user-defined forms cannot be shown."})
            failed = n;
    }
    ASSERT_NE(failed, 0u);
    bool cancelled = false;
    for (const PltDesktopEvent &e : plt_DesktopLog())
        if (e.kind == "dialog" && e.id == DVP_TEMPLATE_USER_FORMS && e.text == "ended")
            cancelled = e.result == IDCANCEL;
    EXPECT_TRUE(cancelled);
    plt_ClearDesktopLog();
    EXPECT_NE(Text(Stored().get(), ITEM_USER_PAPER_NAME + 2), u"Lost " + brtest::W(std::to_string(failed)));
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
}

TEST_F(DvpForms, NamesAndDefaults)
{
    // A name of 14 bytes is kept, one of 15 refused; defaults give every slot A4
    // and its form name.
    ASSERT_EQ(Run(OnForms("select 1286 #3\ntype 1204 Fourteen bytes\nselect 1286 #4\ntype 1204 Fifteen bytes!!\n"
                          "select 1286 #5\nclick 1014\nclick 1306\n")),
              CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    auto stored = Stored();
    EXPECT_EQ(Text(stored.get(), ITEM_USER_PAPER_NAME + 3), u"Fourteen bytes");
    EXPECT_EQ(Text(stored.get(), ITEM_USER_PAPER_NAME + 4), u"Fifteen bytes!");
    EXPECT_EQ(Text(stored.get(), ITEM_USER_PAPER_NAME + 5), u"");
    ASSERT_EQ(Run(OnForms("select 1286 #1\ntype 1010 150\ntab\nclick 1304\nclick 1306\n")), CPSUI_OK);
    stored = Stored();
    for (INT slot = 0; slot < DVP_FORM_SLOTS; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Form(slot), (FormSize{210000, 297000}));
        EXPECT_EQ(Text(stored.get(), (WORD)(ITEM_USER_PAPER_NAME + slot)), u"Custom" + brtest::W(std::to_string(slot + 1)));
    }
    // With a double-byte code page eight characters take 16 bytes: seven are kept.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    ASSERT_EQ(Run(OnForms("select 1286 #6\ntype 1204 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae"
                          "\xe5\x90\x8d\xe5\x89\x8d\xe3\x81\xa7\xe3\x81\x99\nclick 1306\n")),
              CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Text(Stored().get(), ITEM_USER_PAPER_NAME + 6), u"\u65e5\u672c\u8a9e\u306e\u540d\u524d\u3067");
}

TEST_F(DvpForms, TheListShowsSizesInTheSheetsUnit)
{
    // The list follows the sheet's unit, not the dialog's radio buttons. The
    // sheet shows inches where the model takes the locale's unit (option 23),
    // the locale measures in inches (the default, U.S.) and the model allows
    // inches (option 34); with option 35 it rounds them to tenths.
    struct Case {
        const char *name;
        std::initializer_list<INT> options;  // model options added to the sample's
        const char *radio;                   // a unit chosen on the dialog first, or ""
        const char *line;                    // slot 2's line of the list
    } cases[] = {
        {"millimetres", {}, "", "Custom2\t215 x 279 mm\tCustom2"},
        {"millimetres with inches chosen on the dialog", {}, "check 1566\n", "Custom2\t215 x 279 mm\tCustom2"},
        {"inches", {23, 34}, "", "Custom2\t 8.50 x 11.00 in\tCustom2"},
        {"inches with millimetres chosen on the dialog", {23, 34}, "check 1565\n",
         "Custom2\t 8.50 x 11.00 in\tCustom2"},
        {"inches rounded to tenths", {23, 34, 35}, "", "Custom2\t 8.5 x 11.0 in\tCustom2"},
        {"inches not allowed", {23}, "", "Custom2\t215 x 279 mm\tCustom2"},
        {"inches allowed on a sheet in millimetres", {34}, "", "Custom2\t215 x 279 mm\tCustom2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetModelOptions(c.options);
        PutForm(1, 215900, 279400);
        ASSERT_EQ(Run(OnForms(std::string(c.radio) + "select 1286 " + c.line + "\nclick 1306\n")), CPSUI_OK);
        EXPECT_EQ(Trouble(), "");
    }
}

TEST_F(DvpForms, NonAdministratorsSeeNamesThatTheyCannotEdit)
{
    ASSERT_EQ(Run(OnForms("select 1286 #2\ntype 1204 Label\nclick 1306\n")), CPSUI_OK);
    ASSERT_TRUE(plt_SetSetting("admin", "0"));
    ASSERT_EQ(Run(OnForms("select 1286 #2\ntype 1204 Other\ntype 1010 150\nclick 1305\n")), CPSUI_OK);
    std::string trouble = Trouble();
    EXPECT_NE(trouble.find("1204"), std::string::npos) << trouble;
    EXPECT_NE(trouble.find("1010"), std::string::npos) << trouble;
    EXPECT_EQ(Text(Stored().get(), ITEM_USER_PAPER_NAME + 2), u"Label");
}

TEST_F(DvpForms, StepsStopAtTheHeight)
{
    // Stepping the width up past the slot's height is refused, told every second time.
    PutForm(1, 200000, 200100);
    ASSERT_EQ(Run(OnForms("select 1286 #1\nspin 1029 up\nspin 1029 up\nspin 1029 up\nclick 1306\n")), CPSUI_OK);
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"The width cannot be larger than the height."});
    EXPECT_EQ(Form(1), (FormSize{200100, 200100}));
}

} // namespace
