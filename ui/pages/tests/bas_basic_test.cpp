// The Basic tab as a user meets it in an application's document sheet: the
// paper, copies and zoom fields, the labels and their access keys, the state
// of a read-only sheet, what OK hands back in the DEVMODE.
#include "pages/tests/bas_testing.h"

#include "pages/bas.h"

#include <gtest/gtest.h>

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
