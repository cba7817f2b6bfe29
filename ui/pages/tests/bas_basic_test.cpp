// The Basic tab as a user meets it in an application's document sheet: the
// paper, copies and zoom fields, the labels and their access keys, the state
// of a read-only sheet, what OK hands back in the DEVMODE.
#include "pages/tests/bas_testing.h"

#include "pages/bas.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using bastests::OutBlock;

class BasicTabTest : public bastests::PagesFixture {};

TEST_F(BasicTabTest, APaperChosenOnTheTabIsWhatOkHandsBack)
{
    struct Case {
        const char *model;
        const char *paper;
        SHORT code;
    };
    const Case cases[] = {{"brk2040", "A5", 11}, {"brk2040", "Legal", 5}, {"brc5150", "A3", 8}, {"brc5150", "A4", 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.paper);
        TearDown();
        SetUp();
        Install(c.model);
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(std::string("select 1006 ") + c.paper + "\nok\n", out.Devmode(), &result), CPSUI_OK);
        EXPECT_EQ(result, (DWORD)CPSUI_OK);
        EXPECT_EQ((SHORT)out.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), c.code);
    }
}

TEST_F(BasicTabTest, TheCopiesFieldTakesAsManyDigitsAsTheModelsMostCopies)
{
    struct Case {
        const char *model;
        const char *typed;
        SHORT copies;
    };
    // 9999 copies take four digits, 999 three: the fifth and fourth are not typed in.
    const Case cases[] = {{"brc5150", "12345", 1234}, {"brc5150", "9999", 9999}, {"brk2040", "1234", 123},
                          {"brk2040", "999", 999}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.typed);
        TearDown();
        SetUp();
        Install(c.model);
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(std::string("type 1011 ") + c.typed + "\ntab\nok\n", out.Devmode(), &result),
                  CPSUI_OK);
        EXPECT_EQ((SHORT)out.Value(ITEM_DM_COPIES, ITEM_TYPE_SHORT), c.copies);
    }
}

TEST_F(BasicTabTest, ManualZoomOnSetsOneHundredAndOffShowsTheFit)
{
    Install("brk2040");
    OutBlock out;
    DWORD result = 0;
    // On: 100 in the field; a typed zoom is kept; off again: the fit of A4 on A5.
    ASSERT_EQ(RunDocument("select 1008 A5\ncheck 1184\ntype 1010 80\ntab\nok\n", out.Devmode(), &result), CPSUI_OK);
    EXPECT_EQ(out.Value(ITEM_SCALING_ON, ITEM_TYPE_FLAG), 1u);
    EXPECT_EQ(out.Value(ITEM_SCALING, ITEM_TYPE_WORD), 80u);
    OutBlock off;
    ASSERT_EQ(RunDocument("click 1184\nok\n", off.Devmode(), &result, out.Devmode()), CPSUI_OK);
    EXPECT_EQ(off.Value(ITEM_SCALING_ON, ITEM_TYPE_FLAG), 0u);
    WORD fit = (WORD)off.Value(ITEM_SCALING, ITEM_TYPE_WORD);
    EXPECT_LT(fit, 100u);
    EXPECT_GT(fit, 50u);
}

TEST_F(BasicTabTest, TheOutputPaperOfThePaperItselfGivesOneHundred)
{
    Install("brc5150");
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument("select 1008 A5\nselect 1008 #0\nok\n", out.Devmode(), &result), CPSUI_OK);
    EXPECT_EQ(out.Value(ITEM_OUTPUT_PAPER, ITEM_TYPE_WORD), 267u);
    EXPECT_EQ(out.Value(ITEM_SCALING, ITEM_TYPE_WORD), 100u);
}

}  // namespace

namespace {

// The mode controls of the layout dialog as a user finds them: the mouse
// rests on each, and the controls a mode hides cannot be reached (1519 shows
// its mode's text in modes 1 and 2, 1777 the booklet's sheet count).
TEST_F(BasicTabTest, EachLayoutModeShowsOnlyItsControls)
{
    struct Case {
        const char *radio;
        std::vector<int> shown;  // of 1519 and 1777, then the booklet's 1498 and 1503
    };
    const int probes[] = {1519, 1777, 1498, 1503};
    const Case cases[] = {{"1513", {0, 0, 0, 0}}, {"1514", {1, 0, 0, 0}}, {"1515", {1, 1, 1, 1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radio);
        TearDown();
        SetUp();
        ExpectTrouble();
        Install("brk2040");
        std::string script = std::string("click 1352\ndialog 529\nclick ") + c.radio + "\n";
        for (int id : probes)
            script += "hover " + std::to_string(id) + "\n";
        script += "click 1092\nok\n";
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(script, out.Devmode(), &result), CPSUI_OK);
        std::vector<int> shown;
        for (int id : probes)
            shown.push_back(Refusal(id) == "hidden" ? 0 : 1);
        EXPECT_EQ(shown, c.shown);
        // The mode is what OK hands back.
        EXPECT_EQ(out.Value(ITEM_LAYOUT_KIND, ITEM_TYPE_BYTE), (ULONGLONG)(c.radio[3] - '3'));
    }
}

}  // namespace

namespace {

// Restore defaults brings the settings that follow the page's back in line:
// the black-and-white request (345) and dmColor (15) of a job no longer
// monochrome, and the feed edge (438) the application set to its default.
TEST_F(BasicTabTest, RestoreDefaultsRealignsTheSettingsThatFollowThePage)
{
    Install("brc5150");
    OutBlock first;
    DWORD result = 0;
    ASSERT_EQ(RunDocument("ok\n", first.Devmode(), &result), CPSUI_OK);
    ULONGLONG request = first.Value(ITEM_MONOCHROME_REQUEST, ITEM_TYPE_BYTE);
    ULONGLONG colour = first.Value(ITEM_DM_COLOR, ITEM_TYPE_SHORT);
    ULONGLONG feed = first.Value(ITEM_FEED_EDGE, ITEM_TYPE_BYTE);
    // The application hands back a DEVMODE asking for black and white, another feed edge.
    ASSERT_EQ(itm_SetTypedValue(first.block.get(), nullptr, ITEM_MONOCHROME_REQUEST, ITEM_TYPE_BYTE, 1), 0);
    ASSERT_EQ(itm_SetTypedValue(first.block.get(), nullptr, ITEM_FEED_EDGE, ITEM_TYPE_BYTE, feed == 2 ? 1 : 2), 0);
    OutBlock out;
    ASSERT_EQ(RunDocument("select 1615 Colour\nclick 1090\nok\n", out.Devmode(), &result, first.Devmode()), CPSUI_OK);
    EXPECT_EQ(out.Value(ITEM_COLOR_MODE, ITEM_TYPE_BYTE), 0u);
    EXPECT_EQ(out.Value(ITEM_MONOCHROME_REQUEST, ITEM_TYPE_BYTE), request);
    EXPECT_EQ(out.Value(ITEM_DM_COLOR, ITEM_TYPE_SHORT), colour);
    EXPECT_EQ(out.Value(ITEM_FEED_EDGE, ITEM_TYPE_BYTE), 0u);
}

// The monochrome and colour samples feed short edge first by default (438 is
// 0): a DEVMODE asking for the long edge keeps it through OK, and restore
// defaults brings it back to the short edge. The fax sample gives the feed
// edge no default: it stays as the application set it.
TEST_F(BasicTabTest, RestoreDefaultsPutsTheFeedEdgeBackToTheModelsDefault)
{
    struct Model {
        const char *stem;
        ULONGLONG restored;
    };
    for (const Model &m : {Model{"brk2040", 0}, Model{"brc5150", 0}, Model{"brf300", 2}}) {
        SCOPED_TRACE(m.stem);
        TearDown();
        SetUp();
        Install(m.stem);
        OutBlock first;
        DWORD result = 0;
        ASSERT_EQ(RunDocument("ok\n", first.Devmode(), &result), CPSUI_OK);
        ASSERT_EQ(first.Value(ITEM_FEED_EDGE, ITEM_TYPE_BYTE), 0u);
        ASSERT_EQ(itm_SetTypedValue(first.block.get(), nullptr, ITEM_FEED_EDGE, ITEM_TYPE_BYTE, 2), 0);
        struct Case {
            const char *script;
            ULONGLONG feed;
        };
        const Case cases[] = {{"ok\n", 2}, {"click 1090\nok\n", m.restored}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.script);
            OutBlock out;
            ASSERT_EQ(RunDocument(c.script, out.Devmode(), &result, first.Devmode()), CPSUI_OK);
            EXPECT_EQ(out.Value(ITEM_FEED_EDGE, ITEM_TYPE_BYTE), c.feed);
        }
    }
}

}  // namespace

namespace {

// A read-only sheet (the application gave no permission): the mouse rests on
// each control; only the rows kept for read-only sheets take it, and the job
// type's button (its caption is its label) keeps the state its job type
// gives it: enabled for a normal job.
TEST_F(BasicTabTest, AReadOnlySheetKeepsOnlyItsReadOnlyRows)
{
    struct Case {
        int control;
        const char *refusal;
    };
    const Case cases[] = {
        {1352, ""},         {1187, ""},         {1186, ""},         {1356, ""},         {1354, ""},
        {3831, ""},         {1184, "disabled"}, {1010, "disabled"}, {1011, "disabled"}, {1029, "disabled"},
        {1006, "disabled"}, {1008, "disabled"}, {3836, "disabled"}, {3837, "disabled"}, {1351, "disabled"},
        {1007, "disabled"}, {3834, "disabled"}, {1012, "disabled"}, {1615, "disabled"}, {1699, "disabled"},
        {1090, "disabled"}, {1355, "disabled"}, {3835, "disabled"}, {1327, "disabled"}, {1174, "disabled"},
        {3833, ""},
    };
    Install("brk2040");
    ExpectTrouble();
    std::string script;
    for (const Case &c : cases)
        script += "hover " + std::to_string(c.control) + "\n";
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument(script + "cancel\n", out.Devmode(), &result, nullptr, DM_NOPERMISSION), CPSUI_OK);
    for (const Case &c : cases)
        EXPECT_EQ(Refusal(c.control), c.refusal) << c.control;
}

// F1 on a control of the tab opens the help at that control's topic, on an
// editable sheet and (disabled controls too) on a read-only one.
TEST_F(BasicTabTest, FOneOnEachControlOpensItsTopic)
{
    const std::pair<int, int> pairs[] = {
        {1186, 1000},  {1187, 1010},  {1327, 1020},  {1011, 1020},  {1029, 1020},  {1174, 1030},  {1006, 1030},
        {1175, 1040},  {1008, 1040},  {1184, 1050},  {1177, 1060},  {1010, 1065},  {1185, 1065},  {1179, 1100},
        {1012, 1100},  {1350, 1080},  {1351, 1080},  {1176, 1195},  {1007, 1195},  {1352, 1095},  {1698, 10090},
        {1699, 10090}, {3833, 10100}, {3831, 10110}, {1354, 10120}, {1615, 10020}, {1616, 10020}, {1090, 1190},
        {1013, 10050}, {1355, 10060}, {1356, 10070}, {3835, 10140}, {3836, 10150}, {3837, 10160}, {3838, 10130},
        {3834, 10170},
    };
    for (DWORD mode : {DWORD(0), DWORD(DM_NOPERMISSION)}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        Install("brk2040", 0, u"brenna.chm");
        std::string script;
        std::vector<std::string> expected;
        for (const auto &p : pairs) {
            script += "help " + std::to_string(p.first) + "\n";
            expected.push_back(std::to_string(p.second));
        }
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(script + "cancel\n", out.Devmode(), &result, nullptr, mode), CPSUI_OK);
        std::vector<std::string> topics;
        for (const std::string &call : HelpCalls())
            topics.push_back(call.substr(call.rfind(' ') + 1));
        EXPECT_EQ(topics, expected);
        for (const std::string &call : HelpCalls())
            EXPECT_EQ(call.substr(0, call.rfind(' ')), "htmlhelp 15") << call;
    }
}

}  // namespace

namespace {

// The resource module's language decides the sheet's direction: Hebrew and
// Arabic mirror the frame and its tabs, other languages leave them.
TEST_F(BasicTabTest, AHebrewOrArabicResourceModuleMirrorsTheTab)
{
    struct Case {
        const char16_t *language;
        bool mirrored;
    };
    const Case cases[] = {{u"1033", false}, {u"1037", true}, {u"1025", true}, {u"10370", false}};
    std::vector<PltPicture> pictures;
    for (const Case &c : cases) {
        SCOPED_TRACE(brtest::U8(c.language));
        TearDown();
        SetUp();
        Install("brk2040");
        ASSERT_TRUE(SetResourceString(5146, c.language));
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument("picture basic\ncancel\n", out.Devmode(), &result), CPSUI_OK);
        const bastests::Look &look = bastests::g_looks["basic"];
        EXPECT_EQ(look.mirrored, c.mirrored);
        EXPECT_EQ(look.tabsMirrored, c.mirrored);
        pictures.push_back(look.picture);
    }
    // What the user sees: the mirrored sheets look alike and unlike the others.
    auto same = [](const PltPicture &a, const PltPicture &b) {
        return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
    };
    EXPECT_TRUE(same(pictures[0], pictures[3]));
    EXPECT_TRUE(same(pictures[1], pictures[2]));
    EXPECT_FALSE(same(pictures[0], pictures[1]));
}

}  // namespace

namespace {

// A zoom typed for a poster is checked when the user leaves the field for
// another control: a page too large for the tiles, or so small that tiles
// stay empty, is told in a box; leaving for the manual-zoom box is not a
// leave that checks.
TEST_F(BasicTabTest, LeavingTheZoomForAPosterThatDoesNotFitShowsTheBox)
{
    struct Case {
        const char *name;
        const char *lines;  // after manual zoom is checked on the poster layout, to the end
        size_t boxes;
        WORD zoom;  // what OK hands back (the box only informs); 0: manual zoom off
    };
    const Case cases[] = {
        {"too large, leaving by tab", "type 1010 400\ntab\nbox ok\nok\n", 1, 400},
        {"too large, leaving for the copies", "type 1010 400\ntype 1011 2\nbox ok\nok\n", 1, 400},
        {"tiles left empty", "type 1010 50\ntab\nbox ok\nok\n", 1, 50},
        {"too large, closed by OK", "type 1010 400\nok\nbox ok\n", 1, 400},
        {"a zoom that fits", "type 1010 150\ntab\nok\n", 0, 150},
        {"leaving for the manual-zoom box", "type 1010 400\nclick 1184\nok\n", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Install("brk2040");
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(std::string("click 1352\ndialog 529\nclick 1514\nclick 1092\ncheck 1184\n") + c.lines,
                              out.Devmode(), &result),
                  CPSUI_OK);
        std::vector<std::u16string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_NE(boxes[0].find(u"poster tiles"), std::u16string::npos) << brtest::U8(boxes[0]);
        }
        EXPECT_EQ(out.Value(ITEM_SCALING_ON, ITEM_TYPE_FLAG), c.zoom ? 1u : 0u);
        if (c.zoom) {
            EXPECT_EQ(out.Value(ITEM_SCALING, ITEM_TYPE_WORD), c.zoom);
        }
    }
}

}  // namespace

namespace {

// The layout dialog as the user sees it in each mode: which of the mode's
// seven controls show and take input, what the mode text (1519) says, and
// the booklet's sheet count (1777): the section's sheets and four times as
// many pages.
TEST_F(BasicTabTest, EachLayoutModeShowsItsControlsAndTexts)
{
    const int controls[] = {1519, 1498, 1504, 1531, 1508, 1503, 1777};
    struct Case {
        const char *radio;
        bool poster, booklet;  // 1519 shows in both, the other six in the booklet's
        std::u16string modeText;
        bool sheetCount;
    };
    const Case cases[] = {
        {"1513", false, false, u"", false},
        {"1514", true, false, u"The page is enlarged and printed over several sheets that make one poster.", false},
        {"1515", false, true, u"The pages are printed two to a side, to be folded into a booklet.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radio);
        TearDown();
        SetUp();
        Install("brk2040");
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(std::string("click 1352\ndialog 529\nclick ") + c.radio +
                                  "\npicture mode\nclick 1092\nok\n",
                              out.Devmode(), &result),
                  CPSUI_OK);
        bastests::Look &look = bastests::g_looks["mode"];
        for (int id : controls) {
            bool shown = c.booklet || (c.poster && id == 1519);
            EXPECT_EQ(look.controls[id].visible, shown) << id;
            EXPECT_EQ(look.controls[id].enabled, shown) << id;
        }
        if (!c.modeText.empty()) {
            EXPECT_EQ(look.controls[1519].text, c.modeText);
        }
        if (c.sheetCount) {
            // The sample's printer makes sections of 5 sheets (its setting 5158).
            EXPECT_EQ(look.controls[1777].text, u"Each section takes 5 sheets, which hold 20 pages.");
        }
    }
}

}  // namespace

namespace {

// A user paper given a size in the spooler's forms (as the print server's
// forms or the device sheet's forms dialog set it) is what both paper lists
// offer for that paper the next time the sheet opens, and again each time the
// Basic tab is shown anew.
TEST_F(BasicTabTest, AUserPaperSetInTheFormsIsInBothPaperListsAtEachActivation)
{
    Install("brk2040");
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument("picture before\ncancel\n", out.Devmode(), &result), CPSUI_OK);
    const bastests::Look before = bastests::g_looks["before"];
    WCHAR name[32] = {};
    ASSERT_TRUE(utl_MakeUserDefinedName(0, name, 32));
    ASSERT_TRUE(sheettests::PutUserForm(bastests::kPrinter, 0, 150000, 200000));
    ASSERT_EQ(RunDocument("picture first\npage 1\npage 0\npicture again\ncancel\n", out.Devmode(), &result),
              CPSUI_OK);
    // Without a form of its own the slot offers the unreadable size, A4's.
    const std::u16string unset = std::u16string(name) + u" 210 x 297 mm", set = std::u16string(name) + u" 150 x 200 mm";
    auto offers = [](const std::vector<std::u16string> &choices, const std::u16string &text) {
        return std::find(choices.begin(), choices.end(), text) != choices.end();
    };
    for (int list : {1006, 1008}) {
        SCOPED_TRACE(list);
        EXPECT_TRUE(offers(before.controls.at(list).choices, unset));
        for (const char *look : {"first", "again"}) {
            SCOPED_TRACE(look);
            const std::vector<std::u16string> &choices = bastests::g_looks[look].controls[list].choices;
            EXPECT_TRUE(offers(choices, set));
            EXPECT_FALSE(offers(choices, unset));
            // The list is built anew, never added to: the model's papers once each.
            EXPECT_EQ(choices.size(), before.controls.at(list).choices.size());
        }
    }
}

}  // namespace

namespace {

// The Basic tab's picture controls are painted: the fixed bitmaps of each
// sample model, and the inside of the colour sample's device illustration,
// show more than one colour.
TEST_F(BasicTabTest, ThePictureControlsArePainted)
{
    for (const char *model : {"brk2040", "brc5150"}) {
        SCOPED_TRACE(model);
        TearDown();
        SetUp();
        Install(model);
        OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument("picture basic\ncancel\n", out.Devmode(), &result), CPSUI_OK);
        const bastests::Look &look = bastests::g_looks["basic"];
        for (int id : {1105, 1761, 1762, 1187}) {
            // brk2040 has no illustration records, so its device illustration is rightly empty.
            bool illustrated = std::string(model) == "brc5150";
            if (id == 1187 && !illustrated)
                continue;
            auto found = look.controls.find(id);
            bool shown = found != look.controls.end() && found->second.visible;
            EXPECT_TRUE(shown || id != 1187) << "the device illustration is not shown";
            if (!shown)
                continue;
            // The illustration's inside only, since its static edge alone gives two colours;
            // the fixed bitmaps have no frame and are too narrow to inset.
            const RECT &place = found->second.place;
            LONG inset = id == 1187 ? 3 : 0;
            RECT r = {place.left + inset, place.top + inset, place.right - inset, place.bottom - inset};
            std::set<DWORD> colours;
            for (LONG y = std::max<LONG>(r.top, 0); y < r.bottom && y < (LONG)look.picture.height; y++)
                for (LONG x = std::max<LONG>(r.left, 0); x < r.right && x < (LONG)look.picture.width; x++) {
                    const BYTE *p = &look.picture.rgb[3 * ((size_t)y * look.picture.width + (size_t)x)];
                    colours.insert((DWORD)p[0] << 16 | (DWORD)p[1] << 8 | p[2]);
                }
            EXPECT_GT(colours.size(), 1u) << "control " << id << " shows one colour only";
        }
    }
}

} // namespace
