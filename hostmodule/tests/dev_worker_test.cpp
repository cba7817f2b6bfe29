// The worker against the simulated printer: whole jobs through PYX_Write, the
// pages the printer printed and the USTATUS messages read back with PYX_Read.
#include "dev_sim_testing.h"
#include "pls_testing.h"
#include "test_thread.h"

#include <plt/root.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

using plstest::Bitmap;
using plstest::JobStream;
using plstest::Page;

class Worker : public simtest::SimFixture {
protected:
    void SetUp() override
    {
        simtest::SimFixture::SetUp();
        ASSERT_TRUE(hst_FreeContext(context));
        context = nullptr;
        ASSERT_TRUE(PYX_Open(printer, sim_Write, sim_Read, &handle));
        hc = (HostContext *)handle;
    }
    void TearDown() override
    {
        if (handle) {
            EXPECT_TRUE(PYX_Close(handle));
        }
        simtest::SimFixture::TearDown();
    }

    // Virtual time a wait of the test gives the worker at most. Virtual time
    // moves only while the worker waits too, so the bound does not depend on
    // how fast the machine is.
    static constexpr ULONGLONG kPatienceMs = 30 * 60 * 1000;
    // Polls until done() holds (each poll a virtual pause of ms); FALSE when
    // it still does not after kPatienceMs of virtual time.
    template <class Done> static bool WaitUntil(Done done, DWORD ms)
    {
        const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
        while (!done()) {
            if (GetTickCount64() > deadline)
                return false;
            Sleep(ms);
        }
        return true;
    }
    // Hands the bytes in, again and again while the ring is full.
    void Feed(const std::vector<BYTE> &bytes)
    {
        const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
        size_t pos = 0;
        while (pos < bytes.size() && GetTickCount64() < deadline) {
            DWORD took = 0;
            ASSERT_TRUE(PYX_Write(handle, bytes.data() + pos, (DWORD)(bytes.size() - pos), &took));
            pos += took;
            if (!took)
                Sleep(5);
        }
        ASSERT_EQ(pos, bytes.size()) << "the module stopped taking the stream";
    }
    void FeedText(const char *text) { Feed(std::vector<BYTE>(text, text + strlen(text))); }
    // Takes the queued replies into the replies gathered so far.
    void TakeReplies()
    {
        BYTE buffer[4096];
        DWORD got = 0;
        while (PYX_Read(handle, buffer, sizeof(buffer), &got) && got)
            replies.append((const char *)buffer, got);
    }
    // Waits until count JOB END messages have come; FALSE when they do not.
    bool WaitJobEnds(int count)
    {
        return WaitUntil(
            [&] {
                TakeReplies();
                int ends = 0;
                for (size_t at = replies.find("JOB\r\nEND"); at != std::string::npos;
                     at = replies.find("JOB\r\nEND", at + 1))
                    ++ends;
                return ends >= count;
            },
            20);
    }
    // The messages in order, each as its kind and value ("DEVICE 10001", "PAGE 2", "JOB START").
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        size_t at = 0;
        while ((at = replies.find("@PJL USTATUS ", at)) != std::string::npos) {
            size_t end = replies.find('\f', at);
            std::string m = replies.substr(at + 13, end - at - 13);
            std::string kind = m.substr(0, m.find("\r\n"));
            std::string rest = m.substr(m.find("\r\n") + 2);
            std::string value = rest.substr(0, rest.find("\r\n"));
            if (value.rfind("CODE=", 0) == 0)
                value = value.substr(5);
            out.push_back(kind + " " + value);
            at = end;
        }
        return out;
    }
    std::vector<std::string> Only(const std::string &kind)
    {
        std::vector<std::string> out;
        for (const std::string &m : Messages())
            if (m.rfind(kind, 0) == 0)
                out.push_back(m);
        return out;
    }
    // Waits until the worker has let go of every job and page.
    bool WaitIdle()
    {
        return WaitUntil(
            [&] {
                return !__atomic_load_n(&hc->sessionOpen, __ATOMIC_ACQUIRE) && !dev_WorkerJob(hc) &&
                       pls_CountFreeSlots(hc) == HST_PAGE_RING;
            },
            50);
    }
    std::vector<SimPage> Printed()
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        return printer->printed;
    }
    // Checks the printed pages against what the job must print, in order, with their bitmaps.
    void ExpectPrinted(const char *name, const PswJob &job, const std::vector<SimPage> &printed, DWORD jobNumber)
    {
        std::vector<PswPrinted> want(64);
        DWORD n = psw_ExpectedPages(&job, want.data(), (DWORD)want.size());
        ASSERT_GT(n, 0u) << name;
        want.resize(n);
        std::vector<PswPrinted> flat;
        for (const PswPrinted &w : want)
            for (DWORD c = 0; c < w.copies; ++c)
                flat.push_back(w);
        ASSERT_EQ(printed.size(), flat.size()) << name;
        for (size_t i = 0; i < flat.size(); ++i) {
            const PswPrinted &w = flat[i];
            const SimPage &p = printed[i];
            if (jobNumber) {
                EXPECT_EQ(p.job, jobNumber) << name << " page " << i;
            }
            EXPECT_EQ(p.width, w.width) << name << " page " << i;
            EXPECT_EQ(p.height, w.height) << name << " page " << i;
            EXPECT_EQ(p.source, w.source) << name << " page " << i;
            ASSERT_TRUE(p.decoded) << name << " page " << i;
            std::vector<BYTE> bitmap((size_t)((w.width + 7) / 8) * w.height);
            ASSERT_TRUE(psw_ExpectedBitmap(&job, &w, bitmap.data(), (w.width + 7) / 8));
            EXPECT_TRUE(bitmap == p.bitmap) << name << " page " << i << " shows another page";
        }
    }

    HANDLE handle = nullptr;
    HostContext *hc = nullptr;
    std::string replies;
};

const char kUstatusAll[] = "\x1b%-12345X@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n";

// Three custom-size pages of a job with the given settings.
struct TestJob {
    std::vector<Bitmap> bitmaps;
    std::vector<PswPage> pages;
    PswJob job = {};
    TestJob(const char *name, DWORD pageCount, DWORD copies, DWORD qty, BOOL duplex, unsigned seed = 0)
    {
        for (DWORD i = 0; i < pageCount; ++i)
            bitmaps.emplace_back(320, 400, seed + i);
        for (DWORD i = 0; i < pageCount; ++i) {
            PswPage p = Page(bitmaps[i], 255, i % 2 ? PSW_COMPRESSION_ENCODED : PSW_COMPRESSION_RAW);
            p.customWidth = 20;
            p.customHeight = 30;
            p.customUnit = 1;
            pages.push_back(p);
        }
        job.name = name;
        job.copies = copies;
        job.qty = qty;
        job.duplex = duplex;
        job.pages = pages.data();
        job.pageCount = pageCount;
    }
    // The pages take a custom size of duplex class 1 (80 x 130 mm, in 0.1 mm),
    // so that a duplex job pairs them into sheets.
    void SheetSize()
    {
        for (PswPage &p : pages) {
            p.customWidth = 800;
            p.customHeight = 1300;
            p.customUnit = 2;
        }
    }
};

// Plain, copies, collated and duplex jobs print their pages in order with
// JOB START, one PAGE per printed image and JOB END with the count.
TEST_F(Worker, JobsPrintInOrderWithTheirUstatusSequence)
{
    struct Case {
        const char *name;
        DWORD pages, copies, qty;
        BOOL duplex;
    };
    const Case cases[] = {
        {"plain", 3, 1, 1, FALSE},
        {"copies", 2, 3, 1, FALSE},
        {"collated", 3, 1, 2, FALSE},
        {"duplex", 4, 1, 1, TRUE},
        {"more pages than slots", 13, 1, 1, FALSE},
    };
    DWORD jobNumber = 0;
    FeedText(kUstatusAll);
    for (const Case &c : cases) {
        replies.clear();
        size_t before = Printed().size();
        TestJob t(c.name, c.pages, c.copies, c.qty, c.duplex);
        Feed(JobStream(t.job));
        ASSERT_TRUE(WaitJobEnds(1)) << c.name;
        ++jobNumber;
        std::vector<SimPage> printed = Printed();
        printed.erase(printed.begin(), printed.begin() + (long)before);
        ExpectPrinted(c.name, t.job, printed, jobNumber);
        std::vector<std::string> want = {"JOB START"};
        for (size_t i = 1; i <= printed.size(); ++i)
            want.push_back("PAGE " + std::to_string(i));
        want.push_back("JOB END");
        std::vector<std::string> got;
        for (const std::string &m : Messages())
            if (m.rfind("DEVICE", 0) != 0)
                got.push_back(m);
        EXPECT_EQ(got, want) << c.name;
        EXPECT_NE(replies.find("PAGES=" + std::to_string(printed.size())), std::string::npos) << c.name;
    }
    EXPECT_EQ(ViolationText(), "");
    EXPECT_EQ(pls_CountFreeSlots(hc), HST_PAGE_RING);
    EXPECT_EQ(__atomic_load_n(&hc->sessionOpen, __ATOMIC_ACQUIRE), 0);
    EXPECT_EQ(__atomic_load_n(&hc->deviceClaims, __ATOMIC_ACQUIRE), 0);
}

// A jam after the first page: USTATUS DEVICE 42005, the job packet again
// once the jam is cleared, and the pages not printed sent again, so every
// page prints once in order.
TEST_F(Worker, JamResendsThePagesNotPrinted)
{
    FeedText(kUstatusAll);
    Fault(SIM_FAULT_JAM, 1, 3, 5);
    TestJob t("jam", 4, 1, 1, FALSE);
    Feed(JobStream(t.job));
    ASSERT_TRUE(WaitJobEnds(1));
    ExpectPrinted("jam", t.job, Printed(), 0);
    std::vector<std::string> device = Only("DEVICE");
    EXPECT_NE(std::find(device.begin(), device.end(), "DEVICE 42005"), device.end());
    std::string letters = Letters();
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 'P'), 2) << letters;
    EXPECT_EQ(Only("PAGE").size(), 4u);
    EXPECT_EQ(ViolationText(), "");
}

// Other device stops on the way: warm-up, no room, tray empty, cover open;
// every page still prints once, with the stop's code reported.
TEST_F(Worker, OtherStopsRecoverWithTheirCodes)
{
    struct Case {
        const char *name;
        SimFault fault;
        const char *code;
    };
    const Case cases[] = {
        {"warm-up", {SIM_FAULT_WARMUP, 0, 4, 0, 0}, nullptr},
        {"no memory", {SIM_FAULT_NO_MEMORY, 1, 4, 0, 0}, nullptr},
        {"tray empty", {SIM_FAULT_TRAY_EMPTY, 1, 4, 2, 5}, "DEVICE 41320"},
        {"cover open", {SIM_FAULT_COVER_OPEN, 1, 4, 0, 0}, "DEVICE 40021"},
        {"busy device", {SIM_FAULT_BUSY, 0, 3, 0, 0}, nullptr},
    };
    FeedText(kUstatusAll);
    DWORD jobNumber = 0;
    for (const Case &c : cases) {
        replies.clear();
        size_t before = Printed().size();
        {
            std::lock_guard<std::mutex> hold(printer->lock);
            printer->faults.clear();
            printer->faultBase.clear();
        }
        DWORD done = (DWORD)before;
        SimFault f = c.fault;
        if (f.at)
            f.at += done;
        sim_AddFault(printer, f);
        TestJob t(c.name, 3, 1, 1, FALSE, (unsigned)before);
        Feed(JobStream(t.job));
        ASSERT_TRUE(WaitJobEnds(1)) << c.name;
        ++jobNumber;
        std::vector<SimPage> printed = Printed();
        printed.erase(printed.begin(), printed.begin() + (long)before);
        ExpectPrinted(c.name, t.job, printed, jobNumber);
        // A device in use is opened again at once, which is no violation.
        for (const std::string &v : sim_Violations(printer))
            ADD_FAILURE() << c.name << ": " << v;
        if (c.code) {
            std::vector<std::string> device = Only("DEVICE");
            EXPECT_NE(std::find(device.begin(), device.end(), c.code), device.end()) << c.name << replies;
        }
    }
}

// The status code table, with its paper offsets and jam locations.
TEST(StatusCodes, StatesGiveTheirCodes)
{
    struct Case {
        BYTE state, jam, tray, paper;
        INT code;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 10003},     {2, 0, 0, 0, 10001},     {3, 0, 0, 0, 40000},     {101, 0, 2, 5, 41320},
        {101, 0, 1, 2, 41207},   {105, 0, 0, 49, 41015},  {105, 0, 0, 99, 41000},  {101, 0, 3, 32, 41023},
        {103, 0, 0, 0, 30034},   {104, 0, 0, 0, 40021},   {106, 5, 0, 0, 42005},   {121, 9, 0, 0, 42009},
        {107, 0, 0, 0, 30017},   {108, 0, 0, 0, 30027},   {109, 0, 0, 0, 40010},   {222, 0, 0, 0, 30035},
        {200, 0, 0, 0, 0},       {114, 0, 0, 0, 0},       {0, 0, 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dev_StateCode(c.state, c.jam, c.tray, c.paper), c.code) << (int)c.state;
    const BYTE stops[] = {106, 108, 114, 121, 122, 200, 219, 224, 248, 250};
    for (BYTE s : stops)
        EXPECT_TRUE(dev_StateStops(s, FALSE)) << (int)s;
    const BYTE goes[] = {1, 2, 3, 104, 107, 109, 218, 225, 247, 251};
    for (BYTE s : goes)
        EXPECT_FALSE(dev_StateStops(s, TRUE)) << (int)s;
    EXPECT_FALSE(dev_StateStops(101, FALSE));
    EXPECT_TRUE(dev_StateStops(101, TRUE));
    EXPECT_TRUE(dev_StateStops(103, TRUE));
}

// The 16-bit printed-page counter keeps counting across its wraps.
TEST(StatusCodes, PrintedCounterWidensAcrossWraps)
{
    struct Case {
        DWORD low, sent, want;
    };
    const Case cases[] = {
        {5, 10, 5},           {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0x10000, 0x10000},   {0xFFF0, 0x10005, 0xFFF0},
        {0x9000, 0x18000, 0x19000}, {3, 0x20004, 0x20003}, {0xFFFE, 0x20001, 0x1FFFE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dev_PrintedCounter(c.low, c.sent), c.want) << std::hex << c.low << " " << c.sent;
}

// A cancel from each source (the export, the device's cancel sub-state, state
// 107 once the first page has printed) drops the job's pages, reports 10007
// and JOB CANCELED, and ends the job with 'U' and 'A'; the next job prints whole.
TEST_F(Worker, CancelFromEachSource)
{
    struct Case {
        const char *name;
        int source;        // 0 export, 1 sub-state 33, 2 state 107
        const char *code;  // a further USTATUS DEVICE message of the source
        size_t printed;    // pages of the job printed before the cancel took
    };
    const Case cases[] = {{"export", 0, nullptr, 1}, {"sub-state", 1, nullptr, 1}, {"state 107", 2, "DEVICE 30017", 1}};
    FeedText(kUstatusAll);
    DWORD jobNumber = 0;
    for (const Case &c : cases) {
        replies.clear();
        {
            std::lock_guard<std::mutex> hold(printer->lock);
            printer->faults.clear();
            printer->faultBase.clear();
        }
        if (c.source == 1)
            sim_AddFault(printer, SimFault{SIM_FAULT_CANCEL, 0, 2, 0, 0});
        if (c.source == 2) {
            DWORD printedSoFar = 0;
            {
                std::lock_guard<std::mutex> hold(printer->lock);
                printedSoFar = printer->printedCounter;
            }
            sim_AddFault(printer, SimFault{SIM_FAULT_STATE, printedSoFar + 1, 3, 107, 0});
        }
        TestJob t(c.name, 3, 1, 1, FALSE);
        const size_t start = Printed().size();
        // The printer's channel is held while the job is handed in, so that the
        // export's cancel comes before the worker sends anything.
        printer->lock.lock();
        Feed(JobStream(t.job));
        ++jobNumber;
        if (c.source == 0) {
            EXPECT_TRUE(PYX_JobCancel(handle));
        }
        printer->lock.unlock();
        ASSERT_TRUE(WaitJobEnds(1)) << c.name;
        {
            std::lock_guard<std::mutex> hold(printer->lock);
            printer->faults.clear();
            printer->faultBase.clear();
            printer->cancelLeft = 0;
            printer->stateLeft = 0;
            printer->state = SIM_STATE_READY;
        }
        std::vector<std::string> job = Only("JOB");
        EXPECT_NE(std::find(job.begin(), job.end(), "JOB CANCELED"), job.end()) << c.name << replies;
        std::vector<std::string> device = Only("DEVICE");
        EXPECT_NE(std::find(device.begin(), device.end(), "DEVICE 10007"), device.end()) << c.name;
        if (c.code) {
            EXPECT_NE(std::find(device.begin(), device.end(), c.code), device.end()) << c.name << replies;
        }
        WaitIdle();
        EXPECT_EQ(__atomic_load_n(&hc->sessionOpen, __ATOMIC_ACQUIRE), 0) << c.name;
        EXPECT_EQ(Printed().size() - start, c.printed) << c.name;
        // The next job prints whole.
        replies.clear();
        size_t before = Printed().size();
        TestJob next("next", 2, 1, 1, FALSE, 7);
        Feed(JobStream(next.job));
        ASSERT_TRUE(WaitJobEnds(1)) << c.name;
        ++jobNumber;
        std::vector<SimPage> printed = Printed();
        printed.erase(printed.begin(), printed.begin() + (long)before);
        ExpectPrinted(c.name, next.job, printed, jobNumber);
        EXPECT_EQ(Only("JOB").back(), "JOB END") << c.name;
    }
}

// A duplex job of four pages on short-edge paper (A5 landscape, duplex class
// 2) goes out in the order 2, 4, 1, 3, the first two sides marked 0x80 and
// the last two from source 64. The group's two sheets pass the printer
// interleaved, so its slots are held until all four sides have printed and
// then go together; a jam before that prints the whole group again.
TEST_F(Worker, FourPageDuplexGroupGoesInSheetOrderAndAsOne)
{
    struct Case {
        const char *name;
        SimFault fault;                // struck after the first pages printed
        std::vector<int> order;        // pages printed, 1-based
        const char *pages;             // PAGES of JOB END
    };
    const Case cases[] = {
        {"held after three sides", {SIM_FAULT_COVER_OPEN, 3, 1000000, 0, 0}, {2, 4, 1, 3}, "PAGES=4"},
        {"jam after two sides", {SIM_FAULT_JAM, 2, 3, 5, 0}, {2, 4, 2, 4, 1, 3}, "PAGES=6"},
    };
    FeedText(kUstatusAll);
    for (const Case &c : cases) {
        replies.clear();
        size_t before = 0;
        {
            std::lock_guard<std::mutex> hold(printer->lock);
            printer->faults.clear();
            printer->faultBase.clear();
            before = printer->printed.size();
        }
        SimFault f = c.fault;
        f.at += (DWORD)before;
        sim_AddFault(printer, f);
        std::vector<Bitmap> bitmaps;
        std::vector<PswPage> pages;
        for (unsigned i = 0; i < 4; ++i)
            bitmaps.emplace_back(320, 400, 20 + i);
        for (const Bitmap &bm : bitmaps)
            pages.push_back(Page(bm, 15, PSW_COMPRESSION_RAW, 1));
        PswJob job = {};
        job.name = "group";
        job.copies = 1;
        job.qty = 1;
        job.duplex = TRUE;
        job.pages = pages.data();
        job.pageCount = 4;
        Feed(JobStream(job));
        if (c.fault.kind == SIM_FAULT_COVER_OPEN) {
            // Three sides printed, the fourth held back by the open cover:
            // no sheet of the group is whole, so all four slots stay.
            ASSERT_TRUE(WaitUntil(
                [&] {
                    std::lock_guard<std::mutex> hold(printer->lock);
                    return printer->printed.size() == before + 3 && printer->coverLeft > 0;
                },
                20))
                << c.name;
            EXPECT_EQ(pls_CountFreeSlots(hc), HST_PAGE_RING - 4) << c.name;
            std::lock_guard<std::mutex> hold(printer->lock);
            printer->coverLeft = 0;
        }
        ASSERT_TRUE(WaitJobEnds(1)) << c.name;
        ASSERT_TRUE(WaitIdle()) << c.name;
        std::vector<SimPage> printed = Printed();
        printed.erase(printed.begin(), printed.begin() + (long)before);
        ASSERT_EQ(printed.size(), c.order.size()) << c.name;
        for (size_t i = 0; i < printed.size(); ++i) {
            const SimPage &p = printed[i];
            const int side = (int)(i + 4 - c.order.size());  // 0-3 in the group's last pass
            const Bitmap &bm = bitmaps[(size_t)c.order[i] - 1];
            EXPECT_EQ(p.width, 4992u) << c.name << " side " << i;
            EXPECT_EQ(p.height, 3520u) << c.name << " side " << i;
            ASSERT_TRUE(p.decoded) << c.name << " side " << i;
            std::vector<BYTE> want((size_t)(p.width / 8) * p.height, 0);
            for (DWORD r = 0; r < bm.height; ++r)
                std::memcpy(&want[(size_t)r * (p.width / 8)], &bm.bits[(size_t)r * bm.stride], bm.stride);
            EXPECT_TRUE(want == p.bitmap) << c.name << " side " << i << " is not page " << c.order[i];
            if (side >= 0) {
                EXPECT_EQ(p.duplexFirst, side < 2 ? 0x80 : 0) << c.name << " side " << i;
                EXPECT_EQ(p.source, side < 2 ? 1 : 64) << c.name << " side " << i;
            }
        }
        EXPECT_NE(replies.find(c.pages), std::string::npos) << c.name << replies;
        EXPECT_EQ(pls_CountFreeSlots(hc), HST_PAGE_RING) << c.name;
    }
    EXPECT_EQ(ViolationText(), "");
}

// State 107 while DEVICE is on reports 30017 and sets the cancel flag; a
// condition byte whose top bit turns on reports 10006; a state that stays
// reports nothing more.
TEST_F(Worker, StatusMappingOfStateAndCondition)
{
    FeedText(kUstatusAll);
    WaitIdle();
    struct Case {
        BYTE prevState, state, prevCondition, condition;
        DWORD ustatusDevice;
        const char *want;
        DWORD result;
        LONG cancel;
    };
    const Case cases[] = {
        {2, 107, 0, 0, 1, "DEVICE 30017", 1, 1},
        {2, 107, 0, 0, 0, "", 1, 0},
        {1, 2, 0, 0, 2, "DEVICE 10001", 1, 0},
        {2, 2, 0, 0, 1, "", 1, 0},
        {2, 2, 0x01, 0x81, 1, "DEVICE 10006", 1, 0},
        {2, 2, 0x80, 0x81, 1, "", 1, 0},
        {2, 106, 0, 0, 1, "DEVICE 42005", 0, 0},
        {2, 114, 0, 0, 1, "", 0, 0},
    };
    for (const Case &c : cases) {
        replies.clear();
        TakeReplies();
        replies.clear();
        EnterCriticalSection(&hc->statusLock);
        hc->sBlockPrev[DEV_S_STATE] = c.prevState;
        hc->sBlock[DEV_S_STATE] = c.state;
        hc->sBlockPrev[DEV_S_CONDITION_B] = c.prevCondition;
        hc->sBlock[DEV_S_CONDITION_B] = c.condition;
        hc->x81Block[DEV_X81_JAM] = 5;
        LeaveCriticalSection(&hc->statusLock);
        hc->ustatus.device = c.ustatusDevice;
        __atomic_store_n(&hc->cancel, 0, __ATOMIC_RELEASE);
        EXPECT_EQ(dev_ReportDeviceStatus(hc), c.result) << (int)c.state;
        EXPECT_EQ(__atomic_load_n(&hc->cancel, __ATOMIC_ACQUIRE), c.cancel) << (int)c.state;
        __atomic_store_n(&hc->cancel, 0, __ATOMIC_RELEASE);
        TakeReplies();
        std::vector<std::string> got = Messages();
        EXPECT_EQ(got.empty() ? std::string() : got[0], c.want) << (int)c.state;
        EXPECT_LE(got.size(), 1u) << (int)c.state;
    }
}

// Two jobs handed in back to back print apart, each with its own pages and messages.
TEST_F(Worker, TwoJobsBackToBackKeepTheirPagesApart)
{
    FeedText(kUstatusAll);
    TestJob a("first", 3, 2, 1, FALSE, 1);
    TestJob b("second", 2, 1, 2, FALSE, 50);
    std::vector<BYTE> both = JobStream(a.job);
    std::vector<BYTE> second = JobStream(b.job);
    both.insert(both.end(), second.begin(), second.end());
    Feed(both);
    ASSERT_TRUE(WaitJobEnds(2));
    std::vector<SimPage> printed = Printed();
    std::vector<SimPage> first(printed.begin(), printed.begin() + 6);
    std::vector<SimPage> rest(printed.begin() + 6, printed.end());
    ExpectPrinted("first", a.job, first, 1);
    ExpectPrinted("second", b.job, rest, 2);
    std::vector<std::string> job = Only("JOB");
    EXPECT_EQ(job, (std::vector<std::string>{"JOB START", "JOB END", "JOB START", "JOB END"}));
    EXPECT_NE(replies.find("NAME=\"first\"\r\nPAGES=6"), std::string::npos) << replies;
    EXPECT_NE(replies.find("NAME=\"second\"\r\nPAGES=4"), std::string::npos) << replies;
}

// A cancel of the job being printed, made after the next job was handed in,
// is not lost to the next job's JOB line and ends only the first job: the
// second prints whole.
TEST_F(Worker, CancelOfTheFirstOfTwoJobsKeepsTheSecond)
{
    FeedText(kUstatusAll);
    TestJob a("first", 3, 1, 1, FALSE, 1);
    TestJob b("second", 2, 1, 1, FALSE, 40);
    printer->lock.lock();
    Feed(JobStream(a.job));
    EXPECT_TRUE(PYX_JobCancel(handle));
    Feed(JobStream(b.job));
    printer->lock.unlock();
    ASSERT_TRUE(WaitJobEnds(2));
    WaitIdle();
    std::vector<SimPage> printed = Printed();
    ASSERT_GE(printed.size(), 2u);
    std::vector<SimPage> last(printed.end() - 2, printed.end());
    ExpectPrinted("second", b.job, last, 2);
    EXPECT_LT(printed.size(), 5u) << "the first job printed whole";
    EXPECT_EQ(Only("JOB"), (std::vector<std::string>{"JOB START", "JOB CANCELED", "JOB END", "JOB START", "JOB END"}));
    EXPECT_NE(replies.find("NAME=\"second\"\r\nPAGES=2"), std::string::npos) << replies;
    EXPECT_EQ(ViolationText(), "");
}

// A page larger than the device's free memory ends the job (it would never
// go), with the job reported cancelled and the next job printed.
TEST_F(Worker, PageThatNeverFitsEndsTheJob)
{
    FeedText(kUstatusAll);
    sim_AddFault(printer, SimFault{SIM_FAULT_NO_MEMORY, 0, 1000000, 0, 0});
    TestJob t("huge", 2, 1, 1, FALSE);
    Feed(JobStream(t.job));
    ASSERT_TRUE(WaitJobEnds(1));
    WaitIdle();
    EXPECT_TRUE(Printed().empty());
    std::vector<std::string> job = Only("JOB");
    EXPECT_EQ(job, (std::vector<std::string>{"JOB START", "JOB CANCELED", "JOB END"}));
    EXPECT_EQ(__atomic_load_n(&hc->sessionOpen, __ATOMIC_ACQUIRE), 0);
    EXPECT_EQ(__atomic_load_n(&hc->deviceClaims, __ATOMIC_ACQUIRE), 0);
}

// A device exchange that fails in the middle of a job: 30027, the job
// reported cancelled, everything dropped, and the next job printed.
TEST_F(Worker, FailedExchangeRecoversForTheNextJob)
{
    FeedText(kUstatusAll);
    TestJob t("broken", 3, 1, 1, FALSE);
    Fault(SIM_FAULT_WRITE_FAIL, 4, 1);  // the page setup
    Feed(JobStream(t.job));
    ASSERT_TRUE(WaitJobEnds(1));
    WaitIdle();
    std::vector<std::string> device = Only("DEVICE");
    EXPECT_NE(std::find(device.begin(), device.end(), "DEVICE 30027"), device.end()) << replies;
    EXPECT_NE(replies.find("JOB\r\nCANCELED"), std::string::npos);
    EXPECT_EQ(pls_CountFreeSlots(hc), HST_PAGE_RING);
    replies.clear();
    size_t before = Printed().size();
    TestJob next("after", 2, 1, 1, FALSE, 3);
    Feed(JobStream(next.job));
    ASSERT_TRUE(WaitJobEnds(1));
    std::vector<SimPage> printed = Printed();
    printed.erase(printed.begin(), printed.begin() + (long)before);
    ASSERT_EQ(printed.size(), 2u) << replies << sim_PacketLog(printer);
    EXPECT_EQ(Only("JOB"), (std::vector<std::string>{"JOB START", "JOB END"}));
}

// A device read that fails in a job, again and again in one process: the
// worker's recovery writes the log from its thread while the test's thread
// reads the root folder, and each job goes on to print whole (a lazy change
// of the environment from the worker once crashed the reading thread).
TEST_F(Worker, ReadFailuresRecoverEveryTimeWhileAnotherThreadReadsTheRoot)
{
    FeedText(kUstatusAll);
    for (int round = 0; round < 40; ++round) {
        replies.clear();
        const size_t before = Printed().size();
        Fault(SIM_FAULT_READ_FAIL, 4, 2);
        TestJob t("again", 1, 1, 1, FALSE, (unsigned)round);
        Feed(JobStream(t.job));
        ASSERT_TRUE(WaitJobEnds(1)) << "round " << round;
        ASSERT_TRUE(WaitIdle()) << "round " << round;
        EXPECT_FALSE(plt_RootDir().empty());
        std::vector<SimPage> printed = Printed();
        printed.erase(printed.begin(), printed.begin() + (long)before);
        ExpectPrinted("again", t.job, printed, 0);
    }
    EXPECT_EQ(ViolationText(), "");
}

// Write, Read, status requests and cancels from four threads at once, over
// jobs with copies, collated passes, copy replays and duplex sheets, stay
// clean; once the worker has let go of them, the next job prints exactly its
// own pages in order, under its own job packet, with one JOB START. A second
// run on a new handle and printer takes the same course: the same packets in
// the same virtual time.
class WorkerStress : public Worker {
protected:
    // One run of the stress; gives the packet log and the virtual time it took.
    void Run(std::string *log, ULONGLONG *ms);
};

void WorkerStress::Run(std::string *log, ULONGLONG *ms)
{
    const ULONGLONG started = GetTickCount64();
    struct Kind {
        DWORD pages, copies, qty;
        BOOL duplex;
    };
    const Kind kinds[] = {{3, 2, 1, FALSE}, {2, 1, 2, FALSE}, {4, 1, 1, TRUE}, {1, 260, 1, FALSE}, {3, 1, 1, FALSE},
                          {2, 2, 1, TRUE}};
    FeedText(kUstatusAll);
    std::atomic<bool> stop{false};
    brtest::Thread reader([&] {
        BYTE buffer[512];
        DWORD got = 0;
        while (!stop)
            PYX_Read(handle, buffer, sizeof(buffer), &got), Sleep(3);
    });
    brtest::Thread status([&] {
        BYTE block[64];
        DWORD got = 0;
        for (int i = 0; i < 20 && !stop; ++i)
            PYX_GetPrinterStatus(handle, 0, block, sizeof(block), &got), Sleep(7);
    });
    brtest::Thread canceller([&] {
        for (int i = 0; i < 8 && !stop; ++i)
            Sleep(61), PYX_JobCancel(handle);
    });
    for (unsigned j = 0; j < 2 * ARRAYSIZE(kinds); ++j) {
        const Kind &k = kinds[j % ARRAYSIZE(kinds)];
        TestJob t("stress", k.pages, k.copies, k.qty, k.duplex, j);
        if (k.duplex)
            t.SheetSize();
        Feed(JobStream(t.job));
    }
    canceller.join();
    status.join();
    stop = true;
    reader.join();
    ASSERT_TRUE(WaitIdle()) << "the worker kept a job of the stress";
    TakeReplies();
    replies.clear();
    const size_t before = Printed().size();
    TestJob last("last", 3, 1, 1, FALSE, 90);
    Feed(JobStream(last.job));
    ASSERT_TRUE(WaitJobEnds(1));
    ASSERT_TRUE(WaitIdle());
    std::vector<SimPage> printed = Printed();
    printed.erase(printed.begin(), printed.begin() + (long)before);
    DWORD jobPackets = 0;
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        jobPackets = printer->jobs;
    }
    ExpectPrinted("last", last.job, printed, jobPackets);
    EXPECT_EQ(Only("JOB"), (std::vector<std::string>{"JOB START", "JOB END"})) << replies;
    EXPECT_NE(replies.find("START\r\nNAME=\"last\""), std::string::npos) << replies;
    EXPECT_NE(replies.find("NAME=\"last\"\r\nPAGES=3"), std::string::npos) << replies;
    EXPECT_EQ(ViolationText(), "");
    *ms = GetTickCount64() - started;
    *log = sim_PacketLog(printer);
}

TEST_F(WorkerStress, ConcurrentWriteReadStatusAndCancel)
{
    ULONGLONG firstMs = 0, secondMs = 0;
    std::string first, second;
    Run(&first, &firstMs);
    ASSERT_FALSE(HasFailure());
    // A new handle on a new printer, from where the first run's clock stands.
    ASSERT_TRUE(PYX_Close(handle));
    sim_Free(printer);
    replies.clear();
    printer = sim_New();
    ASSERT_TRUE(PYX_Open(printer, sim_Write, sim_Read, &handle));
    hc = (HostContext *)handle;
    Run(&second, &secondMs);
    EXPECT_EQ(secondMs, firstMs);
    EXPECT_TRUE(second == first) << "the second run sent other packets";
}

} // namespace
