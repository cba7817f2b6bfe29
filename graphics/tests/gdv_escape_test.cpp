// The escape handler on a live device record: every private code probed at
// its exact size, one less, one more and null; the standard escapes; the
// settings lock; the document name bounded by its input; and header tables
// with hostile counts, bounds, lengths and offsets; overlay placement, the fax
// recipient list and the paper region.
#include "gdv_testing.h"
#include "draw/drw.h"
#include "draw/gst.h"
#include "och.h"

#include "gdv_escape.h"
#include "utl.h"

#include <gtest/gtest.h>

using namespace gdvtest;

namespace {

// Sends standard and private codes through DrvEscape to a live device record, then checks the
// answer, the last error and the record fields the handler wrote. The Escape fixture enables a
// mono printer for each test, and the suites derived from it add nothing but a name. Tests reach
// into the record through P() to set job state by hand, so many of them need no real print job.
// Three answers recur: 1 for accepted, this value (-1 as a ULONG) for refused, and 0 for codes
// that are not taken. Codes held off by the settings lock still answer 1, so those tests look at
// the record instead.
const ULONG kRefused = 0xFFFFFFFFu;

// Holds one enabled device and a surface that refers to it. A test may call Open again to change
// the model or to get a fresh record.
class Escape : public DriverFixture {
protected:
    // The base fixture goes first because the device can only be enabled on a driver that is
    // already running.
    void SetUp() override
    {
        DriverFixture::SetUp();
        Open(kMono);
    }
    // The reverse of SetUp: the device is disabled while the driver is still up, and the base
    // fixture takes the driver down afterwards.
    void TearDown() override
    {
        Close();
        DriverFixture::TearDown();
    }
    // Closes the current device first, so two devices of this fixture never overlap. The ASSERT
    // returns from this helper alone, so a test goes on after a failed Open with pdev_ null.
    void Open(const char16_t *name)
    {
        Close();
        pdev_ = Enable(nullptr, Printer(name), name);
        ASSERT_NE(pdev_, nullptr) << GetLastError();
        so_.dhpdev = pdev_;
        so_.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        so_.iType = STYPE_DEVICE;
    }
    // Clearing the handle makes a second Close do nothing, so TearDown works after a failed Open
    // too.
    void Close()
    {
        if (pdev_)
            DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
    }
    // The handle is the record's address. References taken from it, such as those to the job
    // state, end with the next Open or Close.
    Pdev *P()
    {
        return reinterpret_cast<Pdev *>(pdev_);
    }
    // DrvEscape takes its input as a non-const pointer, hence the cast. The output defaults to
    // none, which suits the codes that just store something.
    ULONG Send(ULONG code, ULONG inSize, const void *in, ULONG outSize = 0, void *out = nullptr)
    {
        return DrvEscape(&so_, code, inSize, const_cast<void *>(in), outSize, out);
    }
    ULONG SendWord(ULONG code, WORD value)
    {
        return Send(code, sizeof value, &value);
    }
    // Null from the start, so the Close inside the first Open has nothing to disable.
    DHPDEV pdev_ = nullptr;
    SURFOBJ so_{};
};

// A header table on the wire: count entries of bound + 4 bytes, then the placeholders.
std::vector<BYTE> HeaderTable(DWORD count, DWORD bound, DWORD length, DWORD placeholder)
{
    // A table needs 16 head bytes plus count x (bound + 8): a 4-byte length, the text and a 4-byte
    // placeholder per entry. Two entries of bound 100 take 16 + 2 x 108 = 232 bytes.
    std::vector<BYTE> t(16 + static_cast<size_t>(count) * (bound + 8));
    // The head holds the count, the bound, the offset of the entries and the offset of the
    // placeholders. For two entries of bound 100 the offsets are 16 and 16 + 2 x 104 = 224.
    DWORD head[4] = {count, bound, 16, 16 + count * (bound + 4)};
    std::memcpy(t.data(), head, sizeof head);
    for (DWORD i = 0; i < count; i++) {
        BYTE *entry = t.data() + 16 + i * (bound + 4);
        // Lengths rise by one per entry and the fill letter changes with it, so a reader that
        // returns the wrong entry is caught: with a base of 50, entry 1 has length 51 and is
        // filled with 'b'.
        DWORD len = length + i;
        std::memcpy(entry, &len, 4);
        std::memset(entry + 4, 'a' + static_cast<int>(i), bound);
        std::memcpy(t.data() + 16 + count * (bound + 4) + i * 4, &placeholder, 4);
    }
    return t;
}

// Each row gets four probes. The "more" column separates the two kinds of code: those that accept
// a larger buffer answer 1, while those that insist on the exact size refuse it.
TEST_F(Escape, EachCodeAtItsExactSizeOneLessOneMoreAndNull)
{
    // The prompt-due row needs this. Without the user interface attached and with no job open,
    // that code refuses even at its exact size.
    P()->uiAttached = 1;
    // The record's own settings serve as input, so storing them back keeps the record valid for
    // the rows that follow. One extra byte is taken because the loop copies size + 1 bytes.
    std::vector<BYTE> settings(reinterpret_cast<BYTE *>(&P()->settings),
                               reinterpret_cast<BYTE *>(&P()->settings) + DOCUMENT_SETTINGS_SIZE + 1);
    // These settings sit behind a pointer, so the spare byte for the oversize probe is appended by
    // hand and not read from beyond their size.
    std::vector<BYTE> device(reinterpret_cast<BYTE *>(P()->deviceSettings),
                             reinterpret_cast<BYTE *>(P()->deviceSettings) + DEVICE_SETTINGS_SIZE);
    device.push_back(0);
    // With a count of zero the table is its 16-byte head alone, the smallest that passes the
    // check. The pushed byte covers the oversize probe.
    std::vector<BYTE> emptyTable = HeaderTable(0, 0, 0, 0);
    emptyTable.push_back(0);
    struct Case {
        const char *what;
        ULONG code;
        bool probesInput;  // else the output is probed
        ULONG size;
        ULONG exact, less, more, null;
        const std::vector<BYTE> *input = nullptr;  // contents of the probed input
        ULONG otherSize = 0;                       // the other buffer, when the code needs one
    } cases[] = {
        {"copy count", ESC_SETCOPYCOUNT, true, 4, 1, kRefused, 1, kRefused},
        {"technology", ESC_GETTECHNOLOGY, false, 5, 1, 0, 1, 0},
        {"get settings block", PESC_GET_SETTINGS_BLOCK, false, DOCUMENT_SETTINGS_SIZE, 1, kRefused, kRefused, kRefused},
        {"set settings block", PESC_SET_SETTINGS_BLOCK, true, DOCUMENT_SETTINGS_SIZE, 1, kRefused, kRefused, kRefused,
         &settings},
        {"set job info", PESC_SET_JOB_INFO, true, 768, 1, kRefused, kRefused, kRefused},
        {"get job info", PESC_GET_JOB_INFO, false, 768, 1, kRefused, kRefused, kRefused},
        {"fax mode", PESC_GET_FAX_MODE, false, 4, 1, 0, 1, 0},
        {"page index", PESC_GET_PAGE_INDEX, false, 4, 1, kRefused, 1, kRefused},
        {"device config", PESC_SET_DEVICE_CONFIG, true, DEVICE_SETTINGS_SIZE, 1, kRefused, kRefused, kRefused, &device},
        {"page margins", PESC_SET_PAGE_MARGINS, true, 10, 1, kRefused, kRefused, kRefused},
        {"settings batch", PESC_SETTINGS_BATCH, true, 2, 1, kRefused, 1, kRefused},
        {"header table", PESC_SET_HEADER_TABLE, true, 16, 1, kRefused, 1, kRefused, &emptyTable},
        {"get escape state", PESC_GET_APPESC_STATE, false, 12, 1, kRefused, kRefused, kRefused},
        {"set escape state", PESC_SET_APPESC_STATE, true, 12, 1, kRefused, kRefused, kRefused},
        {"prompt due", PESC_GET_PROMPT_DUE, false, 4, 1, kRefused, kRefused, kRefused},
        {"prompted", PESC_SET_PROMPTED, true, 4, 1, kRefused, kRefused, kRefused},
        {"extra block", PESC_SET_EXTRA_BLOCK, true, 2112, 1, kRefused, kRefused, kRefused},
        {"get app data", PESC_GET_APP_DATA, true, 2, 1, kRefused, kRefused, kRefused, nullptr, 4},
        {"extra value", PESC_SET_EXTRA_VALUE, true, 8, 1, kRefused, kRefused, kRefused},
    };
    for (const auto &c : cases) {
        const ULONG sizes[3] = {c.size, c.size - 1, c.size + 1};
        const ULONG answers[4] = {c.exact, c.less, c.more, c.null};
        for (int probe = 0; probe < 4; probe++) {
            // The fourth probe keeps the exact size, which leaves the null pointer as the sole
            // reason for its answer.
            ULONG size = probe < 3 ? sizes[probe] : c.size;
            std::vector<BYTE> probed(c.size + 1, 0);
            if (c.input)
                std::memcpy(probed.data(), c.input->data(), c.size + 1);
            // A zero word would switch on the settings lock, which holds off codes such as the
            // header table that come later in this list.
            if (c.code == PESC_SETTINGS_BATCH)
                probed[0] = 2;  // a value that changes nothing
            std::vector<BYTE> other(c.otherSize + 1, 0);
            BYTE *buffer = probe < 3 ? probed.data() : nullptr;
            BYTE *otherBuffer = c.otherSize ? other.data() : nullptr;
            SetLastError(0xdeadbeef);
            // The probed buffer is the input or the output depending on the row. The application
            // data row also passes a 4-byte output, since its input word 0 asks for a size.
            ULONG answer = c.probesInput ? Send(c.code, size, buffer, c.otherSize, otherBuffer)
                                         : Send(c.code, c.otherSize, otherBuffer, size, buffer);
            EXPECT_EQ(answer, answers[probe]) << c.what << " probe " << probe;
            // The last error belongs to the answer 0 alone: 1 and kRefused must both leave the
            // seeded value in place.
            if (answer == 0)
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what << " " << probe;
            else
                EXPECT_EQ(GetLastError(), 0xdeadbeefu) << c.what << " " << probe;
        }
    }
}

TEST_F(Escape, QueryNullSurfaceAndBadRecord)
{
    // Support is not a plain yes or no: 17 reports 999 and 20 reports 4209, while the other
    // supported codes here report 1 and unlisted ones 0.
    struct Case {
        WORD asked;
        ULONG answer;
    } cases[] = {{17, 999}, {20, 4209}, {0x5001, 1}, {0x500A, 1}, {0x5100, 1}, {4209, 1}, {4, 0}, {0x5022, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(SendWord(ESC_QUERYESCSUPPORT, c.asked), c.answer) << c.asked;
    // The query reads a WORD, so a single byte is refused, as is a null pointer with the right
    // size.
    EXPECT_EQ(Send(ESC_QUERYESCSUPPORT, 1, "x"), kRefused);
    EXPECT_EQ(Send(ESC_QUERYESCSUPPORT, 2, nullptr), kRefused);
    DWORD copies = 3;
    // A missing surface answers -1, whereas a surface with a bad record, further down, answers 0
    // and sets the last error.
    EXPECT_EQ(DrvEscape(nullptr, ESC_SETCOPYCOUNT, 4, &copies, 0, nullptr), kRefused);
    // Only the query is answered without a valid record.
    BadRecord bad(PDEV_MAGIC, 0);
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(bad.pdev.get());
    WORD asked = 17;
    EXPECT_EQ(DrvEscape(&so, ESC_QUERYESCSUPPORT, 2, &asked, 0, nullptr), 999u);
    SetLastError(0);
    EXPECT_EQ(DrvEscape(&so, ESC_SETCOPYCOUNT, 4, &copies, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Codes compare in their low 16 bits; an unlisted code answers 0.
    BYTE tech[5] = {};
    // The extra bit 0x10000 is ignored, so the call reaches the technology code. The comparison
    // covers five bytes and so includes the terminating zero.
    EXPECT_EQ(Send(0x10000u | ESC_GETTECHNOLOGY, 0, nullptr, 5, tech), 1u);
    EXPECT_EQ(std::memcmp(tech, "KRDL", 5), 0);
    EXPECT_EQ(Send(0x5022, 0, nullptr), 0u);
}

// The count is brought into range and not refused: 0 becomes 1 and 500 becomes 99. 0xFFFFFFFF
// becomes 99 as well, so it is compared as unsigned; read as -1 it would have gone to the lower
// end.
TEST_F(Escape, CopyCountIsBoundedByTheModel)
{
    Open(kFax);  // at most 99 copies
    struct Case {
        DWORD asked, kept;
    } cases[] = {{0, 1}, {1, 1}, {99, 99}, {500, 99}, {0xFFFFFFFFu, 99}};
    for (const auto &c : cases) {
        DWORD copies = c.asked, out = 0;
        // The optional output receives the count that was kept, not the one asked for, and must
        // agree with the record.
        EXPECT_EQ(Send(ESC_SETCOPYCOUNT, 4, &copies, 4, &out), 1u) << c.asked;
        EXPECT_EQ(out, c.kept) << c.asked;
        EXPECT_EQ(P()->copyCount, c.kept) << c.asked;
    }
    DWORD fax = 0;
    EXPECT_EQ(Send(PESC_GET_FAX_MODE, 0, nullptr, 4, &fax), 1u);
    EXPECT_EQ(fax, 1u);
}

TEST_F(Escape, SettingsLockHoldsOffTheSettingsCodes)
{
    // No job is open: batch 0 locks.
    EXPECT_EQ(SendWord(PESC_SETTINGS_BATCH, 0), 1u);
    EXPECT_TRUE(P()->jobOptions.flags & JOB_OPTION_SETTINGS_LOCK);
    // The fill byte 0x5A is a marker: its absence from the first settings byte shows that the lock
    // held, and its presence after the unlock shows that the same block is now stored.
    std::vector<BYTE> settings(DOCUMENT_SETTINGS_SIZE, 0x5A);
    EXPECT_EQ(Send(PESC_SET_SETTINGS_BLOCK, DOCUMENT_SETTINGS_SIZE, settings.data()), 1u);
    EXPECT_NE(reinterpret_cast<BYTE *>(&P()->settings)[0], 0x5A);
    EXPECT_EQ(Send(PESC_SET_DOCUMENT_NAME, 4, u"ab"), 1u);
    EXPECT_EQ(P()->jobOptions.documentName[0], 0);
    // The table is well formed, so nothing but the lock can keep it from being stored.
    std::vector<BYTE> table = HeaderTable(1, 8, 4, 0);
    EXPECT_EQ(Send(PESC_SET_HEADER_TABLE, static_cast<ULONG>(table.size()), table.data()), 1u);
    EXPECT_EQ(P()->headerTable, nullptr);
    // Other values change nothing; 1 unlocks.
    EXPECT_EQ(SendWord(PESC_SETTINGS_BATCH, 7), 1u);
    EXPECT_TRUE(P()->jobOptions.flags & JOB_OPTION_SETTINGS_LOCK);
    EXPECT_EQ(SendWord(PESC_SETTINGS_BATCH, 1), 1u);
    EXPECT_FALSE(P()->jobOptions.flags & JOB_OPTION_SETTINGS_LOCK);
    EXPECT_EQ(Send(PESC_SET_SETTINGS_BLOCK, DOCUMENT_SETTINGS_SIZE, settings.data()), 1u);
    EXPECT_EQ(reinterpret_cast<BYTE *>(&P()->settings)[0], 0x5A);
    // Between the document start and the first page batch 0 does not lock.
    P()->jobState.state = JOB_OPEN;
    // The lock is off at this point, so the flag staying clear proves that value 0 had no effect
    // in this state. With JOB_PAGE_BEGUN added below, the same call sets it.
    EXPECT_EQ(SendWord(PESC_SETTINGS_BATCH, 0), 1u);
    EXPECT_FALSE(P()->jobOptions.flags & JOB_OPTION_SETTINGS_LOCK);
    P()->jobState.state = JOB_OPEN | JOB_PAGE_BEGUN;
    EXPECT_EQ(SendWord(PESC_SETTINGS_BATCH, 0), 1u);
    EXPECT_TRUE(P()->jobOptions.flags & JOB_OPTION_SETTINGS_LOCK);
}

// The length is in bytes. Half a character is dropped, so 7 bytes keep 3 characters, and the
// result is capped at 260, so 600 bytes, which hold 300 characters, keep 260.
TEST_F(Escape, DocumentNameReadsNoMoreThanItsInput)
{
    struct Case {
        ULONG bytes;
        size_t kept;
    } cases[] = {{1, 0}, {2, 1}, {7, 3}, {520, 260}, {600, 260}};
    std::u16string long_(300, u'n');
    for (const auto &c : cases) {
        // The input is exactly the size given, so the sanitizer sees any read past it.
        std::vector<BYTE> in(c.bytes);
        std::memcpy(in.data(), long_.data(), c.bytes);
        // The field is filled with non-zero bytes first, so the string read back ends at the right
        // place only if the handler wrote the terminator itself.
        std::memset(P()->jobOptions.documentName, 0x11, sizeof P()->jobOptions.documentName);
        EXPECT_EQ(Send(PESC_SET_DOCUMENT_NAME, c.bytes, in.data()), 1u) << c.bytes;
        std::u16string kept(P()->jobOptions.documentName);
        EXPECT_EQ(kept, long_.substr(0, c.kept)) << c.bytes;
    }
    // An empty input is refused, whereas a single byte was accepted above and gave an empty name.
    EXPECT_EQ(Send(PESC_SET_DOCUMENT_NAME, 0, u"x"), kRefused);
}

TEST_F(Escape, OtherStoresKeepWhatTheCallerPassed)
{
    BYTE margins[10] = {0x00, 0x01, 10, 0, 20, 0, 30, 0, 40, 0};  // paper 256, left 10, right 20, top 30, bottom 40
    EXPECT_EQ(Send(PESC_SET_PAGE_MARGINS, 10, margins), 1u);
    // The five words arrive as paper, left, right, top, bottom with the low byte first. Different
    // values in all of them make any swap visible.
    const PageGeometry &g = P()->pageGeometry;
    EXPECT_EQ(g.receivedPaperId, 256);
    EXPECT_EQ(g.receivedLeft, 10);
    EXPECT_EQ(g.receivedRight, 20);
    EXPECT_EQ(g.receivedTop, 30);
    EXPECT_EQ(g.receivedBottom, 40);
    AppEscapeState state{1, 1, 2, {}};
    EXPECT_EQ(Send(PESC_SET_APPESC_STATE, 12, &state), 1u);
    AppEscapeState back{};
    EXPECT_EQ(Send(PESC_GET_APPESC_STATE, 0, nullptr, 12, &back), 1u);
    EXPECT_EQ(std::memcmp(&back, &state, 12), 0);
    // The application data block, its size and its copy at exactly its size.
    BYTE data[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(Send(PESC_SET_APP_DATA, 5, data), 1u);
    // The input word chooses what is returned: 0 gives the size of the stored block, 1 the block
    // itself, and 2 is refused.
    WORD what = 0;
    DWORD size = 0;
    EXPECT_EQ(Send(PESC_GET_APP_DATA, 2, &what, 4, &size), 1u);
    EXPECT_EQ(size, 5u);
    what = 1;
    BYTE out[6] = {};
    EXPECT_EQ(Send(PESC_GET_APP_DATA, 2, &what, 4, out), kRefused);
    EXPECT_EQ(Send(PESC_GET_APP_DATA, 2, &what, 6, out), kRefused);
    // The copy requires an output of exactly the stored 5 bytes. The 4- and 6-byte buffers just
    // above are both refused, so a caller has to ask for the size first.
    EXPECT_EQ(Send(PESC_GET_APP_DATA, 2, &what, 5, out), 1u);
    EXPECT_EQ(std::memcmp(out, data, 5), 0);
    what = 2;
    EXPECT_EQ(Send(PESC_GET_APP_DATA, 2, &what, 4, out), kRefused);
    EXPECT_EQ(Send(PESC_SET_EXTRA_BLOB, 3, data), 1u);
    // Sent a second time with another size: a block that is already held does not stand in the way
    // of a new one.
    EXPECT_EQ(Send(PESC_SET_EXTRA_BLOB, 2, data), 1u);
    // Prompt due without the user interface: no job open writes 0 and refuses.
    P()->uiAttached = 0;
    // The starting value 7 shows that the refused call really writes its zero.
    DWORD due = 7;
    EXPECT_EQ(Send(PESC_GET_PROMPT_DUE, 0, nullptr, 4, &due), kRefused);
    EXPECT_EQ(due, 0u);
    // This code needs no input. Once it has run, the same question that was refused answers 1 and
    // reports a prompt as due.
    EXPECT_EQ(Send(PESC_SET_UI_ATTACHED, 0, nullptr), 1u);
    EXPECT_EQ(Send(PESC_GET_PROMPT_DUE, 0, nullptr, 4, &due), 1u);
    EXPECT_EQ(due, 1u);
}

TEST_F(Escape, HeaderTablesAreCheckedBeforeTheyAreKept)
{
    // For two entries of bound 100 the full size is 232 bytes, so 231 is one short. A length may
    // reach its bound but not pass it (9 against 8), and a placeholder may equal its entry's
    // length but not exceed it (4 passes, 5 does not).
    struct Case {
        const char *what;
        std::vector<BYTE> table;
        ULONG size;  // bytes passed; 0 for the whole table
        INT status;
    } cases[] = {
        {"two entries of bound 100", HeaderTable(2, 100, 50, 10), 0, GDV_HEADER_OK},
        {"one byte short of 16 + count x (bound + 8)", HeaderTable(2, 100, 50, 10), 231, GDV_HEADER_SHORT},
        {"head only", HeaderTable(0, 100, 0, 0), 15, GDV_HEADER_SHORT},
        {"entry longer than the bound", HeaderTable(1, 8, 9, 0), 0, GDV_HEADER_BAD_LENGTH},
        {"placeholder beyond its entry", HeaderTable(1, 8, 4, 5), 0, GDV_HEADER_BAD_OFFSET},
        {"placeholder at the entry's end", HeaderTable(1, 8, 4, 4), 0, GDV_HEADER_OK},
    };
    for (const auto &c : cases) {
        ULONG size = c.size ? c.size : static_cast<ULONG>(c.table.size());
        HeaderTableCopy *copy = nullptr;
        // The check runs directly first, to see the precise status, and then through the escape,
        // which reduces it to 1 or refused.
        EXPECT_EQ(gdv_CopyHeaderTable(c.table.data(), size, &copy), c.status) << c.what;
        EXPECT_EQ(copy != nullptr, c.status == GDV_HEADER_OK) << c.what;
        // Also reached by refused rows, where copy is still null.
        gdv_FreeHeaderTable(copy);
        EXPECT_EQ(Send(PESC_SET_HEADER_TABLE, size, c.table.data()), c.status == GDV_HEADER_OK ? 1u : kRefused)
            << c.what;
    }
    // Counts and bounds whose size wraps in 32 bits, or exceeds the limit, are refused from the head alone.
    struct Head {
        // In 32 bits these sizes look harmless: 0x20000000 x 8 wraps to 0, as does 0xFFFFFFF8 + 8,
        // and 0x10000 x 0x10008 comes out as 0x80000.
        DWORD count, bound;
    } heads[] = {
        {0x20000000u, 0}, {2, 0xFFFFFFF8u}, {1, 0xFFFFFFFFu}, {0x10000u, 0x10000u}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const auto &h : heads) {
        // Just the 16-byte head is passed. The answer must still be "too large" and not "short",
        // so the size is judged before it is compared with the input.
        DWORD head[4] = {h.count, h.bound, 16, 0};
        HeaderTableCopy *copy = nullptr;
        EXPECT_EQ(gdv_CopyHeaderTable(reinterpret_cast<BYTE *>(head), 16, &copy), GDV_HEADER_TOO_LARGE)
            << h.count << " x " << h.bound;
        EXPECT_EQ(copy, nullptr);
    }
    // Entry 1 starts 104 bytes after entry 0; a new table replaces the one held.
    std::vector<BYTE> table = HeaderTable(2, 100, 50, 10);
    ASSERT_EQ(Send(PESC_SET_HEADER_TABLE, static_cast<ULONG>(table.size()), table.data()), 1u);
    auto *held = static_cast<HeaderTableCopy *>(P()->headerTable);
    ASSERT_NE(held, nullptr);
    DWORD length = 0;
    const BYTE *second = gdv_HeaderEntry(held, 1, &length);
    ASSERT_NE(second, nullptr);
    // The distance is the bound of 100 plus the 4-byte length, whatever length the entries really
    // use. The returned pointer addresses the text, past the length word.
    EXPECT_EQ(second - gdv_HeaderEntry(held, 0, &length), 104);
    // This call also sets length back to entry 1's value of 51, since the line above finished by
    // asking for entry 0.
    EXPECT_EQ(gdv_HeaderEntry(held, 1, &length)[0], 'b');
    EXPECT_EQ(length, 51u);
    EXPECT_EQ(held->placeholders[1], 10u);
    // Indexes run from 0 to count - 1, so the count itself gives null.
    EXPECT_EQ(gdv_HeaderEntry(held, 2, &length), nullptr);
    std::vector<BYTE> smaller = HeaderTable(1, 4, 2, 0);
    EXPECT_EQ(Send(PESC_SET_HEADER_TABLE, static_cast<ULONG>(smaller.size()), smaller.data()), 1u);
    EXPECT_EQ(static_cast<HeaderTableCopy *>(P()->headerTable)->count, 1u);
}

}  // namespace

namespace {

class EscapeJob : public Escape {};

// Follows the job texts from the caller into the store and back. What comes back depends on the
// annotation positions and on the job's own options, not just on what was sent.
TEST_F(EscapeJob, JobInformationInAndOut)
{
    JobInfo out{};
    // Nothing received: the parts are zero, the page number is the side count, and the answer -1.
    P()->jobState.sides = 4;
    EXPECT_EQ(Send(PESC_GET_JOB_INFO, 0, nullptr, sizeof out, &out), kRefused);
    EXPECT_EQ(out.pageNumber, 4);
    EXPECT_EQ(out.userText[0], 0);
    JobInfo in{};
    // The byte counts include the terminator: four letters and a zero make five characters, or 10
    // bytes.
    std::memcpy(in.userText, u"user", 10);
    std::memcpy(in.ownerText, u"owner", 12);
    // A name without terminator is cut after 260 characters.
    for (auto &ch : in.documentName)
        ch = u'd';
    std::memcpy(in.dateBlock, u"date", 8);
    EXPECT_EQ(Send(PESC_SET_JOB_INFO, sizeof in, &in), 1u);
    // The six words switch the parts one by one, and a negative word turns its part off. Index 4
    // is the date, so the date text sent above must come back empty.
    SHORT positions[6] = {1, 2, 3, 4, -1, 6};  // the date text is off, the page number on
    std::memcpy(P()->jobOptions.annotation, positions, sizeof positions);
    P()->jobOptions.annotationOn = 1;
    std::memcpy(P()->jobOptions.documentName, u"doc", 8);
    EXPECT_EQ(Send(PESC_GET_JOB_INFO, 0, nullptr, sizeof out, &out), 1u);
    EXPECT_EQ(out.annotationOn, 1u);
    EXPECT_EQ(std::memcmp(out.positions, positions, sizeof positions), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(out.userText)), u"user");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(out.ownerText)), u"owner");
    // The name returned is the one in the job options, not the run of 'd' characters that was
    // sent.
    EXPECT_EQ(std::u16string(out.documentName), u"doc");
    EXPECT_EQ(out.dateBlock[0], 0);
    // The side count is still 4. With the page number position on, the answer is one more, where
    // the first query gave the plain count.
    EXPECT_EQ(out.pageNumber, 5);
    auto *store = static_cast<JobInfoStore *>(P()->jobInfo);
    ASSERT_NE(store, nullptr);
    // The input filled its whole name field without a terminator, so this zero at index 260 must
    // come from the store.
    EXPECT_EQ(reinterpret_cast<WCHAR *>(store->documentName)[260], 0);
    // An empty time text is kept as a null pointer, not as an empty block.
    EXPECT_EQ(store->timeBlock, nullptr);
    // Without memory for the store nothing is kept.
    Open(kMono);
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(Send(PESC_SET_JOB_INFO, sizeof in, &in), kRefused);
    // Takes the injected failure away again so that later global allocations work.
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
    EXPECT_EQ(P()->jobInfo, nullptr);
}

TEST_F(EscapeJob, StampAndAnnotationPasses)
{
    DWORD one = 1, zero = 0, flag = 7;
    // Outside an open side the passes are refused; without an input nothing is done.
    EXPECT_EQ(Send(PESC_STAMP_DRAWING, 4, &one), kRefused);
    EXPECT_EQ(Send(PESC_ANNOTATION_DRAWING, 4, &one, 4, &flag), kRefused);
    // The output is written even though the call is refused: the 7 gives way to the current state
    // of the pass, which is 0.
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(Send(PESC_STAMP_DRAWING, 0, nullptr), 1u);
    // Three bytes are too few for a DWORD and count as no input, so the call answers 1 and changes
    // nothing.
    EXPECT_EQ(Send(PESC_STAMP_DRAWING, 3, &one), 1u);
    P()->jobState.state = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
    EXPECT_EQ(Send(PESC_ANNOTATION_DRAWING, 4, &one), 1u);
    EXPECT_EQ(P()->jobState.annotationPass, 1u);
    // The caller learns the state from before the call, which is 1 here, while the pass itself
    // goes to 0.
    EXPECT_EQ(Send(PESC_ANNOTATION_DRAWING, 4, &zero, 4, &flag), 1u);
    EXPECT_EQ(flag, 1u);  // written before the pass changed
    EXPECT_EQ(P()->jobState.annotationPass, 0u);
    // A stamp pass in a job without a stamp stays on and answers -1.
    P()->jobState.annotationPass = 1;
    P()->jobOptions.stampPerPage = P()->jobOptions.stampPerSheet = 0;
    EXPECT_EQ(Send(PESC_STAMP_DRAWING, 4, &one), kRefused);
    EXPECT_EQ(P()->jobState.stampPass, 1u);
    EXPECT_EQ(P()->jobState.annotationPass, 1u);
    // Ending the stamp pass also ends the annotation pass that was set by hand. The 3-byte output
    // is too small for the flag, and the call is accepted all the same.
    EXPECT_EQ(Send(PESC_STAMP_DRAWING, 4, &zero, 3, &flag), 1u);
    EXPECT_EQ(P()->jobState.stampPass, 0u);
    EXPECT_EQ(P()->jobState.annotationPass, 0u);
}

}  // namespace

namespace {

class EscapeOverlay : public Escape {};

// Asks which overlays are due at the end of a page or of the document, with the counters set by
// hand for each row. The question must leave those counters alone.
TEST_F(EscapeOverlay, OverlayFlagsAtPageAndDocumentEnds)
{
    OverlayInfo info{};
    // No side open: all zero, answer 1.
    std::memset(&info, 0xFF, sizeof info);
    // The structure was filled with 0xFF beforehand, so the zeros checked next have to be written
    // by the handler.
    EXPECT_EQ(Send(PESC_GET_OVERLAY_INFO, 0, nullptr, sizeof info, &info), 1u);
    EXPECT_EQ(info.sheetOverlay | info.pageStamp | info.annotation, 0u);
    JobState &js = P()->jobState;
    JobOptions &o = P()->jobOptions;
    js.state = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE | JOB_PAGE_OPEN;
    o.stampPerSheet = o.stampPerPage = 1;
    o.annotationOn = 1;
    // An open page counts as one more than pagesEnded. At two pages per side, 2 ended plus the
    // open one make 3, an incomplete sheet, while 3 plus 1 make 4 and complete it. At document end
    // 3 ended pages against 1 side leave a page pending, whereas 4 against 2 sides leave none.
    struct Case {
        const char *what;
        WORD pagesPerSide, pagesEnded, sides;
        INT firstOnly, skipBlank;
        bool pageOpen;
        DWORD endOfDocument;
        DWORD sheet, stamp, annotation;
    } cases[] = {
        {"page 3 of a 2-up job: the sheet is not complete", 2, 2, 1, 0, 0, true, 0, 0, 1, 0},
        {"page 4 of a 2-up job completes the sheet", 2, 3, 1, 0, 0, true, 0, 1, 1, 1},
        {"document end with page 3 pending", 2, 3, 1, 0, 0, true, 1, 1, 0, 1},
        {"document end with no sheet pending", 2, 4, 2, 0, 0, true, 1, 0, 0, 0},
        {"first page only: page 2 has no stamp", 1, 1, 1, 1, 0, true, 0, 0, 0, 1},
        {"first page only: page 1 keeps both", 1, 0, 0, 1, 0, true, 0, 1, 1, 1},
        {"a blank page skipped", 1, 0, 0, 0, 1, false, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        o.pagesPerSide = c.pagesPerSide;
        js.pagesEnded = c.pagesEnded;
        js.sides = c.sides;
        o.stampOption = c.firstOnly;
        o.skipBlankPages = c.skipBlank;
        // Sets or clears the one bit and keeps the others, so a row does not depend on what the
        // previous row left.
        js.state = c.pageOpen ? js.state | JOB_PAGE_OPEN : js.state & ~JOB_PAGE_OPEN;
        EXPECT_EQ(Send(PESC_GET_OVERLAY_INFO, 4, &c.endOfDocument, sizeof info, &info), 1u) << c.what;
        EXPECT_EQ(info.sheetOverlay, c.sheet) << c.what;
        EXPECT_EQ(info.pageStamp, c.stamp) << c.what;
        EXPECT_EQ(info.annotation, c.annotation) << c.what;
        // The question changes no counter.
        EXPECT_EQ(js.pagesEnded, c.pagesEnded) << c.what;
        EXPECT_EQ(js.sides, c.sides) << c.what;
        EXPECT_LE(info.area[0], info.area[2]) << c.what;
        EXPECT_GT(info.printable[2], 0.0f) << c.what;
    }
    o.pagesPerSide = 0;
    // No sheet can be worked out with zero pages per side, so the query is refused.
    EXPECT_EQ(Send(PESC_GET_OVERLAY_INFO, 0, nullptr, sizeof info, &info), kRefused);
}

}  // namespace

namespace {

class EscapeWork : public Escape {};

// Takes the placement through its stages: no point, no job, a job state without a command layer, a
// real job with the page still closed, the page already open, and a held image that cannot be
// flushed.
TEST_F(EscapeWork, PlacingAnOverlayOpensThePageAndSetsTheAxis)
{
    struct Point {
        INT x, y;
    } at{120, 340};
    // Without the point nothing is done.
    job_ClearSeamCalls();
    // The point is two INTs, 8 bytes. With 7 the call answers 1 but makes no job call, as the next
    // line checks.
    EXPECT_EQ(Send(PESC_PLACE_OVERLAY, 7, &at), 1u);
    EXPECT_TRUE(job_SeamCalls().empty());
    // No job open: the page cannot be opened.
    EXPECT_EQ(Send(PESC_PLACE_OVERLAY, 8, &at), kRefused);
    job_ClearSeamCalls();
    // In a job whose page is not open, the page is opened first; the axis
    // and the clip go through the job's command layer.
    P()->jobState.state = JOB_OPEN;
    EXPECT_EQ(Send(PESC_PLACE_OVERLAY, 8, &at), kRefused) << "no command layer";
    // The state set by hand is taken back so that the real document start below begins from a
    // closed job.
    P()->jobState.state = 0;
    std::u16string doc = u"overlay", raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    // The spooler document is started before the driver's, and the end of the test closes them in
    // the opposite order.
    ASSERT_NE(StartDocPrinterW(P()->printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    ASSERT_TRUE(DrvStartDoc(&so_, doc.data(), 1));
    ASSERT_TRUE(DrvStartPage(&so_));
    ASSERT_NE(P()->commandLayer, nullptr);
    // Starting the page does not open it yet. That makes the next placement the call that has to
    // do so.
    EXPECT_EQ(P()->jobState.state & JOB_PAGE_OPEN, 0u);
    EXPECT_EQ(Send(PESC_PLACE_OVERLAY, 8, &at), 1u);
    EXPECT_TRUE(P()->jobState.state & JOB_PAGE_OPEN);
    FLOAT axis[6];
    ASSERT_EQ(gst_GetAxis(P()->commandLayer, axis), 0);
    EXPECT_TRUE(axis[0] != 0 || axis[1] != 0) << "the overlay's axis is the layer's";
    // On the open page only the axis and the clip.
    WORD ended = P()->jobState.pagesEnded;
    EXPECT_EQ(Send(PESC_PLACE_OVERLAY, 8, &at), 1u);
    EXPECT_TRUE(P()->jobState.state & JOB_PAGE_OPEN);
    EXPECT_EQ(P()->jobState.pagesEnded, ended);
    // A held image whose flush fails (its clip cannot be set) fails the placement.
    ImageHeader held{};
    held.width = held.height = 2;
    held.colourKind = 4;
    held.imageBytes = 12;
    RECTL dest{0, 0, 2, 2};
    ASSERT_EQ(drw_QueueImage(P(), nullptr, &dest, &held, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 12), nullptr), 0);
    ImagePlacement place{};
    ASSERT_EQ(drw_GetPlacement(P()->imageQueue->first, &place), 0);
    // 9 is none of the defined clip complexities DC_TRIVIAL, DC_RECT and DC_COMPLEX, which makes
    // setting the clip fail when the image is flushed.
    place.clip.iDComplexity = 9;
    ASSERT_EQ(drw_SetPlacement(P()->imageQueue->first, &place), 0);
    EXPECT_EQ(Send(PESC_PLACE_OVERLAY, 8, &at), kRefused);
    // The queue is emptied even though the flush failed, so the same image does not come up again
    // when the page is sent.
    EXPECT_EQ(P()->imageQueue->count, 0u);
    EXPECT_TRUE(DrvSendPage(&so_));
    EXPECT_TRUE(DrvEndDoc(&so_, 0));
    EXPECT_TRUE(EndDocPrinter(P()->printer));
}

// The fax recipient block of the core's fax list: its header and count entries.
std::vector<BYTE> FaxBlock(WORD count)
{
    // A header of 1442 bytes is followed by 742 bytes per recipient, so two recipients take 2926
    // bytes.
    std::vector<BYTE> block(1442 + 742 * static_cast<size_t>(count), 0);
    // Seven characters take 14 bytes. The terminator at offset 14 comes from the zero fill, and
    // the count follows at 16.
    std::memcpy(block.data(), u"HFAX001", 14);
    std::memcpy(block.data() + 16, &count, 2);
    return block;
}

TEST_F(EscapeWork, FaxListOnAFaxModelOnly)
{
    std::vector<BYTE> list = FaxBlock(2);
    // A size of zero answers 0, not -1, and does so before the model matters.
    EXPECT_EQ(Send(PESC_SET_FAX_LIST, 0, list.data()), 0u);
    EXPECT_EQ(Send(PESC_SET_FAX_LIST, static_cast<ULONG>(list.size()), list.data()), 1u) << "not a fax model";
    EXPECT_EQ(P()->faxList, nullptr);
    Open(kFax);
    // Taken after the fax model is open, so the comparison further down covers the fax lists
    // alone.
    Live before = Live::Now();
    EXPECT_EQ(Send(PESC_SET_FAX_LIST, static_cast<ULONG>(list.size()), list.data()), 1u);
    ASSERT_NE(P()->faxList, nullptr);
    EXPECT_EQ(std::memcmp(P()->faxList, list.data(), list.size()), 0);
    // A block shorter than its count says is refused, and the list held is dropped.
    EXPECT_EQ(Send(PESC_SET_FAX_LIST, static_cast<ULONG>(list.size() - 1), list.data()), kRefused);
    EXPECT_EQ(P()->faxList, nullptr);
    // With a count of zero the size is right, so the altered first letter of the mark is what gets
    // the block refused.
    std::vector<BYTE> named = FaxBlock(0);
    named[0] = 'X';
    EXPECT_EQ(Send(PESC_SET_FAX_LIST, static_cast<ULONG>(named.size()), named.data()), kRefused);
    // The list that was held and then dropped has been freed, and neither refused block left
    // anything allocated.
    EXPECT_EQ(Live::Now(), before);
    // Locked: kept as it is.
    EXPECT_EQ(Send(PESC_SET_FAX_LIST, static_cast<ULONG>(list.size()), list.data()), 1u);
    EXPECT_EQ(SendWord(PESC_SETTINGS_BATCH, 0), 1u);
    void *held = P()->faxList;
    std::vector<BYTE> other = FaxBlock(1);
    EXPECT_EQ(Send(PESC_SET_FAX_LIST, static_cast<ULONG>(other.size()), other.data()), 1u);
    // The locked call answered 1, but the pointer is the old one, so the list was not even
    // replaced by an equal copy.
    EXPECT_EQ(P()->faxList, held);
}

TEST_F(EscapeWork, PaperRegionIsKeptForTheProcess)
{
    // The capability decides which region value is sent in the second half, so the expectations
    // hold for either kind of model.
    const bool follows = ddd_HasCapability(P()->mainFile, 0x400000u) != 0;
    struct Case {
        const char *what;
        WORD value;
        INT kept;  // the region an inch-following model then answers
    } cases[] = {
        {"inch", 1, UTL_REGION_INCH},
        {"metric", 2, UTL_REGION_METRIC},
        {"an unknown value is not kept", 3, UTL_REGION_METRIC},
        {"only the low byte counts", 0x0101, UTL_REGION_INCH},
    };
    // The rows build on each other: the unknown value 3 must leave the metric region of the row
    // before it, and 0x0101 then goes back to inch through its low byte of 1.
    for (const auto &c : cases) {
        EXPECT_EQ(SendWord(PESC_SET_PAPER_REGION, c.value), 1u) << c.what;
        EXPECT_EQ(utl_IsInchRegion(1), c.kept) << c.what;
    }
    // One byte is too short for the WORD. The call is refused and the region stays at inch.
    EXPECT_EQ(Send(PESC_SET_PAPER_REGION, 1, "\x02"), kRefused);
    EXPECT_EQ(utl_IsInchRegion(1), UTL_REGION_INCH);
    // An output paper from the model's default paper is filled again when the region changes.
    P()->outputPaper.source = 1;
    P()->outputPaper.width = 0;
    // The width was set to 0 beforehand, so a positive width afterwards proves that the paper was
    // filled again.
    EXPECT_EQ(SendWord(PESC_SET_PAPER_REGION, follows ? 2 : 1), 1u);
    EXPECT_EQ(P()->outputPaper.source, 1u);
    EXPECT_GT(P()->outputPaper.width, 0u);
    // An output paper of its own is left alone.
    P()->outputPaper.source = 0;
    P()->outputPaper.width = 0;
    // With source 0 the same kind of region change leaves the zero width in place.
    EXPECT_EQ(SendWord(PESC_SET_PAPER_REGION, follows ? 1 : 2), 1u);
    EXPECT_EQ(P()->outputPaper.width, 0u);
}

}  // namespace

namespace {

// The margins trailer as the user-interface module writes it, u16 words at
// their offsets: paper id, left, right, top, bottom.
std::vector<BYTE> WireTrailer(WORD paper, WORD left, WORD right, WORD top, WORD bottom)
{
    // The words are split by hand with the low byte first, so the layout does not depend on the
    // host. A value of 254 becomes the bytes FE 00.
    std::vector<BYTE> t(10);
    const WORD words[5] = {paper, left, right, top, bottom};
    for (int i = 0; i < 5; i++) {
        t[2 * i] = static_cast<BYTE>(words[i]);
        t[2 * i + 1] = static_cast<BYTE>(words[i] >> 8);
    }
    return t;
}

class EscapeRecords : public Escape {};

// The same ten bytes after the DEVMODE and with the page margins escape give
// the same four margins: left, right, top and bottom are all different here.
TEST_F(EscapeRecords, MarginTrailerReadsAsTheUserInterfaceWritesIt)
{
    HANDLE printer = Printer(kMono);
    // Offset 78 in a DEVMODEW is dmPaperSize, so the trailer names the same paper the printer's
    // own settings use.
    WORD paper = static_cast<WORD>(OwnDevmode(printer)[78] | OwnDevmode(printer)[79] << 8);
    std::vector<BYTE> trailer = WireTrailer(paper, 127, 40, 254, 60);
    EXPECT_EQ(Send(PESC_SET_PAGE_MARGINS, 10, trailer.data()), 1u);
    const PageGeometry &g = P()->pageGeometry;
    EXPECT_EQ(g.receivedPaperId, paper);
    EXPECT_EQ(g.receivedLeft, 127);
    EXPECT_EQ(g.receivedRight, 40);
    EXPECT_EQ(g.receivedTop, 254);
    EXPECT_EQ(g.receivedBottom, 60);
    // The extra ten bytes make room for the trailer, which is copied in directly after the
    // driver's DEVMODE.
    std::vector<BYTE> dm = OwnDevmode(printer, {{ITEM_PAPER_MARGIN_MODE, 1}, {ITEM_DM_ORIENTATION, 1}}, 10);
    reinterpret_cast<DEVMODEW *>(dm.data())->dmDriverExtra = 1338;
    std::memcpy(dm.data() + DRIVER_DEVMODE_SIZE, trailer.data(), 10);
    // This is a second device next to the fixture's own. Close does not know it, so the test
    // disables it itself.
    DHPDEV pdev = Enable(reinterpret_cast<DEVMODEW *>(dm.data()), printer);
    ASSERT_NE(pdev, nullptr);
    // There are 254 units to the inch at 600 dots per inch: 127 gives 300 dots and 254 gives 600.
    EXPECT_EQ(gdi_.ptlPhysOffset.x, 127 * 600 / 254) << "the left margin";
    EXPECT_EQ(gdi_.ptlPhysOffset.y, 254 * 600 / 254) << "the top margin";
    DrvDisablePDEV(pdev);
}

// Settings 351 to 356 follow the switches 1296 to 1301: user, user and
// computer, document, page number, date and time. Each position word on
// alone brings back only its own part of the job information.
TEST_F(EscapeRecords, EachHeaderTextBringsBackItsOwnPart)
{
    JobInfo in{};
    std::memcpy(in.userText, u"user", 10);
    std::memcpy(in.ownerText, u"owner", 12);
    std::memcpy(in.documentName, u"sent", 10);
    std::memcpy(in.dateBlock, u"date", 10);
    std::memcpy(in.timeBlock, u"time", 10);
    ASSERT_EQ(Send(PESC_SET_JOB_INFO, sizeof in, &in), 1u);
    // The job's own name is set besides the sent one, since the document name is answered from the
    // job options.
    std::memcpy(P()->jobOptions.documentName, u"doc", 8);
    P()->jobOptions.annotationOn = 1;
    struct Case {
        const char *what;
        int on;
        bool user, owner, document, date, time;
    } cases[] = {
        {"user name (351)", 0, true, false, false, false, false},
        {"user and computer (352)", 1, false, true, false, false, false},
        {"document name (353)", 2, false, false, true, false, false},
        {"page number (354): no text of its own", 3, false, false, false, false, false},
        {"date (355)", 4, false, false, false, true, false},
        {"time (356)", 5, false, false, false, false, true},
    };
    for (const auto &c : cases) {
        // All six positions are rewritten for each row: one gets 7, which is on, and the rest -1,
        // which is off.
        for (int i = 0; i < 6; i++)
            P()->jobOptions.annotation[i] = i == c.on ? 7 : -1;
        // A fresh zeroed structure per row, so a text from an earlier row cannot pass for an
        // answer.
        JobInfo out{};
        ASSERT_EQ(Send(PESC_GET_JOB_INFO, 0, nullptr, sizeof out, &out), 1u) << c.what;
        EXPECT_EQ(out.positions[c.on], 7) << c.what;
        EXPECT_EQ(out.userText[0] != 0, c.user) << c.what;
        EXPECT_EQ(out.ownerText[0] != 0, c.owner) << c.what;
        EXPECT_EQ(out.documentName[0] != 0, c.document) << c.what;
        EXPECT_EQ(out.dateBlock[0] != 0, c.date) << c.what;
        EXPECT_EQ(out.timeBlock[0] != 0, c.time) << c.what;
    }
}

}  // namespace
