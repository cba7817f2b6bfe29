// Job start and end blocks: the @BKTP value over its placeholder in both
// header modes, the header table's entries checked at use, the user name of a
// header built here, the PCL XL stream header line, and the trailer.
#include "gdv_testing.h"
#include "gdv_escape.h"
#include "job/job_start.h"
#include "mdc.h"
#include "och.h"
#include "pdl.h"

#include "plt/root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gdvtest;

namespace {

const char16_t kWinlogon[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// A header table as the device record keeps it, made by hand so that it can
// hold what the escape's copy would refuse.
struct HandTable {
    HeaderTableCopy copy{};
    std::vector<BYTE> entries;
    std::vector<DWORD> placeholders;
    // One entry per text; lengths[i] (when given) is stored in place of the text's length.
    HandTable(DWORD bound, const std::vector<std::string> &texts, std::vector<DWORD> offsets,
              std::vector<DWORD> lengths = {}, DWORD count = 0)
        : entries(texts.size() * (bound + 4)), placeholders(std::move(offsets))
    {
        for (size_t i = 0; i < texts.size(); i++) {
            BYTE *entry = entries.data() + i * (bound + 4);
            DWORD length = i < lengths.size() ? lengths[i] : static_cast<DWORD>(texts[i].size());
            std::memcpy(entry, &length, 4);
            std::memcpy(entry + 4, texts[i].data(), std::min<size_t>(texts[i].size(), bound));
        }
        placeholders.resize(texts.size());
        copy.count = count ? count : static_cast<DWORD>(texts.size());
        copy.bound = bound;
        copy.entries = entries.data();
        copy.placeholders = placeholders.data();
    }
};

// A printer on the sample fax without the attribute-line mode: its header
// values stand alone and its trailer ends with "@EOJO".
const char16_t kPlain[] = u"Plain fax";

bool AddPlainFaxPrinter()
{
    std::ifstream in(std::string(BRENNA_MODEL_SOURCES) + "/brf300.yaml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const std::string caps = "capabilities: 0x40440012";
    size_t at = source.find(caps);
    if (at == std::string::npos)
        return false;
    source.replace(at, caps.size(), "capabilities: 0x40400012");
    MbdModel model;
    std::vector<std::string> warnings;
    MdcError error;
    std::string why;
    return mdc_CompileText(source, "brf300p.ddd", model, warnings, error) &&
           mbd_WriteFiles(model, brtest::DriverDirectoryHostPath() + "/brf300p.ddd", &why) &&
           plt_AddTestPrinter(kPlain, u"brenna brf300p", u"brf300p.ddd");
}

// A header text with 38 (or 20) spaces at offset 120 and a line after them.
std::string HeaderWithPlaceholder(DWORD spaces)
{
    std::string text = "\x1b%-12345X@PJL JOB\n";
    text.append(120 - text.size(), 'A');
    text.append(spaces, ' ');
    text += "\n@PJL ENTER LANGUAGE=KRDL\n";
    return text;
}

class JobStartTest : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("user", "dave"));
        ASSERT_TRUE(AddPlainFaxPrinter());
    }
    void TearDown() override
    {
        for (DHPDEV p : pdevs_) {
            // The tables and channels here belong to the test, not to the record.
            auto *pdev = reinterpret_cast<Pdev *>(p);
            pdev->headerTable = nullptr;
            pdev->channel = nullptr;
            DrvDisablePDEV(p);
        }
        DriverFixture::TearDown();
    }
    // A live record of a sample printer with its job options built and the
    // settings snapshot taken, as at the first page.
    Pdev *Record(const char16_t *name = kMono, bool options = true)
    {
        HANDLE printer = Printer(name);
        std::vector<BYTE> devmode = OwnDevmode(printer, {{ITEM_DM_SCALE, 100}});
        DHPDEV p = Enable(reinterpret_cast<DEVMODEW *>(devmode.data()), printer, name);
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        pdevs_.push_back(p);
        auto *pdev = reinterpret_cast<Pdev *>(p);
        CapabilitySet caps{};
        ddd_GetCapabilityBits(pdev->mainFile, &caps);
        WORD refused = 0;
        if (options) {
            EXPECT_EQ(job_BuildJobOptionsNaming(&pdev->jobOptions, JOB_STREAM_LOWEST, &pdev->settings,
                                                pdev->deviceSettings, &caps, &refused),
                      0)
                << "refused " << refused;
        }
        pdev->jobOptions.printer = printer;
        std::memcpy(&pdev->snapshot, &pdev->settings, sizeof pdev->snapshot);
        return pdev;
    }
    // The block as the sequencer will make it: sized, then filled; empty on failure.
    static std::string Block(Pdev *pdev, INT which, DWORD recipient = 0, DWORD less = 0)
    {
        DWORD bytes = 0;
        if (job_JobBlockSize(pdev, which, recipient, &bytes) != 0)
            return {};
        std::vector<BYTE> block(bytes - less + 16, 0xCD);
        auto *head = reinterpret_cast<JobBlockHead *>(block.data());
        if (job_FillJobBlock(pdev, which, recipient, head, bytes - less) != 0)
            return {};
        EXPECT_EQ(head->totalSize, head->payloadLength + 8);
        EXPECT_LE(static_cast<DWORD>(head->totalSize), bytes - less);
        return std::string(job_BlockPayload(head), static_cast<size_t>(head->payloadLength));
    }
    // Sets an item of the record's settings.
    static void Set(Pdev *pdev, WORD item, ULONGLONG value)
    {
        const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
        ASSERT_NE(entry, nullptr) << item;
        ValueSlot slot{};
        slot.raw = value;
        ASSERT_TRUE(itm_SetItemValue(item, &pdev->settings, pdev->deviceSettings, -1, entry->type, &slot)) << item;
    }
    static void SetDefaultUser(const char16_t *name)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kWinlogon, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        std::u16string value = name;
        ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void RemoveDefaultUser()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWinlogon, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
            return;
        RegDeleteValueW(key, u"DefaultUserName");
        RegCloseKey(key);
    }
    std::vector<DHPDEV> pdevs_;
};

// The value goes over the placeholder as the model's header mode writes it;
// the rest of the placeholder and the text around it stay.
TEST_F(JobStartTest, BktpValueOverThePlaceholderAtOffset120InBothModes)
{
    struct Case {
        const char16_t *printer;
        DWORD spaces;
        const char *fill;
    } cases[] = {
        {kPlain, JOB_BKTP_PLACEHOLDER_PLAIN, "@BKTP=6"},
        {kFax, JOB_BKTP_PLACEHOLDER_ATTRIBUTES, "@PJL SET JOBATTR=\"@BKTP=6\""},
        {kMono, JOB_BKTP_PLACEHOLDER_ATTRIBUTES, "@PJL SET JOBATTR=\"@BKTP=6\""},
        {kColour, JOB_BKTP_PLACEHOLDER_ATTRIBUTES, "@PJL SET JOBATTR=\"@BKTP=6\""},
    };
    for (const Case &c : cases) {
        Pdev *pdev = Record(c.printer);
        ASSERT_NE(pdev, nullptr);
        const std::string before = HeaderWithPlaceholder(c.spaces);
        std::string text = before;
        WORD value = static_cast<WORD>(job_BookletSideCount(0, 8, 0));
        ASSERT_EQ(job_FillBktpPlaceholder(pdev->mainFile, pdev->linkedFile, value, 120, text.data(),
                                          static_cast<DWORD>(text.size())),
                  1);
        std::string expected = before;
        expected.replace(120, std::strlen(c.fill), c.fill);
        EXPECT_EQ(text, expected) << c.fill;
        EXPECT_EQ(text.substr(120 + std::strlen(c.fill), c.spaces - std::strlen(c.fill)),
                  std::string(c.spaces - std::strlen(c.fill), ' '));

        // Offset 0 is no placeholder; one reaching past the text is refused and writes nothing.
        text = before;
        EXPECT_EQ(job_FillBktpPlaceholder(pdev->mainFile, pdev->linkedFile, 6, 0, text.data(), 200), 1);
        EXPECT_EQ(text, before);
        DWORD end = static_cast<DWORD>(text.size()) - c.spaces;
        EXPECT_EQ(job_FillBktpPlaceholder(pdev->mainFile, pdev->linkedFile, 6, end + 1, text.data(),
                                          static_cast<DWORD>(text.size())),
                  0);
        EXPECT_EQ(job_FillBktpPlaceholder(pdev->mainFile, pdev->linkedFile, 6, 0xFFFFFFF0u, text.data(),
                                          static_cast<DWORD>(text.size())),
                  0);
        EXPECT_EQ(text, before);
        EXPECT_EQ(job_FillBktpPlaceholder(pdev->mainFile, pdev->linkedFile, 65535, end, text.data(),
                                          static_cast<DWORD>(text.size())),
                  1)
            << "the largest value fits the placeholder at the very end";
    }
}

// The command layer is made with header field 6: a model without it fails every document.
TEST_F(JobStartTest, EverySampleModelHasAJobValue)
{
    for (const SamplePrinter &p : kSamplePrinters) {
        Pdev *pdev = Record(p.name, false);
        ASSERT_NE(pdev, nullptr) << p.model;
        EXPECT_NE(ddd_GetHeaderNumber(pdev->mainFile, 6, 4, 0), 0u) << p.model;
    }
}

TEST_F(JobStartTest, BookletSideCount)
{
    struct Case {
        INT first, last, cover, sides;
    } cases[] = {
        {0, 8, 0, 6},   // 9 pages: 3 sheets
        {0, 7, 0, 4},   // 8 pages: 2 sheets
        {0, 4, 0, 4},   // 5 pages: blanks fill the second sheet
        {0, 8, 1, 5},   // a one-sided cover takes the first sheet's back
        {4, 11, 0, 4},  // a section of 8 pages
        {4, 11, 1, 4},  // the cover rule only for a range from page 0
        {0, -1, 0, 0},  // nothing ended: no side
        {0, -1, 1, 0},
        {5, 2, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(job_BookletSideCount(c.first, c.last, c.cover), c.sides) << c.first << ".." << c.last << " " << c.cover;
}

// Entries of a table that came from an application are checked where they
// are used: a hostile one fails the header, a sound one prints as it came.
TEST_F(JobStartTest, HeaderTableEntriesAreCheckedAtUse)
{
    // The monochrome model writes attribute lines: its placeholder is the longer one.
    const DWORD spaces = JOB_BKTP_PLACEHOLDER_ATTRIBUTES;
    const std::string fill = "@PJL SET JOBATTR=\"@BKTP=6\"";
    const std::string good = HeaderWithPlaceholder(spaces);
    const DWORD n = static_cast<DWORD>(good.size());
    struct Case {
        const char *name;
        DWORD bound;
        std::vector<std::string> texts;
        std::vector<DWORD> offsets, lengths;
        DWORD count;  // 0: as many as texts
        DWORD recipient;
        INT bktp;
        bool prints;
    } cases[] = {
        {"entry 1 of 2", 300, {"first", good}, {0, 0}, {}, 0, 1, 0, true},
        {"recipient at the count", 300, {good, good}, {0, 0}, {}, 0, 2, 0, false},
        {"recipient far past the count", 300, {good}, {0}, {}, 0, 0xFFFFFFFFu, 0, false},
        {"no entries", 300, {}, {}, {}, 0, 0, 0, false},
        {"length above the bound", 300, {good}, {0}, {301}, 0, 0, 0, false},
        {"length far above the bound", 300, {good}, {0}, {0xFFFFFFF0u}, 0, 0, 0, false},
        {"length at the bound", n, {good}, {0}, {}, 0, 0, 0, true},
        {"placeholder used and inside", 300, {good}, {120}, {}, 0, 0, 1, true},
        {"placeholder ending at the entry's end", 300, {good}, {n - spaces}, {}, 0, 0, 1, true},
        {"placeholder one byte past the end", 300, {good}, {n - spaces + 1}, {}, 0, 0, 1, false},
        {"placeholder beyond the entry", 300, {good}, {n + 40}, {}, 0, 0, 1, false},
        {"placeholder far beyond", 300, {good}, {0xFFFFFFFFu}, {}, 0, 0, 1, false},
        {"placeholder beyond, not used", 300, {good}, {n + 40}, {}, 0, 0, 0, true},
        {"no placeholder", 300, {good}, {0}, {}, 0, 0, 1, true},
    };
    Pdev *pdev = Record(kMono);
    ASSERT_NE(pdev, nullptr);
    pdev->jobState.pagesEnded = 9;
    for (const Case &c : cases) {
        HandTable table(c.bound, c.texts, c.offsets, c.lengths, c.count);
        pdev->headerTable = &table.copy;
        pdev->jobOptions.bktp = c.bktp;
        std::string payload = Block(pdev, JOB_BLOCK_HEADER, c.recipient);
        pdev->headerTable = nullptr;
        if (!c.prints) {
            EXPECT_TRUE(payload.empty()) << c.name;
            continue;
        }
        std::string expected = c.texts[c.recipient];
        if (c.bktp && c.offsets[c.recipient])
            expected.replace(c.offsets[c.recipient], fill.size(), fill);
        EXPECT_EQ(payload, expected) << c.name;
    }
    pdev->jobOptions.bktp = 0;
    // The table as the escape sent it stays as it came; the value is in the block only.
    HandTable table(300, {good}, {120});
    pdev->headerTable = &table.copy;
    pdev->jobOptions.bktp = 1;
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER).substr(120, fill.size()), fill);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(table.entries.data() + 4 + 120), fill.size()),
              std::string(fill.size(), ' '));
    // One byte less than the size asked for fails.
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER, 0, 1), "");
    pdev->headerTable = nullptr;
}

TEST_F(JobStartTest, UserName)
{
    struct Case {
        const char *name;
        std::string logon;
        const char16_t *defaultUser;  // null: the value is removed
        INT result;
        std::u16string expected;
    } cases[] = {
        {"a user", "dave", nullptr, 0, u"dave"},
        {"a user, a default user beside", "dave", u"carol", 0, u"dave"},
        {"the system account takes the default user", "SYSTEM", u"carol", 0, u"carol"},
        {"the system account without a default user", "SYSTEM", nullptr, -1, u""},
        {"the system account, an empty default user", "SYSTEM", u"", -1, u""},
        {"only the exact name is the system account", "System", nullptr, 0, u"System"},
        {"no logon name", "", u"carol", 0, u"carol"},
        {"no logon name, no default user", "", nullptr, -1, u""},
        {"63 characters", std::string(63, 'u'), nullptr, 0, std::u16string(63, u'u')},
        {"a default user of 70 characters is cut at 64", "SYSTEM",
         u"dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd", 0, std::u16string(64, u'd')},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_SetSetting("user", c.logon));
        if (c.defaultUser)
            SetDefaultUser(c.defaultUser);
        else
            RemoveDefaultUser();
        WCHAR name[JOB_USER_NAME_CHARS + 1];
        std::memset(name, 0x55, sizeof name);
        EXPECT_EQ(job_GetUserName(name), c.result) << c.name;
        EXPECT_EQ(std::u16string(name), c.expected) << c.name;
    }
    EXPECT_EQ(job_GetUserName(nullptr), -1);
    RemoveDefaultUser();
}

// A header built here needs a user name; a header from the table does not read one.
TEST_F(JobStartTest, SystemAccountWithoutDefaultUser)
{
    Pdev *pdev = Record(kMono);
    ASSERT_NE(pdev, nullptr);
    const Live before = Live::Now();
    std::string built = Block(pdev, JOB_BLOCK_HEADER);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.substr(0, 9), "\x1b%-12345X");
    EXPECT_EQ(built.back(), '\n');
    EXPECT_EQ(built.find('\0'), std::string::npos) << "the builder's zero stays outside the payload";
    EXPECT_NE(built.find("@PJL ENTER LANGUAGE=KRDL"), std::string::npos);

    ASSERT_TRUE(plt_SetSetting("user", "SYSTEM"));
    RemoveDefaultUser();
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER), "") << "no name for the system account's job";
    SetDefaultUser(u"carol");
    std::string forDefault = built;
    forDefault.replace(forDefault.find("USERNAME=dave"), 13, "USERNAME=carol");
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER), forDefault) << "the system account prints for the default user";
    RemoveDefaultUser();

    const std::string prebuilt = HeaderWithPlaceholder(JOB_BKTP_PLACEHOLDER_PLAIN);
    HandTable table(400, {prebuilt}, {0});
    pdev->headerTable = &table.copy;
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER), prebuilt);
    pdev->headerTable = nullptr;
    EXPECT_EQ(Live::Now(), before) << "nothing left allocated by the headers";
}

// A PCL XL session adds the stream header line after the header, from the
// stream version as read (clamped), counted in the payload.
TEST_F(JobStartTest, StreamHeaderLineForPclXl)
{
    struct Case {
        DWORD version;
        const char *line;
    } cases[] = {
        {0x3010000u, ") HP-PCL XL;2;0;VTXPL2-1.0.0\n"},
        {0x3000000u, ") HP-PCL XL;2;0;VTXPL2-0.0.0\n"},
        {0x3000A05u, ") HP-PCL XL;2;0;VTXPL2-0.10.5\n"},
        {0x0000001u, ") HP-PCL XL;2;0;VTXPL2-0.0.0\n"},   // below the range
        {0xFFFFFFFFu, ") HP-PCL XL;2;0;VTXPL2-1.0.0\n"},  // unreadable, above the range
    };
    for (const Case &c : cases) {
        CHAR line[JOB_STREAM_HEADER_BYTES];
        EXPECT_EQ(job_StreamHeaderLine(c.version, line), static_cast<INT>(std::strlen(c.line))) << c.line;
        EXPECT_STREQ(line, c.line);
    }
    EXPECT_EQ(job_StreamHeaderLine(0x3010000u, nullptr), 29);

    Pdev *pdev = Record(kColour);
    ASSERT_NE(pdev, nullptr);
    Set(pdev, ITEM_STREAM_VERSION, 0x3010000u);
    std::string plain = Block(pdev, JOB_BLOCK_HEADER);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(job_FormatStreamHeader(pdev, nullptr), 0) << "no session";

    OutputChannel channel{};
    PdlSession session{};
    PdlRenderBlock render{};
    render.size = PDL_RENDER_BLOCK_SIZE;
    render.pageLanguage = PDL_LANGUAGE_DEFAULT;
    session.render = &render;
    channel.session = &session;
    pdev->channel = &channel;
    EXPECT_EQ(job_FormatStreamHeader(pdev, nullptr), 0) << "page-description type 8";
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER), plain);

    render.pageLanguage = PDL_LANGUAGE_PCLXL;
    EXPECT_EQ(job_FormatStreamHeader(pdev, nullptr), 29);
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER), plain + ") HP-PCL XL;2;0;VTXPL2-1.0.0\n");
    // The header from the table gets the same line.
    HandTable table(400, {"\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\n"}, {0});
    pdev->headerTable = &table.copy;
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER),
              "\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0;VTXPL2-1.0.0\n");
    EXPECT_EQ(Block(pdev, JOB_BLOCK_HEADER, 0, 1), "") << "no room for the line";
    pdev->headerTable = nullptr;
    session.render = nullptr;
    EXPECT_EQ(job_FormatStreamHeader(pdev, nullptr), 0) << "a session without its render block";
    pdev->channel = nullptr;
}

// The start-job command's smoothing and the pattern resolution sent after the header.
TEST_F(JobStartTest, SmoothingAndPatternResolution)
{
    Pdev *pdev = Record(kMono);
    ASSERT_NE(pdev, nullptr);
    struct Case {
        ULONGLONG fromDevmode, pair, own;
        WORD resolution;
    } cases[] = {
        {1, 0x02580258u, 300, 600},  // the DEVMODE's print quality
        {1, 0x04B0012Cu, 600, 300},  // its low word only
        {0, 0x02580258u, 300, 300},  // the setting of its own
        {2, 0x02580258u, 400, 400},  // only 1 takes the DEVMODE's
        {0, 0x02580258u, 0, 200},    // none: 200
        {1, 0x04B00000u, 600, 200},
    };
    for (const Case &c : cases) {
        Set(pdev, 386, c.fromDevmode);
        Set(pdev, ITEM_DM_RESOLUTION_PAIR, c.pair);
        Set(pdev, 348, c.own);
        EXPECT_EQ(job_GetPatternResolution(pdev), c.resolution) << c.fromDevmode << " " << std::hex << c.pair;
    }
    Set(pdev, 1316, 1);
    EXPECT_EQ(job_GetSmoothingMode(pdev), 2);
    Set(pdev, 1316, 0);
    EXPECT_EQ(job_GetSmoothingMode(pdev), 0);
    EXPECT_EQ(job_GetSmoothingMode(nullptr), 0);
    EXPECT_EQ(job_GetPatternResolution(nullptr), 0);
}

// The trailer: the universal exit and the end-of-job line of the model's
// mode; 26 or 23 bytes with the head.
TEST_F(JobStartTest, Trailer)
{
    struct Case {
        const char16_t *printer;
        const char *payload;
        DWORD total, size;
    } cases[] = {
        {kColour, "\x1b%-12345X@PJL EOJ\n", 26, 18 + 2 * JOB_TRAILER_SPARE + 8},
        {kMono, "\x1b%-12345X@PJL EOJ\n", 26, 18 + 2 * JOB_TRAILER_SPARE + 8},
        {kFax, "\x1b%-12345X@PJL EOJ\n", 26, 18 + 2 * JOB_TRAILER_SPARE + 8},
        {kPlain, "\x1b%-12345X@EOJO\n", 23, 15 + JOB_TRAILER_SPARE + 8},
    };
    for (const Case &c : cases) {
        Pdev *pdev = Record(c.printer);
        ASSERT_NE(pdev, nullptr);
        DWORD bytes = 0;
        ASSERT_EQ(job_JobBlockSize(pdev, JOB_BLOCK_TRAILER, 0, &bytes), 0);
        EXPECT_EQ(bytes, c.size);
        std::vector<BYTE> block(bytes);
        auto *head = reinterpret_cast<JobBlockHead *>(block.data());
        ASSERT_EQ(job_FillJobBlock(pdev, JOB_BLOCK_TRAILER, 0, head, bytes), 0);
        EXPECT_EQ(static_cast<DWORD>(head->totalSize), c.total);
        EXPECT_EQ(std::string(job_BlockPayload(head), static_cast<size_t>(head->payloadLength)), c.payload);
        EXPECT_EQ(job_FillJobBlock(pdev, JOB_BLOCK_TRAILER, 0, head, bytes - 1), -1);
        EXPECT_EQ(head->totalSize, 0);
    }
    EXPECT_EQ(job_FillJobBlock(nullptr, JOB_BLOCK_TRAILER, 0, nullptr, 100), -1);
    DWORD bytes = 1;
    EXPECT_EQ(job_JobBlockSize(nullptr, JOB_BLOCK_TRAILER, 0, &bytes), -1);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(job_NoOp(), 0);
}

}  // namespace
