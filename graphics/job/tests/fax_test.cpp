// The fax job on the sample fax printer: the recipient list (escape, printer
// data, refusals), the data file's path rules, the width reader over the
// sample's fonts and over hostile blocks, the cover text's split, sizes and
// records read back, and whole documents through the document calls: a
// single job with its cover page, a broadcast of one spool job a recipient,
// one job for several recipients, a fax queue and a reset with a list held.
#include "gdv_testing.h"
#include "job/fax.h"
#include "job/job_seq.h"
#include "och.h"

#include "mbd_font.h"
#include "sto.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/text.h"
#include "plt/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gdvtest;

namespace {

// SetUp gives the library this same path through the krpdl_log setting, in narrow characters. The
// two must stay equal, or Calls reads a log that nothing writes.
const char16_t kLog[] = u"C:\\krpdl-fax.log";
// The sample's ready-made cover file: the records of the drawing state.
const std::string kCoverFile("AR" "AK\x02" "AL\x01\x00\x00\x00\x0d" "AM\x02\x04\x00\x00\x00", 19);

// One destination entry of a list as FaxBlock lays it out. A null string is allowed and leaves its
// field zero, because PutText stops at once on null.
struct Recipient {
    WORD kind;
    const char16_t *number;
    WORD prefix;
    const char16_t *name;
    const char16_t *text;
};

// Writes UTF-16 with the low byte first, at byte offset at. The field holds chars units including
// its terminator, so at most chars - 1 are copied and longer text is cut. No terminator is
// written: the block must arrive zero-filled and be large enough for the field.
void PutText(std::vector<BYTE> &block, size_t at, const char16_t *text, size_t chars)
{
    for (size_t i = 0; text && text[i] && i + 1 < chars; i++) {
        block[at + 2 * i] = static_cast<BYTE>(text[i]);
        block[at + 2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
}

// An HFAX001 block with a subject, a message and the recipients.
std::vector<BYTE> FaxBlock(const std::vector<Recipient> &recipients, const char16_t *subject = u"Quarterly",
                           const char16_t *message = u"Figures attached.")
{
    WORD count = static_cast<WORD>(recipients.size());
    // The size matches the count exactly, which is why a length one byte smaller serves as the
    // short block in the list test. The zero fill supplies each string's terminator.
    std::vector<BYTE> block(FAX_LIST_HEADER_SIZE + FAX_DESTINATION_SIZE * static_cast<size_t>(count), 0);
    PutText(block, 0, u"HFAX001", 8);
    // The header fields lie without gaps: the name takes 8 units in bytes 0 to 15, the count bytes
    // 16 and 17, the subject 41 units from 18 to 99, and the message starts at 100.
    std::memcpy(block.data() + 16, &count, 2);
    PutText(block, 18, subject, 41);
    PutText(block, 100, message, 671);
    for (size_t i = 0; i < recipients.size(); i++) {
        // Within an entry the offsets follow from the field lengths: the number starts at 2 and
        // takes 129 units, 258 bytes, so the prefix is at 260. The name at 262 takes 82 bytes and
        // puts the last text at 344.
        size_t at = FAX_LIST_HEADER_SIZE + FAX_DESTINATION_SIZE * i;
        std::memcpy(block.data() + at, &recipients[i].kind, 2);
        PutText(block, at + 2, recipients[i].number, 129);
        std::memcpy(block.data() + at + 260, &recipients[i].prefix, 2);
        PutText(block, at + 262, recipients[i].name, 41);
        PutText(block, at + 344, recipients[i].text, 83);
    }
    return block;
}

// Every field but the kind differs between the three, so a test can tell by any one string which
// entry was read. Several tests pick entries by index, so the order matters.
const std::vector<Recipient> kThree = {
    {0, u"0123456", 0, u"Ann", u"Sales"},
    {0, u"0987654", 2, u"Bob", u"Stores"},
    {0, u"5550100", 1, u"Cy", u"Audit"},
};

// The search resumes one character after the start of a match, not after its end, so overlapping
// matches would count separately.
size_t Occurrences(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Holds one open device record at a time in pdev_, together with the printer handle its documents
// are spooled through. Tests call Open themselves, because many need a fresh record per case or
// another model.
class Fax : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("krpdl_log", "C:\\krpdl-fax.log"));
        printer_ = Printer(kFax);
        // A record is opened and dropped once before the baseline is taken, so that blocks which
        // outlive the first open are already counted and do not look like a leak later.
        DHPDEV warm = Enable(nullptr, printer_, kFax);
        ASSERT_NE(warm, nullptr);
        DrvDisablePDEV(warm);
        baseline_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    void TearDown() override
    {
        // A test that has already disabled its record must set pdev_ to null, or the record would
        // be disabled a second time here.
        if (pdev_)
            DrvDisablePDEV(pdev_);
        DriverFixture::TearDown();
    }
    Pdev *P() { return reinterpret_cast<Pdev *>(pdev_); }
    // Replaces the current record, so settings made before the call are gone. The old record is
    // disabled first, and the tray is set afterwards because it belongs to the new one.
    void Open(const char16_t *name = kFax)
    {
        if (pdev_)
            DrvDisablePDEV(pdev_);
        // This compares pointers, not text: only kFax itself selects the shared handle printer_
        // and, below, the tray setting. Any other name gets its handle from Printer.
        pdev_ = Enable(nullptr, name == kFax ? printer_ : Printer(name), name);
        ASSERT_NE(pdev_, nullptr);
        // The printer's settings without a DEVMODE name no tray; the sample's only source is 7.
        if (name == kFax)
            SetItem(ITEM_PAPER_TRAY, 7);
    }
    void SetItem(WORD item, ULONGLONG value)
    {
        gdvtest::SetItem(P(), item, value);
    }
    void SetText(WORD item, const char16_t *text)
    {
        // The slot takes a pointer to writable characters, so the constant text is first copied
        // into a string of its own.
        std::u16string t = text;
        ValueSlot slot{};
        slot.pointer = t.data();
        // The size is in bytes and counts the terminator: "abc" gives 8, and an empty text still
        // gives 2 with a valid pointer.
        DWORD size = static_cast<DWORD>((t.size() + 1) * sizeof(char16_t));
        ASSERT_EQ(itm_SetValue(item, &P()->settings, P()->deviceSettings, ITEM_TYPE_STRING, size, &slot),
                  ITM_STATUS_OK)
            << item;
    }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        for (const std::string &line : LibraryCalls(kLog))
            out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
    void ClearLog()
    {
        std::string host;
        // The log has a Windows path, while std::remove needs the host's own. Its result is
        // ignored, since a log that does not exist yet is as good as a cleared one.
        plt_MapPath(kLog, host, true);
        std::remove(host.c_str());
    }
    // A document of pages on the record with the settings already set; the
    // list (when given) arrives after DrvStartDoc as the escape brings it.
    // Answers DrvEndDoc's result; the first spool job's id in *job.
    bool Print(int pages, const std::vector<BYTE> *list, DWORD *job)
    {
        // The checks in here are EXPECT and not ASSERT because the function returns a value, and a
        // fatal assertion can only return from a void function. A failed step is therefore
        // reported and the document still runs to its end.
        EXPECT_NE(DrvEnableSurface(pdev_), nullptr);
        SURFOBJ so{};
        so.dhpdev = pdev_;
        // The record's own handle also stands for the surface, so both fields must change together
        // whenever the record is replaced, as the reset test does.
        so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        so.iType = STYPE_DEVICE;
        std::u16string doc = u"fax", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        *job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(*job, 0u);
        EXPECT_TRUE(DrvStartDoc(&so, doc.data(), *job));
        if (list) {
            EXPECT_EQ(fax_SetListEscape(P(), static_cast<DWORD>(list->size()), list->data()), 0);
        }
        for (int i = 0; i < pages; i++) {
            EXPECT_TRUE(DrvStartPage(&so));
            EXPECT_TRUE(DrvSendPage(&so)) << "page " << i + 1;
        }
        // The result is kept while the rest is closed in order: the driver ends its document
        // first, then the surface goes, and the spooler job ends last because the driver may still
        // write to it until then.
        bool ended = DrvEndDoc(&so, 0);
        DrvDisableSurface(pdev_);
        EndDocPrinter(printer_);
        return ended;
    }
    HANDLE printer_ = nullptr;
    DHPDEV pdev_ = nullptr;
    // Live global blocks counted with no record open, so it can only be compared after the current
    // record has been disabled.
    size_t baseline_ = 0;
};

// ---- the list ----

TEST_F(Fax, ListBlocksAreCheckedAndHeld)
{
    std::vector<BYTE> two = FaxBlock({kThree[0], kThree[1]});
    std::vector<BYTE> named = two;
    // Byte 2 is the low half of the second character, so the name reads "HXAX001" while the size
    // and the count stay right. The refusal can then only come from the name.
    named[2] = 'X';
    struct Case {
        const char *what;
        const std::vector<BYTE> *block;
        DWORD length;
        INT answer;
        bool held;
    } cases[] = {
        {"the whole block", &two, static_cast<DWORD>(two.size()), 0, true},
        {"one byte short of its count", &two, static_cast<DWORD>(two.size() - 1), -1, false},
        {"a wrong name", &named, static_cast<DWORD>(named.size()), -1, false},
        {"no bytes", &two, 0, -1, false},
    };
    Open();
    // Counted with the record already open, unlike baseline_, so that a held list shows up as
    // exactly one block more.
    const size_t none = plt_LiveBlocks(PLT_MEM_GLOBAL);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A list held before is dropped by the next one, refused or not.
        ASSERT_EQ(fax_SetListEscape(P(), static_cast<DWORD>(two.size()), two.data()), 0);
        EXPECT_EQ(fax_SetListEscape(P(), c.length, c.block->data()), c.answer);
        if (c.length == 0)
            continue;  // refused before anything changes
        EXPECT_EQ(P()->faxList != nullptr, c.held);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), none + (c.held ? 1 : 0)) << "one list held or none";
    }
    // The last case leaves the loop before its checks and may leave the good list held, so it is
    // released before the record is replaced.
    fax_FreeRecipientList(P());
    // A model that is not a fax model keeps nothing.
    Open(kMono);
    EXPECT_EQ(fax_SetListEscape(P(), static_cast<DWORD>(two.size()), two.data()), 0);
    EXPECT_EQ(P()->faxList, nullptr);
}

TEST_F(Fax, RecipientsComeFromTheHeldListOrThePrinters)
{
    Open();
    FaxRecipient r{};
    ClearLog();
    // No list and no "FaxSendList": nothing to read.
    EXPECT_EQ(fax_GetRecipient(P(), 0, &r), -1);
    std::vector<BYTE> three = FaxBlock(kThree, u"Stock", u"Line one\r\nLine two");
    // Printer data is written on a handle with administrator access, as the outside component holds.
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = kFax;
    ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &defaults));
    ASSERT_TRUE(sto_WriteChunkedPrinterData(admin, three.data(), static_cast<DWORD>(three.size()),
                                            FAX_SEND_LIST_VALUE, TEXT("FaxSendListSize")));
    ClosePrinter(admin);
    // The printer's list when none came with the job.
    ASSERT_EQ(fax_GetRecipient(P(), 2, &r), 0);
    EXPECT_EQ(std::u16string(r.entry.recipientName), u"Cy");
    EXPECT_EQ(std::u16string(r.subject), u"Stock");
    EXPECT_EQ(std::u16string(r.message), u"Line one\r\nLine two");
    // The list holds three entries, so 2 is the last valid index and 3 must be refused.
    EXPECT_EQ(fax_GetRecipient(P(), 3, &r), -1) << "the index equal to the count";
    // A list from the escape replaces it.
    std::vector<BYTE> one = FaxBlock({kThree[1]});
    ASSERT_EQ(fax_SetListEscape(P(), static_cast<DWORD>(one.size()), one.data()), 0);
    ASSERT_EQ(fax_GetRecipient(P(), 0, &r), 0);
    EXPECT_EQ(std::u16string(r.entry.recipientName), u"Bob");
    EXPECT_EQ(fax_GetRecipient(P(), 1, &r), -1);
    EXPECT_EQ(fax_FreeRecipientList(P(), TRUE), 0);
    EXPECT_EQ(P()->faxList, nullptr);
}

TEST_F(Fax, JobValuesFollowTheSettings)
{
    // The first two rows give a broadcast with either kind of cover. Each of the other four
    // changes a single value of the first row (one job for all, one recipient, no cover, a queue)
    // and loses it, so every condition is tested alone.
    struct Case {
        const char *what;
        ULONGLONG cover, form, oneJob, count, queue;
        DWORD coverKind, broadcast;
    } cases[] = {
        {"cover file, three recipients", 1, 0, 0, 3, 0, FAX_COVER_FILE, 1},
        {"form cover, two recipients", 1, 1, 0, 2, 0, FAX_COVER_FORM, 1},
        {"one job for all", 1, 0, 1, 3, 0, FAX_COVER_FILE, 0},
        {"one recipient", 1, 0, 0, 1, 0, FAX_COVER_FILE, 0},
        {"no cover sheet", 0, 0, 0, 3, 0, FAX_COVER_NONE, 0},
        {"a fax queue", 1, 0, 0, 3, 1, FAX_COVER_FILE, 0},
    };
    Open();
    // All rows share one record, so each must set all five items; one left out would keep the
    // value of the row before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetItem(376, c.cover);
        SetItem(377, c.form);
        SetItem(379, c.oneJob);
        SetItem(ITEM_FAX_RECIPIENT_COUNT, c.count);
        SetItem(381, c.queue);
        ASSERT_EQ(fax_GetJobSettings(P()), 0);
        EXPECT_EQ(P()->faxCoverKind, c.coverKind);
        EXPECT_EQ(P()->faxBroadcast, c.broadcast);
        EXPECT_EQ(P()->faxQueue, c.queue);
        EXPECT_EQ(fax_GetRecipientCount(P()), c.count);
    }
}

// ---- the data file ----

TEST_F(Fax, OnlyAPlainFileOfTheTemporaryFolderIsDeleted)
{
    const char16_t folder[] = u"C:\\Windows\\Temp\\";
    // The comparison ignores case, and what follows the folder must be one plain file name. The
    // refusals cover ways to name something else: "TempX" shares only the leading letters, a colon
    // names a stream, Windows drops a trailing dot, and NUL or COM1 mean devices even with an
    // extension.
    struct Case {
        const char16_t *path;
        INT allowed;
    } cases[] = {
        {u"C:\\Windows\\Temp\\fax0001.tmp", 1},
        {u"c:\\windows\\temp\\FAX0001.TMP", 1},
        {u"C:\\Windows\\Temp\\..\\win.ini", 0},
        {u"C:\\Windows\\Temp\\sub\\fax.tmp", 0},
        {u"C:\\Windows\\Temp/fax.tmp", 0},
        {u"C:\\Windows\\Temp\\fax.tmp:stream", 0},
        {u"C:\\Windows\\Temp\\", 0},
        {u"C:\\Windows\\Temp\\..", 0},
        {u"C:\\Windows\\Temp\\NUL", 0},
        {u"C:\\Windows\\Temp\\com1.txt", 0},
        {u"C:\\Windows\\Temp\\fax*.tmp", 0},
        {u"C:\\Windows\\Temp\\fax.", 0},
        {u"C:\\Windows\\TempX\\fax.tmp", 0},
        {u"C:\\Windows\\win.ini", 0},
        {u"\\\\server\\share\\fax.tmp", 0},
        {u"\\\\.\\C:\\Windows\\Temp\\fax.tmp", 0},
        {u"fax.tmp", 0},
        {u"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fax_IsDeletableDataFile(c.path, folder), c.allowed) << plt_ToUtf8(c.path);
    // The file lies directly in the given folder and would pass the other rules, so the refusal
    // comes from the folder being on a network.
    EXPECT_EQ(fax_IsDeletableDataFile(u"\\\\server\\share\\fax.tmp", u"\\\\server\\share\\"), 0)
        << "a network temporary folder";
}

TEST_F(Fax, TheDataFileIsDeletedWhenPermitted)
{
    Open();
    WCHAR temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW returns the folder with its closing backslash, so the name can be added
    // directly.
    std::u16string inside = std::u16string(temp) + u"faxdata.tmp";
    std::u16string outside = u"C:\\faxdata.tmp";
    // Both files are really created. Otherwise the check that the outside file survives would
    // fail, and the check that the inside one is gone would prove nothing.
    for (const std::u16string &p : {inside, outside}) {
        HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
    }
    SetText(375, inside.c_str());
    EXPECT_EQ(fax_DeleteDataFile(P()), 0);
    EXPECT_EQ(GetFileAttributesW(inside.c_str()), INVALID_FILE_ATTRIBUTES) << "deleted";
    EXPECT_EQ(fax_DeleteDataFile(P()), 0) << "a file already gone";
    SetText(375, outside.c_str());
    EXPECT_EQ(fax_DeleteDataFile(P()), 0) << "a refused path fails nothing";
    EXPECT_NE(GetFileAttributesW(outside.c_str()), INVALID_FILE_ATTRIBUTES) << "and is left alone";
    SetText(375, u"");
    EXPECT_EQ(fax_DeleteDataFile(P()), 0) << "nothing to delete";
    // A permitted file that cannot be deleted (it is open without sharing) fails the job end.
    HANDLE f = CreateFileW(inside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    SetText(375, inside.c_str());
    EXPECT_EQ(fax_DeleteDataFile(P()), -1);
    CloseHandle(f);
    // With the handle closed the same call succeeds without the path being set again, and it also
    // removes the file this test made.
    EXPECT_EQ(fax_DeleteDataFile(P()), 0);
}

// ---- width reader ----

std::vector<BYTE> Encode(const MbdFontMetrics &t)
{
    // A mistake in a test's own table is reported here as a message from the checker, instead of
    // showing up later as a wrong width from the reader.
    EXPECT_EQ(mbd_CheckFontMetrics(t), "");
    return mbd_BuildFontMetrics(t);
}

// A font of the single-byte codes first..last, named so the block is sound.
MbdFontMetrics Codes(BYTE first, BYTE last)
{
    // The widths stay empty and the caller fills them with last - first + 1 values: 3 for codes 32
    // to 34, 95 for 32 to 126.
    MbdFontMetrics t;
    t.face = "Cover";
    t.firstChar = first;
    t.lastChar = last;
    return t;
}

TEST_F(Fax, WidthReaderAnswersEachTable)
{
    MbdFontMetrics t = Codes(32, 34);
    t.widths = {250, 300, 350};
    t.averageWidth = 0;
    t.fontId = "1aF";
    // The two ranges overlap from 0x8148 to 0x8150 on purpose. 0x8149 lies in both and must take
    // 1000 from the first, while 0x8155 lies only in the second and gives 900.
    t.ranges = {{0x8140, 0x8150, 1000}, {0x8148, 0x8160, 900}};
    t.rangeTables = {{0x8150, 0x8152, {700, 710, 720}}, {0x9000, 0x9001, {600, 610}}};
    // The pairs are listed out of code order, and two of them repeat codes that another table
    // holds: 0x8145 is also in the first range, and 0x9001 would give 610 from the range table.
    // The pair must win in both cases.
    t.codeWidths = {{0x8145, 480}, {0x8141, 470}, {0x9001, 400}};
    std::vector<BYTE> block = Encode(t);
    WidthTable w{};
    ASSERT_EQ(fax_OpenWidthTable(block.data(), &w, static_cast<DWORD>(block.size())), 0);
    // The font id text "1aF" is read as hexadecimal digits of either case.
    EXPECT_EQ(w.fontId, 0x1AF);
    struct Case {
        DWORD code;
        INT width;
        const char *why;
    } cases[] = {
        {32, 250, "first single-byte code"},
        {34, 350, "last single-byte code"},
        {31, -1, "below the single-byte codes, no table holds it"},
        {35, -1, "above them"},
        {0x8141, 470, "a pair"},
        {0x8145, 480, "a pair before the range that holds it too"},
        {0x8149, 1000, "the first range that holds it"},
        {0x8155, 900, "the second range"},
        {0x9000, 600, "a range table"},
        {0x9001, 400, "a pair before a range table"},
        {0x9002, -1, "no table holds it"},
        {0x10000, -1, "not a 16-bit code"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fax_GetCharWidth(&w, c.code), c.width) << c.why;
    // (250 + 300 + 350) / 3 = 300. The field itself is 0 here, and once it is set to 444 below,
    // that value is used instead.
    EXPECT_EQ(fax_AverageWidth(&w), 300) << "the rounded mean of the single-byte widths when the field is 0";
    t.averageWidth = 444;
    block = Encode(t);
    // The encoded bytes have been replaced, so the width table must be opened again before it is
    // asked anything.
    ASSERT_EQ(fax_OpenWidthTable(block.data(), &w, static_cast<DWORD>(block.size())), 0);
    EXPECT_EQ(fax_AverageWidth(&w), 444);
    EXPECT_FALSE(w.bad);
}

TEST_F(Fax, WidthReaderNeverReadsPastTheBlock)
{
    MbdFontMetrics t = Codes(32, 126);
    t.widths.assign(95, 500);
    t.codeWidths = {{0x8140, 1}};
    t.ranges = {{0x8200, 0x8300, 2}};
    t.rangeTables = {{0x8400, 0x8401, {3, 4}}};
    std::vector<BYTE> full = Encode(t);
    // Every shorter block: each read stays inside it; what lies outside reads as 0.
    for (size_t n = 0; n < full.size(); n++) {
        // The shorter block is copied into a buffer of its own, not passed as the full block with
        // a smaller length. A read past n then leaves the allocation, where a memory checker can
        // see it, instead of landing on valid bytes.
        std::vector<BYTE> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        WidthTable w{};
        INT opened = fax_OpenWidthTable(n ? cut.data() : nullptr, &w, static_cast<DWORD>(n));
        if (n < WIDTH_METRICS_MIN) {
            EXPECT_EQ(opened, -1) << n;
        }
        // One or two codes for each kind of table: the first and last single-byte codes, the pair,
        // the range and the range table. They are looked up even when opening failed, so the
        // lookup must cope with that state too.
        for (DWORD code : {32u, 126u, 0x8140u, 0x8250u, 0x8401u}) {
            INT width = fax_GetCharWidth(&w, code);
            EXPECT_GE(width, -1);
            // 500 is the largest width in the table, so anything above it would have been put
            // together from the wrong bytes.
            EXPECT_LE(width, 500);
        }
    }
}

TEST_F(Fax, TheSampleFontsHaveWidthTables)
{
    Open();
    for (WORD id : {1, 2}) {
        SCOPED_TRACE(id);
        void *record = nullptr;
        ASSERT_EQ(ddd_FetchRecord(DDD_FULL, P()->mainFile, P()->linkedFile, DDD_T_FONT, id, 0, &record), DDD_OK);
        DWORD size = 0;
        const BYTE *metrics = ddd_GetFontMetrics(record, &size);
        WidthTable w{};
        ASSERT_EQ(fax_OpenWidthTable(metrics, &w, size), 0);
        EXPECT_EQ(fax_GetCharWidth(&w, 'A'), id == 1 ? 722 : 667);
        EXPECT_EQ(fax_GetCharWidth(&w, 0x8142), 500);
        EXPECT_EQ(fax_GetCharWidth(&w, 0x8300), 1000);
        EXPECT_EQ(fax_GetCharWidth(&w, 0xE9), -1) << "a code without a width";
        EXPECT_GT(fax_AverageWidth(&w), 0);
        // The metrics were obtained from the record, so it is released only after the last lookup
        // in the table opened on them.
        ddd_ReleaseRecord(record);
    }
}

// ---- cover texts ----

TEST_F(Fax, TextsAreSplitAtLineEndsAndByteRoom)
{
    struct Case {
        const char *what;
        const char16_t *text;
        // The room of one line in bytes, then the most lines to produce. With a room of 3,
        // "abcdefgh" becomes "abc", "def" and "gh"; with at most 2 lines the "gh" is dropped.
        INT bytes, lines;
        std::vector<std::u16string> expected;
    } cases[] = {
        {"fits one line", u"Hello", 40, 5, {u"Hello"}},
        {"CR LF ends a short line", u"ab\r\ncd", 40, 5, {u"ab", u"cd"}},
        {"an empty line between", u"ab\r\n\r\ncd", 40, 5, {u"ab", u"", u"cd"}},
        {"cut at the room", u"abcdefgh", 3, 5, {u"abc", u"def", u"gh"}},
        {"stops at the most lines", u"abcdefgh", 3, 2, {u"abc", u"def"}},
        {"a lone CR is a character", u"a\rb", 40, 2, {u"a\rb"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Sixteen rows are more than the largest line limit used here, which is 5.
        WCHAR lines[16][COVER_LINE_CHARS];
        INT n = fax_SplitCoverText(c.text, c.bytes, c.lines, lines);
        ASSERT_EQ(n, static_cast<INT>(c.expected.size()));
        for (INT i = 0; i < n; i++)
            EXPECT_EQ(std::u16string(lines[i]), c.expected[static_cast<size_t>(i)]) << i;
    }
    // Under a double-byte code page a character that does not fit the line's last byte starts the next line.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    WCHAR lines[16][COVER_LINE_CHARS];
    // With 3 bytes a line, "ab" leaves one byte and the two-byte character needs two, so it moves
    // on whole. There it fills the second line exactly with "c": 2 + 1 = 3.
    ASSERT_EQ(fax_SplitCoverText(u"ab\u3042c", 3, 5, lines), 2);
    EXPECT_EQ(std::u16string(lines[0]), u"ab");
    EXPECT_EQ(std::u16string(lines[1]), u"\u3042c");
    // The code page setting belongs to no record, so closing the record does not undo it; it is
    // put back here for the tests that follow.
    ASSERT_TRUE(plt_SetSetting("acp", "1252"));
}

TEST_F(Fax, NumberFontShrinksForLongNumbers)
{
    // Up to 51 characters the size is kept, although the formula would already give 118 there.
    // From 52 on the formula decides and the fraction is cut off: 52 characters give 116 and 60
    // give 101.
    EXPECT_EQ(fax_NumberFontSize(120, 51), 120);
    EXPECT_EQ(fax_NumberFontSize(120, 52), static_cast<SHORT>(107.0 / 52 * 2 / 0.35277777777777775 * 10));
    EXPECT_EQ(fax_NumberFontSize(120, 60), 101);
}

// The records of the cover texts read back: one entry an operator.
struct Op {
    std::string name;
    // The content depends on the operator: DA has one 16-bit value, Db six floats, and Dd two
    // floats followed by one advance for each character. It stays empty for the others.
    std::vector<float> numbers;
    std::string text;
};

float BigFloat(const BYTE *p)
{
    // The bytes are joined with the highest first and the bits are then copied into the float, so
    // the result does not depend on the host's byte order: 3F 80 00 00 gives 1.0.
    DWORD v = (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3];
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

std::vector<Op> ReadRecords(const BYTE *b, size_t n)
{
    // The walk trusts the lengths inside the records, so the buffer must hold whole records
    // followed by zeros or by its end.
    std::vector<Op> ops;
    size_t i = 0;
    auto u16 = [&](size_t at) { return static_cast<size_t>((b[at] << 8) | b[at + 1]); };
    while (i + 2 <= n) {
        std::string name(reinterpret_cast<const char *>(b + i), 2);
        if (name[0] == 0)
            break;  // the zero fill after the records
        Op op{name, {}, {}};
        i += 2;
        if (name == "AR") {
        } else if (name == "AK") {
            // Operators whose values no test needs are only stepped over. Their lengths agree with
            // kCoverFile: 2 for AR, 3 for AK and 7 each for AL and AM make its 19 bytes.
            i += 1;
        } else if (name == "AL") {
            i += 5;
        } else if (name == "AM") {
            i += 5;
        } else if (name == "DA") {
            op.numbers.push_back(static_cast<float>(u16(i)));
            i += 2;
        } else if (name == "Db") {
            for (int k = 0; k < 6; k++)
                op.numbers.push_back(BigFloat(b + i + 4 * k));
            i += 24;
        } else if (name == "Dd") {
            op.numbers.push_back(BigFloat(b + i));
            op.numbers.push_back(BigFloat(b + i + 4));
            EXPECT_EQ(b[i + 8], 2);
            // After the two floats and the byte 2 comes the count of advances, then the advances,
            // and only then the text with a length of its own. That length is in bytes, so for
            // double-byte text it can exceed the count of advances.
            size_t count = u16(i + 9);
            i += 11;
            for (size_t k = 0; k < count; k++)
                op.numbers.push_back(BigFloat(b + i + 4 * k));
            i += 4 * count;
            size_t bytes = u16(i);
            op.text.assign(reinterpret_cast<const char *>(b + i + 2), bytes);
            i += 2 + bytes;
        } else {
            ADD_FAILURE() << "unknown operator " << name;
            // The length of an unknown operator is unknown as well, so the next record cannot be
            // found and reading has to stop.
            break;
        }
        ops.push_back(op);
    }
    EXPECT_LE(i, n);
    return ops;
}

TEST_F(Fax, CoverRecordsReadBackWithinTheirSize)
{
    Open();
    // The two resolutions differ so that a mix-up of the axes shows: the horizontal position and
    // the advances checked below must both scale by 200, not by 100.
    SetItem(ITEM_DM_PRINT_QUALITY, 200);
    SetItem(ITEM_DM_Y_RESOLUTION, 100);
    std::vector<BYTE> list = FaxBlock(kThree, u"Stock", u"First line\r\nSecond line");
    ASSERT_EQ(fax_SetListEscape(P(), static_cast<DWORD>(list.size()), list.data()), 0);
    struct Case {
        const char *what;
        ULONGLONG oneJob, count;
        bool recipientShown;
    } cases[] = {
        {"one recipient", 0, 1, true},
        {"several recipients in one job", 1, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetItem(379, c.oneJob);
        SetItem(ITEM_FAX_RECIPIENT_COUNT, c.count);
        SetText(1806, u"All branches");
        SetText(1820, u"Head office");
        FaxRecipient r{};
        ASSERT_EQ(fax_GetRecipient(P(), 1, &r), 0);
        CoverSettings settings{};
        FaxDialPrefixes prefixes{};
        ASSERT_EQ(fax_ReadCoverSettings(P(), &settings), 0);
        ASSERT_EQ(fax_ReadDialPrefixes(P(), &prefixes), 0);
        INT size = fax_CoverTextSize(&r, &settings, &prefixes);
        ASSERT_GT(size, 19);
        // The size is only an upper bound on what is written. The zero fill after the last record
        // is what tells ReadRecords to stop.
        std::vector<BYTE> buffer(static_cast<size_t>(size), 0);
        JobPaperRecord a4{};
        ASSERT_EQ(fax_GetCoverPaper(P(), &a4, nullptr, nullptr), 0);
        INT length = fax_BuildCoverRecords(&r, &settings, &prefixes, P(), &a4, buffer.data(), buffer.size());
        ASSERT_GT(length, 0);
        EXPECT_LE(length, size);
        // 19 bytes is the length of the drawing state records alone, so the first text record
        // cannot fit. The records are read back after this refused call, so it must leave those
        // already in the buffer readable.
        EXPECT_EQ(fax_BuildCoverRecords(&r, &settings, &prefixes, P(), &a4, buffer.data(), 19), -1)
            << "never past the room given";
        std::vector<Op> ops = ReadRecords(buffer.data(), buffer.size());
        ASSERT_GE(ops.size(), 6u);
        EXPECT_EQ(ops[0].name, "AR");
        // Index 4 because AR, AK, AL and AM, the drawing state, come first.
        EXPECT_EQ(ops[4].name, "DA");
        EXPECT_EQ(ops[4].numbers[0], 1 | 2) << "font 1 with bit 1 set";
        EXPECT_EQ(ops[5].name, "Db");
        std::vector<std::string> texts;
        size_t da = 0;
        for (const Op &op : ops) {
            if (op.name == "Dd")
                texts.push_back(op.text);
            da += op.name == "DA";
        }
        EXPECT_EQ(da, 1u) << "every template line has one style";
        auto has = [&](const std::string &t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
        EXPECT_TRUE(has("FAX"));
        EXPECT_TRUE(has("Stock"));
        EXPECT_TRUE(has("First line")) << "CR LF ends the message's line";
        EXPECT_TRUE(has("Second line"));
        EXPECT_TRUE(has("Head office"));
        // In a single-recipient cover the texts of entry 1 appear. With several recipients in one
        // job no single name would fit them all, so the text set in item 1806 stands in their
        // place.
        EXPECT_EQ(has("Bob"), c.recipientShown);
        EXPECT_EQ(has("Stores"), c.recipientShown);
        EXPECT_EQ(has("0987654"), c.recipientShown);
        EXPECT_EQ(has("All branches"), !c.recipientShown);
        // Each text line: its advances, one a character, are width x size / 1000 x 200 / 72 / 10.
        for (const Op &op : ops)
            if (op.name == "Dd" && op.text == "Stock") {
                ASSERT_EQ(op.numbers.size(), 2u + 5u);
                // 680 x 200 / 254 is about 535.4 dots. The first advance is that of the "S", with
                // width 667 and size 130: 667 x 130 / 1000 x 200 / 72 / 10, about 24.1.
                EXPECT_FLOAT_EQ(op.numbers[0], static_cast<float>(680 * 200 / 254.0));
                EXPECT_FLOAT_EQ(op.numbers[2], static_cast<float>(667 * 130 / 1000.0 * 200 / 72.0 / 10.0));
            }
    }
}

TEST_F(Fax, FormReferenceNamesTheForm)
{
    Open();
    SetText(1830, u"C:\\Forms\\Company Cover.frm");
    // 13 is the length of "Company Cover", without its folder and extension. The other 29 bytes
    // are the operator (2), the name's length (2), six floats (24) and one closing byte.
    ASSERT_EQ(fax_DocNameSize(P()), 13 + 29);
    // Filled with a value that does not occur in the expected record, so a byte the builder fails
    // to write shows up in the comparison.
    std::vector<BYTE> record(42, 0xEE);
    ASSERT_EQ(fax_BuildDocNameRecord(P(), record.data(), record.size()), 42);
    const BYTE expected[] = {'E', 'g', 0, 13, 'C', 'o', 'm', 'p', 'a', 'n', 'y', ' ', 'C', 'o', 'v', 'e', 'r',
                             0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 42), record);
    EXPECT_EQ(fax_BuildDocNameRecord(P(), record.data(), 41), -1);
    SetText(1830, u"");
    EXPECT_EQ(fax_DocNameSize(P()), 0);
}

// ---- whole documents ----

struct JobRow {
    const char *what;
    ULONGLONG cover, form, oneJob, count, queue;
    int pages;
    size_t spoolJobs;     // spool jobs made
    size_t prologues;     // cover records a spool job holds: the cover file's and the texts' drawing state
    size_t startPages;    // KR_StartPage calls in all
};

TEST_F(Fax, DocumentsGiveOneWholeSpoolJobEachRecipient)
{
    // Start pages count the cover: the broadcast makes 3 jobs of 1 + 2 pages, 9 in all, and one
    // job for all makes 3. The queue row prints its cover and none of its 2 pages. A file cover
    // gives two prologues, a form cover only the one of the texts, and no cover none.
    const JobRow rows[] = {
        {"three recipients: a broadcast", 1, 0, 0, 3, 0, 2, 3, 2, 9},
        {"three recipients in one job", 1, 0, 1, 3, 0, 2, 1, 2, 3},
        {"no cover sheet", 0, 0, 0, 3, 0, 2, 1, 0, 2},
        {"a fax queue: the cover only", 1, 0, 0, 1, 1, 2, 1, 2, 1},
        {"a form cover", 1, 1, 0, 1, 0, 1, 1, 1, 2},
    };
    // The same three entries go with every row. The recipient count item decides how many are
    // used, so the rows with a count of 1 print for the first alone.
    std::vector<BYTE> list = FaxBlock(kThree);
    for (const JobRow &r : rows) {
        SCOPED_TRACE(r.what);
        ClearLog();
        // The spool jobs and the log outlive a record, so both are emptied for each row; otherwise
        // the counts below would include earlier rows.
        plt_ClearSpoolJobs();
        Open();
        SetItem(376, r.cover);
        SetItem(377, r.form);
        SetItem(379, r.oneJob);
        SetItem(ITEM_FAX_RECIPIENT_COUNT, r.count);
        SetItem(381, r.queue);
        SetText(1830, u"C:\\Forms\\Cover.frm");
        DWORD job = 0;
        EXPECT_TRUE(Print(r.pages, &list, &job));
        // The record is disabled here rather than in TearDown because the baseline was taken with
        // none open. Clearing pdev_ keeps Open and TearDown from disabling it again.
        DrvDisablePDEV(pdev_);
        pdev_ = nullptr;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "every block given back";
        std::vector<PltSpoolJob> jobs = plt_ListSpoolJobs();
        ASSERT_EQ(jobs.size(), r.spoolJobs);
        for (const PltSpoolJob &j : jobs) {
            SCOPED_TRACE(j.id);
            std::string bytes;
            ASSERT_TRUE(plt_ReadSpoolJob(j.id, const_cast<PltSpoolJob &>(j), &bytes));
            EXPECT_EQ(bytes.substr(0, 9), std::string("\x1b%-12345X")) << "its own job start";
            EXPECT_EQ(Occurrences(bytes, "@PJL SET FAXMODE"), 1u) << "one job header";
            EXPECT_EQ(Occurrences(bytes, kCoverFile), r.prologues);
            EXPECT_EQ(Occurrences(bytes, "@PJL JOB MODE=PRINTER\n"), 1u) << "its own PJL job";
            EXPECT_EQ(Occurrences(bytes, "@PJL EOJ\n"), 1u) << "its own trailer";
            // Nothing may follow the trailer. With the count of one above, this also shows that
            // the pages of another recipient were not appended to this job.
            EXPECT_EQ(bytes.substr(bytes.size() - 9), std::string("@PJL EOJ\n"));
            // The form path is set in every row, so its absence elsewhere shows that the form item
            // decides. The length 9 is given because the text contains a zero byte, and the
            // literal is split so that the "C" is not read as a hexadecimal digit of the escape
            // before it.
            EXPECT_EQ(Occurrences(bytes, std::string("Eg\x00\x05" "Cover", 9)), r.form ? 1u : 0u);
        }
        std::vector<std::string> calls = Calls();
        EXPECT_EQ(static_cast<size_t>(std::count(calls.begin(), calls.end(), "KR_StartPage")), r.startPages);
        EXPECT_EQ(static_cast<size_t>(std::count(calls.begin(), calls.end(), "KR_Initialize")), r.spoolJobs)
            << "one library session a spool job";
    }
}

TEST_F(Fax, ResetKeepsTheFaxItemsWithAListHeld)
{
    Open();
    std::vector<BYTE> list = FaxBlock(kThree);
    SetItem(376, 1);
    SetItem(ITEM_FAX_RECIPIENT_COUNT, 3);
    SetText(375, u"C:\\Windows\\Temp\\fax.tmp");
    ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
    SURFOBJ so{};
    so.dhpdev = pdev_;
    so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
    so.iType = STYPE_DEVICE;
    std::u16string doc = u"fax", raw = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_TRUE(DrvStartDoc(&so, doc.data(), job));
    ASSERT_EQ(fax_SetListEscape(P(), static_cast<DWORD>(list.size()), list.data()), 0);
    // Only the address is kept, to show later that the very same block was handed over and not a
    // copy.
    void *held = P()->faxList;
    // The application's new DEVMODE carries none of the fax job's items.
    DHPDEV next = Enable(nullptr, printer_, kFax);
    ASSERT_NE(next, nullptr);
    // The reset must come before the old record is disabled, since it takes the list and the fax
    // items over from it. From then on pdev_ names the new record, so that P and TearDown use it.
    ASSERT_TRUE(DrvResetPDEV(pdev_, next));
    DrvDisableSurface(pdev_);
    DrvDisablePDEV(pdev_);
    pdev_ = next;
    EXPECT_EQ(P()->faxList, held) << "the list moves to the new record";
    EXPECT_EQ(gdv_GetModelValue(P(), 376), 1);
    EXPECT_EQ(gdv_GetModelValue(P(), ITEM_FAX_RECIPIENT_COUNT), 3);
    EXPECT_EQ(std::u16string(gdv_GetModelString(P(), 375)), u"C:\\Windows\\Temp\\fax.tmp");
    FaxRecipient r{};
    EXPECT_EQ(fax_GetRecipient(P(), 2, &r), 0);
    ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
    // The surface still names the record that is gone. Both handles are renewed before DrvEndDoc,
    // which ends on the new record a job that was started on the old one.
    so.dhpdev = pdev_;
    so.dhsurf = reinterpret_cast<DHSURF>(pdev_);
    EXPECT_TRUE(DrvEndDoc(&so, 0));
    DrvDisableSurface(pdev_);
    EndDocPrinter(printer_);
}

} // namespace
