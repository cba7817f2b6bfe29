// The platform clock: virtual time for Sleep, waits and tick counts, the
// "clock" setting, and the state shared through the system root.
#include "plt/clock.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SyncClockTest = brtest::RootFixture;

using RealClock = std::chrono::steady_clock;

double RealSecondsSince(RealClock::time_point start)
{
    return std::chrono::duration<double>(RealClock::now() - start).count();
}

TEST_F(SyncClockTest, VirtualClockStartsAtTheDefaultAndStandsStill)
{
    EXPECT_FALSE(plt_IsVirtualClock());
    plt_UseVirtualClock(0);
    EXPECT_TRUE(plt_IsVirtualClock());
    SYSTEMTIME st{};
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wDayOfWeek, 1);  // a Monday
    EXPECT_EQ(st.wHour, 9);
    EXPECT_EQ(st.wMinute, 0);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(plt_NowFileTime(), PLT_DEFAULT_VIRTUAL_FILETIME);
    EXPECT_EQ(GetTickCount64(), PLT_VIRTUAL_TICK_START);
    EXPECT_EQ(plt_NowFileTime(), PLT_DEFAULT_VIRTUAL_FILETIME);
    plt_AdvanceClock(1500);
    EXPECT_EQ(plt_NowFileTime(), PLT_DEFAULT_VIRTUAL_FILETIME + 1500 * 10000ull);
    EXPECT_EQ(GetTickCount64(), PLT_VIRTUAL_TICK_START + 1500);
    LARGE_INTEGER freq{}, count{};
    EXPECT_TRUE(QueryPerformanceFrequency(&freq));
    EXPECT_EQ(freq.QuadPart, 10000000);
    EXPECT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(count.QuadPart, (LONGLONG)(PLT_VIRTUAL_TICK_START + 1500) * 10000);
    plt_UseRealClock();
    EXPECT_FALSE(plt_IsVirtualClock());
}

DWORD WINAPI SleepThirtyRounds(LPVOID p)
{
    auto *rounds = static_cast<std::atomic<int> *>(p);
    for (int i = 0; i < 30; ++i) {
        Sleep(100);
        ++*rounds;
    }
    return 0;
}

TEST_F(SyncClockTest, SleepMovesVirtualTimeAtOnceByCount)
{
    plt_UseVirtualClock(0);
    ULONGLONG startTicks = GetTickCount64();
    auto real = RealClock::now();
    std::atomic<int> rounds{0};
    HANDLE t = CreateThread(nullptr, 0, SleepThirtyRounds, &rounds, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_EQ(rounds.load(), 30);
    EXPECT_EQ(GetTickCount64() - startTicks, 3000u);
    EXPECT_LT(RealSecondsSince(real), 1.0);
}

TEST_F(SyncClockTest, TimeOutWithNobodyMovingTheClockCostsNoRealTime)
{
    plt_UseVirtualClock(0);
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto real = RealClock::now();
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(e, 600000), WAIT_TIMEOUT);  // ten virtual minutes
    EXPECT_EQ(GetTickCount64() - start, 600000u);               // the waiter moved the clock to its deadline
    HANDLE two[2] = {e, e};
    EXPECT_EQ(WaitForMultipleObjects(2, two, FALSE, 5000), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount64() - start, 605000u);
    EXPECT_LT(RealSecondsSince(real), 2.0);
    CloseHandle(e);
}

struct Ticker {
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
};

DWORD WINAPI TickUntilStopped(LPVOID p)
{
    auto *t = static_cast<Ticker *>(p);
    while (!t->stop.load(std::memory_order_acquire)) {
        Sleep(100);
        ++t->rounds;
    }
    return 0;
}

TEST_F(SyncClockTest, WaitEndsWhenAnotherThreadsSleepsPassTheDeadline)
{
    plt_UseVirtualClock(0);
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Ticker ticker;
    HANDLE t = CreateThread(nullptr, 0, TickUntilStopped, &ticker, 0, nullptr);
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(e, 1000), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount64() - start, 1000u);
    ticker.stop.store(true, std::memory_order_release);
    WaitForSingleObject(t, INFINITE);
    EXPECT_GE(ticker.rounds.load(), 10);
    CloseHandle(t);
    CloseHandle(e);
}

DWORD WINAPI SetAtOnce(LPVOID p)
{
    SetEvent(static_cast<HANDLE>(p));
    return 0;
}

TEST_F(SyncClockTest, SignalBeforeTheVirtualDeadlineEndsTheWait)
{
    plt_UseVirtualClock(0);
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ULONGLONG start = GetTickCount64();
    HANDLE t = CreateThread(nullptr, 0, SetAtOnce, e, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 3600000), WAIT_OBJECT_0);
    EXPECT_LT(GetTickCount64() - start, 3600000u);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    CloseHandle(e);
}

// The threads of the quiet-point tests: each runs a step and notes the
// virtual tick count when the step is over.
struct Step {
    DWORD sleepMs = 0;          // Sleep this long, or
    HANDLE waitOn = nullptr;    // wait on this (with waitMs), then
    DWORD waitMs = INFINITE;
    HANDLE setAfter = nullptr;  // set this
    double computeSeconds = 0;  // or compute this long in real time
    std::atomic<bool> *stop = nullptr;  // or sleep 100 ms rounds until this is set
    DWORD result = 0;
    DWORD error = 0;
    ULONGLONG startTick = 0, endTick = 0;
    std::atomic<int> *order = nullptr;
    int place = 0;
};

DWORD WINAPI RunStep(LPVOID p)
{
    auto *s = static_cast<Step *>(p);
    s->startTick = GetTickCount64();
    if (s->computeSeconds > 0) {
        auto real = RealClock::now();
        while (RealSecondsSince(real) < s->computeSeconds) {
        }
    } else if (s->stop) {
        while (!s->stop->load())
            Sleep(100);
    } else if (s->waitOn) {
        s->result = WaitForSingleObject(s->waitOn, s->waitMs);
        s->error = GetLastError();
    } else {
        Sleep(s->sleepMs);
    }
    s->endTick = GetTickCount64();
    if (s->order)
        s->place = ++*s->order;
    if (s->setAfter)
        SetEvent(s->setAfter);
    return 0;
}

// Starts a thread for each step and waits until all have ended.
void RunSteps(std::vector<Step *> steps)
{
    std::vector<HANDLE> threads;
    for (Step *s : steps)
        threads.push_back(CreateThread(nullptr, 0, RunStep, s, 0, nullptr));
    for (HANDLE t : threads) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        CloseHandle(t);
    }
}

TEST_F(SyncClockTest, TimeStandsStillWhileAThreadComputes)
{
    plt_UseVirtualClock(0);
    std::atomic<bool> stop{false};
    Step computer, sleeper;
    computer.computeSeconds = 0.2;
    sleeper.stop = &stop;
    HANDLE t = CreateThread(nullptr, 0, RunStep, &sleeper, 0, nullptr);
    RunSteps({&computer});
    stop = true;
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_EQ(computer.endTick, computer.startTick) << "the sleeper's rounds moved the clock meanwhile";
}

TEST_F(SyncClockTest, SleepAndTheWaitItEndsWakeAtTheSameVirtualTime)
{
    plt_UseVirtualClock(0);
    ULONGLONG start = GetTickCount64();
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Step sleeper, waiter;
    sleeper.sleepMs = 5000;
    sleeper.setAfter = e;
    waiter.waitOn = e;
    RunSteps({&sleeper, &waiter});
    EXPECT_EQ(waiter.result, WAIT_OBJECT_0);
    EXPECT_EQ(sleeper.endTick, start + 5000);
    EXPECT_EQ(waiter.endTick, start + 5000);
    EXPECT_EQ(GetTickCount64(), start + 5000);
    CloseHandle(e);
}

TEST_F(SyncClockTest, EarliestDeadlineWakesFirstAndEqualOnesTogether)
{
    plt_UseVirtualClock(0);
    ULONGLONG start = GetTickCount64();
    std::atomic<int> order{0};
    const DWORD sleeps[] = {300, 100, 200, 200};
    Step steps[4];
    std::vector<Step *> all;
    for (int i = 0; i < 4; ++i) {
        steps[i].sleepMs = sleeps[i];
        steps[i].order = &order;
        all.push_back(&steps[i]);
    }
    RunSteps(all);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[i].endTick, start + sleeps[i]) << i;
    }
    EXPECT_EQ(steps[1].place, 1);
    EXPECT_TRUE((steps[2].place == 2 && steps[3].place == 3) || (steps[2].place == 3 && steps[3].place == 2));
    EXPECT_EQ(steps[0].place, 4);
    EXPECT_EQ(GetTickCount64(), start + 300);
}

TEST_F(SyncClockTest, SignalBeforeTheDeadlineWinsAndTheTimeOutNeverFires)
{
    plt_UseVirtualClock(0);
    ULONGLONG start = GetTickCount64();
    HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Step setter, waiter;
    setter.sleepMs = 300;
    setter.setAfter = e;
    waiter.waitOn = e;
    waiter.waitMs = 1000;
    RunSteps({&setter, &waiter});
    EXPECT_EQ(waiter.result, WAIT_OBJECT_0);
    EXPECT_EQ(waiter.endTick, start + 300);
    EXPECT_EQ(GetTickCount64(), start + 300) << "the clock went on to the time-out";
    CloseHandle(e);
}

// A thread holding a critical section while it sleeps: the thread that waits
// to enter counts as waiting, so the sleep ends and the section is handed over.
TEST_F(SyncClockTest, WaitingToEnterACriticalSectionLetsTimeMove)
{
    plt_UseVirtualClock(0);
    ULONGLONG start = GetTickCount64();
    struct Held {
        CRITICAL_SECTION cs;
        HANDLE entered;
    } held;
    InitializeCriticalSection(&held.cs);
    held.entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto *h = static_cast<Held *>(p);
            EnterCriticalSection(&h->cs);
            SetEvent(h->entered);
            Sleep(500);
            LeaveCriticalSection(&h->cs);
            return 0;
        },
        &held, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(held.entered, INFINITE), WAIT_OBJECT_0);
    EnterCriticalSection(&held.cs);
    EXPECT_EQ(GetTickCount64(), start + 500);
    LeaveCriticalSection(&held.cs);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(held.entered);
    DeleteCriticalSection(&held.cs);
}

// A thread made suspended waits for its start: time moves past it.
TEST_F(SyncClockTest, SuspendedThreadLetsTimeMove)
{
    plt_UseVirtualClock(0);
    ULONGLONG start = GetTickCount64();
    Step step;
    step.sleepMs = 50;
    HANDLE t = CreateThread(nullptr, 0, RunStep, &step, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    Sleep(100);
    EXPECT_EQ(GetTickCount64(), start + 100);
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(step.endTick, start + 150);
    CloseHandle(t);
}

TEST_F(SyncClockTest, DeadlockOfTwoThreadsIsReportedAtOnceNamingBoth)
{
    plt_UseVirtualClock(0);
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Each waits for the event the other would set once its own wait ended.
    Step first, second;
    first.waitOn = b;
    first.setAfter = a;
    second.waitOn = a;
    second.setAfter = b;
    auto real = RealClock::now();
    testing::internal::CaptureStderr();
    DWORD ids[2] = {};
    HANDLE threads[2] = {CreateThread(nullptr, 0, RunStep, &first, 0, &ids[0]),
                         CreateThread(nullptr, 0, RunStep, &second, 0, &ids[1])};
    ASSERT_NE(threads[0], nullptr);
    ASSERT_NE(threads[1], nullptr);
    // The test's own wait is part of the deadlock too; once the threads' waits
    // have failed they end.
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_POSSIBLE_DEADLOCK);
    EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_LT(RealSecondsSince(real), 1.0);
    EXPECT_EQ(first.result, WAIT_FAILED);
    EXPECT_EQ(first.error, (DWORD)ERROR_POSSIBLE_DEADLOCK);
    EXPECT_EQ(second.result, WAIT_FAILED);
    EXPECT_EQ(second.error, (DWORD)ERROR_POSSIBLE_DEADLOCK);
    EXPECT_NE(report.find("deadlock"), std::string::npos) << report;
    EXPECT_NE(report.find("thread " + std::to_string(ids[0]) + " in WaitForSingleObject on event"), std::string::npos)
        << report;
    EXPECT_NE(report.find("thread " + std::to_string(ids[1]) + " in WaitForSingleObject on event"), std::string::npos)
        << report;
    for (HANDLE t : threads)
        CloseHandle(t);
    CloseHandle(a);
    CloseHandle(b);
}

TEST_F(SyncClockTest, TickCountWrapsAfter49Days)
{
    plt_UseVirtualClock(0);
    plt_SetVirtualTickCount(0xFFFFFFFFull - 49);
    DWORD before = GetTickCount();
    EXPECT_EQ(before, 0xFFFFFFCEu);
    Sleep(100);
    DWORD after = GetTickCount();
    EXPECT_EQ(after, 50u);
    EXPECT_EQ((DWORD)(after - before), 100u);  // the usual elapsed-time idiom survives the wrap
    EXPECT_EQ(GetTickCount64(), 0x100000032ull);
    // A whole tick period later the 32-bit count is back where it was.
    plt_AdvanceClock(0xFFFFFFFFu);
    plt_AdvanceClock(1);
    EXPECT_EQ(GetTickCount(), 50u);
}

TEST_F(SyncClockTest, ClockSettingGivesTheStartingMode)
{
    struct Case {
        const char *setting;
        bool isVirtual;
        ULONGLONG now;  // when virtual
    };
    const Case cases[] = {
        {"real", false, 0},
        {"virtual:0", true, PLT_DEFAULT_VIRTUAL_FILETIME},
        {"virtual:130000000000000000", true, 130000000000000000ull},
        {"virtual", true, PLT_DEFAULT_VIRTUAL_FILETIME},
        {"virtual:12x", true, PLT_DEFAULT_VIRTUAL_FILETIME},              // damaged: the default start
        {"virtual:18446744073709551615", true, PLT_DEFAULT_VIRTUAL_FILETIME},  // beyond any FILETIME
        {"sundial", false, 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_SetSetting("clock", c.setting));
        plt_UseVirtualClock(99);  // whatever a test did before
        plt_ResetForTest();
        EXPECT_EQ(plt_IsVirtualClock(), c.isVirtual) << c.setting;
        if (c.isVirtual) {
            EXPECT_EQ(plt_NowFileTime(), c.now) << c.setting;
        }
    }
}

// Runs body in a child process; answers whether it exited with 0.
template <typename Body> bool InChild(Body body)
{
    pid_t child = fork();
    if (child == 0)
        _exit(body() ? 0 : 1);
    int status = -1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SyncClockTest, VirtualTimeIsSharedThroughTheRootNotTheProcess)
{
    plt_UseVirtualClock(0);
    // A child process is another holder of the root's clock file, as another
    // module's copy of the platform layer is.
    EXPECT_TRUE(InChild([] {
        plt_AdvanceClock(5000);
        return plt_IsVirtualClock();
    }));
    EXPECT_EQ(plt_NowFileTime(), PLT_DEFAULT_VIRTUAL_FILETIME + 5000 * 10000ull);
}

TEST_F(SyncClockTest, ProcessAfterAnEndedOneStartsFromTheSetting)
{
    const ULONGLONG start = 130000000000000000ull;
    ASSERT_TRUE(plt_InitRoot(Root() + "/second"));
    ASSERT_TRUE(plt_SetSetting("clock", "virtual:" + std::to_string(start)));
    // The first process on the root moves its clock on and ends.
    EXPECT_TRUE(InChild([&] {
        plt_AdvanceClock(5000);
        return plt_NowFileTime() == start + 5000 * 10000ull;
    }));
    // The next one starts again where the setting says, not where the first stopped.
    EXPECT_TRUE(InChild([&] { return plt_NowFileTime() == start; }));
    EXPECT_EQ(plt_NowFileTime(), start);
    ASSERT_TRUE(plt_SetSetting("clock", "real"));
    EXPECT_TRUE(plt_IsVirtualClock());  // this process owns the clock now: a setting alone changes nothing
    EXPECT_TRUE(InChild([&] { return plt_IsVirtualClock(); }));  // a process at the same time shares it
}

TEST_F(SyncClockTest, RealClockFollowsTheSystem)
{
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    ULONGLONG v = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    ULONGLONG fromUnix = 116444736000000000ull + (ULONGLONG)time(nullptr) * 10000000ull;
    EXPECT_LT(v > fromUnix ? v - fromUnix : fromUnix - v, 50000000ull);  // within 5 s
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto real = RealClock::now();
    EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
    EXPECT_GE(RealSecondsSince(real), 0.029);
    CloseHandle(e);
    // Advancing does nothing to real time.
    plt_AdvanceClock(100000);
    GetSystemTimeAsFileTime(&ft);
    v = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    EXPECT_LT(v, fromUnix + 60 * 10000000ull);
}

} // namespace
