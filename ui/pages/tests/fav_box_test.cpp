// The favourites as a user meets them in an application's document sheet: the
// Basic tab's box with the model's presets, a favourite chosen and applied,
// the add and edit dialogs, and favourite number 2 written when an applied
// sheet closes. What was stored is read back from the printer's per-user key.
#include "pages/tests/bas_testing.h"

#include "pages/fav.h"
#include "sto_fav.h"
#include "sto_margin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using bastests::OutBlock;

struct Stored {
    WORD number = 0;
    std::u16string name, comment;
    DWORD flag = 0;
};

class FavouritesTest : public bastests::PagesFixture {
protected:
    // The stored order, cut at its first 0.
    std::vector<WORD> Order()
    {
        std::vector<WORD> order;
        ModelSession *model = ddd_OpenSession(Printer());
        WORD room[FAV_ORDER_ROOM] = {};
        if (model && sto_ReadFavoriteOrder(Printer(), model, room, FAV_ORDER_ROOM))
            for (WORD n : room) {
                if (!n)
                    break;
                order.push_back(n);
            }
        if (model)
            ddd_CloseSession(model);
        return order;
    }
    // Favourite n's name, comment and flag; false when it cannot be read.
    bool Read(WORD n, Stored *out, DocumentSettings *settings = nullptr)
    {
        ModelSession *model = ddd_OpenSession(Printer());
        if (!model)
            return false;
        WCHAR name[FAVORITE_NAME_CHARS] = {}, comment[FAVORITE_COMMENT_CHARS] = {};
        DWORD flag = 0;
        bool ok = sto_ReadFavorite(Printer(), model, nullptr, nullptr, n, settings, name, comment, &flag, 99) != 0;
        ddd_CloseSession(model);
        out->number = n;
        out->name = name;
        out->comment = comment;
        out->flag = flag;
        return ok;
    }
    // The names in stored order.
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        for (WORD n : Order()) {
            Stored s;
            names.push_back(Read(n, &s) ? s.name : u"?");
        }
        return names;
    }
    std::vector<std::u16string> BoxChoices(const std::string &picture)
    {
        auto look = bastests::g_looks.find(picture);
        if (look == bastests::g_looks.end())
            return {};
        auto box = look->second.controls.find(FAV_ID_BOX);
        return box == look->second.controls.end() ? std::vector<std::u16string>() : box->second.choices;
    }
    bool BoxShown(const std::u16string &part)
    {
        for (const std::u16string &text : Boxes())
            if (text.find(part) != std::u16string::npos)
                return true;
        return false;
    }
    LONG Run(const std::string &script, OutBlock *out)
    {
        DWORD result = 0;
        return RunDocument(script, out->Devmode(), &result);
    }
    // Adds the current settings as a favourite named name through the add dialog.
    static std::string Add(const std::string &name, const std::string &comment = "")
    {
        std::string script = "click 1355\ndialog 929\ntype 1698 " + name + "\ntab\n";
        if (!comment.empty())
            script += "type 1702 " + comment + "\ntab\n";
        return script + "click 1092\n";
    }
};

TEST_F(FavouritesTest, TheBoxListsTheModelsPresetsSeededAtTheFirstOpen)
{
    struct Case {
        const char *model;
        std::vector<std::u16string> names;
    };
    // The sheet opens with the model's defaults: equal to the standard preset,
    // not to the draft one, which the box marks as changed.
    const Case cases[] = {{"brk2040", {u"Standard"}},
                          {"brc5150", {u"(changed) Draft", u"Last used settings", u"Booklet proof"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        TearDown();
        SetUp();
        Install(c.model);
        OutBlock out;
        ASSERT_EQ(Run("picture basic\nok\n", &out), CPSUI_OK);
        EXPECT_EQ(BoxChoices("basic"), c.names);
        std::vector<std::u16string> stored = c.names;
        if (stored[0].rfind(u"(changed) ", 0) == 0)
            stored[0] = stored[0].substr(10);
        EXPECT_EQ(Names(), stored);
        Stored first;
        ASSERT_TRUE(Read(1, &first));
        EXPECT_EQ(first.flag, (DWORD)FAV_FLAG_PRESET);
    }
}

TEST_F(FavouritesTest, AnAddedFavouriteGoesFirstAndIsAppliedAgainWhenChosen)
{
    Install("brc5150");
    OutBlock out;
    ASSERT_EQ(Run("select 1006 A3\n" + Add("Big pages", "For posters") + "picture added\nok\n", &out), CPSUI_OK);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Big pages", u"Draft", u"Last used settings", u"Booklet proof"}));
    std::vector<WORD> order = Order();
    ASSERT_FALSE(order.empty());
    // Number 2 holds the last applied settings: never handed out.
    EXPECT_NE(order[0], FAV_LAST_USED_NUMBER);
    Stored added;
    ASSERT_TRUE(Read(order[0], &added));
    EXPECT_EQ(added.comment, u"For posters");
    EXPECT_EQ(added.flag, (DWORD)FAV_FLAG_USER);
    EXPECT_EQ(BoxChoices("added").front(), u"Big pages");
    // Another sheet: A4 chosen, then the favourite brings A3 back.
    OutBlock again;
    ASSERT_EQ(Run("select 1006 A4\nselect 1013 Draft\nselect 1013 Big pages\nok\n", &again), CPSUI_OK);
    EXPECT_EQ((SHORT)again.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), 8);
    EXPECT_EQ(again.Value(ITEM_SELECTED_ENTRY, ITEM_TYPE_BYTE), 0u);
}

TEST_F(FavouritesTest, WithOnePresetTheNewNumberIsNeverTwo)
{
    Install("brk2040");
    OutBlock out;
    ASSERT_EQ(Run(Add("Mine") + "ok\n", &out), CPSUI_OK);
    EXPECT_EQ(Order(), (std::vector<WORD>{3, 1}));
}

TEST_F(FavouritesTest, ANameLikeAPresetIsRefusedAndLikeAUserFavouriteReplacesIt)
{
    Install("brc5150");
    OutBlock out;
    // A preset's name: warned, the old (empty) name back, nothing stored.
    ASSERT_EQ(Run("click 1355\ndialog 929\ntype 1698 Draft\ntab\nbox ok\nclick 1091\nok\n", &out), CPSUI_OK);
    EXPECT_TRUE(BoxShown(u"exists already"));
    EXPECT_EQ(Names().size(), 3u);
    // The same user name twice: one favourite, the replaced one's number again.
    OutBlock twice;
    ASSERT_EQ(Run(Add("Mine", "first") + Add("Mine", "second") + "ok\n", &twice), CPSUI_OK);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Mine", u"Draft", u"Last used settings", u"Booklet proof"}));
    Stored mine;
    ASSERT_TRUE(Read(Order()[0], &mine));
    EXPECT_EQ(mine.comment, u"second");
    EXPECT_EQ(Order()[0], 4);
}

TEST_F(FavouritesTest, AFullListRefusesTheNewFavouriteWithTheMaximum)
{
    Install("brk2040");
    OutBlock out;
    std::string script;
    for (int i = 0; i < FAVORITE_EXTRA_COUNT; ++i)
        script += Add("Fav" + std::to_string(i));
    ASSERT_EQ(Run(script + Add("One more") + "box ok\nok\n", &out), CPSUI_OK);
    EXPECT_TRUE(BoxShown(u"the list holds 24"));
    std::vector<std::u16string> names = Names();
    EXPECT_EQ(names.size(), 24u);
    EXPECT_EQ(std::count(names.begin(), names.end(), u"One more"), 0);
}

TEST_F(FavouritesTest, ClosingAnAppliedSheetRewritesFavouriteTwoButKeepsItsName)
{
    Install("brc5150");
    OutBlock out;
    ASSERT_EQ(Run("select 1006 A3\nok\n", &out), CPSUI_OK);
    auto settings = std::make_unique<OutBlock>();
    Stored two;
    ASSERT_TRUE(Read(FAV_LAST_USED_NUMBER, &two, settings->block.get()));
    EXPECT_EQ(two.name, u"Last used settings");
    EXPECT_EQ((SHORT)settings->Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), 8);
    // A sheet closed with Cancel leaves it as it was.
    OutBlock cancelled;
    DWORD result = 0;
    RunDocument("select 1006 A4\ncancel\n", cancelled.Devmode(), &result);
    auto after = std::make_unique<OutBlock>();
    ASSERT_TRUE(Read(FAV_LAST_USED_NUMBER, &two, after->block.get()));
    EXPECT_EQ((SHORT)after->Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), 8);
}

// Each entry is drawn with its icon: the model's preset icon (black on the
// colour sample) for a preset, the user-favourite icon (blue) for the user's own.
TEST_F(FavouritesTest, TheBoxAndTheEditListDrawEachEntrysIcon)
{
    Install("brc5150");
    OutBlock out;
    ASSERT_EQ(Run(Add("Alpha") + "picture basic\nclick 1356\ndialog 930\npicture edit\nclick 1091\nok\n", &out),
              CPSUI_OK);
    auto colour = [](const bastests::Look &look, LONG x, LONG y) {
        const BYTE *p = &look.picture.rgb[3 * ((size_t)y * look.picture.width + (size_t)x)];
        return RGB(p[0], p[1], p[2]);
    };
    const COLORREF kPreset = RGB(0, 0, 0), kUser = RGB(0, 128, 255);
    // The box shows the added favourite: a run of the user icon's colour at the
    // left of its field, longer than any letter's stroke.
    const bastests::Look &basic = bastests::g_looks.at("basic");
    const RECT box = basic.controls.at(FAV_ID_BOX).place;
    LONG y = (box.top + std::min(box.bottom, box.top + 20)) / 2, run = 0, longest = 0;
    for (LONG x = box.left; x < box.left + 48; ++x) {
        run = colour(basic, x, y) == kUser ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 20) << "no icon in the box's field";
    // The edit list: the user's favourite first, then the presets, each line
    // with its icon at its left.
    const bastests::Look &edit = bastests::g_looks.at("edit");
    const RECT list = edit.controls.at(FAV_ID_EDIT_LIST).place;
    std::vector<COLORREF> icons;
    for (LONG row = list.top + 2; row < list.bottom - 2; ++row) {
        COLORREF c = colour(edit, list.left + 12, row);
        if ((c == kUser || c == kPreset) && (icons.empty() || icons.back() != c))
            icons.push_back(c);
    }
    EXPECT_EQ(icons, (std::vector<COLORREF>{kUser, kPreset})) << "the lines' icons from the top";
}

TEST_F(FavouritesTest, TheEditDialogRenamesReordersAndDeletesAtOkOnly)
{
    Install("brc5150");
    OutBlock out;
    ASSERT_EQ(Run(Add("Alpha") + Add("Beta") + "ok\n", &out), CPSUI_OK);
    std::vector<WORD> before = Order();
    ASSERT_EQ(before.size(), 5u);
    WORD alpha = before[1];
    // Cancel stores nothing.
    OutBlock cancelled;
    ASSERT_EQ(Run("click 1356\ndialog 930\nselect 1707 Alpha\ntype 1705 Gamma\ntab\nclick 1091\nok\n", &cancelled),
              CPSUI_OK);
    EXPECT_EQ(Order(), before);
    // Rename Alpha, move it up, delete Beta.
    OutBlock edited;
    ASSERT_EQ(Run("click 1356\ndialog 930\nselect 1707 Alpha\ntype 1705 Gamma\ntab\nclick 1710\n"
                  "select 1707 Beta\nclick 1708\nbox ok\nclick 1092\nok\n",
                  &edited),
              CPSUI_OK);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Gamma", u"Draft", u"Last used settings", u"Booklet proof"}));
    EXPECT_EQ(Order()[0], alpha);
    // The deleted favourite's key is gone: its number reads nothing.
    Stored beta;
    EXPECT_FALSE(Read(before[0], &beta));
}

TEST_F(FavouritesTest, DeletingTheShownFavouriteMakesTheBoxShowFavouriteOne)
{
    Install("brc5150");
    OutBlock out;
    // Alpha is shown after it is added; deleted, the box shows Draft, number 1.
    ASSERT_EQ(Run(Add("Alpha") + "select 1013 Alpha\nclick 1356\ndialog 930\nselect 1707 Alpha\nclick 1708\n"
                  "box ok\nclick 1092\npicture after\nok\n",
                  &out),
              CPSUI_OK);
    EXPECT_EQ(out.Value(ITEM_SELECTED_ENTRY, ITEM_TYPE_BYTE), 0u);
    std::vector<std::u16string> choices = BoxChoices("after");
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].substr(choices[0].size() - 5), u"Draft");
}

TEST_F(FavouritesTest, ARenameToAnotherItemsNameIsRefusedWithTheOldNameBack)
{
    Install("brc5150");
    OutBlock out;
    ASSERT_EQ(Run(Add("Alpha") + "click 1356\ndialog 930\nselect 1707 Alpha\ntype 1705 Draft\ntab\nbox ok\n"
                                 "click 1092\nok\n",
                  &out),
              CPSUI_OK);
    EXPECT_TRUE(BoxShown(u"exists already"));
    EXPECT_EQ(Names().front(), u"Alpha");
}

TEST_F(FavouritesTest, AnOrderListLongerThanTheMaximumIsCutNotSeededAgain)
{
    Install("brk2040");
    OutBlock out;
    ASSERT_EQ(Run(Add("Keep me") + "ok\n", &out), CPSUI_OK);
    // Thirty numbers stored, as a model with more presets left them.
    ModelSession *model = ddd_OpenSession(Printer());
    ASSERT_NE(model, nullptr);
    std::vector<WORD> order = Order();
    for (WORD n = 40; order.size() < 30; ++n)
        order.push_back(n);
    ASSERT_TRUE(sto_WriteFavoriteOrder(Printer(), model, order.data(), (INT)order.size()));
    ddd_CloseSession(model);
    OutBlock again;
    ASSERT_EQ(Run("picture basic\nok\n", &again), CPSUI_OK);
    std::vector<std::u16string> choices = BoxChoices("basic");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0], u"Keep me");
}

TEST_F(FavouritesTest, ASettingChangedByHandMarksTheChosenEntry)
{
    Install("brc5150");
    OutBlock out;
    ASSERT_EQ(Run("select 1013 Booklet proof\npicture chosen\nselect 1006 A4\npicture changed\nok\n", &out),
              CPSUI_OK);
    EXPECT_EQ((SHORT)out.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), 9);
    EXPECT_EQ(BoxChoices("chosen"), (std::vector<std::u16string>{u"Draft", u"Last used settings", u"Booklet proof"}));
    EXPECT_EQ(BoxChoices("changed"),
              (std::vector<std::u16string>{u"Draft", u"Last used settings", u"(changed) Booklet proof"}));
}

TEST_F(FavouritesTest, AFailingMarginStepLeavesTheSheetsSettingsAsTheyWere)
{
    Install("brc5150");
    // The first sheet seeds the presets; the A3 booklet preset then gets
    // paper 9's margins, which choosing it copies into the printer's table.
    OutBlock seeded;
    ASSERT_EQ(Run("ok\n", &seeded), CPSUI_OK);
    ModelSession *model = ddd_OpenSession(Printer());
    ASSERT_NE(model, nullptr);
    const MarginSet margins = {{30, 40, 20, 10}};
    const WORD booklet = 3;
    ASSERT_TRUE(sto_WriteFavoriteMargin(Printer(), model, booklet, MARGIN_ORDER_SWAP_LAST, u"9", &margins));
    ASSERT_TRUE(sto_WriteFavoriteMarginCount(Printer(), model, booklet, 1));
    auto tableCount = [this] {
        PaperMarginTable *table = sto_LoadPaperMarginTable(Printer());
        DWORD count = table ? table->count : 0;
        if (table)
            sto_FreePaperMarginTable(table);
        return count;
    };
    const DWORD before = tableCount();
    // An application's sheet holds a user's handle, which may not change the
    // printer's data: the table's store fails, and the sheet keeps the paper
    // and the entry it had.
    OutBlock failed;
    ASSERT_EQ(Run("select 1013 Booklet proof\nok\n", &failed), CPSUI_OK);
    EXPECT_EQ(failed.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), seeded.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT));
    EXPECT_EQ(failed.Value(ITEM_SELECTED_ENTRY, ITEM_TYPE_BYTE), 0u);
    EXPECT_EQ(tableCount(), before);
    // Without margins to copy the same choice applies.
    ASSERT_TRUE(sto_DeleteFavoriteMargins(Printer(), model, booklet));
    ddd_CloseSession(model);
    OutBlock applied;
    ASSERT_EQ(Run("select 1013 Booklet proof\nok\n", &applied), CPSUI_OK);
    EXPECT_EQ((SHORT)applied.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), 8);
    EXPECT_EQ(applied.Value(ITEM_SELECTED_ENTRY, ITEM_TYPE_BYTE), 2u);
}

TEST_F(FavouritesTest, ChoosingAfterACancelledDropDownDoesNotApplyAgain)
{
    Install("brc5150");
    OutBlock out;
    // Dropped, cancelled with the keyboard and closed: the selection change
    // that follows is not applied; the next choice is.
    const std::string cancelled = "command 1013 " + std::to_string(CBN_DROPDOWN) + "\ncommand 1013 " +
                                  std::to_string(CBN_SELENDCANCEL) + "\ncommand 1013 " +
                                  std::to_string(CBN_CLOSEUP) + "\ncommand 1013 " + std::to_string(CBN_SELCHANGE) +
                                  "\n";
    ASSERT_EQ(Run("select 1013 Booklet proof\nselect 1006 A4\n" + cancelled + "ok\n", &out), CPSUI_OK);
    EXPECT_EQ((SHORT)out.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), 9);
    OutBlock again;
    ASSERT_EQ(Run("select 1006 A4\n" + cancelled + "select 1013 Booklet proof\nok\n", &again), CPSUI_OK);
    EXPECT_EQ((SHORT)again.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), 8);
}

}  // namespace
