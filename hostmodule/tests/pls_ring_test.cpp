// The page ring: page sizes, copies, collated passes from temporary page
// files, slip sheets and duplex sheets, checked against the pages the writer
// says a printer must print, and temporary files that cannot be written or read.
#include "pls_testing.h"

#include <plt/files.h>

#include <cstring>

using namespace plstest;

namespace {

// Runs page jobs and single pages through a context's page ring and checks the slots that come
// out, with a fixture and tests that work at two levels. The job tests build a job, feed its
// stream through RunStream and compare the slots sent with the writer's model or a written-out
// table, then look for leftover files and slots still taken. The other tests call the sizing,
// raster and temporary file functions directly, on a slot opened with NewPage. They share the
// context's parser indexes, spare buffers and temporary folder, so a case that loops has to give
// its slots back before the next one starts.
class Ring : public RingFixture {
protected:
    // A job record at the parser job index and a new page slot for it.
    PageSlot *NewPage(WORD duplex = 0)
    {
        // The job record is made once and then shared, so duplex counts only for the first page
        // opened on a parser job index; a later call with another value leaves the record as it
        // is.
        if (!context->jobs[context->parserJob]) {
            HostJobRecord *job = pjl_TakeJobRecord(context);
            job->duplex = duplex;
            context->jobs[context->parserJob] = job;
        }
        // EXPECT is used because a gtest ASSERT returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_EQ(pls_AllocPageSlot(context), 1);
        return context->pages[context->parserPage];
    }

    // Checks what the worker took against what the writer expects.
    void Expect(const char *name, const PswJob &job, const std::vector<Sent> &sent)
    {
        // Room for 64 expected slots. The checks on n come before the loop because it indexes both
        // want and sent up to n, so a job expected to give more slots needs a larger vector here.
        std::vector<PswPrinted> want(64);
        DWORD n = psw_ExpectedPages(&job, want.data(), (DWORD)want.size());
        ASSERT_GT(n, 0u) << name;
        ASSERT_LE(n, want.size()) << name;
        ASSERT_EQ(sent.size(), n) << name << ": slots sent";
        for (DWORD i = 0; i < n; ++i) {
            const PageSlot &h = sent[i].head;
            const PswPrinted &w = want[i];
            EXPECT_EQ(h.copies, w.copies) << name << " slot " << i;
            EXPECT_EQ(h.source, w.source) << name << " slot " << i;
            EXPECT_EQ(h.side, w.side) << name << " slot " << i;
            EXPECT_EQ(h.mediaType, w.mediaType) << name << " slot " << i;
            EXPECT_EQ(h.paperCode, w.paperCode) << name << " slot " << i;
            EXPECT_EQ(h.width, w.width) << name << " slot " << i;
            EXPECT_EQ(h.height, w.height) << name << " slot " << i;
            // A slot whose lines did not decode has no bitmap worth comparing, so the check stops
            // here instead of reporting a difference in the picture as well.
            ASSERT_TRUE(sent[i].decoded) << name << " slot " << i << ": lines decode";
            // The expected bitmap is laid out with the sent slot's own line length and height, so
            // the two vectors can be compared whole, blank margins included.
            std::vector<BYTE> bitmap((size_t)h.bytesPerLine * h.height);
            ASSERT_TRUE(psw_ExpectedBitmap(&job, &w, bitmap.data(), h.bytesPerLine)) << name;
            EXPECT_TRUE(bitmap == sent[i].bitmap) << name << " slot " << i << ": the page's lines (page " << w.page
                                                  << ")";
        }
    }

    // Temporary page files left in the handle's folder.
    int TempFiles()
    {
        // Without a folder name the pattern would become \temp*.tmp, which searches the root of
        // the current drive, so an empty name counts as no files.
        if (!context->tempFolder[0])
            return 0;
        WCHAR pattern[96];
        wsprintfW(pattern, TEXT("%s\\temp*.tmp"), context->tempFolder);
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(pattern, &found);
        // Finding no match is the normal result after a job and counts as zero. On success the
        // first match has already been delivered, which is why the loop below counts before it
        // asks for the next one.
        if (find == INVALID_HANDLE_VALUE)
            return 0;
        int n = 0;
        do
            ++n;
        while (FindNextFileW(find, &found));
        FindClose(find);
        return n;
    }
};

// The dots follow from 600 to the inch, rounded up to a whole dot and then to a multiple of 64:
// 210 mm is 4960.6, so 4961, so 4992, and 8 inches are exactly 4800, which is 75 x 64. The limit
// lies between 5960 and 5961 tenths of a millimetre: 5960 gives 14079 and rounds to 14080, while
// 5961 would already need 14144.
TEST_F(Ring, CustomSizesInSixtyFourBitsWithinLimits)
{
    struct Case {
        const char *name;
        DWORD width, height;
        INT unit;
        INT ok;
        WORD dotsW, dotsH;
        SHORT mmW, mmH;
    };
    // The row with 28183 inches is picked for its product: 28183 x 254 x 600 is 4295089200, just
    // 121904 above 2^32. Arithmetic in 32 bits would keep the 121904, which divided by 254 is
    // about 480 dots and would pass for a small valid page.
    const Case cases[] = {
        {"A4 in 0.1 mm rounds 4961 x 7016 up to 64", 2100, 2970, 2, 1, 4992, 7040, 210, 297},
        {"A4 in mm", 210, 297, 1, 1, 4992, 7040, 210, 297},
        {"letter in inches, mm truncated", 8, 11, 0, 1, 4800, 6656, 203, 279},
        {"0.1 mm rounds its mm up", 2101, 2971, 2, 1, 4992, 7040, 211, 298},
        {"smallest side is one step of 64", 1, 1, 2, 1, 64, 64, 1, 1},
        {"largest side accepted", 5960, 5960, 2, 1, 14080, 14080, 596, 596},
        {"one past the largest side", 5961, 100, 2, 0, 0, 0, 0, 0},
        {"zero width takes no custom size", 0, 2970, 2, 0, 0, 0, 0, 0},
        {"zero height takes no custom size", 2100, 0, 1, 0, 0, 0, 0, 0},
        {"inches past 32 bits do not wrap to a small page", 65535, 65535, 0, 0, 0, 0, 0, 0},
        {"28183 inches wrap 32 bits to a few dots", 28183, 10, 0, 0, 0, 0, 0, 0},
        {"mm past the limit", 65535, 65535, 1, 0, 0, 0, 0, 0},
        {"any other unit is 0.1 mm", 2100, 2970, 7, 1, 4992, 7040, 210, 297},
    };
    for (const Case &c : cases) {
        // The start values match no expected result in the table, so an output that the call
        // leaves unwritten shows up as a failure.
        WORD w = 0xEEEE, h = 0xEEEE;
        SHORT mw = -1, mh = -1;
        EXPECT_EQ(pls_CustomSize(c.width, c.height, c.unit, &w, &h, &mw, &mh), c.ok) << c.name;
        // For a refused size only the return value is checked; what the outputs then hold is left
        // open.
        if (!c.ok)
            continue;
        EXPECT_EQ(w, c.dotsW) << c.name;
        EXPECT_EQ(h, c.dotsH) << c.name;
        EXPECT_EQ(mw, c.mmW) << c.name;
        EXPECT_EQ(mh, c.mmH) << c.name;
    }
}

// Sizes that cannot be resolved end at paper code 5 with 7040 x 4992 dots instead of failing, so a
// page always gets dimensions in these cases. Landscape custom pages have width and height
// exchanged after rounding: 4992 x 7040 becomes 7040 x 4992.
TEST_F(Ring, PageSizeFromPaperAndOrientation)
{
    struct Case {
        const char *name;
        BYTE paper, orientation;
        // The custom sides are signed here but count as their 16 bits: -1 stands for 65535 and
        // -30000 for 35536, both beyond the largest side, so those rows fall back to the default
        // paper.
        SHORT cw, ch;
        BYTE unit;
        BYTE code;
        WORD width, height;
    };
    const Case cases[] = {
        {"initial identifier 2 portrait has no code: default", 2, 0, 0, 0, 0, 5, 7040, 4992},
        {"identifier 0 portrait maps to -1: default", 0, 0, 0, 0, 0, 5, 7040, 4992},
        {"identifier 0 landscape", 0, 1, 0, 0, 0, 28, 6656, 5120},
        {"identifier 5 portrait", 5, 0, 0, 0, 0, 2, 7040, 9984},
        {"identifier 226 portrait", 226, 0, 0, 0, 0, 15, 2496, 5568},
        {"custom portrait", 255, 0, 2100, 2970, 2, 49, 4992, 7040},
        {"custom landscape swaps the sides", 255, 1, 2100, 2970, 2, 49, 7040, 4992},
        {"custom of zero takes the default paper", 255, 0, 0, 0, 2, 5, 7040, 4992},
        {"custom beyond 16 bits of dots takes the default paper", 255, 0, -1, -1, 0, 5, 7040, 4992},
        {"negative custom value read as its 16 bits", 255, 0, -30000, 2970, 2, 5, 7040, 4992},
    };
    for (const Case &c : cases) {
        // The parser page index does not move in this loop, so the slot must be freed at the end
        // of each case before the same index can be opened again.
        PageSlot *page = NewPage();
        page->paperId = c.paper;
        page->orientation = c.orientation;
        page->customWidth = c.cw;
        page->customHeight = c.ch;
        page->customUnit = c.unit;
        pls_ResolvePageSize(context);
        EXPECT_EQ(page->paperCode, c.code) << c.name;
        EXPECT_EQ(page->width, c.width) << c.name;
        EXPECT_EQ(page->height, c.height) << c.name;
        ASSERT_EQ(pls_AllocRaster(context), 1) << c.name;
        // Bits are rounded up to whole bytes: 7040 dots give 880 bytes a line and 4992 give 624.
        EXPECT_EQ(page->bytesPerLine, (c.width - 1) / 8 + 1) << c.name;
        EXPECT_EQ(pls_AllocRaster(context), 0) << c.name << ": a second buffer is refused";
        pls_FreePageSlot(context, context->parserPage);
    }
}

TEST_F(Ring, FreedSlotsKeepTheirRasterBuffersForPagesOfTheirSize)
{
    // Freed slots' buffers are kept (two of them); the next pages of their
    // size take them, a page of another size gives them back and gets a
    // buffer of its own size. Each step opens pages, then frees them all.
    struct Case {
        const char *name;
        BYTE paper, orientation;
        int pages;
        int kept; // of the pages, how many take a kept buffer
    };
    const Case cases[] = {
        {"first pages: new buffers", 5, 0, 2, 0},
        {"same size: both kept buffers", 5, 0, 2, 2},
        {"three pages of that size: two kept, one new", 5, 0, 3, 2},
        {"another size: new buffers, the kept ones given back", 0, 1, 1, 0},
        {"the first size again: a new buffer", 5, 0, 1, 0},
    };
    for (const Case &c : cases) {
        // The spare list is copied before pages are opened, because taking a buffer changes the
        // list and the comparison below needs the pointers as they were.
        BYTE *keptBefore[HST_SPARE_RASTERS];
        std::memcpy(keptBefore, context->spareRaster, sizeof(keptBefore));
        std::vector<DWORD> slots;
        std::vector<BYTE *> rasters;
        int took = 0;
        for (int p = 0; p < c.pages; ++p) {
            PageSlot *page = NewPage();
            page->paperId = c.paper;
            page->orientation = c.orientation;
            pls_ResolvePageSize(context);
            ASSERT_EQ(pls_AllocRaster(context), 1) << c.name;
            // Empty entries of the list are skipped, so took counts only pages whose buffer is one
            // that was kept from the step before.
            for (BYTE *kept : keptBefore)
                took += kept && page->raster == kept;
            // A reused buffer has to start as empty as a new one, or lines of the earlier page
            // would be counted into this one.
            EXPECT_EQ(page->rasterBytes, 0u) << c.name;
            // The whole buffer is the page's.
            const ULONGLONG capacity = pls_RasterCapacity(page->bytesPerLine, page->height);
            // Touching both ends of the capacity makes a memory checker notice a reused buffer
            // that is shorter than this page needs.
            page->raster[0] = 1;
            page->raster[capacity - 1] = 1;
            slots.push_back(context->parserPage);
            rasters.push_back(page->raster);
            // Moving on to the next ring slot keeps the pages of this step open at the same time;
            // with the index left alone they would compete for one slot.
            context->parserPage = (context->parserPage + 1) % HST_PAGE_RING;
        }
        EXPECT_EQ(took, c.kept) << c.name;
        // This picks the row that changes to the other paper. It has to be looked at before the
        // slots are freed, since freeing puts buffers back into the spare list.
        if (c.kept == 0 && c.paper == 0) {
            for (BYTE *kept : context->spareRaster)
                EXPECT_EQ(kept, nullptr) << c.name << ": the buffers of the other size are given back";
        }
        // Slots are freed in the order they were opened, and the check below relies on that: after
        // three pages the first two buffers are the spares, and after one page the second entry is
        // null.
        for (DWORD slot : slots)
            pls_FreePageSlot(context, slot);
        // The first freed are kept, at most two.
        for (size_t i = 0; i < HST_SPARE_RASTERS; ++i)
            EXPECT_EQ(context->spareRaster[i], i < rasters.size() ? rasters[i] : nullptr) << c.name << " kept " << i;
    }
}

TEST_F(Ring, DensePageFitsEveryLine)
{
    // Random lines do not compress: each takes its raw form, one byte more than the line.
    PageSlot *page = NewPage();
    page->paperId = 5;
    pls_ResolvePageSize(context);
    ASSERT_EQ(pls_AllocRaster(context), 1);
    // One line needs at most 880 bytes and a header byte, so the buffer must hold 881 x 9984 =
    // 8795904 bytes.
    EXPECT_EQ(pls_RasterCapacity(page->bytesPerLine, page->height), (ULONGLONG)(880 + 1) * 9984);
    // The line length goes in low byte first: 880 is 0x0370, so 0x70 and then 0x03.
    std::vector<BYTE> block = {0xA4, 0, 0x02, (BYTE)(880 & 0xFF), (BYTE)(880 >> 8)};
    // A fixed start value gives the same bytes on every run, so a failure can be repeated. The
    // byte is taken from bit 16 upwards because the low bits of such a generator repeat after
    // short periods.
    unsigned x = 7;
    for (int i = 0; i < 880; ++i)
        block.push_back((BYTE)((x = x * 1103515245u + 12345u) >> 16));
    for (int line = 0; line < 9984; ++line)
        ASSERT_EQ(pls_StoreDataBlock(context, block.data(), (DWORD)block.size()), block.size());
    EXPECT_EQ(page->lines, 9984);
    EXPECT_LE(page->rasterBytes, pls_RasterCapacity(880, 9984));
    // The lines alone are 880 x 9984 = 8785920 bytes. Storing more than that is possible only if
    // the raw lines are there with their header bytes.
    EXPECT_GT(page->rasterBytes, 880u * 9984) << "the lines are stored in full, not dropped";
    // The return value is still the full block size, so a caller that advances by it gets past
    // surplus lines and does not stall on them.
    EXPECT_EQ(pls_StoreDataBlock(context, block.data(), (DWORD)block.size()), block.size());
    EXPECT_EQ(page->lines, 9984) << "a block past the last line is consumed and not stored";
}

// A job of pages on one identifier, bitmaps of their own.
struct JobCase {
    const char *name;
    DWORD copies, qty;
    BOOL duplex;
    BYTE mediaType, slipSheet;
    std::vector<BYTE> papers;  // paper identifier per page (255: 20 x 30 mm custom)
    BYTE orientation;
};

// The expected slots come from the writer's own model, so a row needs only the job's settings. The
// copies field of a slot stops at 255, hence 600 copies as 255, 255 and 90. Rows with 255 as paper
// use a small custom page, which keeps the long jobs cheap.
TEST_F(Ring, CopiesCollationSlipSheetsAndDuplexAsThePrinterMustPrint)
{
    const JobCase cases[] = {
        {"one page", 1, 1, FALSE, 0, 0, {5}, 0},
        {"copies in the slot", 3, 1, FALSE, 0, 0, {5, 5}, 0},
        {"600 copies: 255 in the slot, then 255 and 90", 600, 1, FALSE, 0, 0, {255}, 0},
        {"QTY 3 with four pages: two passes from the files", 1, 3, FALSE, 0, 0, {5, 10, 255, 5}, 0},
        {"more pages than the ring holds", 1, 1, FALSE, 0, 0, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 0},
        {"QTY with more pages than the ring holds", 1, 2, FALSE, 0, 0, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 0},
        {"slip sheet blank", 1, 1, FALSE, 2, 1, {255, 255}, 0},
        {"slip sheet copy", 1, 1, FALSE, 2, 2, {255, 255}, 0},
        {"slip sheets with copies replay the pair", 3, 1, FALSE, 2, 1, {255, 255}, 0},
        {"slip sheets with QTY", 1, 2, FALSE, 2, 2, {255, 255}, 0},
        {"transparency media without slip sheets", 1, 1, FALSE, 2, 0, {255}, 0},
        {"media above 2 is sent as 0", 1, 1, FALSE, 4, 0, {255}, 0},
        {"duplex class 1: 2, 1, 3", 1, 1, TRUE, 0, 0, {5, 5, 5}, 0},
        {"duplex class 2: 2, 4, 1, 3", 1, 1, TRUE, 0, 0, {2, 2, 2, 2}, 1},
        {"duplex class 2, five pages", 1, 1, TRUE, 0, 0, {2, 2, 2, 2, 2}, 1},
        {"duplex class 2, three pages", 1, 1, TRUE, 0, 0, {2, 2, 2}, 1},
        {"duplex with a change of paper", 1, 1, TRUE, 0, 0, {5, 10, 10, 5}, 0},
        {"duplex class 2 group cut by a change of paper", 1, 1, TRUE, 0, 0, {2, 2, 2, 11}, 1},
        {"duplex class 0 pages go alone", 1, 1, TRUE, 0, 0, {14, 14}, 0},
        {"duplex with QTY", 1, 2, TRUE, 0, 0, {5, 5, 5}, 0},
        {"duplex custom size", 1, 1, TRUE, 0, 0, {255, 255}, 0},
    };
    for (const JobCase &c : cases) {
        std::vector<Bitmap> bitmaps;
        std::vector<PswPage> pages;
        // All bitmaps are made before the first page refers to one, because a growing vector may
        // move its elements. Custom pages get a smaller bitmap: 20 x 30 mm round up to 512 x 768
        // dots, which leaves room for 500 x 700.
        for (size_t i = 0; i < c.papers.size(); ++i)
            bitmaps.emplace_back(c.papers[i] == 255 ? 500 : 900, c.papers[i] == 255 ? 700 : 1200, (unsigned)i);
        for (size_t i = 0; i < c.papers.size(); ++i) {
            // Pages alternate between raw and encoded data, so a job of two or more pages takes
            // both input forms through the same ring.
            PswPage p = Page(bitmaps[i], c.papers[i], i % 2 ? PSW_COMPRESSION_ENCODED : PSW_COMPRESSION_RAW,
                             c.orientation);
            if (c.papers[i] == 255) {
                p.customWidth = 20;
                p.customHeight = 30;
                p.customUnit = 1;
            }
            pages.push_back(p);
        }
        PswJob job = {};
        job.name = "job";
        job.copies = c.copies;
        job.qty = c.qty;
        job.duplex = c.duplex;
        job.mediaType = c.mediaType;
        job.slipSheet = c.slipSheet;
        job.pages = pages.data();
        job.pageCount = (DWORD)pages.size();
        bool stuck = false;
        std::vector<Sent> sent = RunStream(context, JobStream(job), 100000, &stuck);
        EXPECT_FALSE(stuck) << c.name;
        // An ASSERT that fails inside Expect returns only from Expect, so the checks for leftovers
        // below still run for this case.
        Expect(c.name, job, sent);
        EXPECT_EQ(TempFiles(), 0) << c.name << ": temporary files are gone after the last pass";
        EXPECT_EQ(pls_CountFreeSlots(context), HST_PAGE_RING) << c.name;
        EXPECT_EQ(context->replayBusy, 0) << c.name;
        EXPECT_EQ(Replies(), "") << c.name;
    }
}

// Duplex jobs with copies, which the writer does not model: the pages sent, as
// (page, copies, side, source).
TEST_F(Ring, DuplexWithCopies)
{
    // The page is a zero-based index into the case's papers, and the rows stand in the order of
    // sending. In a pair the second page goes first with side 1, and the first page follows with
    // side 2 and source 64.
    struct Slot {
        int page;
        int copies;
        int side;
        int source;
    };
    struct Case {
        const char *name;
        DWORD copies;
        std::vector<BYTE> papers;
        std::vector<Slot> want;
    };
    // Copies of a pair are made by sending the whole pair again, each slot with a copy count of 1:
    // two copies of pages 0 and 1 give 1, 0, 1, 0. A page that goes alone carries the count
    // itself, and 300 copies become 255 and 45 before the next page is sent.
    const Case cases[] = {
        {"a pair replayed as a collated pass", 2, {5, 5}, {{1, 1, 1, 1}, {0, 1, 2, 64}, {1, 1, 1, 1}, {0, 1, 2, 64}}},
        {"a single class-0 page takes the copies", 3, {14}, {{0, 3, 0, 1}}},
        {"a lone page of an open pair at job end", 3, {5}, {{0, 3, 0, 1}}},
        {"a change of paper sends the first page alone",
         2,
         {5, 10, 10},
         {{0, 2, 0, 1}, {2, 1, 1, 1}, {1, 1, 2, 64}, {2, 1, 1, 1}, {1, 1, 2, 64}}},
        {"a class-0 page after a change of paper is not paired with a sent page",
         2,
         {5, 14, 5, 5},
         {{0, 2, 0, 1}, {1, 2, 0, 1}, {3, 1, 1, 1}, {2, 1, 2, 64}, {3, 1, 1, 1}, {2, 1, 2, 64}}},
        {"300 copies of a page on another paper than its follower",
         300,
         {5, 14},
         {{0, 255, 0, 1}, {0, 45, 0, 1}, {1, 255, 0, 1}, {1, 45, 0, 1}}},
    };
    for (const Case &c : cases) {
        std::vector<Bitmap> bitmaps;
        std::vector<PswPage> pages;
        for (size_t i = 0; i < c.papers.size(); ++i)
            bitmaps.emplace_back(640, 800, (unsigned)i + 11);
        for (size_t i = 0; i < c.papers.size(); ++i)
            pages.push_back(Page(bitmaps[i], c.papers[i]));
        PswJob job = {};
        job.copies = c.copies;
        job.qty = 1;
        job.duplex = TRUE;
        job.pages = pages.data();
        job.pageCount = (DWORD)pages.size();
        bool stuck = false;
        std::vector<Sent> sent = RunStream(context, JobStream(job), 4096, &stuck);
        EXPECT_FALSE(stuck) << c.name;
        // The counts must agree before the loop, which indexes the wanted slots by the position of
        // the sent ones.
        ASSERT_EQ(sent.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < sent.size(); ++i) {
            const Slot &w = c.want[i];
            const PageSlot &h = sent[i].head;
            // The page is known by its first lines.
            std::vector<BYTE> expect((size_t)h.bytesPerLine * h.height, 0);
            // A bitmap row of 640 dots is 80 bytes, copied to the left edge of a longer page line;
            // the rest stays zero. Papers added to the table must be at least 640 dots wide and
            // 800 lines high, or these copies run past the expected page.
            for (DWORD r = 0; r < 800; ++r)
                std::memcpy(&expect[(size_t)r * h.bytesPerLine], &bitmaps[w.page].bits[(size_t)r * 80], 80);
            EXPECT_TRUE(sent[i].bitmap == expect) << c.name << " slot " << i << " is page " << w.page;
            EXPECT_EQ(h.copies, w.copies) << c.name << " slot " << i;
            EXPECT_EQ(h.side, w.side) << c.name << " slot " << i;
            EXPECT_EQ(h.source, w.source) << c.name << " slot " << i;
        }
        EXPECT_EQ(TempFiles(), 0) << c.name;
        EXPECT_EQ(pls_CountFreeSlots(context), HST_PAGE_RING) << c.name;
    }
}

// A QTY 2 job of three pages whose temporary files fail in one way or another.
TEST_F(Ring, FailedTemporaryFilesEndTheReplayWithTheirStatus)
{
    // The first pass sends three slots whatever happens to the files. A file that could not be
    // made or written leaves no second pass at all, so the count stays 3. When reading page 2
    // fails, pages 0 and 1 have already been replayed, which makes 3 + 2 = 5.
    struct Case {
        const char *name;
        int fault;  // 0 create, 1 write, 2 short write, 3 read
        const char *file;
        size_t sent;  // slots sent: the first pass, and what a replay made before the fault
    };
    const Case cases[] = {
        {"file cannot be made: no pass without the page", 0, "temp0001", 3},
        {"write fails", 1, "temp0002", 3},
        {"short write", 2, "temp0000", 3},
        {"read back fails in the pass", 3, "temp0002", 5},
    };
    for (const Case &c : cases) {
        std::vector<Bitmap> bitmaps;
        std::vector<PswPage> pages;
        for (int i = 0; i < 3; ++i)
            bitmaps.emplace_back(640, 400, (unsigned)i);
        for (int i = 0; i < 3; ++i)
            pages.push_back(Page(bitmaps[i], 5));
        PswJob job = {};
        job.copies = 1;
        job.qty = 2;
        job.pages = pages.data();
        job.pageCount = 3;
        std::u16string file = brtest::W(c.file);
        if (c.fault == 0)
            plt_FailCreateFile(file.c_str(), 1, ERROR_DISK_FULL);
        else if (c.fault == 1)
            plt_FailWriteFile(file.c_str(), 1, PLT_WRITE_FAIL);
        else if (c.fault == 2)
            plt_FailWriteFile(file.c_str(), 1, PLT_WRITE_SHORT_TRUE, 10);
        else
            plt_FailReadFile(file.c_str(), 1);
        bool stuck = false;
        std::vector<Sent> sent = RunStream(context, JobStream(job), 65536, &stuck);
        EXPECT_FALSE(stuck) << c.name;
        // A fault still pending would mean that the named file was never used in that way, and the
        // case would have tested an undisturbed job.
        EXPECT_EQ(plt_PendingFileFaults(), 0) << c.name;
        EXPECT_EQ(sent.size(), c.sent) << c.name;
        std::string replies = Replies();
        // The text is searched for, not compared whole, so other replies may stand around it.
        EXPECT_NE(replies.find("@PJL USTATUS DEVICE\r\nCODE=32002\r\nONLINE=TRUE\r\n\f"), std::string::npos)
            << c.name << ": " << replies;
        EXPECT_EQ(TempFiles(), 0) << c.name;
        // The failed replay must leave its state at rest and its slots free, because the same
        // context runs the next job without being reset.
        EXPECT_EQ(context->replayBusy, 0) << c.name;
        EXPECT_EQ(context->replayState, 0) << c.name;
        EXPECT_EQ(pls_CountFreeSlots(context), HST_PAGE_RING) << c.name;

        // The next job is collated in full.
        std::vector<Sent> again = RunStream(context, JobStream(job), 65536, &stuck);
        // Three pages in two passes make six slots. The empty reply after it shows that the
        // failure is not reported again for a job that went well.
        EXPECT_EQ(again.size(), 6u) << c.name << ": the next job";
        EXPECT_EQ(Replies(), "") << c.name;
    }
}

TEST_F(Ring, TemporaryFilesAreCheckedWhenReadBack)
{
    PageSlot *page = NewPage();
    page->paperId = 5;
    pls_ResolvePageSize(context);
    ASSERT_EQ(pls_AllocRaster(context), 1);
    pls_FillBlankLines(context, 100);
    ASSERT_EQ(pls_WritePageTempFile(context, page, 0), 1);
    // A leftover error code is planted so that the second write cannot succeed or fail by what an
    // earlier call left in the thread's last error.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(pls_WritePageTempFile(context, page, 0), 1) << "a file of this handle's own is replaced";

    struct Case {
        const char *name;
        // The offsets are byte positions in the record at the start of the file. If that record's
        // layout changes they have to follow, or a patch lands in another field and the case tests
        // something else.
        DWORD offset;
        std::vector<BYTE> bytes;  // written over the file at offset; empty: the file is cut there
    };
    const Case cases[] = {
        {"width beyond the limit", 16, {0xFF, 0xFF}},
        {"bytes per line not the width's", 52, {1, 0}},
        {"more lines than the height", 54, {0xFF, 0xFF}},
        {"more raster bytes than the file holds", 48, {0xFF, 0xFF, 0, 0}},
        {"job index outside the ring", 37, {9}},
        {"file cut inside the raster", 60, {}},
        {"file cut inside the record", 20, {}},
    };
    for (const Case &c : cases) {
        // The file is written anew for each case, as the one before has left it damaged. File 0
        // stays untouched for the good read at the end.
        ASSERT_EQ(pls_WritePageTempFile(context, page, 1), 1);
        WCHAR path[96];
        wsprintfW(path, TEXT("%s\\temp0001.tmp"), context->tempFolder);
        // Opening without sharing works only if the writer has closed its own handle, and the
        // existing content is kept so that a single field can be changed.
        HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        SetFilePointer(f, (LONG)c.offset, NULL, FILE_BEGIN);
        DWORD n = 0;
        // With no bytes given, the file is cut at the pointer just set; otherwise the bytes
        // replace what stands there.
        if (c.bytes.empty())
            SetEndOfFile(f);
        else
            WriteFile(f, c.bytes.data(), (DWORD)c.bytes.size(), &n, NULL);
        // The handle must be closed before the read below, since it shares the file with nobody.
        CloseHandle(f);
        PageSlot back = {};
        EXPECT_EQ(pls_ReadPageTempFile(context, &back, 1, TRUE), 0) << c.name;
        // A refused file leaves no buffer behind, so the caller has nothing to free after a
        // failure.
        EXPECT_EQ(back.raster, nullptr) << c.name;
    }
    PageSlot back = {};
    // The last argument asks for the file to be deleted after reading, which the failing read at
    // the end confirms. The buffer now belongs to this test and is freed with hst_Free.
    ASSERT_EQ(pls_ReadPageTempFile(context, &back, 0, TRUE), 1);
    EXPECT_EQ(back.lines, 100);
    EXPECT_EQ(back.rasterBytes, page->rasterBytes);
    EXPECT_EQ(std::memcmp(back.raster, page->raster, page->rasterBytes), 0);
    hst_Free(back.raster);
    EXPECT_EQ(pls_ReadPageTempFile(context, &back, 0, FALSE), 0) << "deleted when asked";
}

TEST_F(Ring, EachHandleHasItsOwnTemporaryFolder)
{
    HostContext *other = hst_NewContext(nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    PageSlot *page = NewPage();
    pls_ResolvePageSize(context);
    ASSERT_EQ(pls_AllocRaster(context), 1);
    ASSERT_EQ(pls_WritePageTempFile(context, page, 0), 1);
    // The same page and the same file number go through the second handle, so only separate
    // folders keep the two files from overwriting each other.
    ASSERT_EQ(pls_WritePageTempFile(other, page, 0), 1);
    EXPECT_NE(std::u16string(context->tempFolder), std::u16string(other->tempFolder));
    // The name is copied first because the original lives in the context that the next line frees.
    std::u16string folder = other->tempFolder;
    EXPECT_TRUE(hst_FreeContext(other));
    // Windows does not remove a directory that still holds files, so a missing folder also shows
    // that the page file in it was deleted.
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder goes with its handle";
    PageSlot back = {};
    ASSERT_EQ(pls_ReadPageTempFile(context, &back, 0, TRUE), 1) << "the other handle left this one's file alone";
    hst_Free(back.raster);
}

} // namespace
