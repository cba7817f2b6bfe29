// The page store: pages written with records and read back through the
// cursor, the display-list reader's give-back, page information, and damaged
// stores refused without reading outside the page.
#include "och_testing.h"

#include <cstring>

namespace {

using ochtest::ChannelFixture;

// The size of one page information record, fixed when the store is opened. Every later put or get
// has to name the same size.
const WORD kInfoSize = 116;

struct Record {
    WORD tag;
    std::string payload;
};

// One run of display-list bytes or a record, in the order they are stored.
struct Piece {
    std::string bytes;  // display-list bytes, when record is false
    bool record;
    Record r;
};

Piece Bytes(std::string b)
{
    return Piece{std::move(b), false, {}};
}

// A length of 0 gives a record that is a header alone, and the fill character is then unused.
Piece Rec(WORD tag, size_t length, char fill)
{
    return Piece{"", true, {tag, std::string(length, fill)}};
}

class Store : public ChannelFixture {
protected:
    // The growth is both the number of records the arrays start with and the number added each
    // time they are full.
    OutputChannel *OpenStore(WORD first = 1, WORD growth = 2)
    {
        OutputChannel *c = OpenChannel();
        EXPECT_EQ(och_OpenStore(c, first, kInfoSize, growth), 0);
        EXPECT_EQ(och_IsStoreOpen(c), 1);
        return c;
    }
    // Stores a page of pieces.
    static void StorePage(OutputChannel *c, WORD page, const std::vector<Piece> &pieces)
    {
        // Between begin and end the channel is in CHANNEL_STORE, so och_Write puts display-list
        // bytes into the page instead of sending them to the printer. The end restores the printer
        // mode.
        ASSERT_EQ(och_BeginStoredPage(c, page), 0);
        EXPECT_EQ(c->mode, CHANNEL_STORE);
        for (const auto &p : pieces) {
            if (p.record) {
                ASSERT_EQ(och_AppendRecord(c, p.r.tag, static_cast<WORD>(p.r.payload.size()), p.r.payload.data()), 0);
            } else {
                ASSERT_EQ(och_Write(c, static_cast<DWORD>(p.bytes.size()), p.bytes.data()),
                          static_cast<INT>(p.bytes.size()));
            }
        }
        ASSERT_EQ(och_EndStoredPage(c), 0);
        EXPECT_EQ(c->mode, CHANNEL_PRINTER);
    }
    // Reads a stored page back as the replay does; the pieces as read.
    static std::vector<Piece> ReadPage(OutputChannel *c, WORD page, std::vector<DWORD> *links = nullptr)
    {
        std::vector<Piece> pieces;
        EXPECT_EQ(och_SeekStoredPage(c, page), 0);
        // Each round reads one run of bytes and one record. The bound keeps a page whose records
        // never end from hanging the test.
        for (int guard = 0; guard < 1000; guard++) {
            std::string run;
            char buffer[1024];
            INT n;
            // A run can be longer than the buffer, so it is read until the answer is 0, which
            // means a record or the end of the page is next. Only then does och_NextRecord accept
            // the call.
            while ((n = och_ReadStoreBytes(c, sizeof buffer, buffer)) > 0)
                run.append(buffer, n);
            EXPECT_EQ(n, 0);
            if (!run.empty())
                pieces.push_back(Bytes(run));
            StoreRecordHeader h{};
            INT next = och_NextRecord(c, &h);
            // 3 is the regular end of the page and 0 a record; anything else ends the reading as a
            // failure.
            if (next == 3)
                return pieces;
            EXPECT_EQ(next, 0);
            if (next != 0)
                return pieces;
            std::string payload(h.length, '\0');
            // The payload is fetched before the next run, also when its length is 0, so that the
            // cursor stands behind the record.
            EXPECT_EQ(och_ReadRecordPayload(c, h.length, payload.data()), 0);
            pieces.push_back(Piece{"", true, {h.tag, payload}});
            if (links)
                links->push_back(h.link);
        }
        ADD_FAILURE() << "the page does not end";
        return pieces;
    }
    // Overwrites bytes of the store's work file.
    static void Patch(OutputChannel *c, DWORD offset, const void *bytes, DWORD length)
    {
        // Seeking and writing move the store's position. It is put back so that the store goes on
        // as if nothing had been patched.
        ULONGLONG keep = c->store.position;
        ASSERT_EQ(och_SeekWorkFile(&c->store, offset), static_cast<LONGLONG>(offset));
        ASSERT_EQ(och_WriteWorkFile(&c->store, bytes, length), static_cast<INT>(length));
        c->store.position = keep;
    }
    // The index counts from 0, not from the first page number: in a store that begins with page 3,
    // entry 0 is page 3.
    static PageIndexEntry Entry(OutputChannel *c, WORD i)
    {
        PageIndexEntry e{};
        EXPECT_EQ(och_ArrayGet(&c->pageIndex, i, &e), 0);
        return e;
    }
};

// The division into pieces counts as well as the bytes. ReadPage joins neighbouring runs and
// leaves out empty ones, so an expected list must not contain either.
bool SamePieces(const std::vector<Piece> &a, const std::vector<Piece> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].record != b[i].record || a[i].bytes != b[i].bytes || a[i].r.tag != b[i].r.tag ||
            a[i].r.payload != b[i].r.payload)
            return false;
    return true;
}

// A link is the distance from one record's header to the next one's: 8 bytes of header, the
// payload and any display-list bytes between. A setup has 8 + 56 = 64, a transform 8 + 24 = 32, a
// show page 8, and the last record 0.
TEST_F(Store, PagesComeBackAsTheyWereStored)
{
    OutputChannel *c = OpenStore(3, 1);
    // Setup, transform, show page and end page one after another: links 64, 32, 8, 0.
    std::vector<Piece> first = {Bytes("drawing of page 3"), Rec(STORE_TAG_PAGE_SETUP, sizeof(StorePageSetup), 's'),
                                Rec(STORE_TAG_TRANSFORM, STORE_TRANSFORM_SIZE, 't'), Rec(STORE_TAG_SHOW_PAGE, 0, 0),
                                Rec(STORE_TAG_END_PAGE, 0, 0)};
    // Bytes between the records, a long run that passes the buffer, trailing bytes.
    std::vector<Piece> second = {Rec(STORE_TAG_PAGE_SETUP, sizeof(StorePageSetup), 'S'),
                                 Bytes(std::string(5000, 'd')),
                                 Rec(STORE_TAG_TRANSFORM, STORE_TRANSFORM_SIZE, 'T'),
                                 Bytes("xy"),
                                 Rec(STORE_TAG_END_PAGE, 0, 0),
                                 Bytes("after the end record")};
    std::vector<Piece> third = {Bytes("a page without records")};
    StorePage(c, 3, first);
    // Only the page after the last one stored can be begun: after page 3 that is 4, so both 3 and
    // 5 are refused.
    EXPECT_EQ(och_BeginStoredPage(c, 3), -1) << "page 3 is stored";
    EXPECT_EQ(och_BeginStoredPage(c, 5), -1) << "pages come in order";
    StorePage(c, 4, second);
    StorePage(c, 5, third);
    EXPECT_EQ(c->pageCount, 3);
    EXPECT_GE(c->pageIndex.capacity, 3) << "the index grew one record at a time";

    std::vector<DWORD> links;
    EXPECT_TRUE(SamePieces(ReadPage(c, 3, &links), first));
    EXPECT_EQ(links, (std::vector<DWORD>{64, 32, 8, 0}));
    links.clear();
    EXPECT_TRUE(SamePieces(ReadPage(c, 4, &links), second));
    // The bytes between the records are part of the distance: 64 + 5,000 = 5,064 and 32 + 2 = 34.
    EXPECT_EQ(links, (std::vector<DWORD>{64 + 5000, 32 + 2, 0}));
    EXPECT_TRUE(SamePieces(ReadPage(c, 5), third));
    // -1 marks a page without records. 0 could not, since a record may stand at the very start of
    // the file.
    EXPECT_EQ(Entry(c, 2).firstRecord, -1);
    // Read again, in another order.
    EXPECT_TRUE(SamePieces(ReadPage(c, 3), first));
    // The pages stored are 3 to 5, so 2 and 6 lie just outside on either side.
    EXPECT_EQ(och_SeekStoredPage(c, 2), -1);
    EXPECT_EQ(och_SeekStoredPage(c, 6), -1);

    // The bytes on disk: little-endian headers where the index says.
    PageIndexEntry e = Entry(c, 0);
    EXPECT_EQ(e.start, 0);
    // The 17 bytes of "drawing of page 3" come before the first header.
    EXPECT_EQ(e.firstRecord, 17);
    BYTE header[8];
    ASSERT_EQ(och_SeekWorkFile(&c->store, e.firstRecord), e.firstRecord);
    ASSERT_EQ(och_ReadWorkFile(&c->store, header, 8), 8);
    // Two bytes of tag (0), two of payload length (56) and four of link (64), the low byte first.
    EXPECT_EQ(std::vector<BYTE>(header, header + 8), (std::vector<BYTE>{0, 0, 56, 0, 64, 0, 0, 0}));
    // Pages follow each other without a gap; the end is the first offset no longer in the page.
    EXPECT_EQ(e.end, Entry(c, 1).start);

    std::u16string name = c->store.name;
    EXPECT_EQ(och_CloseStore(c), 0);
    EXPECT_FALSE(Exists(name.c_str()));
    EXPECT_EQ(och_IsStoreOpen(c), 0);
    EXPECT_EQ(och_SeekStoredPage(c, 3), -1);
}

// Follows the cursor through one page: 100 display-list bytes, a record without payload at 100,
// and 4 more bytes. Giving back works only within the current run.
TEST_F(Store, TheReaderStopsAtRecordsAndTakesBackWhatItDidNotUse)
{
    OutputChannel *c = OpenStore();
    std::string drawing = std::string(60, 'a') + std::string(40, 'b');
    StorePage(c, 1, {Bytes(drawing), Rec(STORE_TAG_SHOW_PAGE, 0, 0), Bytes("tail")});
    ASSERT_EQ(och_SeekStoredPage(c, 1), 0);
    char buffer[1024];
    // A page being read has to be read to its end before another seek is accepted.
    EXPECT_EQ(och_SeekStoredPage(c, 1), -1) << "the cursor is reading";
    EXPECT_EQ(och_ReadStoreBytes(c, 1024, buffer), 100) << "up to the record 100 bytes ahead";
    EXPECT_EQ(std::string(buffer, 100), drawing);
    EXPECT_EQ(och_ReadStoreBytes(c, 1024, buffer), 0);
    // The player gives back the 40 bytes it did not use and reads them again.
    EXPECT_EQ(och_UnreadStoreBytes(c, 40), 0);
    EXPECT_EQ(och_ReadStoreBytes(c, 30, buffer), 30);
    EXPECT_EQ(std::string(buffer, 30), std::string(30, 'b'));
    // The cursor has gone from 100 back to 60 and on to 90. Giving back 91 would pass the start of
    // the run by one byte; 90 leads exactly to it, and the whole 100 can be read again.
    EXPECT_EQ(och_UnreadStoreBytes(c, 91), -1) << "no further back than the run began";
    EXPECT_EQ(och_UnreadStoreBytes(c, 90), 0);
    EXPECT_EQ(och_ReadStoreBytes(c, 1024, buffer), 100);
    StoreRecordHeader h{};
    char one[1];
    EXPECT_EQ(och_ReadRecordPayload(c, 1, one), -1) << "not at a record: the next one is the limit";
    EXPECT_EQ(och_NextRecord(c, &h), 0);
    EXPECT_EQ(h.tag, STORE_TAG_SHOW_PAGE);
    EXPECT_EQ(och_UnreadStoreBytes(c, 1), -1) << "the header is not display-list bytes";
    EXPECT_EQ(och_NextRecord(c, &h), -1) << "the tail comes first";
    EXPECT_EQ(och_ReadStoreBytes(c, 2, buffer), 2);
    // 1,024 bytes are asked for, but just 2 of the 4 are left before the end of the page.
    EXPECT_EQ(och_ReadStoreBytes(c, 1024, buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "il");
    EXPECT_EQ(och_NextRecord(c, &h), 3);
    // Reaching the end makes the cursor idle. From then on reads and give-backs fail, even one of
    // 0 bytes, until the next seek.
    EXPECT_EQ(c->cursor.state, STORE_IDLE);
    EXPECT_EQ(och_NextRecord(c, &h), -1) << "not reading";
    EXPECT_EQ(och_ReadStoreBytes(c, 10, buffer), -1);
    EXPECT_EQ(och_UnreadStoreBytes(c, 0), -1);
}

// The transform has its tag at 10, length at 12, link (42) at 14 and payload from 18 to 41; the
// end page record has its tag at 52 and length at 54, and the page ends at 60. Each case changes
// one of these fields. For example, link 16 leads to 26, inside the record, and link 45 leads to
// 55, where a header would need bytes up to 63.
TEST_F(Store, DamagedPagesAreRefusedInsideThePage)
{
    // The page: 10 bytes, a transform record at 10, 10 bytes, an end page
    // record at 52; a second page follows so that a read past the first end
    // would find bytes.
    struct Case {
        const char *name;
        DWORD at;  // offset patched
        std::vector<BYTE> bytes;
        int step;  // the NextRecord that fails: 1 the transform, 2 the end page
    } cases[] = {
        {"an unknown tag", 10, {9, 0}, 1},
        {"a payload size not the tag's", 12, {20, 0}, 1},
        {"a link past the end", 14, {0xFF, 0x00, 0, 0}, 1},
        {"a link into the record itself", 14, {16, 0, 0, 0}, 1},
        {"a link whose header would pass the end", 14, {45, 0, 0, 0}, 1},
        {"a huge link", 14, {0xF0, 0xFF, 0xFF, 0xFF}, 1},
        {"a short payload: the setup runs past the end", 52, {0, 0, 56, 0}, 2},
        {"a last record with a payload past the end", 54, {1, 0}, 2},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        OutputChannel *c = OpenStore();
        StorePage(c, 1,
                  {Bytes("0123456789"), Rec(STORE_TAG_TRANSFORM, STORE_TRANSFORM_SIZE, 't'), Bytes("abcdefghij"),
                   Rec(STORE_TAG_END_PAGE, 0, 0)});
        StorePage(c, 2, {Bytes(std::string(200, 'z'))});
        // The patch offsets in the table rest on this layout. If the sizes change, the test stops
        // here instead of patching the wrong bytes.
        ASSERT_EQ(Entry(c, 0).end, 60);
        Patch(c, k.at, k.bytes.data(), static_cast<DWORD>(k.bytes.size()));
        ASSERT_EQ(och_SeekStoredPage(c, 1), 0);
        char buffer[1024];
        StoreRecordHeader h{};
        EXPECT_EQ(och_ReadStoreBytes(c, 1024, buffer), 10);
        // The damage is in the second record, so the sound transform and the 10 bytes after it
        // must still be read normally.
        if (k.step == 2) {
            ASSERT_EQ(och_NextRecord(c, &h), 0);
            ASSERT_EQ(och_ReadRecordPayload(c, h.length, buffer), 0);
            EXPECT_EQ(och_ReadStoreBytes(c, 1024, buffer), 10);
        }
        EXPECT_EQ(och_NextRecord(c, &h), -1);
        EXPECT_LE(c->cursor.readPosition, 60u);
        EXPECT_LE(static_cast<DWORD>(c->cursor.nextRecord), 60u);
        // The refused record is not passed: no byte after it is handed out.
        EXPECT_EQ(och_ReadStoreBytes(c, 1024, buffer), 0);
        EXPECT_LE(c->cursor.readPosition, 60u);
        Destroy(c);
    }
}

// The entries hold start, end and first record; the file has 60 bytes. In the first three the -1
// is valid, so the start or the end alone causes the refusal. In the fourth the record would lie 5
// bytes before the page, in the last 1 byte after it.
TEST_F(Store, AnIndexOutsideTheFileIsRefused)
{
    struct Case {
        const char *name;
        PageIndexEntry entry;
    } cases[] = {
        {"an end past the file", {0, 100000, -1}},
        {"an end before the start", {20, 10, -1}},
        {"a negative start", {-5, 10, -1}},
        {"a first record before the page", {10, 40, 5}},
        {"a first record past the page", {0, 40, 41}},
    };
    OutputChannel *c = OpenStore();
    StorePage(c, 1, {Bytes(std::string(60, 'q'))});
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(och_ArrayPut(&c->pageIndex, 0, &k.entry), 0);
        EXPECT_EQ(och_SeekStoredPage(c, 1), -1);
        // A refused seek leaves the cursor idle. Otherwise the next case would be refused because
        // a page is being read, and not for its own entry.
        EXPECT_EQ(c->cursor.state, STORE_IDLE);
    }
}

// The store starts with page 10 and room for 2 records, so pages 10 and 11 are slots 0 and 1. Page
// 12 would be slot 2 and page 9 slot -1. Putting information does not enlarge the array.
TEST_F(Store, PageInformationStaysWithinItsRecords)
{
    OutputChannel *c = OpenStore(10, 2);
    BYTE info[kInfoSize];
    std::memset(info, 0x5A, sizeof info);
    EXPECT_EQ(och_PutPageInfo(c, 10, kInfoSize, info), 0);
    EXPECT_EQ(och_PutPageInfo(c, 11, kInfoSize, info), 0);
    EXPECT_EQ(och_PutPageInfo(c, 12, kInfoSize, info), -1) << "past the capacity";
    EXPECT_EQ(och_PutPageInfo(c, 9, kInfoSize, info), -1) << "before the first page";
    EXPECT_EQ(och_PutPageInfo(c, 10, kInfoSize - 1, info), -1) << "another record size";
    BYTE back[kInfoSize] = {};
    EXPECT_EQ(och_GetPageInfo(c, 11, kInfoSize, back), 0);
    EXPECT_EQ(std::memcmp(back, info, sizeof info), 0);
    // Beginning a page clears its information.
    StorePage(c, 10, {Bytes("p")});
    EXPECT_EQ(och_GetPageInfo(c, 10, kInfoSize, back), 0);
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(och_GetPageInfo(c, 11, kInfoSize, back), 0);
    EXPECT_EQ(back[0], 0x5A);
}

// An array grows by the amount it was first given: 30,000 becomes 60,000, and the next step would
// be 90,000. In 16 bits that would wrap to 24,464, less than the array already holds, so the
// growth is refused and the array stays as it is.
TEST_F(Store, RecordArraysGrowWithoutWrapping)
{
    RecordArray a;
    och_ArrayInit(&a);
    EXPECT_EQ(och_ArrayGrow(&a), -1) << "nothing allocated";
    EXPECT_EQ(och_ArrayAllocate(&a, 12, 0), -1);
    // 12 bytes are one PageIndexEntry, three fields of 4 bytes.
    ASSERT_EQ(och_ArrayAllocate(&a, 12, 30000), 0);
    PageIndexEntry e{1, 2, 3};
    EXPECT_EQ(och_ArrayPut(&a, 29999, &e), 0);
    EXPECT_EQ(och_ArrayPut(&a, 30000, &e), -1);
    // Valid indexes end at 29,999, one below the capacity.
    EXPECT_EQ(och_ArrayClear(&a, 30000, 0), -1) << "the capacity itself is outside";
    ASSERT_EQ(och_ArrayGrow(&a), 0);
    EXPECT_EQ(a.capacity, 60000);
    PageIndexEntry back{};
    EXPECT_EQ(och_ArrayGet(&a, 29999, &back), 0);
    EXPECT_EQ(back.end, 2) << "the contents are kept";
    EXPECT_EQ(och_ArrayGrow(&a), -1) << "90,000 records do not fit the capacity";
    EXPECT_EQ(a.capacity, 60000);
    och_ArrayFree(&a);
    EXPECT_EQ(a.memory, nullptr);
    EXPECT_EQ(a.capacity, 0);
}

// After Cancel the capture is over: the store no longer counts as open and takes neither records
// nor pages. Closing it is still needed, since that deletes the work file.
TEST_F(Store, AStoreThatCannotBeWrittenFailsTheCapture)
{
    OutputChannel *c = OpenStore();
    ASSERT_EQ(och_BeginStoredPage(c, 1), 0);
    plt_FailWriteFile(c->store.name, 1, PLT_WRITE_FAIL, 0, ERROR_DISK_FULL);
    plt_PushMessageBoxAnswer(IDCANCEL);
    // More than the buffer holds, so the bytes go to the disk in this very write and meet the
    // failure here, not at a later flush.
    std::string bytes(3000, 'w');
    EXPECT_EQ(och_Write(c, 3000, bytes.data()), -1);
    EXPECT_EQ(och_IsStoreOpen(c), 0);
    EXPECT_EQ(och_AppendRecord(c, STORE_TAG_SHOW_PAGE, 0, nullptr), -1);
    EXPECT_EQ(och_BeginStoredPage(c, 2), -1);
    EXPECT_EQ(och_CloseStore(c), 0) << "the file is still deleted";
    // A store whose work file cannot be made does not open, and leaves no arrays.
    plt_FailCreateFile(TEXT("VTP"), 1, ERROR_ACCESS_DENIED, 100);
    // The same channel is used again after its store was closed. The open fails as a whole, so the
    // arrays must not be left allocated.
    EXPECT_EQ(och_OpenStore(c, 1, kInfoSize, 4), -1);
    EXPECT_EQ(c->pageIndex.memory, nullptr);
    EXPECT_EQ(c->pageInfos.memory, nullptr);
}

TEST_F(Store, TheStoreStaysBelowTwoGibibytes)
{
    // Its offsets are kept in 32-bit fields: what would pass 2 GiB is refused
    // instead of wrapping them.
    OutputChannel *c = OpenStore();
    StorePage(c, 1, {Bytes("first")});
    ASSERT_EQ(och_BeginStoredPage(c, 2), 0);
    LARGE_INTEGER to;
    // The file is stretched to 100 bytes below the limit without writing 2 GiB. What is stored
    // next is added behind that end.
    to.QuadPart = static_cast<LONGLONG>(STORE_MAX_SIZE) - 100;
    ASSERT_TRUE(SetFilePointerEx(c->store.file, to, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(c->store.file));
    std::string bytes(3000, 'b');
    // Refused by size alone, before the disk is asked. Unlike a failed disk write this leaves the
    // store open, so something smaller can still be added.
    EXPECT_EQ(och_Write(c, 3000, bytes.data()), -1);
    EXPECT_EQ(och_AppendRecord(c, STORE_TAG_PAGE_SETUP, sizeof(StorePageSetup), bytes.data()), 0)
        << "64 bytes still fit";
    // The first record used 64 of the 100 bytes, so 36 are left and a second one of 64 does not
    // fit.
    EXPECT_EQ(och_AppendRecord(c, STORE_TAG_PAGE_SETUP, sizeof(StorePageSetup), bytes.data()), -1);
    EXPECT_EQ(och_EndStoredPage(c), 0);
    EXPECT_EQ(och_BeginStoredPage(c, 3), 0) << "a page may still begin below the limit";
    EXPECT_EQ(och_EndStoredPage(c), 0);
    // What was stored before the limit was met can still be read.
    EXPECT_TRUE(SamePieces(ReadPage(c, 1), {Bytes("first")}));
    EXPECT_EQ(och_CloseStore(c), 0);
}

// Begin, append and end only work in that order, and a page can be read only after its end. The
// refused calls in the middle do not spoil the page, which still ends normally.
TEST_F(Store, RecordsNeedAPageBeingStored)
{
    OutputChannel *c = OpenStore();
    EXPECT_EQ(och_AppendRecord(c, STORE_TAG_SHOW_PAGE, 0, nullptr), -1) << "no page begun";
    EXPECT_EQ(och_EndStoredPage(c), -1);
    ASSERT_EQ(och_BeginStoredPage(c, 1), 0);
    // A null payload is accepted only for a record without one; here 56 bytes are announced.
    EXPECT_EQ(och_AppendRecord(c, STORE_TAG_PAGE_SETUP, 56, nullptr), -1) << "a payload is missing";
    EXPECT_EQ(och_SeekStoredPage(c, 1), -1) << "not stored yet";
    ASSERT_EQ(och_EndStoredPage(c), 0);
}

} // namespace
