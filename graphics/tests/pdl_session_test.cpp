// The library session against the library's stand-in: the blocks byte for
// byte, the library name rules, the source-paper flag, the job, page and
// drawing wrappers, image data in pieces, and that every path, failed ones
// included, gives back each block it took.
#include "gdv_testing.h"

#include "mdc.h"
#include "och.h"
#include "pdl.h"

#include "plt/paths.h"
#include "plt/root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

using namespace gdvtest;

namespace {

// The driver's DHPDEV is the address of its Pdev under an opaque type, so a cast is enough to
// reach the fields. The result is valid only between Open and Release.
Pdev *P(DHPDEV pdev)
{
    return reinterpret_cast<Pdev *>(pdev);
}

// The sample model's source with a line replaced and records added.
std::string ModelSource(const std::string &library, const std::string &records)
{
    // Binary mode keeps the line ends as stored, so the searches below that contain a line feed
    // match a source with plain LF ends.
    std::ifstream in(std::string(BRENNA_MODEL_SOURCES) + "/brk2040.yaml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const std::string line = "      - krpdl.dll                 # 12: page-description library";
    // The search is for exact text, spaces and trailing remark included. A text that isn't found
    // leaves the source unchanged and raises no error here, so an edit of that line in the sample
    // has to be repeated in this string.
    size_t at = source.find(line);
    if (at != std::string::npos)
        source.replace(at, line.size(), "      - \"" + library + "\"");
    // Tray 1 gives each of its papers another mode: A4 0, Letter 1, A5 2, Legal 3.
    const std::string tray = "paperIds: [9, 1, 11, 5], paperModes: [0, 0, 0, 0]}\n  - {type: source, id: 3";
    // The search text runs on into the start of the next record, "id: 3", because that pins the
    // match to the tray record standing directly before it.
    at = source.find(tray);
    if (at != std::string::npos)
        source.replace(at, tray.size(), "paperIds: [9, 1, 11, 5], paperModes: [0, 1, 2, 3]}\n  - {type: source, id: 3");
    at = source.find("records:\n");
    // The offset 9 is the length of "records:" with its line feed, so the added records become the
    // first of the list. They need the two-space indent that kQueryRules has.
    if (at != std::string::npos)
        source.insert(at + 9, records);
    return source;
}

// Device-query rules: key 3 gives 11, key 5 gives 13 (the later record wins;
// the record of three values is skipped).
const char kQueryRules[] =
    "  - {type: query-rule, id: 1, group: 3, key: 4098, valueType: 1, valueLength: 4, kind: 1,\n"
    "     attributeNames: [\"A\"], values: [{word: 11}, {word: 3}, {word: 12}, {word: 5}]}\n"
    "  - {type: query-rule, id: 2, group: 3, key: 4099, valueType: 1, valueLength: 4, kind: 1,\n"
    "     attributeNames: [\"B\"], values: [{word: 99}, {word: 9}, {word: 1}]}\n"
    "  - {type: query-rule, id: 3, group: 3, key: 4100, valueType: 1, valueLength: 4, kind: 1,\n"
    "     attributeNames: [\"C\"], values: [{word: 13}, {word: 5}]}\n";

// Holds one printer, job, device record and hand-built channel per test. A test calls Set for
// whatever the open reads, then pdl_OpenSession. Release undoes it all in reverse order, and the
// count of global blocks taken in SetUp is compared again in TearDown.
class Session : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("krpdl_log", "C:\\krpdl.log"));
        // Taken before Open, so blocks of the device record and of the session both count as left
        // behind if they outlive Release.
        baseline_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    void TearDown() override
    {
        // Has to come before the count, since anything still open would be reported as a leak. The
        // fault setting is cleared afterwards because several tests leave theirs set.
        Release();
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "global blocks left behind";
        plt_SetSetting("krpdl_fault", "");
        DriverFixture::TearDown();
    }

    // A printer on a model whose library is named library, with the stand-in
    // installed as installed (none for ""), and a record with a channel on a
    // started RAW job of it.
    void Open(const std::string &library = "krpdl.dll", const std::string &installed = "krpdl.dll",
              const std::string &stage = "pdl/krpdl.dll")
    {
        // The ASSERT macros return from the function they stand in, which is why the helpers using
        // them return void. An Open that stops halfway leaves pdev_ or jobStarted_ unset, and
        // Release tests the two separately.
        MbdModel model;
        std::vector<std::string> warnings;
        MdcError error;
        ASSERT_TRUE(mdc_CompileText(ModelSource(library, kQueryRules), "pdltest.ddd", model, warnings, error))
            << error.line << ": " << error.message;
        std::string why;
        ASSERT_TRUE(mbd_WriteFiles(model, brtest::DriverDirectoryHostPath() + "/pdltest.ddd", &why)) << why;
        ASSERT_TRUE(plt_AddTestPrinter(u"pdl test", u"brenna pdltest", u"pdltest.ddd"));
        // An empty name leaves the library file out of the driver directory, so a later load has
        // nothing to find.
        if (!installed.empty()) {
            ASSERT_TRUE(brtest::InstallDriverFile(stage, installed));
        }
        printer_ = Printer(u"pdl test");
        std::u16string doc = u"session", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        // The job number is kept because the spooled bytes can be read back by it after the job
        // has ended. Zero means the start failed, and then jobStarted_ stays false and Release
        // ends no job.
        jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(jobId_, 0u);
        jobStarted_ = true;
        pdev_ = Enable(nullptr, printer_, u"pdl test");
        ASSERT_NE(pdev_, nullptr) << GetLastError();
        std::memset(&channel_, 0, sizeof channel_);
        channel_.mode = CHANNEL_PRINTER;
        channel_.printer = printer_;
        // The zeros left by the memset are not the no-file mark of these handles, so both get
        // INVALID_HANDLE_VALUE explicitly.
        channel_.copyFile = INVALID_HANDLE_VALUE;
        channel_.store.file = INVALID_HANDLE_VALUE;
        // The device record only borrows the fixture's channel. Functions that take a Pdev reach
        // the session through this pointer, and those that take a channel use the same object
        // directly.
        P(pdev_)->channel = &channel_;
        // Failed opens are measured against this level and not against baseline_, because the
        // device record is still alive at that point.
        liveAfterOpen_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    // May run twice: pdev_ and jobStarted_ are reset as each part is undone, so a test can end its
    // job early to read the spool and TearDown can still call this.
    void Release()
    {
        if (pdev_) {
            // The session is closed while its channel and printer are still usable. The channel is
            // unhooked next, so DrvDisablePDEV doesn't meet the fixture's own object, and the
            // print job ends last.
            pdl_CloseSession(&channel_);
            EXPECT_EQ(channel_.liveBlocks, 0) << "blocks of the session left allocated";
            P(pdev_)->channel = nullptr;
            DrvDisablePDEV(pdev_);
            pdev_ = nullptr;
        }
        if (jobStarted_) {
            EndDocPrinter(printer_);
            jobStarted_ = false;
        }
    }
    PdlSession *S() { return channel_.session; }
    // Sets a setting of the record.
    void Set(WORD item, ULONGLONG value)
    {
        // The item's map entry supplies the value type, so callers pass only the raw number. An
        // item without an entry stops here.
        const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
        ASSERT_NE(entry, nullptr) << item;
        ValueSlot slot{};
        slot.raw = value;
        ASSERT_TRUE(itm_SetItemValue(item, &P(pdev_)->settings, P(pdev_)->deviceSettings, -1, entry->type, &slot))
            << item;
    }
    std::string Log()
    {
        return gdvtest::LibraryLog(u"C:\\krpdl.log");
    }
    // The calls in the log (no notes), by name.
    std::vector<std::string> Calls()
    {
        // The log is read afresh on each call, so the result includes calls made a moment ago. The
        // name ends at the first space, and a line without one is taken whole because find then
        // answers npos.
        std::vector<std::string> out;
        std::istringstream in(Log());
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#')
                out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
    // Counts over the whole log and not since the last check, so tests that go through several
    // phases expect running totals.
    size_t Count(const std::string &name)
    {
        auto calls = Calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
    }
    // A job with the sample header and an open page of A4.
    void StartPage()
    {
        // Needs an open session. The order is job, header block, page blocks, page, since
        // pdl_StartPage is handed the setup and mode blocks that pdl_BuildPageBlocks has just
        // filled in the session.
        ASSERT_EQ(pdl_StartJob(&channel_, 2, 0, 0), 0);
        struct {
            // The text lies directly behind the head, so the head's address hands over both. The
            // four characters fill the array and leave no room for a terminating zero.
            JobBlockHead head;
            char text[4];
        } header{{12, 4}, {'@', 'P', 'J', 'L'}};
        ASSERT_EQ(pdl_SendJobBlock(&channel_, &header.head, 0, 1), 0);
        // Filled by hand before the page blocks are built, because they take their sizes from it.
        // Lengths are tenths of a millimetre: 2100 by 2970 is A4.
        JobPaperRecord &paper = P(pdev_)->pageGeometry.outputPaper;
        paper = JobPaperRecord{9, 2100, 2970, 2016, 2886, 42, 42};
        ASSERT_EQ(pdl_BuildPageBlocks(P(pdev_), 1, 1, 2, 210.0f, 297.0f, 2), 0);
        ASSERT_EQ(pdl_StartPage(&channel_, &S()->pageSetup, S()->spool, &S()->pageMode), 0);
    }

    HANDLE printer_ = nullptr;
    DWORD jobId_ = 0;
    bool jobStarted_ = false;
    DHPDEV pdev_ = nullptr;
    OutputChannel channel_{};
    size_t baseline_ = 0;
    size_t liveAfterOpen_ = 0;
};

// Copies the block instead of casting it, which avoids alignment and aliasing trouble. The byte
// count must be a multiple of 4, as 236 bytes give 59 words; otherwise the copy would run past the
// vector.
std::vector<DWORD> Words(const void *block, size_t bytes)
{
    std::vector<DWORD> out(bytes / 4);
    std::memcpy(out.data(), block, bytes);
    return out;
}

TEST_F(Session, OpensWithEveryBlockAndClosesGivingEachBack)
{
    Open();
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    ASSERT_NE(S(), nullptr);
    EXPECT_NE(S()->handle, nullptr);
    EXPECT_EQ(S()->workBufferSize, PDL_WORK_BUFFER_SIZE);
    ASSERT_NE(S()->buffers, nullptr);
    // The work buffer is the first entry of the session's buffer list.
    EXPECT_EQ(S()->buffers->first->buffer, S()->workBuffer);
    EXPECT_GT(channel_.liveBlocks, 0);
    EXPECT_EQ(Count("KR_Initialize"), 1u);
    EXPECT_EQ(pdl_CloseSession(&channel_), 0);
    EXPECT_EQ(S(), nullptr);
    EXPECT_EQ(channel_.liveBlocks, 0);
    EXPECT_EQ(Count("KR_Finalize"), 1u);
    EXPECT_EQ(pdl_CloseSession(&channel_), 0) << "a second close finds no session";
    EXPECT_EQ(Count("KR_Finalize"), 1u) << "and calls nothing";
    EXPECT_EQ(pdl_CloseSession(nullptr), 0);
}

TEST_F(Session, RenderBlockByteForByte)
{
    Open();
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    // 59 words are 236 bytes, the size the block carries in its own first word. Comparing whole
    // words also pins the fields that have to stay zero.
    std::vector<DWORD> expected(59, 0);
    const DWORD head[25] = {236, 0, 0, 1, 1, 1, 3, 4, 1, 1, 1, 0, 1, 1, 0, 0, 8, 0x01000008, 3, 3, 0, 1, 8, 0, 4096};
    std::copy(std::begin(head), std::end(head), expected.begin());
    expected[224 / 4] = 4096;
    // Byte offset 228 is word 57. It carries the value of a matching query rule, such as 13 for
    // key 5, and holds 64 when none matches.
    expected[228 / 4] = 64;  // no rule of the key 0
    EXPECT_EQ(Words(S()->render, sizeof(PdlRenderBlock)), expected);
}

TEST_F(Session, QueryValueOfTheRulesTheLaterRecordWinning)
{
    Open();
    // Rule values come in pairs, the result first and then its key. The first record gives 12 for
    // key 5, but the third gives 13 and wins. Keys 9 and 1 occur only in the skipped record of
    // three values, so they give 0.
    struct Case {
        BYTE key;
        WORD value;
    } cases[] = {{3, 11}, {5, 13}, {9, 0}, {1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Set(4355, c.key);
        EXPECT_EQ(pdl_LookupQueryValue(P(pdev_)), c.value);
    }
    // Set before the open, because the render block is filled there.
    Set(4355, 5);
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    EXPECT_EQ(Words(S()->render, sizeof(PdlRenderBlock))[228 / 4], 13u);
}

TEST_F(Session, LibraryNameWithQuestionMarkS)
{
    // X?S.DLL: loaded as Xzd.DLL, while the data path keeps the name with 'I'.
    Open("X?S.DLL", "Xzd.DLL");
    // The library is installed only as Xzd.DLL, so a successful open shows that the "?S" of the
    // model's name was turned into "zd" for loading.
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    std::string path = S()->spool->path;
    EXPECT_EQ(path, "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\XIS.DLL");
    EXPECT_EQ(S()->spool->printer, printer_);
    EXPECT_NE(S()->functions->module, nullptr);
}

TEST_F(Session, ScanSkipsTheLastThreeCharacters)
{
    // AB?S: the '?' is in the last three characters, so the name stays, and
    // no ABzd is looked for; the data path still ends in ABIS.
    Open("AB?S", "ABzd");
    // The scan covers the characters before the last three. In AB?S that is only index 0, while in
    // X?S.DLL it is indexes 0 to 3 and the '?' at index 1 is found.
    EXPECT_EQ(pdl_OpenSession(P(pdev_)), -1);
    // A failed open leaves its session on the channel, where the parts reached so far can be
    // inspected. It still takes pdl_CloseSession to free them.
    ASSERT_NE(S(), nullptr);
    // The spool block with its path is filled before the library is loaded, so it is present
    // although functions is null.
    EXPECT_EQ(std::string(S()->spool->path), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ABIS");
    EXPECT_EQ(S()->functions, nullptr);
}

TEST_F(Session, ALibraryOf58NamesLeavesNothingLoaded)
{
    // The variant is installed under the name the model asks for, so the file is found and the
    // failure lies in the library's contents.
    Open("krpdl.dll", "krpdl.dll", "variants/krpdl_nomem.dll");
    EXPECT_EQ(pdl_OpenSession(P(pdev_)), -1);
    ASSERT_NE(S(), nullptr);
    EXPECT_EQ(S()->functions, nullptr);
    EXPECT_EQ(S()->handle, nullptr);
    // The open gives up before it calls into the library, so there is no initialise call for the
    // close to balance.
    EXPECT_EQ(Count("KR_Initialize"), 0u);
    EXPECT_EQ(pdl_CloseSession(&channel_), 0);
    EXPECT_EQ(channel_.liveBlocks, 0);
}

TEST_F(Session, OpenFailuresGiveEveryBlockBack)
{
    Open("krfail.dll", "");
    // The order of the rows matters. The missing-library row has to run first, because the file is
    // installed for the second row and stays for the rest.
    struct Case {
        const char *name;
        bool installed;
        const char *fault;
        bool noPrinter;
    } cases[] = {
        {"library missing", false, "", false},
        {"no session handle", true, "KR_Initialize:1=null", false},
        {"no printer on the channel", true, "", true},
    };
    // Installed once: a library stays mapped once loaded, so its file is not written again.
    bool installed = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.installed && !installed) {
            ASSERT_TRUE(brtest::InstallDriverFile("pdl/krpdl.dll", "krfail.dll"));
            installed = true;
        }
        plt_SetSetting("krpdl_fault", c.fault);
        if (c.noPrinter)
            channel_.printer = nullptr;
        EXPECT_EQ(pdl_OpenSession(P(pdev_)), -1);
        // Restored before the close, so that the close and the next row work with a complete
        // channel.
        channel_.printer = printer_;
        EXPECT_EQ(pdl_CloseSession(&channel_), 0);
        EXPECT_EQ(channel_.liveBlocks, 0);
        // Checks the global block count as well as the channel's own counter, so a block that was
        // never entered in liveBlocks would show too.
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), liveAfterOpen_);
        plt_SetSetting("krpdl_fault", "");
    }
    P(pdev_)->channel = nullptr;
    EXPECT_EQ(pdl_OpenSession(P(pdev_)), -1) << "no channel";
    P(pdev_)->channel = &channel_;
    EXPECT_EQ(pdl_OpenSession(nullptr), -1);
}

TEST_F(Session, BalanceLevelsOfOneHotCodes)
{
    // One set bit gives a level by its place within a byte: bits 0 to 6 give -3 to 3. So 64 (bit
    // 6) gives 3, 0x2000 (bit 13, place 5) gives 2 and 0x10000 (bit 16, place 0) gives -3. Place
    // 7, several bits at once, no bit and bits past the third byte give 0, the same answer as the
    // middle code.
    struct Case {
        DWORD code;
        int level;
    } cases[] = {{1, -3},       {8, 0},       {64, 3},       {0x100, -3}, {0x2000, 2}, {0x4000, 3}, {0x10000, -3},
                 {0x400000, 3}, {0x800, 0},   {0x8000, 0},   {5, 0},      {0, 0},      {128, 0},    {0x800000, 0},
                 {0x1000000, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(pdl_GetBalanceLevel(c.code), c.level) << std::hex << c.code;
}

TEST_F(Session, ColourBlockWithWhitePointAndGammaAndBalance)
{
    Open();
    Set(ITEM_COLOR_MODE, 1);
    Set(ITEM_COLOR_PROFILE_KIND, 1);
    Set(ITEM_WHITE_POINT, 2);
    Set(ITEM_GAMMA, 3);
    // Each three settings share one word: 401-403 +2, 395-397 -3, 392-394 not a code.
    Set(401, 0x2000);
    // This code yields level 0, so it shows only as bytes that stay zero in the expected block.
    Set(392, 0x800);
    Set(395, 1);
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    // The first 128 bytes are compared one by one, so a mismatch names its offset. The rest of the
    // block has to be zero and is checked in one count.
    std::vector<BYTE> expected(128, 0);
    auto put32 = [&](size_t at, DWORD v) { std::memcpy(&expected[at], &v, 4); };
    // Three equal entries: flag words at offsets 4, 8 and 12, and pairs of 9300 and 22 at 16, 24
    // and 32.
    for (int c = 0; c < 3; ++c) {
        put32(4 + c * 4, 0x1001);  // bit 0 on, bits 3 and 4 still 0, bit 12
        put32(16 + c * 8, 9300);
        put32(20 + c * 8, 22);
    }
    expected[52] = 1;
    expected[54] = 4;  // colour mode 1
    // The levels repeat every 16 bytes from offset 80. In the last copy the +2 lies at 112 to 114
    // and the -3 at 120 to 122, stored as the signed byte 0xFD.
    for (int copy = 0; copy < 3; ++copy) {
        for (int k = 0; k < 3; ++k) {
            expected[80 + copy * 16 + k] = 2;
            expected[80 + copy * 16 + 8 + k] = static_cast<BYTE>(-3);
        }
    }
    std::vector<BYTE> got(reinterpret_cast<BYTE *>(S()->colour), reinterpret_cast<BYTE *>(S()->colour) + 128);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "byte " << i;
    const BYTE *rest = reinterpret_cast<BYTE *>(S()->colour) + 128;
    EXPECT_EQ(std::count(rest, rest + PDL_COLOUR_BLOCK_SIZE - 128, 0), PDL_COLOUR_BLOCK_SIZE - 128);
}

TEST_F(Session, AWhitePointIndexOutsideItsTableFailsTheOpen)
{
    Open();
    Set(ITEM_COLOR_PROFILE_KIND, 1);
    Set(ITEM_WHITE_POINT, 4);
    // Index 4 is past the end of the white-point table. The open has to refuse it instead of
    // reading beyond the table.
    EXPECT_EQ(pdl_OpenSession(P(pdev_)), -1);
    ASSERT_NE(S(), nullptr);
    // The session itself survives the failure, but the half-filled block is released and not
    // attached to it.
    EXPECT_EQ(S()->colour, nullptr) << "the colour block is not kept";
    EXPECT_EQ(S()->handle, nullptr);
    EXPECT_EQ(pdl_CloseSession(&channel_), 0);
    EXPECT_EQ(channel_.liveBlocks, 0);
}

TEST_F(Session, DeviceAndDebugBlocks)
{
    Open();
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    const PdlDeviceBlock &d = *S()->device;
    EXPECT_EQ(d.size, 296u);
    EXPECT_EQ(d.dotsX, 600);
    EXPECT_EQ(d.dotsY, 600);
    EXPECT_EQ(d.resolutionX, gdv_GetModelValue(P(pdev_), ITEM_DM_PRINT_QUALITY));
    EXPECT_EQ(d.w24, 600);
    EXPECT_EQ(d.w28, 7200);
    // 9000 * 600 / 254 is 21259.84, which rounds to 21260. The 7200 above is 3048 * 600 / 254
    // exactly.
    EXPECT_EQ(d.largestPage, 21260);
    EXPECT_EQ(d.duplex, 1);
    // The temporary name lies in a folder of the session's own, and no file has it.
    std::string name = d.tempName;
    size_t slash = name.rfind('\\');
    ASSERT_NE(slash, std::string::npos);
    // Widening character by character is enough for a path of plain ASCII letters.
    std::u16string folder(name.begin(), name.begin() + static_cast<long>(slash));
    std::u16string wide(name.begin(), name.end());
    EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(std::string(S()->debug->path), "C:\\Windows\\System32\\Spool\\Drivers\\x64\\3\\VTDBG.tmp");
    EXPECT_EQ(S()->debug->size, 268u);
    // The close is called here and not left to TearDown, because the removal of the folder can
    // only be checked afterwards.
    ASSERT_EQ(pdl_CloseSession(&channel_), 0);
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder goes with the session";
}

TEST_F(Session, ScaleRounding)
{
    // The result is a * b / c with halves rounded up: 1/2 gives 1, 1/3 gives 0 and 2/3 gives 1. A
    // divisor of 0 answers 0 instead of dividing.
    struct Case {
        INT a, b, c, rounded;
    } cases[] = {{9000, 600, 254, 21260}, {3048, 600, 254, 7200}, {2100, 600, 254, 4961}, {1, 1, 2, 1},
                 {1, 1, 3, 0},            {2, 1, 3, 1},           {7, 1, 0, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(pdl_ScaleRound(c.a, c.b, c.c), c.rounded) << c.a << " " << c.b << " " << c.c;
        SHORT r = 0;
        FLOAT exact = 0;
        // Both functions have to agree on each row. The result is a SHORT here, and the largest
        // row, 21260, still fits in its 16 bits.
        pdl_ScaleRoundBoth(c.a, c.b, c.c, &r, &exact);
        EXPECT_EQ(r, c.rounded);
    }
    SHORT r = 0;
    FLOAT exact = 0;
    pdl_ScaleRoundBoth(2100, 600, 254, &r, &exact);
    // The second output is the value before rounding, about 4960.63 where the rounded one is 4961.
    EXPECT_FLOAT_EQ(exact, 2100.0f * 600 / 254);
}

TEST_F(Session, PageBlocksOfACustomSize)
{
    Open();
    // The sample model is monochrome (colour mode 1); colour pages need the automatic mode.
    Set(ITEM_COLOR_MODE, 0);
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    JobPaperRecord &paper = P(pdev_)->pageGeometry.outputPaper;
    paper = JobPaperRecord{256, 2100, 2970, 2016, 2886, 42, 42};
    P(pdev_)->pageGeometry.tray = 1;
    // The custom size comes in millimetres and is kept in whole tenths, so 210.04 becomes 2100.
    ASSERT_EQ(pdl_BuildPageBlocks(P(pdev_), 2, 1, PDL_PAPER_CUSTOM, 210.04f, 297.0f, 0), 0);
    const PdlPageSetup &u = S()->pageSetup;
    EXPECT_EQ(u.size, 48u);
    EXPECT_EQ(u.paperCode, 255);
    EXPECT_EQ(u.customWidth, 2100);
    EXPECT_EQ(u.customHeight, 2970);
    EXPECT_EQ(u.customKind, 2);
    EXPECT_EQ(u.trayCode, 1);
    EXPECT_EQ(u.blank, 1) << "page mode 0";
    EXPECT_EQ(u.side, 0);
    // The page setup holds unrounded dots, here about 99.2 for 42 tenths of a millimetre, while
    // the session's own offsetX keeps the 42.
    EXPECT_FLOAT_EQ(u.offsetX, 42.0f * 600 / 254);
    EXPECT_FLOAT_EQ(u.printableWidth, 2016.0f * 600 / 254);
    const PdlPageMode &m = S()->pageMode;
    EXPECT_EQ(m.size, 20u);
    EXPECT_EQ(m.colourMode, 2) << "a colour page";
    EXPECT_EQ(S()->colour->outputKind, 3);
    EXPECT_EQ(m.widthDots, 4961);
    // 2970 * 600 / 254 is 7015.75. The page mode holds whole dots, unlike the offsets and
    // printable sizes of the page setup.
    EXPECT_EQ(m.heightDots, 7016);
    EXPECT_EQ(m.one, 1);
    EXPECT_EQ(S()->offsetX, 42);
    // A page of the known paper code has no custom size.
    // A monochrome page of a known paper code: no custom size, the output kind monochrome from now on.
    ASSERT_EQ(pdl_BuildPageBlocks(P(pdev_), 0x101, 1, 2, 210.04f, 297.0f, 2), 0);
    EXPECT_EQ(S()->pageMode.colourMode, 1);
    // The kind goes from 3 to 4 with the first monochrome page. It belongs to the session's colour
    // block and not to the page, so the colour page built further down doesn't bring it back to 3.
    EXPECT_EQ(S()->colour->outputKind, 4);
    // A damaged custom size (as read back from a stored page) is refused, not converted.
    for (FLOAT bad : {std::nanf(""), -1.0f, 1e30f, std::numeric_limits<FLOAT>::infinity()}) {
        // Converting a NaN or an out-of-range float to an integer is undefined in C++, so the
        // range has to be checked before the conversion. Each bad value is tried as the width and
        // then as the height.
        EXPECT_EQ(pdl_BuildPageBlocks(P(pdev_), 2, 1, PDL_PAPER_CUSTOM, bad, 297.0f, 0), -1) << bad;
        EXPECT_EQ(pdl_BuildPageBlocks(P(pdev_), 2, 1, PDL_PAPER_CUSTOM, 210.0f, bad, 0), -1) << bad;
    }
    ASSERT_EQ(pdl_BuildPageBlocks(P(pdev_), 2, 1, 2, 210.04f, 297.0f, 2), 0);
    EXPECT_EQ(S()->colour->outputKind, 4) << "stays";
    EXPECT_EQ(S()->pageSetup.customWidth, 0);
    EXPECT_EQ(S()->pageSetup.customKind, 0);
    EXPECT_EQ(S()->pageSetup.blank, 0);
}

TEST_F(Session, SourcePaperFlagFromTheTraysModes)
{
    Open();
    // Tray 1 lists A4 (9) with mode 0, Letter (1) 1, A5 (11) 2, Legal (5) 3.
    struct Case {
        SHORT tray;
        SHORT paper;
        DWORD feedEdge;
        WORD flag;
    } cases[] = {
        {1, 9, 0, 1},  {1, 9, 1, 0},  {1, 1, 0, 0}, {1, 11, 0, 1}, {1, 11, 1, 1}, {1, 5, 0, 1},
        {1, 5, 1, 0},  {1, 20, 0, 0},  // not in the tray's list
        {0, 9, 0, 0},                  // no tray
        {99, 9, 0, 0},                 // no record
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tray << " " << c.paper << " " << c.feedEdge);
        Set(ITEM_FEED_EDGE, c.feedEdge);
        P(pdev_)->pageGeometry.tray = c.tray;
        P(pdev_)->pageGeometry.outputPaper.code = c.paper;
        EXPECT_EQ(pdl_SourcePaperFlag(P(pdev_)), c.flag);
    }
    // An output paper "same as the paper" takes the page's own code.
    P(pdev_)->pageGeometry.tray = 1;
    // With code 267 the lookup goes on with paper.code. Letter has mode 1 in this tray, which
    // gives 0 as in its row above.
    P(pdev_)->pageGeometry.outputPaper.code = 267;
    P(pdev_)->pageGeometry.paper.code = 1;
    EXPECT_EQ(pdl_SourcePaperFlag(P(pdev_)), 0);
}

TEST_F(Session, JobStartThatAnswers7SetsNoSmoothing)
{
    Open();
    ASSERT_TRUE(plt_SetSetting("krpdl_fault", "KR_StartJob:1=7"));
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    // The library's nonzero answer reaches the caller unchanged, and the smoothing call that would
    // follow a good start is left out.
    EXPECT_EQ(pdl_StartJob(&channel_, 2, 0, 0), 7);
    EXPECT_EQ(Count("KR_StartJob"), 1u);
    EXPECT_EQ(Count("KR_SetRasterSmoothingMode"), 0u);
}

TEST_F(Session, AJobWithAPageAndItsCalls)
{
    Open();
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    StartPage();
    EXPECT_EQ(Count("KR_SetColorParameter"), 1u);
    EXPECT_EQ(pdl_SetSolidColor(&channel_, 2, 4, 0x102030), 0);
    EXPECT_EQ(pdl_SetSolidColor(&channel_, 2, 3, 0x80), 0);
    // The number of logged calls is compared before and after, which shows that the kind is
    // checked before the library is reached.
    size_t before = Calls().size();
    EXPECT_EQ(pdl_SetSolidColor(&channel_, 2, 5, 0x80), -1) << "kind 5";
    EXPECT_EQ(Calls().size(), before) << "kind 5 calls nothing";
    EXPECT_EQ(pdl_DrawRectangle(&channel_, 10, 10, 100, 100), 0);
    EXPECT_EQ(pdl_SetRectangleClip(&channel_, 0, 0, 4000, 5000), 0);
    EXPECT_EQ(pdl_DropFontDefinition(&channel_, 1, 2, 3), 0);
    EXPECT_EQ(pdl_ShowPage(&channel_), 0);
    EXPECT_EQ(pdl_EndPage(&channel_, nullptr), 0);
    struct {
        JobBlockHead head;
        char text[4];
    } trailer{{12, 4}, {'@', 'E', 'O', 'J'}};
    EXPECT_EQ(pdl_SendJobBlock(&channel_, &trailer.head, 0, 0), 0);
    EXPECT_EQ(pdl_EndJob(&channel_), 0);
    EXPECT_EQ(pdl_CloseSession(&channel_), 0);
    // Looked up after the close, so that the end of the page, the job and the session fall under
    // the tally too.
    EXPECT_NE(Log().find("ends with 0 violation(s)"), std::string::npos) << Log();
}

TEST_F(Session, LineTypesAndLinePathsOfNoCountCallTheLibrary)
{
    Open();
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    StartPage();
    INT before = channel_.liveBlocks;
    EXPECT_EQ(pdl_SetLineType(&channel_, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(Count("KR_SetLineType"), 1u);
    EXPECT_EQ(pdl_InitPath(&channel_), 0);
    EXPECT_EQ(pdl_MovePoint(&channel_, 1, 1), 0);
    // The answer is left unchecked on purpose of the count below: what matters is that an empty
    // line path still reaches the library, while an empty Bezier path succeeds without a call.
    pdl_AddLinePath(&channel_, 0, nullptr);
    EXPECT_EQ(Count("KR_AddLinePath"), 1u) << "called without points";
    const SHORT dashes[2] = {4, 2};
    EXPECT_EQ(pdl_SetLineType(&channel_, 6, 1, 2, dashes), 0);
    const SHORT points[4] = {10, 10, 20, 30};
    EXPECT_EQ(pdl_AddLinePath(&channel_, 2, points), 0);
    EXPECT_EQ(pdl_AddBezierPath(&channel_, 0, nullptr), 0);
    EXPECT_EQ(Count("KR_AddBezierPath"), 0u) << "no curves, no call";
    // Compared with the level after StartPage, because the session's own blocks are still held.
    EXPECT_EQ(channel_.liveBlocks, before) << "every temporary block is freed";
}

// An image mask of 80 x 100 dots: 1,000 bytes.
ImageMaskHeader Mask1000()
{
    ImageMaskHeader h{};
    h.x = 10;
    h.y = 20;
    h.width = 80;
    h.height = 100;
    h.m[0] = h.m[3] = 1;
    // One bit per dot: 80 dots are 10 bytes a row, and 100 rows make 1,000 bytes without padding.
    h.maskBytes = 1000;
    return h;
}

TEST_F(Session, ImageDataInPiecesCallsTheLibraryOnceComplete)
{
    Open();
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    StartPage();
    INT before = channel_.liveBlocks;
    ImageMaskHeader h = Mask1000();
    std::vector<BYTE> data(1000, 0x55);
    ASSERT_EQ(pdl_BeginImageMask(&channel_, &h), 0);
    EXPECT_EQ(S()->imageKind, PDL_PENDING_MASK);
    EXPECT_EQ(pdl_AddImageData(&channel_, data.data(), 400), 0);
    EXPECT_EQ(Count("KR_DrawImageMask"), 0u);
    EXPECT_EQ(pdl_AddImageData(&channel_, data.data() + 400, 600), 0);
    // The call happens inside the piece that completes the data, 400 + 600 = 1,000; no separate
    // end call is needed.
    EXPECT_EQ(Count("KR_DrawImageMask"), 1u);
    EXPECT_EQ(S()->imageKind, PDL_PENDING_NONE);
    EXPECT_EQ(channel_.liveBlocks, before);
    // Completing the image cleared the pending state, so even one more byte belongs to no image
    // and is refused.
    EXPECT_EQ(pdl_AddImageData(&channel_, data.data(), 1), -1) << "a third piece";
    EXPECT_EQ(Count("KR_DrawImageMask"), 1u);

    // Data past the announced length drops the image.
    ASSERT_EQ(pdl_BeginImageMask(&channel_, &h), 0);
    EXPECT_EQ(pdl_AddImageData(&channel_, data.data(), 999), 0);
    // 999 + 2 is 1,001, one past the announced length. The image is dropped whole and nothing is
    // drawn, as the unchanged total further down shows.
    EXPECT_EQ(pdl_AddImageData(&channel_, data.data(), 2), -1);
    EXPECT_EQ(S()->imageKind, PDL_PENDING_NONE);
    EXPECT_EQ(channel_.liveBlocks, before);

    // A begin while an image is pending drops it and fails.
    ASSERT_EQ(pdl_BeginImageMask(&channel_, &h), 0);
    // The first image is given up as well, so after this failure a caller has to begin again from
    // the start.
    EXPECT_EQ(pdl_BeginImageMask(&channel_, &h), -1);
    EXPECT_EQ(S()->imageKind, PDL_PENDING_NONE);
    EXPECT_EQ(channel_.liveBlocks, before);
    EXPECT_EQ(Count("KR_DrawImageMask"), 1u);

    // A close with a pending image frees its buffers.
    ASSERT_EQ(pdl_BeginImageMask(&channel_, &h), 0);
    // Only 10 of the 1,000 bytes arrive, so the image is still pending while the page and job end,
    // and the close has to free it.
    EXPECT_EQ(pdl_AddImageData(&channel_, data.data(), 10), 0);
    EXPECT_EQ(pdl_ShowPage(&channel_), 0);
    EXPECT_EQ(pdl_EndPage(&channel_, nullptr), 0);
    EXPECT_EQ(pdl_EndJob(&channel_), 0);
    EXPECT_EQ(pdl_CloseSession(&channel_), 0);
    EXPECT_EQ(channel_.liveBlocks, 0);
}

TEST_F(Session, AnImageOfTwoPartsGetsBothPointers)
{
    Open();
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    StartPage();
    // 16 x 2 grey dots with a mask: 4 mask bytes, then 32 pixel bytes.
    ImageHeader h{};
    h.x = 5;
    h.y = 5;
    h.m[0] = h.m[3] = 1;
    h.width = 16;
    h.height = 2;
    h.maskKind = 2;
    // The mask takes one bit per dot, 16 / 8 * 2 = 4 bytes, and the grey pixels one byte each, 16
    // * 2 = 32. The session waits for the sum, 36.
    h.maskBytes = 4;
    h.sourceKind = 2;
    h.colourKind = IMAGE_COLOUR_GREY;
    h.compression = IMAGE_COMPRESSION_NONE;
    h.bitsPerComponent = 8;
    h.attributesInline = 1;
    h.imageBytes = 32;
    std::vector<BYTE> bytes(36, 0x80);
    ASSERT_EQ(pdl_BeginImage(&channel_, &h), 0);
    EXPECT_EQ(S()->imageLength, 36u);
    EXPECT_EQ(pdl_AddImageData(&channel_, bytes.data(), 36), 0);
    EXPECT_EQ(Count("KR_DrawImage"), 1u);
    // Refusals are written as notes starting with '#', which Calls leaves out, so the log text
    // itself is searched.
    EXPECT_EQ(Log().find("# refused: KR_DrawImage"), std::string::npos) << Log();
    // A length that wraps in 32 bits is refused before anything is taken.
    INT before = channel_.liveBlocks;
    // The sum 0x7FFFFFFF + 0xFFFFFFF0 would wrap to 0x7FFFFFEF in 32 bits. A buffer of that size
    // would be too small for the two parts.
    h.maskBytes = 0x7FFFFFFF;
    h.imageBytes = 0xFFFFFFF0u;
    EXPECT_EQ(pdl_BeginImage(&channel_, &h), -1);
    EXPECT_EQ(S()->imageKind, PDL_PENDING_NONE);
    EXPECT_EQ(channel_.liveBlocks, before);
    h.maskBytes = -4;
    EXPECT_EQ(pdl_BeginImage(&channel_, &h), -1) << "a negative mask length";
    EXPECT_EQ(pdl_AddImageData(&channel_, bytes.data(), 1), -1) << "no image is pending";
}

TEST_F(Session, BufferedDriverBytesGoOutBeforeTheLibrarys)
{
    Open();
    ASSERT_EQ(pdl_OpenSession(P(pdev_)), 0);
    ASSERT_EQ(pdl_StartJob(&channel_, 2, 0, 0), 0);
    struct {
        JobBlockHead head;
        char text[4];
    } header{{12, 4}, {'@', 'P', 'J', 'L'}};
    // On the printer, then on the printer with the job copy.
    struct Case {
        // Both texts are 7 bytes long and differ in the last digit, so each can be found on its
        // own in the spooled bytes.
        const char *bytes;
        bool copy;
    } cases[] = {{"DRIVER1", false}, {"DRIVER4", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        if (c.copy) {
            ASSERT_EQ(och_StartJobCopy(&channel_, u"C:\\copy.prn"), 0);
            ASSERT_EQ(channel_.mode, CHANNEL_PRINTER_AND_FILE);
        }
        ASSERT_EQ(och_Write(&channel_, 7, c.bytes), 7);
        ASSERT_GT(channel_.buffered, 0u) << "held in the channel's buffer";
        // Driver bytes still in the buffer have to be written out first, or the library's header
        // would overtake them in the job.
        ASSERT_EQ(pdl_SendJobBlock(&channel_, &header.head, 0, 1), 0);
        EXPECT_EQ(channel_.buffered, 0u) << "sent before the library's call";
        if (c.copy) {
            ASSERT_EQ(och_EndJobCopy(&channel_), 0);
        }
    }
    ASSERT_EQ(pdl_EndJob(&channel_), 0);
    // Ends the spool job before it is read back. TearDown's own Release then finds nothing left to
    // undo.
    Release();
    PltSpoolJob job;
    std::string bytes;
    ASSERT_TRUE(plt_ReadSpoolJob(jobId_, job, &bytes));
    size_t first = bytes.find("DRIVER1"), second = bytes.find("DRIVER4");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(bytes.find("@PJL"), first + 7) << "the library's header follows the driver's bytes";
    // The search starts at the second text, since one from the beginning would find the first
    // header again.
    EXPECT_EQ(bytes.find("@PJL", second), second + 7);
    std::string host, copy;
    // Translates the Windows path of the copy into the host's path, which the standard file stream
    // needs.
    ASSERT_EQ(plt_MapPath(u"C:\\copy.prn", host, true), static_cast<DWORD>(ERROR_SUCCESS));
    std::ifstream in(host, std::ios::binary);
    copy.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The copy was opened after DRIVER1 went out, and the library's header sent while it was open
    // is not in it.
    EXPECT_EQ(copy, "DRIVER4") << "the copy holds the driver's own bytes";
}

TEST_F(Session, ALibraryPathTooLongForTheBlockFailsTheOpen)
{
    // The driver directory and the name pass the 259 bytes of the block's text.
    Open(std::string(240, 'k') + ".dll", "");
    // The name alone is 244 characters. With the 40 of the driver directory the path needs 284,
    // more than the 259 that fit.
    EXPECT_EQ(pdl_OpenSession(P(pdev_)), -1);
    ASSERT_NE(S(), nullptr);
    ASSERT_NE(S()->spool, nullptr);
    // The text is emptied instead of cut short, since a shortened path could name another file.
    EXPECT_EQ(S()->spool->path[0], 0) << "no part of the text is kept";
    EXPECT_EQ(S()->functions, nullptr);
    EXPECT_EQ(pdl_CloseSession(&channel_), 0);
    EXPECT_EQ(channel_.liveBlocks, 0);
}

TEST_F(Session, AModelWithoutALibraryNameFailsTheOpen)
{
    Open("", "");
    EXPECT_EQ(pdl_OpenSession(P(pdev_)), -1);
    // The failed session stays on the channel here as well. The Release in TearDown closes it and
    // checks that its blocks are gone.
    ASSERT_NE(S(), nullptr);
    EXPECT_EQ(S()->functions, nullptr);
    EXPECT_EQ(Count("KR_Initialize"), 0u);
}

} // namespace
