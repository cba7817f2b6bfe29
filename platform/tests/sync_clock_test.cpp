// The platform clock: virtual time for Sleep, waits and tick counts, the
// "clock" setting, and the state shared through the system root.
#include "plt/clock.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <windows.h>

#include <atomic>
#include <chrono>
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
