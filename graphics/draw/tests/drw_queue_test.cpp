// The image queue: its operations table on a queue of its own, holding images
// with their placements (a captured clip path, allocation failures), and the
// flush that sends every held image with ROP 0xCC and its own clip before a
// later path, or drains the queue and fails; with the colour engine bound, the
// flushes of a path and of the page end hand the held series to the engine.
#include "drw_testing.h"

#include "draw/clr.h"
#include "plt/fontobj.h"
#include "plt/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace drwtest;

namespace {

// Movable bits of n bytes of the value, unlocked.
HGLOBAL Bits(size_t n, BYTE value)
{
    // A movable handle is no address, so the fill needs a lock. It is released again before
    // returning, so the handle goes out with no lock held by this helper.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    BYTE *p = static_cast<BYTE *>(GlobalLock(h));
    std::memset(p, value, n);
    GlobalUnlock(h);
    return h;
}

// The header of a true-colour image of the sides at (x, y), scale 1.
ImageHeader RgbHeader(WORD width, WORD height, FLOAT x, FLOAT y)
{
    ImageHeader h{};
    h.x = x;
    h.y = y;
    // The diagonal of the matrix gets the scale; the off-diagonal terms stay 0 from the
    // value-initialisation.
    h.m[0] = h.m[3] = 1;
    h.width = width;
    h.height = height;
    h.maskKind = 1;
    h.sourceKind = 2;
    h.colourKind = 4;
    h.compression = 1;
    h.bitsPerComponent = 8;
    h.attributesInline = 1;
    // Three bytes a pixel with no row padding: 2 x 2 gives 12, the size of the bits in the
    // operations table, and 10 x 10 gives 300.
    h.imageBytes = 3u * width * height;
    return h;
}

// Needs no device: the tests here make their own queue with drw_NewImageQueue and free it
// themselves.
class ImageQueueOps : public brtest::RootFixture {};

// The rows are steps of one scenario, not independent cases: each works on the queue as the rows
// above left it. Three entries are appended, the last and then the first are removed, and e[1]
// remains for the null-argument and drain rows. Moving a row changes what the later ones should
// answer.
TEST_F(ImageQueueOps, TheOperationsTable)
{
    // Taken before the queue and the bits exist, so the comparison at the end covers the queue
    // block as well as what it held.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    ImageQueue *q = nullptr;
    ASSERT_EQ(drw_NewImageQueue(&q), 0);
    QueuedImage *e[3] = {};
    QueuedImage *out = nullptr;
    ImagePlacement place{};
    place.destination = RECTL{1, 2, 3, 4};
    ImageHeader header = RgbHeader(2, 2, 5, 6);
    ImageSeries series{3, 24, 100, 100, 64, 64};
    // Both handles end up owned by entries: bits goes with e[2], while other is refused there,
    // stays with the test, and is attached to e[1] in the drain row.
    HGLOBAL bits = Bits(12, 7), other = Bits(12, 8);
    BYTE *locked = nullptr, *again = nullptr;
    HGLOBAL handle = nullptr;
    // The operations capture by reference, so a row sees the entries and locked pointers that
    // earlier rows stored. Nothing runs while the table is built.
    struct Row {
        const char *what;
        std::function<INT()> op;
        INT answer;
    } rows[] = {
        {"peek on an empty queue", [&] { return drw_PeekQueuedImage(q, 1, &out); }, 1},
        {"remove on an empty queue", [&] { return drw_RemoveQueuedImage(q, reinterpret_cast<QueuedImage *>(q), 1, 1); }, 0},
        {"append three", [&] {
             // The entries are kept in order of appending: e[0] is then the first, e[2] the last,
             // and e[1] the middle one that may not be removed yet.
             for (auto &x : e)
                 x = drw_AppendQueuedImage(q);
             return e[0] && e[1] && e[2] && q->count == 3 ? 0 : -1;
         }, 0},
        {"peek the first", [&] { return drw_PeekQueuedImage(q, 1, &out) == 0 && out == e[0] ? 0 : -1; }, 0},
        {"peek the last", [&] { return drw_PeekQueuedImage(q, 0, &out) == 0 && out == e[2] ? 0 : -1; }, 0},
        {"next of the first", [&] { return drw_NextQueuedImage(q, e[0], &out) == 0 && out == e[1] ? 0 : -1; }, 0},
        {"next of the last", [&] { return drw_NextQueuedImage(q, e[2], &out); }, 1},
        {"remove from the middle", [&] { return drw_RemoveQueuedImage(q, e[1], 1, 1); }, -1},
        {"placement in and out", [&] {
             // Setting copies the record into the entry and getting copies it out, so a
             // whole-record comparison shows that no field is lost. The null clipPath of this
             // placement leaves nothing to free when the drain row replaces it.
             ImagePlacement back{};
             return drw_SetPlacement(e[1], &place) == 0 && drw_GetPlacement(e[1], &back) == 0 &&
                            std::memcmp(&back, &place, sizeof back) == 0 ? 0 : -1;
         }, 0},
        {"header in and out", [&] {
             ImageHeader back{};
             return drw_SetImageHeader(e[1], &header) == 0 && drw_GetImageHeader(e[1], &back) == 0 &&
                            std::memcmp(&back, &header, sizeof back) == 0 ? 0 : -1;
         }, 0},
        {"series in and out", [&] {
             ImageSeries back{};
             // The record belongs to the queue, not to an entry. Width and height come from the
             // third and sixth values of the initialiser, 100 and 64.
             return drw_SetSeriesRecord(q, &series) == 0 && drw_GetSeriesRecord(q, &back) == 0 &&
                            back.width == 100 && back.height == 64 ? 0 : -1;
         }, 0},
        {"lock without bits", [&] { return drw_LockQueuedBits(e[2], &locked, &handle); }, -1},
        {"attach bits", [&] { return drw_AttachQueuedBits(e[2], nullptr, bits); }, 0},
        {"attach other bits", [&] { return drw_AttachQueuedBits(e[2], nullptr, other); }, -1},
        {"lock twice gives one pointer", [&] {
             // The second lock passes null for the handle, which is therefore optional. The first
             // byte being 7, not 8, also shows that the refused attach left the original bits in
             // place.
             return drw_LockQueuedBits(e[2], &locked, &handle) == 0 && drw_LockQueuedBits(e[2], &again, nullptr) == 0 &&
                            locked == again && handle == bits && locked[0] == 7 ? 0 : -1;
         }, 0},
        {"remove the locked last with its bits", [&] { return drw_RemoveQueuedImage(q, e[2], 1, 1); }, 0},
        {"the count follows", [&] { return static_cast<INT>(q->count); }, 2},
        {"remove the first, bits kept", [&] { return drw_RemoveQueuedImage(q, e[0], 0, 0); }, 0},
        {"null arguments", [&] {
             // Each refusal adds 1, so the ten calls must give 10: nine answer -1 and the append
             // answers null. The entry e[1] must survive these calls, because the drain row still
             // uses it.
             INT bad = 0;
             bad += drw_PeekQueuedImage(nullptr, 1, &out) == -1;
             bad += drw_NextQueuedImage(q, nullptr, &out) == -1;
             bad += drw_RemoveQueuedImage(nullptr, e[1], 1, 1) == -1;
             bad += drw_GetPlacement(nullptr, &place) == -1;
             bad += drw_SetImageHeader(e[1], nullptr) == -1;
             bad += drw_LockQueuedBits(nullptr, &locked, nullptr) == -1;
             bad += drw_AttachQueuedBits(e[1], nullptr, nullptr) == -1;
             bad += drw_GetSeriesRecord(nullptr, &series) == -1;
             bad += drw_DrainImageQueue(nullptr) == -1;
             bad += drw_AppendQueuedImage(nullptr) == nullptr;
             return bad;
         }, 10},
        {"drain", [&] {
             // GPTR memory is fixed, so the handle serves directly as the clipPath pointer. With
             // the path and the bits attached, draining has three things to free for this entry:
             // the block itself, its path and its bits.
             ImagePlacement withPath{};
             withPath.clipPath = GlobalAlloc(GPTR, 32);
             drw_SetPlacement(e[1], &withPath);
             drw_AttachQueuedBits(e[1], nullptr, other);
             return drw_DrainImageQueue(q) == 0 && q->count == 0 && !q->first && !q->last ? 0 : -1;
         }, 0},
    };
    // EXPECT lets the remaining rows run after a mismatch; since they share state, the first
    // failing row is the one to look at.
    for (const auto &r : rows)
        EXPECT_EQ(r.op(), r.answer) << r.what;
    drw_FreeImageQueue(&q);
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live) << "every entry, path and bits freed";
}

TEST_F(ImageQueueOps, AllocationFailures)
{
    ImageQueue *q = nullptr;
    // Arms a single failure of the next global allocation: the same call succeeds right
    // afterwards. Out of memory is answered with -2, apart from the -1 for bad arguments, and the
    // caller's pointer stays null.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(drw_NewImageQueue(&q), -2);
    EXPECT_EQ(q, nullptr);
    ASSERT_EQ(drw_NewImageQueue(&q), 0);
    // An append that gets no memory must leave the queue as it was, so the count stays 0 and the
    // queue can still be freed.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(drw_AppendQueuedImage(q), nullptr);
    EXPECT_EQ(q->count, 0u);
    drw_FreeImageQueue(&q);
}

TEST_F(ImageQueueOps, PlacementsByClip)
{
    RECTL dest{10, 20, 110, 220};
    // Not initialised on purpose of the checks below: whatever they read has to be written by the
    // capture.
    ImagePlacement p;
    ASSERT_EQ(drw_CapturePlacement(nullptr, &dest, &p), 0) << "no clip object: held unclipped";
    EXPECT_EQ(p.clip.iDComplexity, DC_TRIVIAL);
    EXPECT_EQ(p.destination.right, 110);
    auto rect = plt_MakeClipRect(RECTL{0, 0, 50, 50});
    ASSERT_TRUE(rect);
    ASSERT_EQ(drw_CapturePlacement(rect.get(), &dest, &p), 0);
    EXPECT_EQ(p.clip.iDComplexity, DC_RECT);
    EXPECT_EQ(p.clip.rclBounds.right, 50);
    // A rectangular clip is described by its bounds alone, so no path block is allocated and there
    // is none to free.
    EXPECT_EQ(p.clipPath, nullptr);
    // Two separate rectangles cannot be expressed by one bounds rectangle, so the capture has to
    // keep the path itself; the count of 2 matches the two figures.
    auto path = plt_MakePath({Rectangle(0, 0, 40, 40), Rectangle(60, 0, 100, 40)});
    auto complex = plt_MakeClipPath(path.get());
    ASSERT_TRUE(complex);
    ASSERT_EQ(drw_CapturePlacement(complex.get(), &dest, &p), 0);
    EXPECT_NE(p.clipPath, nullptr);
    EXPECT_EQ(p.clipPathCount, 2);
    EXPECT_EQ(plt_LivePathCount(), 0u) << "the engine's path is deleted";
    // This placement was never given to a queue entry, so the captured path still belongs to the
    // test. Once set on an entry, it is freed with that entry.
    GlobalFree(p.clipPath);
    // A copy, so the real clip object keeps its valid complexity. The value 9 is none of the DC_
    // constants and must be refused, as must a missing destination, whereas a missing clip is
    // allowed.
    CLIPOBJ odd = *rect;
    odd.iDComplexity = 9;
    EXPECT_EQ(drw_CapturePlacement(&odd, &dest, &p), -1);
    EXPECT_EQ(drw_CapturePlacement(nullptr, nullptr, &p), -1);
}

// Works on the queue that opening the device creates, so the tests go through the drawing entry
// points and can look at the calls sent out.
class ImageFlush : public DrawFixture {
protected:
    void SetUp() override
    {
        DrawFixture::SetUp();
        Open();
        ASSERT_NE(pdev_->imageQueue, nullptr);
    }
    // Holds an image of w x h under the clip at (x, y).
    void Hold(CLIPOBJ *clip, WORD w, WORD h, LONG x, LONG y)
    {
        ImageHeader header = RgbHeader(w, h, static_cast<FLOAT>(x), static_cast<FLOAT>(y));
        // Right and bottom are exclusive: a 10 x 10 image at (5, 5) gets the destination (5,
        // 5)-(15, 15).
        RECTL dest{x, y, x + w, y + h};
        // On success the queue takes the bits over, so nothing is freed here; the flush or the
        // drain does it.
        HGLOBAL bits = Bits(header.imageBytes, 0x80);
        ASSERT_EQ(drw_QueueImage(pdev_, clip, &dest, &header, bits, nullptr), 0);
    }
};

TEST_F(ImageFlush, HeldImagesGoOutInOrderWithTheirOwnClipBeforeAPath)
{
    auto rect = plt_MakeClipRect(RECTL{0, 0, 8, 8});
    ASSERT_TRUE(rect);
    // Counted after the clip object is made, so the difference at the end concerns just what
    // holding and flushing allocate.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    Hold(rect.get(), 10, 10, 5, 5);
    Hold(nullptr, 20, 10, 50, 60);
    EXPECT_EQ(pdev_->imageQueue->count, 2u);
    EXPECT_TRUE(Calls().empty()) << "held, not sent: " << Joined(Calls());
    auto path = plt_MakePath({Rectangle(0, 0, 40, 40)});
    BRUSHOBJ black{};
    ASSERT_TRUE(drw_DrawPath(&so_, path.get(), nullptr, nullptr, nullptr, nullptr, &black, nullptr, 0x0D0D,
                             FP_ALTERNATEMODE, DRW_PATH_FILL))
        << Joined(Calls());
    EXPECT_EQ(pdev_->imageQueue->count, 0u);
    std::vector<std::string> calls = Calls();
    std::vector<std::string> images;
    // The size of the list stands for "not found yet", and taking the minimum keeps the earliest
    // index of each kind.
    size_t firstImage = calls.size(), fill = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind("DrawImage ", 0) == 0) {
            // Cuts the call after its second number. In "DrawImage 5 5 ..." the search from index
            // 10 finds the space at 11, the next search the one at 13, and the first 13 characters
            // are "DrawImage 5 5".
            images.push_back(calls[i].substr(0, calls[i].find(" ", calls[i].find(" ", 10) + 1)));
            firstImage = std::min(firstImage, i);
        }
        // The filled path is a plain rectangle, so either call may carry it out; both are
        // accepted.
        if (calls[i].rfind("DrawRectangle", 0) == 0 || calls[i].rfind("DrawPath", 0) == 0)
            fill = std::min(fill, i);
    }
    ASSERT_EQ(images.size(), 2u) << Joined(calls);
    EXPECT_EQ(images[0], "DrawImage 5 5") << Joined(calls);
    EXPECT_EQ(images[1], "DrawImage 50 60") << Joined(calls);
    EXPECT_LT(firstImage, fill) << "the images before the path: " << Joined(calls);
    std::string all = Joined(calls);
    // 204 is 0xCC in decimal, as the call log prints it.
    EXPECT_NE(all.find("SetRopMode 2 204"), std::string::npos) << all;
    // The reset is searched from the rectangle clip onwards, so an earlier InitClip cannot satisfy
    // the check. A missing string gives npos, the largest value, and makes the comparisons below
    // fail.
    size_t clipAt = all.find("SetRectangleClip 1 (0,0) (8,8)"), resetAt = all.find("InitClip", clipAt);
    EXPECT_LT(clipAt, all.find("DrawImage 5 5")) << "the first image under its rectangle: " << all;
    EXPECT_LT(resetAt, all.find("DrawImage 50 60")) << "the second one unclipped: " << all;
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
}

TEST_F(ImageFlush, AFailedFlushDrainsTheQueueAndFailsTheCall)
{
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    Hold(nullptr, 10, 10, 5, 5);
    Hold(nullptr, 10, 10, 30, 5);
    // The second image's clip cannot be set: the first goes out, the flush fails.
    ImagePlacement p{};
    // Read, change one field and write back, so the entry keeps its destination and the rest of
    // its placement; last is the second image held.
    ASSERT_EQ(drw_GetPlacement(pdev_->imageQueue->last, &p), 0);
    p.clip.iDComplexity = 9;
    ASSERT_EQ(drw_SetPlacement(pdev_->imageQueue->last, &p), 0);
    EXPECT_EQ(drw_FlushImageQueue(pdev_, 1), -1);
    // The failing image and anything behind it are dropped rather than kept, so a later flush does
    // not meet the same bad clip again. The empty queue then answers 0.
    EXPECT_EQ(pdev_->imageQueue->count, 0u);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live) << "the lost image's bits are freed";
    EXPECT_EQ(drw_FlushImageQueue(pdev_, 1), 0) << "an empty queue";
    EXPECT_EQ(drw_FlushImageQueue(nullptr, 1), -1);
    // A drawing call whose flush fails fails too.
    Hold(nullptr, 10, 10, 5, 5);
    ASSERT_EQ(drw_GetPlacement(pdev_->imageQueue->last, &p), 0);
    p.clip.iDComplexity = 9;
    ASSERT_EQ(drw_SetPlacement(pdev_->imageQueue->last, &p), 0);
    Mark();
    PltFontDesc font;
    font.file = plt_BuildFontFile("DejaVuSans.ttf");
    PltTextDesc text;
    text.text = u"lost";
    PltTextObjects t = plt_MakeTextObjects(font, text);
    ASSERT_NE(t.str, nullptr);
    PltDdiOwner<BRUSHOBJ> black = plt_MakeSolidBrush(0);
    EXPECT_FALSE(drw_TextOut(&so_, t.str.get(), t.font.get(), nullptr, nullptr, nullptr, black.get(), nullptr, nullptr,
                             0x0D0D));
    EXPECT_EQ(pdev_->imageQueue->count, 0u);
    for (const std::string &name : Names())
        EXPECT_NE(name, "DrawDataFont") << "no text over the lost images";
}

TEST_F(ImageFlush, NoEntryForAHeldImageLeavesTheBitsWithTheCaller)
{
    ImageHeader header = RgbHeader(4, 4, 0, 0);
    RECTL dest{0, 0, 4, 4};
    HGLOBAL bits = Bits(header.imageBytes, 1);
    // Armed after the bits are allocated; set earlier, it would hit their allocation instead of
    // the queue entry's.
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(drw_QueueImage(pdev_, nullptr, &dest, &header, bits, nullptr), -2);
    EXPECT_EQ(pdev_->imageQueue->count, 0u);
    // GlobalFree answers null on success, so this both releases the bits and shows the handle was
    // still valid after the refusal.
    EXPECT_EQ(GlobalFree(bits), nullptr) << "the bits are still the caller's";
}

}  // namespace

// On the colour sample with its colour engine bound, a flush asked for by a
// drawing operation or by the page end hands the held series to the engine
// (its page pass with the restart flag 1); only a flush to free memory
// converts without it.
class EngineFlush : public DrawFixture {
protected:
    void SetUp() override
    {
        DrawFixture::SetUp();
        // Names the log that Examined reads back, and is set before the engine is bound further
        // down.
        ASSERT_TRUE(plt_SetSetting("brcolor_log", "C:\\brcolor.log"));
        Open();
        // The job's colour context as a job on the colour sample with setting
        // 291 on makes it, with the engine bound.
        auto doc = std::make_unique<DocumentSettings>();
        auto dev = std::make_unique<DeviceSettings>();
        std::memset(doc.get(), 0, sizeof *doc);
        std::memset(dev.get(), 0, sizeof *dev);
        for (WORD item : {ITEM_COLOR_MODE, ITEM_COLOR_MATCHING, ITEM_COLOR_ENGINE_MODE})
            itm_SetTypedValue(doc.get(), dev.get(), item, ITEM_TYPE_BYTE, 2);
        // Opening the device may already have made a colour context; it is freed and its pointer
        // cleared before the setup stores a new one in the same place.
        ASSERT_EQ(clr_FreeColourContext(&pdev_->colourContext), 0);
        pdev_->colourContext = nullptr;
        ASSERT_EQ(clr_SetupColour(&pdev_->colourContext, doc.get(), dev.get(), nullptr, Printer(gdvtest::kColour)), 0);
        ASSERT_NE(pdev_->colourContext, nullptr);
        // Without a bound engine the counts from the log would say nothing about how a flush
        // treats the series.
        ASSERT_NE(pdev_->colourContext->engineHandle, 0u) << "the engine is bound";
        ASSERT_NE(pdev_->imageQueue, nullptr);
    }
    // Holds two bands of a series, as the series test does for image blits.
    void HoldSeries()
    {
        // Or-ed in, so the other chain flags stay as the colour setup chose them.
        pdev_->colourContext->imageChain |= CLR_CHAIN_HOLD;
        // The bands adjoin, covering rows 0 to 10 and 10 to 20 at the same width of 100, with 3000
        // bytes each.
        for (LONG y : {0, 10}) {
            ImageHeader header = RgbHeader(100, 10, 0, static_cast<FLOAT>(y));
            RECTL dest{0, y, 100, y + 10};
            HGLOBAL bits = Bits(header.imageBytes, 0x40);
            ASSERT_EQ(drw_QueueImage(pdev_, nullptr, &dest, &header, bits, nullptr), 0);
        }
    }
    // The engine's calls that examine a series.
    static size_t Examined()
    {
        std::string host;
        plt_MapPath(u"C:\\brcolor.log", host, true);
        std::ifstream in(host);
        size_t n = 0;
        // The rfind from position 0 is a prefix test, and its result adds 0 or 1. A log that
        // cannot be opened yields no lines and so a count of 0.
        for (std::string line; std::getline(in, line);)
            n += line.rfind("LUM_CreateParam32 ", 0) == 0;
        return n;
    }
};

TEST_F(EngineFlush, APathAndThePageEndHandTheHeldSeriesToTheEngine)
{
    // A flush to free memory converts the bands without the engine.
    HoldSeries();
    // The second argument 0 marks the flush that frees memory. The queue is emptied all the same,
    // but the log shows no engine call.
    EXPECT_EQ(drw_FlushImageQueue(pdev_, 0), 0);
    EXPECT_EQ(pdev_->imageQueue->count, 0u);
    EXPECT_EQ(Examined(), 0u);
    HoldSeries();
    auto path = plt_MakePath({Rectangle(0, 0, 40, 40)});
    BRUSHOBJ black{};
    ASSERT_TRUE(drw_DrawPath(&so_, path.get(), nullptr, nullptr, nullptr, nullptr, &black, nullptr, 0x0D0D,
                             FP_ALTERNATEMODE, DRW_PATH_FILL));
    EXPECT_EQ(pdev_->imageQueue->count, 0u);
    // The count covers the whole log, so it adds up over the test: 0 after the first flush, 2
    // after the path with one call a band, and 4 after the page end.
    EXPECT_EQ(Examined(), 2u) << "the path's flush runs the engine over both bands";
    HoldSeries();
    EXPECT_TRUE(DrvSendPage(&so_));
    EXPECT_EQ(pdev_->imageQueue->count, 0u);
    EXPECT_EQ(Examined(), 4u) << "so does the page end's";
    ASSERT_TRUE(DrvStartPage(&so_));
}
