// Constraint engine against the stamp store: the stamp buttons (items 0x9001 and
// 0x9003) and the stamp-count conflict class, on an installed printer.
#include <windows.h>

#include "cst.h"
#include "sto_stamp.h"
#include "sto_stamp_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks how the constraint engine answers for the stamp buttons as the layout, the stamp name and
// the number of stored stamps change. The fixture keeps one zeroed document block and one device
// block, and context_ points at both, so a test's direct writes and its calls through the context
// work on the same data. Each table row first tops up the store. Within a test the store only
// grows, so a row depends on the rows before it. One result object serves all the rows.
class CstStamp : public stotest::StampFixture {
protected:
    void SetUp() override
    {
        StampFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        ASSERT_TRUE(itm_LoadSettingsLibrary(itmtest::FakeModule()));
        std::memset(&doc_, 0, sizeof(doc_));
        std::memset(&dev_, 0, sizeof(dev_));
        context_ = {session_, &doc_, &dev_};
        result_ = cst_NewResult();
        ASSERT_NE(result_, nullptr);
    }
    void TearDown() override
    {
        cst_FreeResult(result_);
        // The library keeps a count of its loads, so the loop unloads until that count is zero and
        // nothing stays loaded for the next test.
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        StampFixture::TearDown();
    }
    void SetStampName(const std::string &name)
    {
        std::u16string text = brtest::W(name);
        const WCHAR *p = text.c_str();
        ASSERT_EQ(cst_SetValue(&context_, ITEM_STAMP_NAME, ITEM_TYPE_STRING, &p), 0u);
    }
    // Stores user stamps until the store holds n (the built-ins are seeded first).
    void FillStamps(WORD n)
    {
        WORD count = 0;
        // A store that already holds n or more is left alone. New names carry their position: with
        // 5 stamps present and n at 8, the loop adds s5, s6 and s7. A failed assertion ends only
        // this helper, not the calling test.
        ASSERT_EQ(sto_CountStamps(printer_, &count, session_), STAMP_OK);
        for (WORD i = count; i < n; i++) {
            StampRecord r;
            ZeroMemory(&r, sizeof(r));
            lstrcpynW(r.name, brtest::W("s" + std::to_string(i)).c_str(), STAMP_NAME_CHARS);
            lstrcpynW(r.font.lfFaceName, TEXT("Arial"), 32);
            ASSERT_EQ(sto_WriteStamp(printer_, &r, session_), STAMP_OK) << i;
        }
    }
    bool Involves(WORD item) const
    {
        return std::find(result_->items, result_->items + result_->itemCount, item) != result_->items + result_->itemCount;
    }

    DocumentSettings doc_;
    DeviceSettings dev_;
    ConstraintContext context_ = {};
    ConstraintResult *result_ = nullptr;
};

TEST_F(CstStamp, StampButtonsFollowLayoutNameAndStore)
{
    struct Case {
        WORD item;
        // False hands the check a null value pointer. With layout 1, the rows that pass a value
        // get code 0 and those that pass null get code 1.
        bool withValue;
        BYTE layout;
        const char *name;
        WORD stamps;
        SHORT code;
        std::vector<WORD> changed;
    } cases[] = {
        {ITEM_STAMP_ADD, false, 1, "", 0, 1, {ITEM_POSTER_TILES, ITEM_STAMP_ADD}},  // poster layout: no new stamp
        {ITEM_STAMP_ADD, false, 0, "", 0, 0, {}},                                   // room in the store
        {ITEM_STAMP_ADD, true, 1, "", 0, 0, {}},  // a value is not refused for the layout
        {ITEM_STAMP_ADD, false, 0, "", MAX_STAMPS, 8, {ITEM_STAMP_NAME, ITEM_STAMP_ADD}},  // the store is full
        {ITEM_STAMP_USE_STORED, true, 1, "", 0, 0, {}},     // with a value: nothing to refuse
        {ITEM_STAMP_USE_STORED, false, 0, "s7", 8, 0, {}},  // an existing user stamp
        {ITEM_STAMP_USE_STORED,
         false,
         1,
         "s7",
         8,
         1,
         {ITEM_POSTER_TILES, ITEM_STAMP_NAME, ITEM_STAMP_USE_STORED}},  // poster layout
        {ITEM_STAMP_USE_STORED,
         false,
         0,
         "",
         8,
         1,
         {ITEM_POSTER_TILES, ITEM_STAMP_NAME, ITEM_STAMP_USE_STORED}},  // no stamp name
        {ITEM_STAMP_USE_STORED, false, 0, "nobody", 8, 1, {ITEM_POSTER_TILES, ITEM_STAMP_NAME, ITEM_STAMP_USE_STORED}},
        {ITEM_STAMP_USE_STORED,
         false,
         0,
         "Draft",
         8,
         1,
         {ITEM_POSTER_TILES, ITEM_STAMP_NAME, ITEM_STAMP_USE_STORED}},  // a built-in stamp is not a user stamp
    };
    for (const Case &c : cases) {
        // The fourth row fills the store to MAX_STAMPS, so later rows asking for 0 or 8 add
        // nothing. Row order matters: ITEM_STAMP_ADD with layout 0 and no value gives 0 while
        // there is room and 8 once the store is full.
        FillStamps(c.stamps);
        itm_SetTypedValue(&doc_, &dev_, ITEM_LAYOUT_KIND, ITEM_TYPE_BYTE, c.layout);
        SetStampName(c.name);
        WORD value = 1;
        WORD *changed = nullptr;
        ASSERT_EQ(cst_CheckChange(0, printer_, session_, &doc_, &dev_, nullptr, c.item, ITEM_TYPE_WORD,
                                  c.withValue ? &value : nullptr, result_, &changed, 0),
                  0u)
            << c.item << " " << c.name;
        EXPECT_EQ(result_->code, c.code) << c.item << " " << c.name << " " << int(c.layout);
        std::vector<WORD> got;
        // The list ends at a zero item and may be null, which leaves got empty, as the rows with
        // code 0 expect.
        for (WORD *p = changed; p && *p; p++)
            got.push_back(*p);
        EXPECT_EQ(got, c.changed) << c.item << " " << c.name << " " << int(c.layout);
        // Holds for the rows with code 0 too, so the result names involved items even when the
        // changed list is empty.
        EXPECT_TRUE(Involves(ITEM_POSTER_TILES) && Involves(ITEM_STAMP_NAME)) << c.item;
        if (changed)
            GlobalFree(changed);
    }
}

TEST_F(CstStamp, StampCountClass)
{
    struct Case {
        WORD item;
        WORD stamps;
        WORD step, kind;
    } cases[] = {
        {ITEM_OBJECT_CLASS, 0, 9, 1},
        {ITEM_STAMP_ADD, 31, 3, 1},
        {ITEM_STAMP_ADD, MAX_STAMPS, 11, 3},
        {ITEM_STAMP_USE_STORED, MAX_STAMPS, 1, 1},
    };
    for (const Case &c : cases) {
        // Rows go by rising stamp count because nothing removes stamps here: at 31 ITEM_STAMP_ADD
        // gives step 3 and kind 1, at MAX_STAMPS step 11 and kind 3.
        FillStamps(c.stamps);
        FeatureChange change = {c.item, ITEM_TYPE_WORD, nullptr};
        WORD kind = 0;
        RangeErrorInfo info = {};
        EXPECT_EQ(cst_ClassifyConflict(printer_, &context_, &change, result_, 16, &kind, &info), c.step) << c.item;
        EXPECT_EQ(kind, c.kind) << c.item;
    }
}

} // namespace
