// The page-stream parser: the same job cut at every chunk size gives the same
// pages, commands split across calls, the byte code's edge cases, a full ring,
// refused data blocks and jobs cut off in their middle.
#include "pls_testing.h"

#include <atomic>
#include <cstring>
#include <thread>

using namespace plstest;

namespace {

// Bytes of a stream built by hand.
struct Bytes {
    std::vector<BYTE> b;
    Bytes &Text(const char *t)
    {
        b.insert(b.end(), t, t + std::strlen(t));
        return *this;
    }
    Bytes &Raw(std::initializer_list<int> v)
    {
        for (int x : v)
            b.push_back((BYTE)x);
        return *this;
    }
    Bytes &Uel() { return Text("\x1b%-12345X"); }
    // PJL job and the switch to the byte code, then begin job.
    Bytes &Job() { return Uel().Text("@PJL JOB MODE=PRINTER\r\n@PJL ENTER LANGUAGE=KRDL\r\n").Raw({0x41}); }
    // Begin page on paper identifier 14 (3520 x 4736 dots, 440 bytes a line), begin data, data blocks.
    Bytes &PageData(int compression = 1) { return Raw({0x43, 0x94, 0, 14, 0x9C, 0, compression, 0x51, 0x52}); }
    // A data block in the 2-byte length form.
    Bytes &Block(DWORD length, BYTE fill = 0xFF)
    {
        Raw({0xA4, 0, 0x02, (int)(length & 0xFF), (int)(length >> 8)});
        b.insert(b.end(), length, fill);
        return *this;
    }
    Bytes &EndPage() { return Raw({0x53, 0x44}); }
    Bytes &EndJob() { return Raw({0x42}).Uel().Text("@PJL EOJ\r\n"); }
};

class Parse : public RingFixture {
protected:
    DWORD Feed(const std::vector<BYTE> &b) { return pls_ParseStream(context, b.data(), (DWORD)b.size()); }
    PageSlot *Current() { return context->pages[context->parserPage]; }
};

// Pages of one job sent whole and cut into chunks of every size.
TEST_F(Parse, SameJobAtEveryChunkSizeGivesTheSamePages)
{
    Bitmap a(256, 256, 1), b(300, 200, 2), c(256, 256, 3);
    PswPage pages[4] = {Page(a, 255), Page(b, 255, PSW_COMPRESSION_ENCODED), Page(c, 255, PSW_COMPRESSION_RAW, 1),
                        Page(a, 255, PSW_COMPRESSION_ENCODED)};
    for (PswPage &p : pages) {
        p.customWidth = 100;
        p.customHeight = 110;
        p.customUnit = 2;
    }
    PswJob job = {};
    job.copies = 1;
    job.qty = 2;
    job.pages = pages;
    job.pageCount = 4;
    std::vector<BYTE> stream = JobStream(job);
    // A second job behind the first in the same stream.
    PswJob second = job;
    second.qty = 1;
    second.copies = 300;
    second.pageCount = 1;
    std::vector<BYTE> more = JobStream(second);
    stream.insert(stream.end(), more.begin(), more.end());

    std::vector<Sent> whole = RunStream(context, stream, stream.size());
    ASSERT_EQ(whole.size(), 10u);
    EXPECT_EQ(whole[8].head.job, 1) << "the second job's pages carry their job";
    EXPECT_EQ(whole[0].head.job, 0);
    std::vector<size_t> chunks;
    for (size_t n = 1; n <= 20; ++n)
        chunks.push_back(n);
    for (size_t n : {31u, 64u, 100u, 511u, 512u, 513u, 4096u, 65536u})
        chunks.push_back(n);
    for (size_t chunk : chunks) {
        context->parserJob = 0;
        bool stuck = false;
        std::vector<Sent> cut = RunStream(context, stream, chunk, &stuck);
        EXPECT_FALSE(stuck) << chunk;
        ASSERT_EQ(cut.size(), whole.size()) << "chunk " << chunk;
        for (size_t i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(std::memcmp(&cut[i].head, &whole[i].head, sizeof(PageSlot)), 0) << "chunk " << chunk << " slot "
                                                                                       << i;
            EXPECT_TRUE(cut[i].bitmap == whole[i].bitmap) << "chunk " << chunk << " slot " << i;
        }
        EXPECT_LE(context->carryLength, 9u) << chunk << ": at most the last universal exit waits for its line";
        pls_FreeCarry(context);
    }
}

// Calls larger than the buffer kept for merging: the bytes carried from the
// last call are parsed with the head of the next, the rest in its own bytes.
TEST_F(Parse, LargeCallsAfterCarriedBytesGiveTheSamePages)
{
    Bitmap a(2000, 600, 4), b(1600, 500, 5);
    PswPage pages[3] = {Page(a, 255), Page(b, 255), Page(a, 255, PSW_COMPRESSION_ENCODED)};
    for (PswPage &p : pages) {
        p.customWidth = 100;
        p.customHeight = 110;
        p.customUnit = 2;
    }
    PswJob job = {};
    job.copies = 1;
    job.qty = 1;
    job.pages = pages;
    job.pageCount = 3;
    std::vector<BYTE> stream = JobStream(job);
    ASSERT_GT(stream.size(), 2u * 65536) << "the job spans several large calls";
    std::vector<Sent> whole = RunStream(context, stream, stream.size());
    ASSERT_EQ(whole.size(), 3u);
    // Sizes just above the kept buffer, one for each place a call can end in
    // a line's data block (so that some calls end inside a block's header),
    // and a few larger ones.
    std::vector<size_t> chunks = {100003u, 262147u, 1000001u};
    for (size_t n = 65537; n < 65537 + 260; ++n)
        chunks.push_back(n);
    for (size_t chunk : chunks) {
        context->parserJob = 0;
        bool stuck = false;
        std::vector<Sent> cut = RunStream(context, stream, chunk, &stuck);
        EXPECT_FALSE(stuck) << chunk;
        ASSERT_EQ(cut.size(), whole.size()) << "chunk " << chunk;
        for (size_t i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(std::memcmp(&cut[i].head, &whole[i].head, sizeof(PageSlot)), 0) << "chunk " << chunk << " slot "
                                                                                       << i;
            EXPECT_TRUE(cut[i].bitmap == whole[i].bitmap) << "chunk " << chunk << " slot " << i;
        }
        EXPECT_LE(context->mergeCapacity, 65536u) << chunk << ": no buffer of a call's size is kept";
        pls_FreeCarry(context);
    }
}

TEST_F(Parse, CommandsSplitAcrossCallsAreCarriedOver)
{
    Bytes head;
    head.Job().PageData();
    ASSERT_EQ(Feed(head.b), head.b.size());
    Bytes block;
    block.Block(100);
    // Every cut of a data block: the first call takes all, the second stores it.
    for (size_t cut = 1; cut < block.b.size(); ++cut) {
        WORD lines = Current()->lines;
        std::vector<BYTE> first(block.b.begin(), block.b.begin() + cut), rest(block.b.begin() + cut, block.b.end());
        EXPECT_EQ(Feed(first), first.size()) << cut;
        EXPECT_EQ(Current()->lines, lines) << cut << ": nothing stored yet";
        EXPECT_EQ(context->carryLength, cut) << cut;
        EXPECT_EQ(Feed(rest), rest.size()) << cut;
        EXPECT_EQ(Current()->lines, lines + 1) << cut;
        EXPECT_EQ(context->carryLength, 0u) << cut;
    }
}

// Blocks and attributes one at a time on a fresh page: bytes taken and lines stored.
TEST_F(Parse, ByteCodeEdgeCases)
{
    struct Case {
        const char *name;
        std::vector<int> code;  // after the page's data-blocks operator
        DWORD used;             // bytes used (the rest waits in the carry-over)
        WORD lines;
        INT op;                 // operator afterwards
    };
    const Case cases[] = {
        {"form nibble 0 skipped as 3 bytes", {0xA4, 0, 0x00, 0xA4, 0, 0x01, 1, 0x80}, 8, 1, 0x52},
        {"form nibbles 6 to 15 skipped as 3", {0xA4, 0, 0x36, 0xA4, 0, 0x1F}, 6, 0, 0x52},
        {"length 0 in the 2-byte form takes 6 bytes", {0xA4, 0, 0x02, 0, 0, 0x55, 0xA4, 0, 0x01, 1, 0xFF}, 11, 2, 0x52},
        {"4-byte form", {0xA4, 0, 0x04, 2, 0, 0, 0, 0xF0, 0x0F}, 9, 1, 0x52},
        {"a block short of its data waits", {0xA4, 0, 0x02, 3, 0, 0xF0, 0x0F}, 0, 0, 0x52},
        {"a header short of its length waits", {0xA4, 0, 0x04, 2, 0}, 0, 0, 0x52},
        {"form 5 is the 4-byte form", {0xA4, 0, 0x05, 1, 0, 0, 0, 0xF0}, 8, 1, 0x52},
        {"form 3 is the 2-byte form", {0xA4, 0, 0x03, 1, 0, 0xF0}, 6, 1, 0x52},
        {"a tag of another operator is one byte and clears the operator", {0xB1, 0xA4, 0, 0x01, 1, 0xFF}, 6, 0, 0},
        {"blank lines past the height fill the page and stop", {0x54, 0xB1, 0, 0xFF, 0xFF}, 5, 4736, 0x54},
        {"blank lines", {0x54, 0xB1, 0, 10, 0}, 5, 10, 0x54},
        {"an unknown byte is skipped", {0x07, 0x99, 0x52, 0xA4, 0, 0x01, 1, 0xFF}, 8, 1, 0x52},
        {"a lone ESC is skipped", {0x1B, 0xA4, 0, 0x01, 1, 0xFF}, 6, 1, 0x52},
    };
    for (const Case &c : cases) {
        Bytes s;
        s.Job().PageData();
        ASSERT_EQ(Feed(s.b), s.b.size()) << c.name;
        std::vector<BYTE> code(c.code.begin(), c.code.end());
        EXPECT_EQ(Feed(code), code.size()) << c.name << ": all taken, an incomplete command carried over";
        EXPECT_EQ(context->carryLength, code.size() - c.used) << c.name;
        ASSERT_NE(Current(), nullptr) << c.name;
        EXPECT_EQ(Current()->lines, c.lines) << c.name;
        EXPECT_EQ(context->currentOperator, c.op) << c.name;
        Bytes end;
        end.Uel();
        Feed(end.b);
        EXPECT_EQ(pls_CountFreeSlots(context), HST_PAGE_RING) << c.name << ": a page cut off is dropped";
        pls_FreeAllPages(context);
        pls_FreeCarry(context);
        for (HostJobRecord *&job : context->jobs) {
            pjl_FreeJobRecord(job);
            job = nullptr;
        }
        context->parserJob = 0;
    }
}

TEST_F(Parse, AttributesAndNesting)
{
    Bytes s;
    s.Job().Raw({0x81, 0, 1, 0x41, 0x43, 0x91, 0, 1, 0x92, 0, 2, 0x93, 0, 1, 0x94, 0, 99, 0x95, 0, 0x34, 0x08, 0xA2,
                 0x0B, 0x96, 0, 2, 0x97, 0, 5, 0, 6, 0, 0x9C, 0, 3});
    ASSERT_EQ(Feed(s.b), s.b.size());
    HostJobRecord *job = pjl_CurrentJob(context);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->strict, 1);
    EXPECT_EQ(context->nesting, 2) << "a second begin job inside a job is ignored";
    PageSlot *page = Current();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->orientation, 1);
    EXPECT_EQ(page->source, 1);
    EXPECT_EQ(page->attr93, 1);
    EXPECT_EQ(page->paperId, 2) << "an identifier that is no key of the map is not kept";
    EXPECT_EQ(page->customWidth, 2100);
    EXPECT_EQ(page->customHeight, 2978);
    EXPECT_EQ(page->customUnit, 2);
    EXPECT_EQ(page->attr97a, 5);
    EXPECT_EQ(page->attr97b, 6);
    EXPECT_EQ(page->compression, 3);
    EXPECT_EQ(page->one22, 1);
    EXPECT_EQ(page->one24, 1);
    EXPECT_EQ(page->copies, 1);
    EXPECT_EQ(page->job, 0);

    // The operator is still that of the page attributes: a custom size in
    // landscape. A second data section must not swap its sides back.
    Bytes t;
    t.Raw({0x94, 0, 255, 0x51, 0x53, 0x51, 0x53});
    ASSERT_EQ(Feed(t.b), t.b.size());
    EXPECT_EQ(page->paperCode, 49);
    EXPECT_EQ(page->width, 7040);
    EXPECT_EQ(page->height, 4992);
    // Page end fills the lines; a page without a data section is a blank page of its paper.
    Bytes v;
    v.Raw({0x44, 0x43, 0x44});
    ASSERT_EQ(Feed(v.b), v.b.size());
    EXPECT_EQ(context->pages[0]->lines, 4992);
    EXPECT_LE(context->pages[0]->rasterBytes, pls_RasterCapacity(context->pages[0]->bytesPerLine, 4992));
    EXPECT_EQ(context->pages[0]->ready, 1);
    ASSERT_NE(context->pages[1], nullptr);
    EXPECT_EQ(context->pages[1]->paperCode, 5);
    EXPECT_EQ(context->pages[1]->lines, 4992);
    EXPECT_EQ(context->pages[1]->ready, 1);
}

TEST_F(Parse, FullRingHoldsTheStreamBack)
{
    Bytes s;
    s.Job();
    for (int i = 0; i < HST_PAGE_RING; ++i)
        s.PageData().Block(10).EndPage();
    size_t before = s.b.size();
    s.PageData().Block(10).EndPage();
    EXPECT_EQ(Feed(s.b), before) << "the begin page that finds the ring full is not taken";
    EXPECT_EQ(context->carryLength, 0u);
    std::vector<BYTE> rest(s.b.begin() + before, s.b.end());
    EXPECT_EQ(Feed(rest), 0u);
    std::vector<Sent> sent;
    Drain(context, sent);
    EXPECT_EQ(sent.size(), 10u);
    EXPECT_EQ(Feed(rest), rest.size());

    // With a slip sheet a page needs two free slots.
    HostJobRecord *job = pjl_CurrentJob(context);
    job->slipSheet = 1;
    Bytes t;
    for (int i = 0; i < 4; ++i)
        t.PageData().Block(10).EndPage();
    size_t slipBefore = t.b.size();
    t.PageData();
    EXPECT_EQ(Feed(t.b), slipBefore) << "one slot free of ten is too few for a page and its slip sheet";
}

TEST_F(Parse, OversizedBlockIsRefusedAsItStreams)
{
    Bytes s;
    s.Job().PageData();
    ASSERT_EQ(Feed(s.b), s.b.size());
    // 20 MB claimed in the 4-byte form: passed over in pieces, never buffered.
    const DWORD claimed = 20u * 1000 * 1000;
    Bytes h;
    h.Raw({0xA4, 0, 0x04, (int)(claimed & 0xFF), (int)((claimed >> 8) & 0xFF), (int)((claimed >> 16) & 0xFF),
           (int)(claimed >> 24)});
    ASSERT_EQ(Feed(h.b), h.b.size());
    std::vector<BYTE> piece(1 << 20, 0x1B);
    for (DWORD left = claimed; left;) {
        DWORD n = left < piece.size() ? left : (DWORD)piece.size();
        ASSERT_EQ(pls_ParseStream(context, piece.data(), n), n);
        ASSERT_LE(context->carryLength, 8u) << "nothing of the block is held";
        left -= n;
    }
    EXPECT_EQ(Current()->lines, 0) << "the block is not stored";
    Bytes next;
    next.Block(440, 0x81);
    ASSERT_EQ(Feed(next.b), next.b.size());
    EXPECT_EQ(Current()->lines, 1) << "the stream goes on after the block";

    // Encoded lines are refused above one byte more than the line.
    Bytes e;
    e.EndPage().PageData(3).Block(442).Block(441);
    ASSERT_EQ(Feed(e.b), e.b.size());
    EXPECT_EQ(Current()->lines, 1);
    EXPECT_EQ(Current()->rasterBytes, 441u);
}

TEST_F(Parse, UniversalExitInsideARefusedBlockEndsIt)
{
    Bytes s;
    s.Job().PageData().Raw({0xA4, 0, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}).Raw({1, 2, 3});
    s.Uel().Text("@PJL EOJ\r\n");
    Bytes next;
    next.Job().PageData().Block(440).EndPage().EndJob();
    s.b.insert(s.b.end(), next.b.begin(), next.b.end());
    for (size_t chunk : {1u, 5u, 4096u}) {
        bool stuck = false;
        std::vector<Sent> sent = RunStream(context, s.b, chunk, &stuck);
        EXPECT_FALSE(stuck);
        ASSERT_EQ(sent.size(), 1u) << chunk << ": the second job's page";
        EXPECT_EQ(sent[0].head.lines, 4736);
        EXPECT_EQ(context->streamMode, HST_MODE_PJL);
        EXPECT_EQ(pls_CountFreeSlots(context), HST_PAGE_RING);
        context->parserJob = 0;
    }
}

TEST_F(Parse, JobCutOffInItsMiddleLetsGoOfItsPages)
{
    struct Case {
        const char *name;
        const char *pjl;  // settings of the cut-off job
        int pagesBefore;  // whole pages before the cut
        size_t sent;      // pages of the cut-off job sent
    };
    const Case cases[] = {
        {"cut inside a page", "", 1, 1},
        {"cut in a duplex pair waiting for its partner", "@PJL SET DUPLEX=ON\r\n", 1, 1},
        {"cut with collated copies pending", "@PJL SET QTY=3\r\n", 2, 2},
        {"cut in an open pair of duplex copies", "@PJL SET DUPLEX=ON\r\n@PJL SET COPIES=4\r\n", 1, 1},
    };
    for (const Case &c : cases) {
        Bytes s;
        s.Uel().Text("@PJL JOB MODE=PRINTER\r\n").Text(c.pjl).Text("@PJL ENTER LANGUAGE=KRDL\r\n").Raw({0x41});
        for (int i = 0; i < c.pagesBefore; ++i)
            s.Raw({0x43, 0x94, 0, 5, 0x51, 0x52}).Block(100).EndPage();
        s.PageData().Block(100);
        s.Uel().Text("@PJL EOJ\r\n@PJL SET QTY=1\r\n@PJL SET DUPLEX=OFF\r\n@PJL SET COPIES=1\r\n");
        Bytes next;
        next.Job().PageData().Block(440, 0x0F).EndPage().EndJob();
        s.b.insert(s.b.end(), next.b.begin(), next.b.end());
        bool stuck = false;
        std::vector<Sent> sent = RunStream(context, s.b, 64, &stuck);
        EXPECT_FALSE(stuck) << c.name;
        ASSERT_EQ(sent.size(), c.sent + 1) << c.name;
        for (size_t i = 0; i < c.sent; ++i)
            EXPECT_EQ(sent[i].head.job, 0) << c.name;
        EXPECT_EQ(sent.back().head.job, 1) << c.name << ": the next job parses cleanly";
        EXPECT_EQ(sent.back().head.paperCode, 13) << c.name;
        EXPECT_EQ(pls_CountFreeSlots(context), HST_PAGE_RING) << c.name;
        EXPECT_EQ(context->replayBusy, 0) << c.name;
        context->parserJob = 0;
        Replies();
    }
}

// The worker takes pages on a thread of its own while the parser fills the
// ring, replays included: the pages come out as with one thread.
TEST_F(Parse, WorkerOnItsOwnThreadSeesTheSamePages)
{
    Bitmap a(256, 256, 4), b(256, 256, 5);
    PswPage pages[3] = {Page(a, 5), Page(b, 5), Page(a, 14)};
    std::vector<BYTE> stream;
    PswJob jobs[3] = {};
    for (PswJob &job : jobs) {
        job.copies = 1;
        job.qty = 1;
        job.pages = pages;
        job.pageCount = 3;
    }
    jobs[0].qty = 3;
    jobs[1].duplex = TRUE;
    jobs[1].copies = 3;
    jobs[2].copies = 400;
    for (const PswJob &job : jobs) {
        std::vector<BYTE> one = JobStream(job);
        stream.insert(stream.end(), one.begin(), one.end());
    }
    // Single thread first: what must come out.
    std::vector<Sent> want;
    for (const PswJob &job : jobs) {
        std::vector<Sent> one = RunStream(context, JobStream(job), 4096);
        want.insert(want.end(), one.begin(), one.end());
    }
    ASSERT_EQ(want.size(), 9u + 7u + 6u);

    std::atomic<bool> done{false};
    std::vector<Sent> got;
    std::thread worker([&] {
        for (;;) {
            bool finished = done.load();
            Drain(context, got);
            if (finished)
                break;
            std::this_thread::yield();
        }
    });
    size_t pos = 0;
    for (int spins = 0; pos < stream.size() && spins < 10000000; ++spins) {
        DWORD n = stream.size() - pos < 3000 ? (DWORD)(stream.size() - pos) : 3000;
        DWORD took = pls_ParseStream(context, stream.data() + pos, n);
        pos += took;
        if (!took)
            std::this_thread::yield();
    }
    done = true;
    worker.join();
    EXPECT_EQ(pos, stream.size());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].head.copies, want[i].head.copies) << i;
        EXPECT_EQ(got[i].head.side, want[i].head.side) << i;
        EXPECT_TRUE(got[i].bitmap == want[i].bitmap) << i;
    }
}

} // namespace
