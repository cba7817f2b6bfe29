// The colour-engine passes on the engine's stand-in: the binding from the
// colour sample's model (and every way it can come to nothing), the series
// test, which images the engine examines together at a flush, a declined
// series, engine errors and missing memory that drain the queue and fail the
// blit, and the release. The flush of the image queue is this test's own: the
// engine's page pass, then each held image "emitted" (its pixels kept) and
// freed; a failure drains the queue.
#include <windows.h>
#include <winspool.h>

#include "draw/clr.h"
#include "draw/drw.h"
#include "driver_install.h"
#include "itm.h"
#include "itm_ids.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"
#include "root_fixture.h"
#include "trc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An image that left the queue: its sides and its pixels as emitted.
struct Emitted {
    DWORD width, height;
    std::vector<BYTE> pixels;
};

// Global because drw_FlushImageQueue is called with a Pdev and a flag and has no way to reach the
// fixture. SetUp resets it, and the error test resets it again for each case so that its counts
// start at zero.
struct FlushDouble {
    int calls = 0;
    std::vector<INT> passResults;
    std::vector<Emitted> emitted;
} g_flush;

// Frees an entry of the queue's front with its bits.
void PopFront(ImageQueue *queue, std::vector<Emitted> *out)
{
    // The queue must not be empty, since the front entry is read without a test. A null out drops
    // the pixels, which is how a failed flush discards its images.
    QueuedImage *e = queue->first;
    if (out) {
        Emitted m{e->header.width, e->header.height, {}};
        BYTE *bits = static_cast<BYTE *>(GlobalLock(e->bits));
        // The copy length comes from the header and not from the sides, so imageBytes must match
        // the block whenever pixels are collected.
        m.pixels.assign(bits, bits + e->header.imageBytes);
        GlobalUnlock(e->bits);
        out->push_back(std::move(m));
    }
    // The links and the count are mended before the entry is freed, because e->next lies in the
    // block that goes. When the last entry leaves, last has to become null too, or the next Hold
    // would append to freed memory.
    queue->first = e->next;
    if (queue->first)
        queue->first->previous = nullptr;
    else
        queue->last = nullptr;
    queue->count--;
    GlobalFree(e->bits);
    // The entry was allocated with GPTR, which gives fixed memory, so its pointer serves as its
    // handle. The bits are a separate movable block and have to go first, while the entry that
    // names them still exists.
    GlobalFree(e);
}

}  // namespace

// The flush as the image queue runs it: the engine's page pass, then every
// held image out in order; a failed pass drains the queue and fails.
INT drw_FlushImageQueue(Pdev *pdev, INT flag)
{
    if (!pdev)
        return -1;
    g_flush.calls++;
    INT pass = clr_EnginePagePass(pdev->colourContext, pdev->imageQueue, flag);
    // The raw result is kept because the return value folds every failure into -1. The error test
    // reads it here to tell CLR_ENGINE_ERROR from CLR_NO_MEMORY.
    g_flush.passResults.push_back(pass);
    // The loop runs after a failed pass as well, so the queue is empty on either path and the next
    // series starts with nothing left over. Pixels are recorded for a successful pass alone.
    while (pdev->imageQueue->first)
        PopFront(pdev->imageQueue, pass == 0 ? &g_flush.emitted : nullptr);
    return pass == 0 ? 0 : -1;
}

namespace {

const char16_t kColour[] = u"brenna Colour";
const WORD B = ITEM_TYPE_BYTE;

HMODULE FakeModule()
{
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e5c0000));
}

class ClrEngine : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the printer is added before OpenPrinterW asks for it
        // by name. The module paths are likewise set before the settings library is loaded.
        RootFixture::SetUp();
        trc_ResetState();
        g_flush = FlushDouble{};
        ASSERT_TRUE(brtest::AddSamplePrinter(kColour, "brc5150"));
        ASSERT_TRUE(plt_SetSetting("brcolor_log", "C:\\brcolor.log"));
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennagr.dll";
        itm_InitModulePaths(FakeModule(), module.c_str());
        ASSERT_TRUE(itm_LoadSettingsLibrary(FakeModule()));
        // OpenPrinterW takes a pointer to writable text, so the constant name is copied into a
        // string first.
        std::u16string name = kColour;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        pdev_ = std::make_unique<Pdev>();
        std::memset(pdev_.get(), 0, sizeof(Pdev));
        dev_ = std::make_unique<DeviceSettings>();
        std::memset(dev_.get(), 0, sizeof(DeviceSettings));
        // Pdev only borrows the settings block; dev_ owns it, and both live as long as the
        // fixture.
        pdev_->deviceSettings = dev_.get();
        pdev_->printer = printer_;
        Set(ITEM_COLOR_MODE, 2);
        Set(ITEM_COLOR_MATCHING, 2);
        Set(ITEM_COLOR_ENGINE_MODE, 2);
        ASSERT_EQ(drw_NewImageQueue(&pdev_->imageQueue), 0);
        // The baseline is taken after the image queue exists and before any colour context does.
        // The queue's own blocks are therefore part of it, and whatever a job adds must be gone
        // again when EndJob compares.
        live_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    void TearDown() override
    {
        // After EndJob this is a second release through the same pointer variable. The tests that
        // loop over jobs depend on that too: the last case has released its context when EndJob
        // expects another 0.
        clr_FreeColourContext(&pdev_->colourContext);
        drw_FreeImageQueue(&pdev_->imageQueue);
        if (printer_)
            ClosePrinter(printer_);
        // The reference count is run down to zero whatever number of loads a test caused, so the
        // next test does not inherit the library.
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        trc_ResetState();
        RootFixture::TearDown();
    }
    void Set(WORD item, ULONGLONG value, WORD type = B)
    {
        // The timing of a call matters. The engine mode is read again at each blit, while the
        // monitor transform and the image adjustment are expected to exist as soon as SetupJob
        // returns, so their items are set before it.
        itm_SetTypedValue(&pdev_->settings, dev_.get(), item, type, value);
    }
    // The job's colour context as job start makes it.
    ColourContext *SetupJob()
    {
        // A failure is recorded without stopping, as a fatal assertion cannot be used in a
        // function that returns a value. Callers therefore assert on the returned pointer before
        // they use it.
        EXPECT_EQ(clr_SetupColour(&pdev_->colourContext, &pdev_->settings, dev_.get(), nullptr, printer_), 0);
        return pdev_->colourContext;
    }
    ColourContext *Context() const
    {
        return pdev_->colourContext;
    }
    ImageQueue *Queue() const
    {
        return pdev_->imageQueue;
    }

    // An image blit after its series test: held while the hold bit is set,
    // else sent at once. The series test's answer.
    INT Blit(DWORD width, DWORD height, INT bits = 24, BYTE fill = 10, DWORD rop = 0xCC)
    {
        BYTE source = 0;
        // This call comes before the image is queued. If the image starts a new series, the flush
        // made inside the call sees the earlier images alone, and the new one is then appended to
        // an empty queue.
        INT r = clr_CheckImageIdentity(Context(), Queue(), dev_.get(), pdev_.get(), &source, static_cast<INT>(width),
                                       static_cast<INT>(height), bits, 2, rop, CLR_SERIES_IMAGE_BLIT);
        if (r != 0)
            return r;
        // The hold bit is read after the check because the check sets it for this image. A check
        // that failed has already returned, so events_ gets no line for that blit.
        if (Context()->imageChain & CLR_CHAIN_HOLD) {
            Hold(width, height, fill);
            events_.push_back("held " + Size(width, height));
        } else {
            events_.push_back("sent " + Size(width, height));
        }
        return 0;
    }
    // Appends a held 24-bit image of one byte value, as holding an image does.
    void Hold(DWORD width, DWORD height, BYTE fill)
    {
        // GPTR zeroes the entry, which leaves next null as the end of the list needs.
        auto *e = static_cast<QueuedImage *>(GlobalAlloc(GPTR, sizeof(QueuedImage)));
        ASSERT_NE(e, nullptr);
        // Rows are packed without padding, three bytes a pixel: 1000x64 gives 192000 bytes. The
        // page pass refuses an entry whose byte count does not fit its sides.
        DWORD bytes = 3 * width * height;
        e->header.width = static_cast<WORD>(width);
        e->header.height = static_cast<WORD>(height);
        e->header.sourceKind = 2;
        e->header.colourKind = CLR_KIND_RGB;
        e->header.bitsPerComponent = 8;
        e->header.imageBytes = bytes;
        e->bits = GlobalAlloc(GMEM_MOVEABLE, bytes);
        ASSERT_NE(e->bits, nullptr);
        std::memset(GlobalLock(e->bits), fill, bytes);
        GlobalUnlock(e->bits);
        ImageQueue *q = Queue();
        // The entry is linked once its bits are filled. Appending at the end keeps the order of
        // the blits, which the expected log lines and the indexes into emitted rely on.
        e->previous = q->last;
        if (q->last)
            q->last->next = e;
        else
            q->first = e;
        q->last = e;
        q->count++;
    }
    static std::string Size(DWORD width, DWORD height)
    {
        return std::to_string(width) + "x" + std::to_string(height);
    }
    // The stand-in's call log, a line an entry.
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        // This is the host side of the C:\brcolor.log path given in SetUp. The file is read afresh
        // at each call, and if it does not exist yet the result is an empty list.
        std::ifstream in(RootPath("drives/c/brcolor.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The lines of the log after the first n.
    std::vector<std::string> LogAfter(size_t n) const
    {
        std::vector<std::string> all = Log();
        // The start is clamped to the size, so a log shorter than n gives an empty list and not an
        // iterator past the end.
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end());
    }
    std::string H() const
    {
        // Without a context this gives "0". A test that checks the lines written by the release
        // must therefore save the text before the context goes.
        return std::to_string(Context() ? Context()->engineHandle : 0);
    }
    // The lines of one flush whose engine examined images of these sides.
    std::vector<std::string> SeriesLines(const std::vector<std::pair<DWORD, DWORD>> &images) const
    {
        // The order is fixed: begin, one examination for each image, end with the totals, one
        // conversion for each image, delete. The amount is worked out from the totals and is the
        // same on each conversion line, so images examined in separate series would not match.
        DWORD rows = 0;
        for (const auto &i : images)
            rows += i.second;
        std::string amount = std::to_string(Amount(static_cast<DWORD>(images.size()), rows));
        std::vector<std::string> out = {"LUM_CreateParam_Begin32 " + H() + " mode 2 -> 0"};
        for (const auto &i : images)
            out.push_back("LUM_CreateParam32 " + H() + " " + Size(i.first, i.second) + " -> 0");
        out.push_back("LUM_CreateParam_End32 " + H() + " -> 0 (images " + std::to_string(images.size()) + ", rows " +
                      std::to_string(rows) + ")");
        for (const auto &i : images)
            out.push_back("LUM_ColorConvert32 " + H() + " " + Size(i.first, i.second) + " -> 0 (amount " + amount +
                          ")");
        out.push_back("LUM_DeleteParam32 " + H() + " -> 0");
        return out;
    }
    // The stand-in's change of the pixels of a series.
    static DWORD Amount(DWORD images, DWORD rows)
    {
        // The result lies between 1 and 255, so a conversion always changes a byte, even after
        // wrapping. Three bands of 168 rows in all give 1 + (48 + 168) % 255 = 217, and one image
        // of 64 rows gives 81.
        return 1 + (16 * images + rows) % 255;
    }
    static void ExpectAll(const Emitted &e, BYTE value, const std::string &what)
    {
        // The bytes are folded into one flag so that a wrong image reports one failure and not one
        // for each byte.
        bool all = true;
        for (BYTE b : e.pixels)
            all = all && b == value;
        EXPECT_TRUE(all) << what << ": " << Size(e.width, e.height) << " not all " << int(value);
    }
    std::string DataFile() const
    {
        // This is the log line up to the result; callers add the arrow and the handle, or 0 for a
        // load that failed.
        return "LUM_LoadLUM32 " + plt_ToUtf8(brtest::kDriverDirectory) + "brc5150.cdt";
    }

    // Frees the context (the engine's release) and checks that every block went.
    void EndJob()
    {
        // The queue has to be flushed or emptied before this, as the count is expected to be 0 and
        // a held image would also show up as extra live blocks.
        EXPECT_EQ(clr_FreeColourContext(&pdev_->colourContext), 0);
        EXPECT_EQ(Queue()->count, 0u);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live_);
        for (const std::string &line : Log())
            EXPECT_EQ(line.find("# violation"), std::string::npos) << line;
    }

    HANDLE printer_ = nullptr;
    std::unique_ptr<Pdev> pdev_;
    std::unique_ptr<DeviceSettings> dev_;
    std::vector<std::string> events_;
    size_t live_ = 0;
};

}  // namespace

// Follows one series from binding to release. The width stays fixed at 1000 while the height
// becomes free, so the 800-wide image belongs to another series and pushes the three bands out
// before it is held itself.
TEST_F(ClrEngine, ThreeBandsAreExaminedTogetherAndAFourthWidthStartsASeries)
{
    ASSERT_NE(SetupJob(), nullptr);
    ASSERT_NE(Context()->engineHandle, 0u);
    EXPECT_EQ(Log(), std::vector<std::string>{DataFile() + " -> " + H()});
    EXPECT_EQ(Blit(1000, 64), 0);
    EXPECT_EQ(Blit(1000, 64), 0);
    EXPECT_EQ(Blit(1000, 40), 0);
    // The third band made the height free.
    EXPECT_EQ(Queue()->series.width, 1000);
    // A stored side of 0 means that this side may vary from now on, while firstHeight still keeps
    // the 64 of the first band.
    EXPECT_EQ(Queue()->series.height, 0);
    EXPECT_EQ(Queue()->series.firstHeight, 64);
    EXPECT_EQ(Queue()->count, 3u);
    EXPECT_TRUE(LogAfter(1).empty()) << "nothing reaches the engine while the bands are held";
    EXPECT_EQ(Blit(800, 64, 24, 20), 0);
    EXPECT_EQ(events_, (std::vector<std::string>{"held 1000x64", "held 1000x64", "held 1000x40", "held 800x64"}));
    // The first log line is the load of the data file, so skipping one line leaves the flush. The
    // 800x64 image must be missing here, because it was queued after the flush.
    EXPECT_EQ(LogAfter(1), SeriesLines({{1000, 64}, {1000, 64}, {1000, 40}}));
    ASSERT_EQ(g_flush.emitted.size(), 3u);
    // Each byte becomes 10 + 217 = 227. A band examined on its own would have been moved by a
    // smaller amount.
    for (const Emitted &e : g_flush.emitted)
        ExpectAll(e, static_cast<BYTE>(10 + Amount(3, 168)), "a band of the first series");
    EXPECT_EQ(Queue()->count, 1u);
    // The page end flushes the fourth, a series of its own.
    size_t before = Log().size();
    EXPECT_EQ(drw_FlushImageQueue(pdev_.get(), 1), 0);
    EXPECT_EQ(LogAfter(before), SeriesLines({{800, 64}}));
    ASSERT_EQ(g_flush.emitted.size(), 4u);
    // Examined alone, the image moves by 81, from its fill of 20 to 101.
    ExpectAll(g_flush.emitted[3], static_cast<BYTE>(20 + Amount(1, 64)), "the fourth band");
    // The release drops the engine's series and closes its handle.
    before = Log().size();
    std::string handle = H();
    EndJob();
    EXPECT_EQ(LogAfter(before),
              (std::vector<std::string>{"LUM_DeleteParam32 " + handle + " -> 0", "LUM_FreeLUM32 " + handle + " -> 0"}));
}

// An image that cannot be held still has to push out what is held, or it would reach the page
// ahead of bands that were drawn before it.
TEST_F(ClrEngine, AOneBitImageBetweenBandsFlushesTheBandsAndIsSentAtOnce)
{
    ASSERT_NE(SetupJob(), nullptr);
    EXPECT_EQ(Blit(1000, 64), 0);
    EXPECT_EQ(Blit(1000, 64), 0);
    EXPECT_EQ(Blit(1000, 64, 1), 0);
    EXPECT_EQ(Context()->imageChain & CLR_CHAIN_HOLD, 0);
    EXPECT_EQ(Queue()->series.mode, 0) << "the series record is cleared";
    EXPECT_EQ(LogAfter(1), SeriesLines({{1000, 64}, {1000, 64}}));
    // The next band starts a series of its own.
    EXPECT_EQ(Blit(1000, 64), 0);
    EXPECT_EQ(events_, (std::vector<std::string>{"held 1000x64", "held 1000x64", "sent 1000x64", "held 1000x64"}));
    EXPECT_EQ(drw_FlushImageQueue(pdev_.get(), 1), 0);
    // Two bands from the first flush and one from the second. The one-bit image was sent directly
    // and did not pass through the queue.
    EXPECT_EQ(g_flush.emitted.size(), 3u);
    EndJob();
}

TEST_F(ClrEngine, HeldImagesTakeTheMonitorTransformTheEngineAndTheAdjustmentInThatOrder)
{
    Set(ITEM_COLOR_PROFILE_KIND, 1);
    Set(ITEM_WHITE_POINT, 2);
    Set(ITEM_GAMMA, 3);
    Set(ITEM_IMAGE_ADJUST_DETAILED, 1, ITEM_TYPE_FLAG);
    Set(ITEM_IMAGE_ADJUST_MASK, 4, ITEM_TYPE_DWORD);
    Set(ITEM_BRIGHTNESS + 3, 30, ITEM_TYPE_SHORT);  // images
    ASSERT_NE(SetupJob(), nullptr);
    ASSERT_NE(Context()->monitor, nullptr);
    ASSERT_NE(Context()->imageAdjust, nullptr);
    EXPECT_EQ(Blit(40, 8, 24, 100), 0);
    EXPECT_EQ(Blit(40, 8, 24, 100), 0);
    // The monitor and adjustment bits are set at the blit, but the held pixels go through those
    // steps at the flush, around the engine's conversion.
    EXPECT_EQ(Context()->imageChain, CLR_CHAIN_HOLD | CLR_CHAIN_MONITOR | CLR_CHAIN_ADJUST);
    EXPECT_EQ(drw_FlushImageQueue(pdev_.get(), 1), 0);
    EXPECT_EQ(LogAfter(1), SeriesLines({{40, 8}, {40, 8}}));
    // One pixel through the same steps by hand.
    BYTE pixel[3] = {100, 100, 100};
    icc_ConvertRgb(Context()->monitor, pixel, pixel, 1);
    for (BYTE &b : pixel)
        b = static_cast<BYTE>(b + Amount(2, 16));
    utl_ApplyColorAdjust(Context()->imageAdjust, pixel, pixel, 1);
    ASSERT_EQ(g_flush.emitted.size(), 2u);
    for (const Emitted &e : g_flush.emitted) {
        ASSERT_EQ(e.pixels.size(), 40u * 8 * 3);
        bool all = true;
        for (size_t i = 0; i < e.pixels.size(); i += 3)
            all = all && std::memcmp(&e.pixels[i], pixel, 3) == 0;
        EXPECT_TRUE(all) << "first pixel " << int(e.pixels[0]) << "," << int(e.pixels[1]) << "," << int(e.pixels[2])
                         << ", by hand " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
    }
    // The steps do not commute: the engine's shift before the monitor transform gives another pixel.
    BYTE other[3] = {static_cast<BYTE>(100 + Amount(2, 16)), static_cast<BYTE>(100 + Amount(2, 16)),
                     static_cast<BYTE>(100 + Amount(2, 16))};
    icc_ConvertRgb(Context()->monitor, other, other, 1);
    utl_ApplyColorAdjust(Context()->imageAdjust, other, other, 1);
    // If both orders gave the same pixel, the comparison above would prove nothing about the
    // order.
    EXPECT_NE(std::vector<BYTE>(other, other + 3), std::vector<BYTE>(pixel, pixel + 3));
    EndJob();
}

// A result of 1 from the end call is a refusal and not an error: the flush still succeeds and the
// bands come out with their bytes unchanged. The series was begun, so it must be deleted although
// no conversion follows.
TEST_F(ClrEngine, ADeclinedSeriesIsConvertedWithoutTheEngineAndStillDeleted)
{
    ASSERT_TRUE(plt_SetSetting("brcolor_decline", "1"));
    ASSERT_NE(SetupJob(), nullptr);
    EXPECT_EQ(Blit(1000, 64), 0);
    EXPECT_EQ(Blit(1000, 40), 0);
    EXPECT_EQ(drw_FlushImageQueue(pdev_.get(), 1), 0);
    EXPECT_EQ(LogAfter(1), (std::vector<std::string>{
                               "LUM_CreateParam_Begin32 " + H() + " mode 2 -> 0",
                               "LUM_CreateParam32 " + H() + " 1000x64 -> 0",
                               "LUM_CreateParam32 " + H() + " 1000x40 -> 0",
                               "LUM_CreateParam_End32 " + H() + " -> 1 (images 2, rows 104)",
                               "LUM_DeleteParam32 " + H() + " -> 0",
                           }));
    EXPECT_EQ(Context()->imageChain & CLR_CHAIN_HOLD, 0) << "the decline clears the hold bit";
    ASSERT_EQ(g_flush.emitted.size(), 2u);
    for (const Emitted &e : g_flush.emitted)
        ExpectAll(e, 10, "a band of a declined series");
    EndJob();
}

// Flag 0 keeps the flush away from the engine, so the bands leave unchanged and the log stays
// empty. The series record survives, which is why the next band of the same sides is held again
// even though the hold bit was cleared.
TEST_F(ClrEngine, AFlushToFreeMemoryConvertsTheHeldImagesWithoutTheEngine)
{
    ASSERT_NE(SetupJob(), nullptr);
    EXPECT_EQ(Blit(500, 30), 0);
    EXPECT_EQ(Blit(500, 30), 0);
    EXPECT_EQ(drw_FlushImageQueue(pdev_.get(), 0), 0);
    EXPECT_TRUE(LogAfter(1).empty());
    EXPECT_EQ(Context()->imageChain & CLR_CHAIN_HOLD, 0);
    ASSERT_EQ(g_flush.emitted.size(), 2u);
    ExpectAll(g_flush.emitted[0], 10, "a band flushed to free memory");
    // The series goes on: the next band is held again.
    EXPECT_EQ(Blit(500, 30), 0);
    EXPECT_EQ(events_.back(), "held 500x30");
    EXPECT_EQ(drw_FlushImageQueue(pdev_.get(), 1), 0);
    // The two bands flushed earlier do not count towards this series: it has one image and 30
    // rows, which makes the amount 47.
    EXPECT_EQ(LogAfter(1), SeriesLines({{500, 30}}));
    EndJob();
}

// The faults strike at successive stages of the pass. The delete is expected in every case but the
// first, where the series could not begin. The case without memory expects it too, so the work
// buffer is asked for after the begin call.
TEST_F(ClrEngine, EngineErrorsAndMissingMemoryDrainTheQueueAndFailTheBlit)
{
    struct Case {
        const char *what;
        const char *fault;  // brcolor_fault
        bool noMemory;      // the pass's first work buffer cannot be had
        INT pass;
        bool deleted;  // the engine's series dropped
    };
    const Case cases[] = {
        {"the first pass cannot begin", "LUM_CreateParam_Begin32:1", false, CLR_ENGINE_ERROR, false},
        {"the second image cannot be examined", "LUM_CreateParam32:2", false, CLR_ENGINE_ERROR, true},
        {"the first pass ends in an error", "LUM_CreateParam_End32:1=5", false, CLR_ENGINE_ERROR, true},
        {"the third conversion fails", "LUM_ColorConvert32:3", false, CLR_ENGINE_ERROR, true},
        {"no work buffer", "", true, CLR_NO_MEMORY, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plt_SetSetting("brcolor_fault", c.fault));
        ASSERT_NE(SetupJob(), nullptr);
        // Each case is a job of its own, with a new series record.
        Queue()->series = ImageSeries{};
        g_flush = FlushDouble{};
        events_.clear();
        EXPECT_EQ(Blit(1000, 64), 0);
        EXPECT_EQ(Blit(1000, 64), 0);
        EXPECT_EQ(Blit(1000, 40), 0);
        size_t before = Log().size();
        // Armed only now, because holding the three bands allocates global memory as well and
        // would use up the failure. It is disarmed straight after the blit so that later images
        // can be held.
        if (c.noMemory)
            plt_FailAllocation(PLT_MEM_GLOBAL, 1);
        // The flush of the fourth band fails: the blit sees it.
        EXPECT_EQ(Blit(800, 64), -1);
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        // The first result belongs to the flush of an empty queue when the first band started its
        // series; the second is the failing one.
        ASSERT_EQ(g_flush.passResults.size(), 2u);
        EXPECT_EQ(g_flush.passResults[1], c.pass);
        EXPECT_EQ(Queue()->count, 0u) << "the failed flush drained the queue";
        // Nothing may be emitted even where two conversions had already succeeded, since a flush
        // gives out all its images or none.
        EXPECT_TRUE(g_flush.emitted.empty());
        std::vector<std::string> lines = LogAfter(before);
        bool deleted = !lines.empty() && lines.back() == "LUM_DeleteParam32 " + H() + " -> 0";
        EXPECT_EQ(deleted, c.deleted) << "the engine's series is dropped after it began";
        for (const std::string &line : lines)
            EXPECT_EQ(line.find("LUM_ColorConvert32 " + H() + " 1000x40 -> 0"), std::string::npos) << line;
        // The next series runs normally.
        EXPECT_EQ(Blit(800, 64), 0);
        before = Log().size();
        // The fault is cleared before the flush, so the new series has to log a full run of
        // successes on the same context and handle.
        ASSERT_TRUE(plt_SetSetting("brcolor_fault", ""));
        EXPECT_EQ(drw_FlushImageQueue(pdev_.get(), 1), 0);
        EXPECT_EQ(LogAfter(before), SeriesLines({{800, 64}}));
        EXPECT_EQ(clr_FreeColourContext(&pdev_->colourContext), 0);
    }
    EndJob();
}

// Each case breaks one thing the binding needs. Job setup must still succeed, and the images must
// then be sent at once as if the engine mode were off.
TEST_F(ClrEngine, WithoutAnEngineSetting291ChangesNothing)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *what;
        void (*prepare)();
        // The first two cases expect no line, because the binding gives up before the data file is
        // loaded. The others get as far as the load call and receive 0.
        std::vector<std::string> log;  // "load" stands for the LUM_LoadLUM32 line
    };
    const Case cases[] = {
        {"no module", [] { fs::remove(fs::path(brtest::DriverDirectoryHostPath()) / "brcolor.dll"); }, {}},
        {"an entry point missing",
         [] { ASSERT_TRUE(brtest::InstallDriverFile("variants/brcolor_noconvert.dll", "brcolor.dll")); },
         {}},
        {"no data file",
         [] { fs::remove(fs::path(brtest::DriverDirectoryHostPath()) / "brc5150.cdt"); },
         {"load -> 0"}},
        {"a data file of another kind",
         [] { ASSERT_TRUE(brtest::WriteDriverFile("brc5150.cdt", "not it\n")); },
         {"load -> 0"}},
        {"no handle", [] { ASSERT_TRUE(plt_SetSetting("brcolor_fault", "LUM_LoadLUM32:1")); }, {"load -> 0 (fault)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        size_t before = Log().size();
        events_.clear();
        ASSERT_NE(SetupJob(), nullptr);
        // The flag records that the settings ask for the engine, not that one was bound. The
        // handle, module and entry points must all be empty, so a binding that stopped halfway
        // leaves nothing behind.
        EXPECT_EQ(Context()->setupFlags & CLR_SETUP_ENGINE, CLR_SETUP_ENGINE);
        EXPECT_EQ(Context()->engineHandle, 0u);
        EXPECT_EQ(Context()->engineModule, nullptr);
        for (FARPROC f : Context()->engineEntry)
            EXPECT_EQ(f, nullptr);
        EXPECT_EQ(Blit(1000, 64), 0);
        EXPECT_EQ(Blit(1000, 64), 0);
        EXPECT_EQ(Blit(1000, 40), 0);
        EXPECT_EQ(events_, (std::vector<std::string>{"sent 1000x64", "sent 1000x64", "sent 1000x40"}));
        // Without an engine no series is started, so not even an empty queue is flushed. The
        // counter is not reset between cases and has to stay 0 through all of them.
        EXPECT_EQ(g_flush.calls, 0);
        EXPECT_EQ(clr_FreeColourContext(&pdev_->colourContext), 0);
        std::vector<std::string> expected;
        for (const std::string &line : c.log)
            expected.push_back(DataFile() + line.substr(4));
        EXPECT_EQ(LogAfter(before), expected);
        // Each case starts from the full driver directory.
        ASSERT_TRUE(plt_SetSetting("brcolor_fault", ""));
        ASSERT_TRUE(brtest::InstallDriverFile("brcolor.dll"));
        ASSERT_TRUE(brtest::InstallDriverFile("brc5150.cdt"));
    }
    EndJob();
}

// Calls the series test directly. In the answers 6 starts a series, 7 continues it and 8 means not
// held, with the record cleared.
TEST_F(ClrEngine, SeriesTestByShapeDepthAndRop)
{
    struct Step {
        INT width, height, bits, ropKind;
        DWORD rop;
        INT answer;
        INT storedWidth, storedHeight;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    // Once a side is free it no longer matches anything. After the 1000x40 band the height is
    // free, so 800x64 starts a new series although 64 was an earlier height. In the columns case
    // 60x40 also starts one, although its width equals the image just before it.
    const Case cases[] = {
        {"bands of one width, the last shorter, then another width",
         {{1000, 64, 24, 2, 0xCC, 6, 1000, 64},
          {1000, 64, 24, 2, 0xCC, 7, 1000, 64},
          {1000, 40, 24, 2, 0xCC, 7, 1000, 0},
          {1000, 64, 24, 2, 0xCC, 7, 1000, 0},
          {800, 64, 24, 2, 0xCC, 6, 800, 64}}},
        {"columns of one height",
         {{100, 50, 32, 2, 0xCC, 6, 100, 50},
          {80, 50, 32, 2, 0xCC, 7, 0, 50},
          {60, 50, 32, 2, 0xCC, 7, 0, 50},
          {60, 40, 32, 2, 0xCC, 6, 60, 40}}},
        {"both sides differ", {{100, 50, 16, 2, 0xCC, 6, 100, 50}, {90, 40, 16, 2, 0xCC, 6, 90, 40}}},
        {"another depth starts a series", {{100, 50, 24, 2, 0xCC, 6, 100, 50}, {100, 50, 32, 2, 0xCC, 6, 100, 50}}},
        {"an 8-bit image clears the series", {{100, 50, 24, 2, 0xCC, 6, 100, 50}, {100, 50, 8, 2, 0xCC, 8, 0, 0}}},
        {"another ROP is not held", {{10, 10, 24, 2, 0x66, 8, 0, 0}, {10, 10, 24, 3, 0xCC, 8, 0, 0}}},
        {"a side of 0 is not held", {{0, 10, 24, 2, 0xCC, 8, 0, 0}, {10, -1, 24, 2, 0xCC, 8, 0, 0}}},
    };
    for (const Case &c : cases) {
        // A zeroed queue for each case gives an empty record, so the first image that can be held
        // answers 6 whatever the case before left.
        ImageQueue queue{};
        int n = 0;
        for (const Step &s : c.steps) {
            EXPECT_EQ(clr_SeriesTest(&queue, s.width, s.height, s.bits, s.ropKind, s.rop, CLR_SERIES_IMAGE_BLIT),
                      s.answer)
                << c.what << ", step " << n;
            EXPECT_EQ(queue.series.width, s.storedWidth) << c.what << ", step " << n;
            EXPECT_EQ(queue.series.height, s.storedHeight) << c.what << ", step " << n;
            ++n;
        }
    }
    EXPECT_EQ(clr_SeriesTest(nullptr, 10, 10, 24, 2, 0xCC, 3), -1);
}

TEST_F(ClrEngine, TheImageChainWordAndBadArguments)
{
    ASSERT_NE(SetupJob(), nullptr);
    BYTE source = 0;
    EXPECT_EQ(clr_CheckImageIdentity(nullptr, Queue(), dev_.get(), pdev_.get(), &source, 10, 10, 24, 2, 0xCC, 3), -1);
    EXPECT_EQ(clr_CheckImageIdentity(Context(), nullptr, dev_.get(), pdev_.get(), &source, 10, 10, 24, 2, 0xCC, 3), -1);
    EXPECT_EQ(clr_CheckImageIdentity(Context(), Queue(), dev_.get(), nullptr, &source, 10, 10, 24, 2, 0xCC, 3), -1);
    EXPECT_EQ(clr_EnginePagePass(nullptr, Queue(), 1), -1);
    EXPECT_EQ(clr_EnginePagePass(Context(), nullptr, 1), -1);
    EXPECT_EQ(clr_EnginePagePass(Context(), Queue(), 1), 0) << "an empty queue";
    // Chain bits other than the hold bit are rebuilt at every blit.
    Context()->imageChain = 0xFF;
    // An 8-bit image cannot be held and no other step is set up here, so the whole word comes back
    // as 0.
    EXPECT_EQ(Blit(10, 10, 8), 0);
    EXPECT_EQ(Context()->imageChain, 0);
    EXPECT_EQ(Blit(10, 10), 0);
    EXPECT_EQ(Context()->imageChain, CLR_CHAIN_HOLD);
    // The engine mode is read at each blit: at 0 what is held goes out and nothing more is held.
    Set(ITEM_COLOR_ENGINE_MODE, 0);
    EXPECT_EQ(Blit(10, 10), 0);
    EXPECT_EQ(Context()->imageChain, 0);
    EXPECT_EQ(Context()->engineMode, 0);
    EXPECT_EQ(events_, (std::vector<std::string>{"sent 10x10", "held 10x10", "sent 10x10"}));
    // The one emitted image is the held 10x10, pushed out by the blit that found the engine mode
    // at 0.
    EXPECT_EQ(g_flush.emitted.size(), 1u);
    // A held entry that is not a whole 24-bit image of its sides is refused, not read past.
    Set(ITEM_COLOR_ENGINE_MODE, 2);
    EXPECT_EQ(Blit(10, 10), 0);
    // The sides call for 300 bytes and the header now claims 303. The pass is called directly
    // here, not through the flush, so the refusal leaves the entry queued and the header can be
    // put right for the next check.
    Queue()->first->header.imageBytes = 3 * 10 * 10 + 3;
    EXPECT_EQ(clr_EnginePagePass(Context(), Queue(), 1), -1);
    Queue()->first->header.imageBytes = 3 * 10 * 10;
    Queue()->first->header.colourKind = 11;
    EXPECT_EQ(clr_EnginePagePass(Context(), Queue(), 1), -1);
    Queue()->first->header.colourKind = CLR_KIND_RGB;
    // With the header restored the pass succeeds, but it leaves the entry in the queue. Freeing
    // entries is the flush's work, so the loop below empties the queue by hand before EndJob
    // counts the blocks.
    EXPECT_EQ(clr_EnginePagePass(Context(), Queue(), 0), 0);
    while (Queue()->first)
        PopFront(Queue(), nullptr);
    EndJob();
}
