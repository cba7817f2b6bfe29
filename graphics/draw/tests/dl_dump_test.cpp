// The dump of a page store's work file: two pages written through the channel
// (records appended between recorded commands) read back record by record with
// the commands between them, and damaged stores ending with the offset of the
// first bad byte.
#include "dl_testing.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

class DlDumpStore : public dltest::StoreFixture {
protected:
    static StorePageSetup Setup(BYTE paperCode)
    {
        StorePageSetup s{};
        s.colourKind = 1;
        s.trayCode = 2;
        s.paperCode = paperCode;
        s.paperWidth = 210.0f;
        s.paperHeight = 297.5f;
        s.outputPaper.code = paperCode;
        s.outputPaper.width = 2100;
        s.outputPaper.height = 2970;
        s.outputPaper.printableWidth = 2000;
        s.outputPaper.printableHeight = 2870;
        s.outputPaper.xOffset = 50;
        s.outputPaper.yOffset = -50;
        s.outputPaper.marginLeft = 1;
        s.outputPaper.marginRight = 2;
        s.outputPaper.marginTop = 3;
        s.outputPaper.marginBottom = 4;
        s.outputPaper.duplex = 1;
        s.pageTray = 3;
        s.pageMode = 2;
        s.sideOfSheet = 1;
        return s;
    }
    // Two stored pages: page 1 begins with its setup and has a transform, a
    // show and an end record between commands; page 2 has a command before its
    // setup. The work file's bytes.
    std::string TwoPages()
    {
        StorePageSetup one = Setup(9);
        const FLOAT transform[6] = {1.0f, 0.0f, 0.0f, -1.0f, 2.5f, 0.5f};
        EXPECT_EQ(och_AppendRecord(channel_, STORE_TAG_PAGE_SETUP, sizeof one, &one), 0);
        EXPECT_EQ(dl_RecordLineCap(channel_, 2), 0);
        EXPECT_EQ(dl_RecordInitClip(channel_), 0);
        EXPECT_EQ(och_AppendRecord(channel_, STORE_TAG_TRANSFORM, STORE_TRANSFORM_SIZE, transform), 0);
        EXPECT_EQ(dl_RecordLineWidth(channel_, 3), 0);
        EXPECT_EQ(och_AppendRecord(channel_, STORE_TAG_SHOW_PAGE, 0, nullptr), 0);
        EXPECT_EQ(och_AppendRecord(channel_, STORE_TAG_END_PAGE, 0, nullptr), 0);
        EXPECT_EQ(och_EndStoredPage(channel_), 0);
        StorePageSetup two = Setup(4);
        EXPECT_EQ(och_BeginStoredPage(channel_, 2), 0);
        EXPECT_EQ(dl_RecordInitPath(channel_), 0);
        EXPECT_EQ(och_AppendRecord(channel_, STORE_TAG_PAGE_SETUP, sizeof two, &two), 0);
        EXPECT_EQ(dl_RecordDrawPath(channel_), 0);
        EXPECT_EQ(och_AppendRecord(channel_, STORE_TAG_END_PAGE, 0, nullptr), 0);
        EXPECT_EQ(och_EndStoredPage(channel_), 0);
        std::string bytes(och_GetWorkFileSize(&channel_->store), '\0');
        EXPECT_EQ(och_SeekWorkFile(&channel_->store, 0), 0);
        EXPECT_EQ(och_ReadWorkFile(&channel_->store, bytes.data(), static_cast<DWORD>(bytes.size())),
                  static_cast<INT>(bytes.size()));
        return bytes;
    }
    INT Dump(const std::string &bytes, std::string &out, ULONGLONG *offset, const char **damage)
    {
        INT status = dl_DumpStore(channel_, reinterpret_cast<const BYTE *>(bytes.data()),
                                  static_cast<DWORD>(bytes.size()), out, offset, damage);
        EXPECT_EQ(channel_->liveBlocks, 0) << "every block of a command freed";
        return status;
    }
    static void PutWord(std::string &bytes, size_t at, WORD value)
    {
        bytes[at] = static_cast<char>(value);
        bytes[at + 1] = static_cast<char>(value >> 8);
    }
    static void PutDword(std::string &bytes, size_t at, DWORD value)
    {
        PutWord(bytes, at, static_cast<WORD>(value));
        PutWord(bytes, at + 2, static_cast<WORD>(value >> 16));
    }
};

const char kSetupFields[] =
    " colour=1 tray=2 paper=%d size=210x297.5 output-paper=%d 2100x2970 printable=2000x2870 offset=50,-50"
    " margins=1,2,3,4 duplex=1 page-tray=3 mode=2 side=1";

std::string SetupFields(int paper)
{
    char line[256];
    std::snprintf(line, sizeof line, kSetupFields, paper, paper);
    return line;
}

TEST_F(DlDumpStore, TwoStoredPagesGiveTheirRecordsWithTheCommandsBetweenThem)
{
    std::string bytes = TwoPages();
    ASSERT_EQ(bytes.size(), 197u);
    std::string out;
    ULONGLONG offset = 99;
    const char *damage = "unset";
    ASSERT_EQ(Dump(bytes, out, &offset, &damage), DL_OK) << out;
    EXPECT_EQ(damage, nullptr);
    const std::string expected = "page 1\n"
                                 "00000000  record PAGE_SETUP link 69" + SetupFields(9) + "\n"
                                 "00000064  AE LC(I)  2\n"
                                 "00000067  AR IC(I) \n"
                                 "00000069  record TRANSFORM link 36 1 0 0 -1 2.5 0.5\n"
                                 "00000101  AD LW(I)  3\n"
                                 "00000105  record SHOW_PAGE link 8\n"
                                 "00000113  record END_PAGE link 0\n"
                                 "page 2\n"
                                 "00000121  BA IP(I) \n"
                                 "00000123  record PAGE_SETUP link 66" + SetupFields(4) + "\n"
                                 "00000187  BD SR(I) \n"
                                 "00000189  record END_PAGE link 0\n";
    EXPECT_EQ(out, expected);
}

// The command's scenario dumps a checked-in copy of these two pages: the copy
// must be what the channel writes (the failure shows the bytes to put there).
TEST_F(DlDumpStore, ScenarioFixtureIsTheStoreTheChannelWrites)
{
    const std::string path = std::string(DL_DUMP_FIXTURES) + "/two_pages.store";
    std::string bytes = TwoPages();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::string fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dltest::HexOf(fixture), dltest::HexOf(bytes));
}

TEST_F(DlDumpStore, EmptyStoreHasNoLines)
{
    std::string out;
    ULONGLONG offset = 0;
    const char *damage = nullptr;
    EXPECT_EQ(Dump("", out, &offset, &damage), DL_OK);
    EXPECT_EQ(out, "");
}

// Damaged stores: the lines before the damage, then the offset of its first
// bad byte with what is wrong, or the decoder's own error where the bytes are
// not a record.
TEST_F(DlDumpStore, DamagedStoresEndAtTheirFirstBadByte)
{
    const std::string good = TwoPages();
    struct Case {
        const char *name;
        std::function<void(std::string &)> damage;
        ULONGLONG offset;
        const char *why;  // nullptr: the decoder's DL_BAD_DATA
        size_t lines;     // dumped before the error
    };
    const Case cases[] = {
        {"link past the end", [](std::string &b) { PutDword(b, 4, 0x10000); }, 4, "leads past the end", 1},
        {"link inside its own record", [](std::string &b) { PutDword(b, 4, 8); }, 4, "inside its own record", 1},
        {"link into the next record", [](std::string &b) { PutDword(b, 4, 70); }, 4, "does not lead", 4},
        {"link onto a command", [](std::string &b) { PutDword(b, 4, 67); }, 4, "does not lead", 3},
        {"link past the next record", [](std::string &b) { PutDword(b, 73, 44); }, 73, "does not lead", 6},
        {"unknown tag where a link leads", [](std::string &b) { PutWord(b, 69, 7); }, 69, "unknown tag", 4},
        {"unknown tag at a page's start", [](std::string &b) { PutWord(b, 123, 0x30); }, 123, "unknown tag", 10},
        {"length not the tag's where a link leads", [](std::string &b) { PutWord(b, 107, 4); }, 107,
         "not its tag's payload size", 6},
        {"page setup one byte short", [](std::string &b) { PutWord(b, 2, 55); }, 2, "not its tag's payload size", 1},
        {"cut in the page setup", [](std::string &b) { b.resize(30); }, 0, "cut short", 1},
        {"cut in a record's header", [](std::string &b) { b.resize(127); }, 123, "cut short", 10},
        {"cut in a command", [](std::string &b) { b.resize(122); }, 121, nullptr, 9},
        {"cut where a link leads", [](std::string &b) { b.resize(110); }, 73, "leads past the end", 4},
        {"opcode no group knows", [](std::string &b) { b[121] = 'B'; b[122] = 'z'; }, 121, nullptr, 9},
    };
    for (const Case &c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        std::string out;
        ULONGLONG offset = 0;
        const char *damage = nullptr;
        EXPECT_EQ(Dump(bytes, out, &offset, &damage), DL_BAD_DATA) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
        if (c.why) {
            ASSERT_NE(damage, nullptr) << c.name;
            EXPECT_NE(std::string(damage).find(c.why), std::string::npos) << c.name << ": " << damage;
        } else {
            EXPECT_EQ(damage, nullptr) << c.name;
        }
        EXPECT_EQ(static_cast<size_t>(std::count(out.begin(), out.end(), '\n')), c.lines) << c.name << "\n" << out;
    }
}

// Cut at every byte: a clean end exactly at a record's end or a page's, else
// an error inside the bytes; never a read past them.
TEST_F(DlDumpStore, CutAtEveryByteEndsInsideTheBytes)
{
    const std::string good = TwoPages();
    for (size_t n = 0; n < good.size(); ++n) {
        std::string out;
        ULONGLONG offset = 0;
        const char *damage = nullptr;
        INT status = Dump(std::string(good, 0, n), out, &offset, &damage);
        if (status == DL_OK)
            continue;
        EXPECT_EQ(status, DL_BAD_DATA) << "cut at " << n;
        EXPECT_LT(offset, n) << "cut at " << n;
    }
}

}  // namespace
