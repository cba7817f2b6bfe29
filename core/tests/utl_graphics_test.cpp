// The core helpers only the graphics module uses: bounded copies and text
// conversions, the paper region, global blocks, the driver directory and the
// library paths a model names, record accessors by data version, and typed
// sets by variable argument with the sizes the settings-access library takes.
#include "ddd_graphics.h"
#include "ddd_testing.h"
#include "driver_install.h"
#include "itm_ids.h"
#include "itm_testing.h"
#include "plt/spooler.h"
#include "utl.h"
#include "utl_graphics.h"

#include <winspool.h>

#include <gtest/gtest.h>

namespace {

class GraphicsCore : public dddtest::ModelFixture {};

TEST(CopyWideBounded, CutsTerminatesAndFillsToTheCount)
{
    // The count covers the terminator: "ABCDEF" with 4 keeps three characters and a null, and a
    // shorter text is filled up with nulls.
    struct Case {
        const char16_t *source;
        DWORD count;
        // Built with an explicit length so that the trailing nulls take part in the comparison.
        std::u16string expected;  // count characters
    } cases[] = {
        {u"ABCDEF", 4, std::u16string(u"ABC\0", 4)},
        {u"AB", 5, std::u16string(u"AB\0\0\0", 5)},
        {u"ABC", 4, std::u16string(u"ABC\0", 4)},
        {u"ABC", 1, std::u16string(u"\0", 1)},
    };
    for (const auto &c : cases) {
        // The largest count is 5, so the character just past it still lies inside these 8.
        WCHAR out[8];
        for (auto &x : out)
            x = u'#';
        utl_CopyWideBounded(out, c.source, c.count);
        EXPECT_EQ(std::u16string(out, c.count), c.expected) << brtest::U8(c.source) << " " << c.count;
        EXPECT_EQ(out[c.count], u'#') << "nothing past the count";
    }
    // With count 0 there is no room even for a terminator, so nothing may be written.
    WCHAR untouched = u'#';
    utl_CopyWideBounded(&untouched, u"A", 0);
    EXPECT_EQ(untouched, u'#');
}

TEST(AnsiToWide, ConvertsWithinTheDestination)
{
    WCHAR out[4] = {u'#', u'#', u'#', u'#'};
    DWORD written = 0;
    // The destination size is in bytes: 4 bytes hold two characters, so "abc" is cut to "ab"
    // without a terminator. Both the return value and written tell 4 bytes.
    EXPECT_EQ(utl_AnsiToWideAcp(out, 4, &written, "abc", 3), 4);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(std::u16string(out, 2), u"ab");
    EXPECT_EQ(out[2], u'#');
    WCHAR fixed[3] = {u'#', u'#', u'#'};
    // This form counts characters and keeps the last one for the terminator. A count of 0 sets no
    // bound, so the buffer must hold the whole text, here 5 + 1.
    utl_AnsiToWideFixed(fixed, "hello", 3);
    EXPECT_EQ(std::u16string(fixed, 3), std::u16string(u"he\0", 3));
    WCHAR whole[6];
    utl_AnsiToWideFixed(whole, "hello", 0);
    EXPECT_EQ(std::u16string(whole), u"hello");
}

TEST(PaperRegion, OnlyInchOrMetricIsKept)
{
    EXPECT_EQ(utl_SetPaperRegion(UTL_REGION_INCH), 1);
    EXPECT_EQ(utl_IsInchRegion(1), UTL_REGION_INCH);
    // The refused value must leave the stored region alone. The region outlives the call, so it is
    // read again after each set.
    EXPECT_EQ(utl_SetPaperRegion(3), 0);
    EXPECT_EQ(utl_IsInchRegion(1), UTL_REGION_INCH);
    EXPECT_EQ(utl_SetPaperRegion(UTL_REGION_METRIC), 1);
    EXPECT_EQ(utl_IsInchRegion(1), UTL_REGION_METRIC);
}

TEST_F(GraphicsCore, ReallocGlobalKeepsTheBytesAndZeroFillsTheRest)
{
    // Comparing the live block count at the end shows that growing and shrinking left no old block
    // behind.
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    BYTE *block = static_cast<BYTE *>(GlobalAlloc(GPTR, 4));
    std::memcpy(block, "abcd", 4);
    BYTE *grown = static_cast<BYTE *>(utl_ReallocGlobal(block, 4, 8));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "abcd\0\0\0\0", 8), 0);
    BYTE *shrunk = static_cast<BYTE *>(utl_ReallocGlobal(grown, 8, 2));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::memcmp(shrunk, "ab", 2), 0);
    // Makes the next global allocation fail. The caller then still owns the old block with its
    // bytes, and must free it here.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(utl_ReallocGlobal(shrunk, 2, 16), nullptr) << "the old block is kept";
    EXPECT_EQ(shrunk[0], 'a');
    GlobalFree(shrunk);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);
}

TEST_F(GraphicsCore, DriverDirectoryAndTheLibrariesTheModelNames)
{
    // Model string 17 + n is library number n. Number 0 is a bare file name; 1 to 4 hold a parent
    // step, a drive, a slash and a lone "..", and are refused because a name must not lead out of
    // the driver directory.
    MbdModel m = dddtest::BaseModel();
    mbd_SetString(m.main, 17, mbd_Text("brkrdl.dll"));
    mbd_SetString(m.main, 18, mbd_Text("..\\escape.dll"));
    mbd_SetString(m.main, 19, mbd_Text("C:\\elsewhere.dll"));
    mbd_SetString(m.main, 20, mbd_Text("sub/dir.dll"));
    mbd_SetString(m.main, 21, mbd_Text(".."));
    Write(m);
    ASSERT_TRUE(plt_AddTestPrinter(u"Graphics", u"brenna test", u"model.ddd"));
    HANDLE printer = nullptr;
    std::u16string name = u"Graphics";
    // OpenPrinterW takes a non-const name, hence the string object and its data().
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    WCHAR *dir = utl_GetDriverDirectory(printer);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(brtest::U8(dir), dddtest::DriverDirW);
    GlobalFree(dir);
    struct Case {
        WORD number;
        const char *expected;  // null: refused
    } cases[] = {{0, "brkrdl.dll"}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {4, nullptr}, {13, nullptr}};
    for (const auto &c : cases) {
        WCHAR *path = ddd_GetDLLName(printer, c.number);
        if (!c.expected) {
            EXPECT_EQ(path, nullptr) << "model string " << c.number;
        } else {
            ASSERT_NE(path, nullptr);
            // The path is the directory text followed directly by the name, in a global block that
            // the caller frees.
            EXPECT_EQ(brtest::U8(path), std::string(dddtest::DriverDirW) + c.expected);
        }
        if (path)
            GlobalFree(path);
    }
    ClosePrinter(printer);
    EXPECT_EQ(utl_GetDriverDirectory(nullptr), nullptr);
}

TEST(RecordAccessors, OptionalFieldsNeedDataVersion512)
{
    // The records are built by hand. Their accessors check head.type first-hand and find the data
    // version through head.owner, so both must be set.
    ModelFile file{};
    SourceRecord source{};
    source.head.type = DDD_T_SOURCE_A;
    source.head.owner = &file;
    source.sizeRecordId = 7;
    source.backSideAllowed = 1;
    BYTE byte = 0;
    WORD word = 0;
    // The same record is refused at 511 and read at 512; only the version of the owning file
    // changes.
    file.dataVersion = 511;
    EXPECT_EQ(ddd_GetSourceByte(&source, &byte), DDD_BAD);
    file.dataVersion = 512;
    EXPECT_EQ(ddd_GetSourceByte(&source, &byte), DDD_OK);
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(ddd_GetSourceWord(&source, &word), DDD_OK);
    EXPECT_EQ(word, 7);
    EXPECT_EQ(ddd_GetSourceWord(&source, nullptr), DDD_BAD);
    PaperRecord paper{};
    paper.head.type = DDD_T_PAPER;
    paper.head.owner = &file;
    paper.paperWord = 0xFFFF;
    // This accessor returns the value itself and has no status, so a wrong record type shows as 0.
    EXPECT_EQ(ddd_GetPaperWord(&paper), 0xFFFF);
    EXPECT_EQ(ddd_GetPaperWord(&source), 0) << "another record type";
    EXPECT_EQ(ddd_GetSourceWord(&paper, &word), DDD_BAD);
    BYTE kind = 0;
    const SizePair *largest = nullptr, *smallest = nullptr;
    EXPECT_EQ(ddd_GetPaperExtras(&paper, &kind, &largest, &smallest), DDD_OK);
    // The result points into the record and is not a copy, so it is valid only as long as the
    // record.
    EXPECT_EQ(largest, &paper.duplexMaxSize);
    file.dataVersion = 511;
    EXPECT_EQ(ddd_GetPaperExtras(&paper, &kind, &largest, &smallest), DDD_BAD);
    EXPECT_EQ(ddd_GetFontRecordLength(&paper), 0u);
    EXPECT_EQ(ddd_SessionFromFiles(nullptr, &file), nullptr);
}

class SetValueVa : public itmtest::ItemFixture {};

TEST_F(SetValueVa, EveryTypeIsSetWithTheSizeTheLibraryTakes)
{
    // The sets below go through the settings-access library, so nothing after this makes sense
    // unless it is loaded.
    ASSERT_TRUE(loaded_);
    // The numbers travel as int in the variable arguments, whatever the item's width; the type
    // argument tells how to read and narrow them. The text travels as a pointer.
    EXPECT_EQ(itm_SetValueVa(Doc(), Dev(), ITEM_SCALE_FIELD_VALID, ITEM_TYPE_FLAG, 1), ITM_STATUS_OK);
    EXPECT_EQ(itm_SetValueVa(Doc(), Dev(), ITEM_DM_COPIES, ITEM_TYPE_SHORT, 7), ITM_STATUS_OK);
    EXPECT_EQ(itm_SetValueVa(Doc(), Dev(), ITEM_EDGE_TO_EDGE, ITEM_TYPE_BYTE, 1), ITM_STATUS_OK);
    EXPECT_EQ(itm_SetValueVa(Doc(), Dev(), ITEM_DM_FORM_NAME, ITEM_TYPE_STRING, u"A4"), ITM_STATUS_OK);
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_SCALE_FIELD_VALID, ITEM_TYPE_FLAG), 1u);
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_DM_COPIES, ITEM_TYPE_SHORT), 7u);
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_EDGE_TO_EDGE, ITEM_TYPE_BYTE), 1u);
    EXPECT_EQ(brtest::U8(Doc()->devmode.dm.dmFormName), "A4");
}

TEST(CopyExtendedSettings, OnlyTheExtendedPartMoves)
{
    auto a = std::make_unique<DocumentSettings>();
    auto b = std::make_unique<DocumentSettings>();
    // Different fill bytes in the two blocks show where each byte came from after the copy. The
    // destination is the first argument.
    std::memset(a.get(), 1, sizeof *a);
    std::memset(b.get(), 2, sizeof *b);
    dmv_CopyExtendedSettings(b.get(), a.get());
    EXPECT_EQ(b->devmode.driverPrivate[0], 2);
    // The first and the last extended byte together show that the copy covers both ends of the
    // part.
    EXPECT_EQ(b->extended.bytes[0], 1);
    EXPECT_EQ(b->extended.bytes[EXTENDED_SETTINGS_SIZE - 1], 1);
}

} // namespace
