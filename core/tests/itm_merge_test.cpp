// DEVMODE merge: our own, a foreign, a short, a too-long and a garbage DEVMODE,
// each read only as far as it was given; the supported-fields mask; paper
// resolution against the spooler's forms by number, name and size; field upkeep.
#include "itm_behav.h"

#include "cst_testing.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include <gtest/gtest.h>

#include <winspool.h>

#include <cstring>
#include <vector>

namespace {

using namespace csttest;

// Merges an incoming DEVMODE into a target and reads the target back, so that both what is taken
// and what is refused can be checked. SetUp opens the model, registers and opens a test printer,
// then builds default settings twice: doc_ is the target, incoming_ the source. A test changes the
// source through SetIn, hands its bytes to Merge and reads the outcome with Get, which looks at
// the target. The later tests call the paper and field helpers directly on these blocks.
class ItmMerge : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        OpenModel(TestModel());
        ASSERT_TRUE(plt_AddTestPrinter(u"Office", u"Brenna Test", u"model.ddd"));
        std::u16string name = u"Office";
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer_, nullptr));
        ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Office")), 1);
        incoming_ = std::make_unique<DocumentSettings>();
        ASSERT_EQ(itm_BuildDefaultSettings(session_, incoming_.get(), nullptr, TEXT("Office")), 1);
    }
    void TearDown() override
    {
        // printer_ is still null when SetUp stopped at an assertion before opening it. The handle
        // is closed before the base fixture tears down.
        if (printer_)
            ClosePrinter(printer_);
        EngineFixture::TearDown();
    }
    // Set takes no block and works on doc_, so the source stands in the target's place for one
    // write. Each pointer is released before the other reset fills it, so neither reset deletes
    // settings that are still needed.
    void SetIn(WORD item, INT value)
    {
        DocumentSettings *keep = doc_.release();
        doc_.reset(incoming_.release());
        Set(item, value);
        incoming_.reset(doc_.release());
        doc_.reset(keep);
    }
    INT Merge(const void *bytes, DWORD size, WORD op = ITEM_OP_CHECK)
    {
        return itm_MergeDevmode(session_, Doc(), bytes, size, Dev(), printer_, op);
    }

    HANDLE printer_ = nullptr;
    std::unique_ptr<DocumentSettings> incoming_;
};

TEST_F(ItmMerge, FieldsMaskByOsAndColour)
{
    // Starting from 7 shows that the mask is overwritten: bit 2 is set in 7 but clear in 0x1FF13,
    // so a mere OR would give 0x1FF17.
    DWORD mask = 7;
    ASSERT_EQ(itm_GetDmFieldsMask(session_, &mask, 1), 1);
    EXPECT_EQ(mask, 0x1FF13u);
    ASSERT_TRUE(plt_SetSetting("os_major", "4"));
    ASSERT_EQ(itm_GetDmFieldsMask(session_, &mask, 1), 1);
    EXPECT_EQ(mask, 0x1FF13u);  // NT 4.0 keeps DM_FORMNAME
    // The settings add up: os_major is still 4 from above, so platform 1 with minor 0 makes 4.0 of
    // the Windows 9x line. The mask then loses 0x10000, DM_FORMNAME, and no other bit.
    ASSERT_TRUE(plt_SetSetting("os_platform", "1"));
    ASSERT_TRUE(plt_SetSetting("os_minor", "0"));
    ASSERT_EQ(itm_GetDmFieldsMask(session_, &mask, 1), 1);
    EXPECT_EQ(mask, 0x0FF13u);  // Windows 95 has none
    // The variable still holds 0x0FF13 here, so the 0 below proves that a failed version query
    // clears the mask.
    ASSERT_TRUE(plt_SetSetting("version_fail", "1"));
    EXPECT_EQ(itm_GetDmFieldsMask(session_, &mask, 1), 0);
    EXPECT_EQ(mask, 0u);
}

TEST_F(ItmMerge, OwnDevmodeIsTakenWithItsPrivatePart)
{
    SetIn(ITEM_DM_ORIENTATION, 2);
    SetIn(ITEM_DM_COPIES, 3);
    SetIn(ITEM_STAMP_FONT_HEIGHT, 600);
    // The source comes from the same default builder and so carries the target's configuration
    // stamp, which marks it as our own.
    ASSERT_EQ(Merge(incoming_.get(), DRIVER_DEVMODE_SIZE), 1);
    EXPECT_EQ(Get(ITEM_DM_ORIENTATION), 2);
    EXPECT_EQ(Get(ITEM_DM_COPIES), 3);
    EXPECT_EQ(Get(ITEM_STAMP_FONT_HEIGHT), 600);  // a private item came with the private part
    EXPECT_EQ(Get(ITEM_DM_PAPER_SIZE), A4);
}

TEST_F(ItmMerge, ForeignDevmodeKeepsOurPrivatePart)
{
    SetIn(ITEM_DM_ORIENTATION, 2);
    SetIn(ITEM_STAMP_FONT_HEIGHT, 600);
    SetIn(ITEM_PRIVATE_CONFIG_STAMP, 0x1234);  // another driver's private part
    ASSERT_EQ(Merge(incoming_.get(), DRIVER_DEVMODE_SIZE), 1);
    EXPECT_EQ(Get(ITEM_DM_ORIENTATION), 2);
    // 7 is what the target held before the merge; the source's 600 is dropped although its public
    // orientation was taken.
    EXPECT_EQ(Get(ITEM_STAMP_FONT_HEIGHT), 7);
    EXPECT_EQ(Get(ITEM_PRIVATE_CONFIG_STAMP), 0x2163);
}

TEST_F(ItmMerge, RefusedFieldsStayAsTheTargetHadThem)
{
    SetIn(ITEM_DM_ORIENTATION, 5);  // not an orientation
    SetIn(ITEM_DM_COPIES, 0);       // no copies
    SetIn(ITEM_DM_COLLATE, 1);
    // Refusal works field by field: the merge still answers 1, and each refused field keeps the
    // target's default of 1.
    ASSERT_EQ(Merge(incoming_.get(), DRIVER_DEVMODE_SIZE), 1);
    EXPECT_EQ(Get(ITEM_DM_ORIENTATION), 1);
    EXPECT_EQ(Get(ITEM_DM_COPIES), 1);
}

TEST_F(ItmMerge, ShortAndGarbageDevmodesAreReadOnlyAsFarAsGiven)
{
    // The smaller of dmSize and the bytes given is 220, 188, 150, 120 and 188 in these rows, and
    // orientation is taken just where that reaches 188.
    struct Case {
        const char *name;
        DWORD dmSize, given;
        bool orientationTaken;
    } cases[] = {
        {"public only", 220, 220, true},
        {"188 bytes", 188, 188, true},
        {"too short to merge", 150, 150, false},
        {"dmSize beyond what was given", 220, 120, false},
        {"dmSize says more than the DEVMODE", 4000, 188, true},
    };
    for (const Case &c : cases) {
        // A fresh target for each row; landscape left over from an earlier row would otherwise
        // read as taken in a row that must refuse it.
        ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Office")), 1);
        // Exactly the bytes given, in a block of their own so that ASan sees any read past them.
        std::vector<BYTE> bytes(c.given);
        std::memcpy(bytes.data(), incoming_.get(), c.given);
        DEVMODEW head;
        std::memcpy(&head, incoming_.get(), sizeof(head));
        WORD size = static_cast<WORD>(c.dmSize);
        std::memcpy(bytes.data() + offsetof(DEVMODEW, dmSize), &size, 2);
        SHORT landscape = 2;
        // dmOrientation lies at offset 76, so even the 120-byte block carries landscape. The
        // refused rows thus show that present bytes are ignored, not that they are absent.
        if (c.given >= offsetof(DEVMODEW, dmOrientation) + 2)
            std::memcpy(bytes.data() + offsetof(DEVMODEW, dmOrientation), &landscape, 2);
        ASSERT_EQ(Merge(bytes.data(), c.given), 1) << c.name;
        EXPECT_EQ(Get(ITEM_DM_ORIENTATION), c.orientationTaken ? 2 : 1) << c.name;
        EXPECT_EQ(Get(ITEM_PRIVATE_CONFIG_STAMP), 0x2163) << c.name;
    }
    // Garbage of every length up to a whole DEVMODE never crashes and keeps the private part.
    std::vector<BYTE> garbage(DRIVER_DEVMODE_SIZE + 64);
    // A fixed pattern keeps failures repeatable. Bytes 68 and 69 become 0xDF and 0x04, a dmSize of
    // 1247: more than is given for the lengths up to 220, less for those from 1547.
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] = static_cast<BYTE>(i * 37 + 11);
    for (DWORD n : {0u, 1u, 187u, 188u, 219u, 220u, 1547u, 1548u, 1612u}) {
        ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Office")), 1);
        std::vector<BYTE> bytes(garbage.begin(), garbage.begin() + n);
        // An empty vector may return null from data(), so length 0 borrows a real pointer; null
        // itself is tried after the loop.
        INT answer = Merge(n ? bytes.data() : garbage.data(), n);
        EXPECT_TRUE(answer == 0 || answer == 1) << n;
        EXPECT_EQ(Get(ITEM_PRIVATE_CONFIG_STAMP), 0x2163) << n;
    }
    // Nothing to merge counts as success, while a missing target is an error.
    EXPECT_EQ(Merge(nullptr, 0), 1);
    EXPECT_EQ(itm_MergeDevmode(session_, nullptr, incoming_.get(), DRIVER_DEVMODE_SIZE, Dev(), printer_, 2), 0);
}

TEST_F(ItmMerge, IcmFieldsNeedADmSizeOf212)
{
    for (WORD dmSize : {WORD(188), WORD(212)}) {
        ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Office")), 1);
        SetIn(ITEM_DM_SIZE, dmSize);
        SetIn(ITEM_DM_ICM_INTENT, 3);
        // 0x1000000 is DM_ICMINTENT and is set in both rounds, so only the size decides:
        // dmICMIntent begins at offset 192, past a dmSize of 188.
        SetIn(ITEM_DM_FIELDS, 0x1000000);
        EXPECT_EQ(itm_CheckMergedField(session_, incoming_.get(), Dev(), ITEM_DM_ICM_INTENT, ITEM_OP_CHECK),
                  dmSize == 212 ? 1 : 0);
    }
}

TEST_F(ItmMerge, PaperBySizeNumberAndName)
{
    // Sizes are in tenths of a millimetre: 2105 is 0.5 mm off A4 and the form's exact 2100 comes
    // back. The fields value picks the route: 0xC is length and width, 0x2 the paper number,
    // 0x10000 the form name. A size that fits no form is still found, as number 256 without a
    // name.
    struct Case {
        const char *name;
        WORD id, width, height;
        const WCHAR *form;
        DWORD fields;
        INT found;
        WORD expectedId, expectedWidth;
        const char16_t *expectedName;
    } cases[] = {
        {"A4 by size", 0, 2100, 2970, nullptr, 0xC, 1, 9, 2100, u"A4"},
        {"A4 within 1 mm", 0, 2105, 2965, nullptr, 0xC, 1, 9, 2100, u"A4"},
        {"no form of that size", 0, 1000, 1000, nullptr, 0xC, 1, 256, 1000, nullptr},
        {"custom size looked up by size", 256, 2159, 2794, nullptr, 0x2, 1, 1, 2159, u"Letter"},
        {"built-in form by number", 1, 0, 0, nullptr, 0x2, 1, 1, 2159, u"Letter"},
        {"form by name", 0, 0, 0, TEXT("A4"), 0x10000, 1, 9, 2100, u"A4"},
        {"unknown name", 0, 0, 0, TEXT("Nothing"), 0x10000, 0, 0, 0, nullptr},
        {"no paper field", 9, 0, 0, nullptr, 0x1, 0, 0, 0, nullptr},
    };
    for (const Case &c : cases) {
        PaperInfo requested = {c.id, c.width, c.height, const_cast<WCHAR *>(c.form)};
        PaperInfo result = {0, 0, 0, nullptr};
        ASSERT_EQ(itm_ResolvePaper(session_, Doc(), Dev(), printer_, &requested, &result, c.fields), c.found)
            << c.name;
        if (c.found) {
            EXPECT_EQ(result.paperId, c.expectedId) << c.name;
            EXPECT_EQ(result.width, c.expectedWidth) << c.name;
            if (c.expectedName) {
                ASSERT_NE(result.name, nullptr) << c.name;
                EXPECT_EQ(std::u16string(result.name), c.expectedName) << c.name;
            } else {
                EXPECT_EQ(result.name, nullptr) << c.name;
            }
        }
        // The name is a global block that the caller must free; it starts null, which GlobalFree
        // accepts.
        GlobalFree(result.name);
    }
}

TEST_F(ItmMerge, MergedPaperSetsItsFields)
{
    // A custom size: the sizes alone are not supported fields, DM_PAPERSIZE carries them.
    SetIn(ITEM_DM_PAPER_SIZE, 256);
    SetIn(ITEM_DM_PAPER_LENGTH, 1000);
    SetIn(ITEM_DM_PAPER_WIDTH, 1000);
    SetIn(ITEM_PAPER_FIELDS_VALID, 1);
    // 0xE is DM_PAPERSIZE with both lengths; the mask 0x1FF13 leaves only 0x2 of it.
    SetIn(ITEM_DM_FIELDS, 0xE);
    ASSERT_EQ(Merge(incoming_.get(), DRIVER_DEVMODE_SIZE), 1);
    EXPECT_EQ(Get(ITEM_DM_PAPER_SIZE), 256);
    EXPECT_EQ(Get(ITEM_DM_PAPER_LENGTH), 1000);
    // Both length bits must now be set and DM_FORMNAME clear, since a custom size has no form to
    // name.
    EXPECT_EQ(static_cast<DWORD>(Get(ITEM_DM_FIELDS)) & 0x1000Cu, 0xCu);
    // Letter by number.
    SetIn(ITEM_DM_PAPER_SIZE, LETTER);
    // The source still holds 1000 by 1000, so the 2159 below can only come from the Letter form.
    SetIn(ITEM_DM_FIELDS, 0x2);
    ASSERT_EQ(Merge(incoming_.get(), DRIVER_DEVMODE_SIZE), 1);
    EXPECT_EQ(Get(ITEM_DM_PAPER_SIZE), LETTER);
    EXPECT_EQ(Get(ITEM_DM_PAPER_WIDTH), 2159);
    EXPECT_EQ(std::u16string(Doc()->devmode.dm.dmFormName), u"Letter");
}

TEST_F(ItmMerge, FormNameFollowsThePaperSize)
{
    Set(ITEM_DM_PAPER_SIZE, A4);
    ValueSlot wrong;
    wrong.pointer = const_cast<WCHAR *>(TEXT("Letter"));
    // 14 is the length in bytes: six letters and the NUL, two bytes each. Number and name now
    // disagree, and the number must win.
    ASSERT_EQ(itm_SetItemValue(ITEM_DM_FORM_NAME, Doc(), nullptr, 14, ITEM_TYPE_STRING, &wrong), 1);
    ASSERT_EQ(itm_ResolveFormPaper(session_, printer_, Doc(), Dev()), 1);
    EXPECT_EQ(Get(ITEM_DM_PAPER_SIZE), A4);
    EXPECT_EQ(std::u16string(Doc()->devmode.dm.dmFormName), u"A4");
    EXPECT_EQ(Get(ITEM_DM_PAPER_WIDTH), 2100);
    // A custom paper code names its slot's items.
    ValueSlot code;
    // The second user slot: each item number returned is the first slot's plus 1.
    code.raw = PAPER_CODE_USER_FIRST + 1;
    WORD w = 0, h = 0, n = 0;
    WCHAR room[15] = {};
    WCHAR *buffer = room;
    ASSERT_EQ(itm_GetCustomPaperItems(&code, ITEM_TYPE_SHORT, &w, &h, &n, &buffer), 1);
    EXPECT_EQ(w, ITEM_USER_PAPER_WIDTH + 1);
    EXPECT_EQ(h, ITEM_USER_PAPER_HEIGHT + 1);
    EXPECT_EQ(n, ITEM_USER_PAPER_NAME + 1);
    EXPECT_NE(room[0], 0);
    code.raw = 9;
    EXPECT_EQ(itm_GetCustomPaperItems(&code, ITEM_TYPE_SHORT, &w, &h, &n, nullptr), 0);
}

TEST_F(ItmMerge, FieldUpkeep)
{
    Set(ITEM_MONOCHROME_REQUEST, 1);
    ASSERT_EQ(itm_SyncDevmodeColor(Doc(), Dev()), 1);
    EXPECT_EQ(Get(ITEM_DM_COLOR), 1);
    Set(ITEM_COLOR_MATCHING, 3);
    ASSERT_EQ(itm_SyncIcmMethod(Doc(), Dev()), 1);
    EXPECT_EQ(Get(ITEM_DM_ICM_METHOD), 2);
    // 0x800000 is DM_ICMMETHOD and 0x800 is DM_COLOR; one of them is enough here.
    EXPECT_NE(static_cast<DWORD>(Get(ITEM_DM_FIELDS)) & 0x800800u, 0u);
    // The two calls run in opposite directions: with 17 the option sets font substitution, with 0
    // cleared substitution turns the option into 3.
    Set(ITEM_DM_TT_OPTION, 1);
    ASSERT_EQ(itm_SyncTrueTypeOption(Doc(), Dev(), 17), 1);
    EXPECT_EQ(Get(ITEM_FONT_SUBSTITUTION), 1);
    Set(ITEM_FONT_SUBSTITUTION, 0);
    ASSERT_EQ(itm_SyncTrueTypeOption(Doc(), Dev(), 0), 1);
    EXPECT_EQ(Get(ITEM_DM_TT_OPTION), 3);
    Set(ITEM_SCALE_FIELD_VALID, 0);
    ASSERT_EQ(itm_SyncScaleField(Doc()), 1);
    EXPECT_EQ(static_cast<DWORD>(Get(ITEM_DM_FIELDS)) & 0x10u, 0u);
    Set(ITEM_IMAGE_ADJUST_DETAILED, 1);
    Set(ITEM_SATURATION + 2, 5);
    ASSERT_EQ(itm_UpdateImageAdjustMask(Doc(), Dev()), 1);
    EXPECT_EQ(Get(ITEM_IMAGE_ADJUST_MASK), 2);
    Set(ITEM_SOURCE_FOLLOWS_TRAY, 1);
    Set(ITEM_DM_DEFAULT_SOURCE, 7);
    ASSERT_EQ(itm_CopyLinkedSource(Doc(), Dev(), SOURCE_CODE_FORM_SOURCE, ITEM_DM_DEFAULT_SOURCE, ITEM_PAPER_TRAY), 1);
    EXPECT_EQ(Get(ITEM_PAPER_TRAY), 7);
    Set(ITEM_DM_DEFAULT_SOURCE, SOURCE_CODE_FORM_SOURCE);
    // The tray is moved off 7 first, so that 4 surviving shows that the form-source code itself is
    // not copied, though the call still answers 1.
    Set(ITEM_PAPER_TRAY, 4);
    ASSERT_EQ(itm_CopyLinkedSource(Doc(), Dev(), SOURCE_CODE_FORM_SOURCE, ITEM_DM_DEFAULT_SOURCE, ITEM_PAPER_TRAY), 1);
    EXPECT_EQ(Get(ITEM_PAPER_TRAY), 4);
}

} // namespace
