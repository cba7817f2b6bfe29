// The font substitution dialog as a user drives it from the device tab's
// button description: choosing and removing a face's device font, a font the
// model no longer has, double clicks on read-only sheets, defaults, Cancel,
// OK without the access storing needs, and a dialog font that measures nothing.
#include "dvp_testing.h"

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

class DvpFontSubst : public dvptest::DeviceSheetFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the faces and the table are read from what it sets
        // up.
        DeviceSheetFixture::SetUp();
        faces_ = Faces();
        // The cases index faces_[0] and faces_[1]; a failure here also keeps the test body from
        // running.
        ASSERT_GE(faces_.size(), 2u);
        // Read before a test stores its own table, so it holds the pairs the printer starts with.
        defaults_ = Table();
    }

public:
    // Public because the cases' lambdas reach these through a DvpFontSubst reference. A test class
    // derived from the fixture may not use protected members that way.
    std::vector<std::u16string> faces_;
    Pairs defaults_;
};

TEST_F(DvpFontSubst, ChoicesChangeThePairsStoredAtOk)
{
    // The expected table is a function of the fixture because the face names are known only at run
    // time. In the scripts #0 and #1 pick faces_[0] and faces_[1], 1307 is OK, 1308 Cancel and
    // 1309 the defaults.
    struct Case {
        const char *name;
        Pairs before;
        const char *lines;
        bool editable;
        std::function<Pairs(const DvpFontSubst &)> after;
    } cases[] = {
        {"a font for a face without a pair is appended", {{u"Arial", u"Brenna Sans"}},
         "select 1223 #1\nselect 1268 Brenna Mono\nclick 1307\n", true,
         [](const DvpFontSubst &t) { return Pairs{{u"Arial", u"Brenna Sans"}, {t.faces_[1], u"Brenna Mono"}}; }},
        {"choosing no substitution removes the pair", {{u"Arial", u"Brenna Sans"}, {u"", u""}},
         "select 1223 #0\nselect 1268 Brenna Sans\nclick 1307\n", true,
         [](const DvpFontSubst &t) { return Pairs{{u"Arial", u"Brenna Sans"}, {t.faces_[0], u"Brenna Sans"}}; }},
        {"a double click steps to the next font", {}, "dblclick 1223 #0\nclick 1307\n", true,
         [](const DvpFontSubst &t) { return Pairs{{t.faces_[0], u"Brenna Sans"}}; }},
        {"a double click on a read-only sheet changes nothing", {}, "dblclick 1223 #0\nclick 1307\n", false,
         [](const DvpFontSubst &) { return Pairs{}; }},
        {"a font the model lacks stays until it is changed", {{u"Gone face", u"Gone font"}},
         "select 1223 #0\nclick 1307\n", true,
         [](const DvpFontSubst &) { return Pairs{{u"Gone face", u"Gone font"}}; }},
        {"defaults then Cancel keep the table", {{u"Arial", u"Brenna Mono"}}, "click 1309\nclick 1308\n", true,
         [](const DvpFontSubst &) { return Pairs{{u"Arial", u"Brenna Mono"}}; }},
        {"defaults then OK store the model's table", {{u"Arial", u"Brenna Mono"}}, "click 1309\nclick 1307\n", true,
         [](const DvpFontSubst &t) { return t.defaults_; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pairs before = c.before;
        // A closing pair with an empty face is only a filler in the case table and is dropped, so
        // a list of Arial and a filler is stored as one pair.
        if (!before.empty() && before.back().first.empty())
            before.pop_back();
        // The cases share one printer, so each must replace the table that the one before it left.
        StoreTable(before);
        RunFontSubstitution(std::string("dialog 513\n") + c.lines, c.editable);
        EXPECT_EQ(Trouble(), "");
        // The comparison includes order: with Arial stored, a new pair for faces_[1] has to come
        // second.
        EXPECT_EQ(Table(), c.after(*this));
    }
}

TEST_F(DvpFontSubst, OkWithoutFullAccessSaysSoAndKeepsTheDialog)
{
    StoreTable({});
    // Access is taken away only after the empty table has been stored.
    ASSERT_TRUE(plt_SetSetting("admin", "0"));
    // The last click is Cancel, which can succeed only if the refused OK left the dialog open; an
    // empty Trouble confirms it.
    RunFontSubstitution("dialog 513\nselect 1223 #0\nselect 1268 Brenna Sans\nclick 1307\nclick 1308\n");
    EXPECT_EQ(Trouble(), "");
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"The font substitution table could not be saved. Check that you "
                                                   u"may change this printer's settings, then try again."});
    EXPECT_EQ(Table(), Pairs{});
    // Without a change OK closes as before.
    RunFontSubstitution("dialog 513\nclick 1307\n");
    EXPECT_EQ(Trouble(), "");
    // No message appears although access is still missing, so an unchanged table is not held to
    // the access that storing needs.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DvpFontSubst, ADialogFontThatMeasuresNothingStillListsTheFaces)
{
    StoreTable({});
    plt_SetDialogFontMeasure(true);
    RunFontSubstitution("dialog 513\nselect 1223 #0\nselect 1268 Brenna Sans\nclick 1307\n");
    // Switched back before the checks so that later dialogs measure their font normally.
    plt_SetDialogFontMeasure(false);
    EXPECT_EQ(Trouble(), "");
    // The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(Table(), (Pairs{{faces_[0], u"Brenna Sans"}}));
}

} // namespace
