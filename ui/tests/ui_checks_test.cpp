// The checks a sheet opens with: settings another model or an old driver left
// are repaired in the sheet's copy and reported once; user papers whose stored
// margins no longer fit are reset; the margin-fit test of the margin dialogs.
#include "ui_exports_testing.h"

#include "ui_checks.h"

#include "dmv.h"
#include "sto_margin.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

class ChecksTest : public exportstests::AdminFixture {
protected:
    void SetUp() override
    {
        AdminFixture::SetUp();
        ASSERT_TRUE(ui_LoadCurrentSettings(admin_, session_, document_.get(), device_.get(), nullptr, ITEM_OP_CHECK));
        resources_ = utl_LoadResourceModule();
        ASSERT_NE(resources_, nullptr);
    }
    ConstraintContext Record() { return {session_, document_.get(), device_.get()}; }
    void Set(WORD item, ULONGLONG value)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        ASSERT_EQ(itm_GetValue(item, document_.get(), device_.get(), &type, &size, &slot), ITM_STATUS_OK) << item;
        slot.raw = value;
        ASSERT_TRUE(itm_SetItemValue(item, document_.get(), device_.get(), -1, type, &slot)) << item;
    }
    void SetText(WORD item, const char16_t *text)
    {
        ValueSlot slot;
        slot.pointer = (void *)text;
        ASSERT_TRUE(itm_SetItemValue(item, document_.get(), device_.get(), -1, ITEM_TYPE_STRING, &slot)) << item;
    }
    INT Get(WORD item)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        EXPECT_EQ(itm_GetValue(item, document_.get(), device_.get(), &type, &size, &slot), ITM_STATUS_OK) << item;
        return itm_ReadIntValue(type, &slot);
    }

    HMODULE resources_ = nullptr;
    std::unique_ptr<DocumentSettings> document_ = std::make_unique<DocumentSettings>();
    std::unique_ptr<DeviceSettings> device_ = std::make_unique<DeviceSettings>();
    const INT units_[2] = {0, 0};
};

TEST_F(ChecksTest, TheModelCheckRepairsAndReportsWhatTheModelCannotTake)
{
    INT defaultPaper = Get(ITEM_DM_PAPER_SIZE);
    struct Case {
        const char *name;
        std::function<void()> make;
        INT answer;
        WORD item;     // a setting the repair must have changed
        INT expected;  // to this
    } cases[] = {
        {"settings the model takes are changed or reported", [] {}, UI_CHECK_NOTHING, ITEM_DM_PAPER_SIZE,
         defaultPaper},
        {"a paper the model lacks is kept or not reported", [&] { Set(ITEM_DM_PAPER_SIZE, 4321); }, UI_CHECK_CHANGED,
         ITEM_DM_PAPER_SIZE, defaultPaper},
        // A job type that needs a user id goes back to a normal job, and the
        // warning names the job type by the samples' feature.
        {"a secure job without a user id stays secure or is not reported",
         [&] {
             Set(ITEM_JOB_TYPE, 1);
             SetText(ITEM_USER_ID, u"");
         },
         UI_CHECK_CHANGED, ITEM_JOB_TYPE, 0},
        {"a sample job without a user id stays a sample or is not reported",
         [&] {
             Set(ITEM_JOB_TYPE, 2);
             SetText(ITEM_USER_ID, u"");
         },
         UI_CHECK_CHANGED, ITEM_JOB_TYPE, 0},
        {"a secure job with its user id is changed",
         [&] {
             Set(ITEM_JOB_TYPE, 1);
             SetText(ITEM_USER_ID, u"alice");
         },
         UI_CHECK_NOTHING, ITEM_JOB_TYPE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ui_LoadCurrentSettings(admin_, session_, document_.get(), device_.get(), nullptr, ITEM_OP_CHECK));
        c.make();
        ConstraintContext record = Record();
        WCHAR *text = nullptr;
        EXPECT_EQ(ui_CheckSettingsAgainstModel(1, resources_, admin_, &record, 711, units_, &text), c.answer);
        EXPECT_EQ(Get(c.item), c.expected);
        EXPECT_EQ(text != nullptr, c.answer == UI_CHECK_CHANGED);
        if (text) {
            EXPECT_EQ(std::u16string(text).rfind(u"These settings were changed:", 0), 0u) << brtest::U8(text);
            GlobalFree(text);
        }
    }
}

TEST_F(ChecksTest, MarginsFitWhenTheTwoAcrossAnAxisLeaveRoom)
{
    // The user paper of slot 0 at 100 x 100 mm.
    const WORD paper = 262;
    Set(ITEM_USER_PAPER_WIDTH, 1000);
    Set(ITEM_USER_PAPER_HEIGHT, 1000);
    struct Case {
        const char *name;
        INT orientation;
        INT edge;
        MarginSet margins;
        INT answer;
    } cases[] = {
        {"two 60 mm margins fit 100 mm", DMORIENT_PORTRAIT, 0, {{600, 0, 600, 0}}, -1},
        {"two 40 mm margins do not fit 100 mm", DMORIENT_PORTRAIT, 0, {{400, 0, 400, 0}}, 1},
        {"margins that add up to the size fit", DMORIENT_PORTRAIT, 2, {{500, 0, 500, 0}}, -1},
        {"the height's margins are read for the width", DMORIENT_PORTRAIT, 1, {{600, 10, 600, 10}}, 1},
        {"landscape does not turn edge 0 across the height", DMORIENT_LANDSCAPE, 0, {{600, 10, 600, 10}}, -1},
        {"landscape does not turn edge 1 across the width", DMORIENT_LANDSCAPE, 1, {{600, 10, 600, 10}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Set(ITEM_DM_ORIENTATION, c.orientation);
        ConstraintContext record = Record();
        EXPECT_EQ(ui_MarginsFitPaper(admin_, &record, paper, c.edge, &c.margins, nullptr, nullptr, 0, 0), c.answer);
    }
    ConstraintContext record = Record();
    EXPECT_EQ(ui_MarginsFitPaper(admin_, &record, paper, 4, nullptr, nullptr, nullptr, 0, 0), 0)
        << "an edge past the fourth is answered";
    SizePair narrow = {90, 3000};
    Set(ITEM_DM_ORIENTATION, DMORIENT_PORTRAIT);
    record = Record();
    EXPECT_EQ(ui_MarginsFitPaper(admin_, &record, paper, 0, nullptr, &narrow, nullptr, 0, 1), -1)
        << "a 9 mm width fits the 4.6 mm default margins";
}

TEST_F(ChecksTest, AUserPaperWhoseStoredMarginsNoLongerFitIsResetAndListed)
{
    const WORD paper = 262;
    Set(ITEM_USER_PAPER_WIDTH, 1000);
    Set(ITEM_USER_PAPER_HEIGHT, 1000);
    SetText(ITEM_USER_PAPER_NAME, u"Card");
    Set(ITEM_MARGIN_LEVEL, 1);
    MarginSet wide = {{600, 100, 600, 100}};
    ASSERT_EQ(sto_WriteUserPaperMarginInOrder(admin_, session_, paper, &wide, nullptr, MARGIN_ORDER_SWAP_LAST),
              MARGIN_OK);
    WarningPair *pair = nullptr;
    ASSERT_EQ(ui_RunSheetOpenChecks(resources_, admin_, session_, document_.get(), device_.get(), 1, 3, 1, 711,
                                    units_, nullptr, &pair),
              1);
    ASSERT_NE(pair, nullptr) << "the reset is not reported";
    ASSERT_NE(pair->texts[0], nullptr);
    std::string text = brtest::U8(pair->texts[0]);
    EXPECT_NE(text.find("Card (100 x 100mm) margins reset to : 4.6 mm"), std::string::npos) << text;
    MarginSet now = {};
    ASSERT_EQ(sto_ReadUserPaperMarginInOrder(admin_, session_, paper, &now, nullptr, MARGIN_ORDER_SWAP_LAST),
              MARGIN_OK);
    for (LONG edge : now.edges)
        EXPECT_EQ(edge, MARGIN_DEFAULT_EDGE);
    INT error = -1;
    EXPECT_EQ(ui_GetWarningText(pair, 2, &error), nullptr);
    EXPECT_EQ(error, 1);
    ui_FreeWarningPair(&pair);

    // A second opening finds nothing to reset and no warning.
    ASSERT_EQ(ui_RunSheetOpenChecks(resources_, admin_, session_, document_.get(), device_.get(), 1, 3, 1, 711,
                                    units_, nullptr, &pair),
              1);
    EXPECT_EQ(pair, nullptr);
}

} // namespace
