// System and local time and the FILETIME conversions.
#include "plt/clock.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <windows.h>

#include <cstring>

namespace {

using SystemTimeTest = brtest::RootFixture;

// Splits a 64-bit count into its two halves: 0x100000000 gives high 1 and low 0. The first cast
// keeps just the low 32 bits.
FILETIME Ft(ULONGLONG v)
{
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)v;
    ft.dwHighDateTime = (DWORD)(v >> 32);
    return ft;
}

// Inverse of Ft. The high half is widened before the shift, because shifting a 32-bit DWORD by 32
// is undefined.
ULONGLONG Value(const FILETIME &ft)
{
    return ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

// The day of the week comes before the day, as in SYSTEMTIME itself, so St(2026, 1, 1, 5, ...) is
// Monday the 5th of January.
SYSTEMTIME St(WORD y, WORD mo, WORD dow, WORD d, WORD h, WORD mi, WORD s, WORD ms)
{
    SYSTEMTIME st;
    st.wYear = y;
    st.wMonth = mo;
    st.wDayOfWeek = dow;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

// A byte comparison works because SYSTEMTIME is eight WORDs without padding. It covers the day of
// the week and the milliseconds too.
bool Same(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST_F(SystemTimeTest, FileTimeAndSystemTimeConvertBothWays)
{
    struct Case {
        ULONGLONG fileTime;
        SYSTEMTIME st;
    };
    // A FILETIME counts 100 ns steps from 1601-01-01, a Monday. For 1970 that is
    // 116444736000000000 / 864000000000 = 134774 days; 134774 mod 7 is 3, and three days after
    // Monday is Thursday, 4. Each count is a multiple of 10000, a whole millisecond, so the way
    // back is exact.
    const Case cases[] = {
        {0, St(1601, 1, 1, 1, 0, 0, 0, 0)},
        {116444736000000000ull, St(1970, 1, 4, 1, 0, 0, 0, 0)},
        {125963012967890000ull, St(2000, 2, 2, 29, 12, 34, 56, 789)},
        {134120772000000000ull, St(2026, 1, 1, 5, 9, 0, 0, 0)},
        {2650467743999990000ull, St(9999, 12, 5, 31, 23, 59, 59, 999)},
        {9223149887999990000ull, St(30827, 12, 5, 31, 23, 59, 59, 999)},
    };
    for (const Case &c : cases) {
        FILETIME ft = Ft(c.fileTime);
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.fileTime;
        EXPECT_TRUE(Same(st, c.st)) << c.fileTime << " gave " << st.wYear << "-" << st.wMonth << "-" << st.wDay
                                    << " dow " << st.wDayOfWeek;
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &back));
        EXPECT_EQ(Value(back), c.fileTime);
    }
    // The largest FILETIME still converts; one more does not.
    FILETIME top = Ft(0x7FFFFFFFFFFFFFFFull), over = Ft(0x8000000000000000ull);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&top, &st));
    EXPECT_TRUE(Same(st, St(30828, 9, 4, 14, 2, 48, 5, 477)));
    // Eight different field values make a partial write by the failing call visible.
    SYSTEMTIME untouched = St(1, 2, 3, 4, 5, 6, 7, 8);
    st = untouched;
    // A marker unlike the expected code shows that the failing call set the error itself and did
    // not leave an older one standing.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(FileTimeToSystemTime(&over, &st));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(Same(st, untouched));
}

TEST_F(SystemTimeTest, SystemTimeToFileTimeRefusesFieldsThatDoNotExist)
{
    struct Case {
        const char *what;
        SYSTEMTIME st;
        bool ok;
    };
    // The two rows of 14 September 30828 sit on either side of the limit: 477 ms is the last
    // millisecond that starts within a positive 64-bit count, 478 ms is beyond it. 1900 is no leap
    // year, being divisible by 100 but not by 400, while 2000 is one.
    const Case cases[] = {
        {"month 0", St(2026, 0, 0, 1, 0, 0, 0, 0), false},
        {"month 13", St(2026, 13, 0, 1, 0, 0, 0, 0), false},
        {"day 0", St(2026, 1, 0, 0, 0, 0, 0, 0), false},
        {"31 April", St(2026, 4, 0, 31, 0, 0, 0, 0), false},
        {"29 February 1900", St(1900, 2, 0, 29, 0, 0, 0, 0), false},
        {"29 February 2000", St(2000, 2, 0, 29, 0, 0, 0, 0), true},
        {"29 February 2026", St(2026, 2, 0, 29, 0, 0, 0, 0), false},
        {"hour 24", St(2026, 1, 0, 1, 24, 0, 0, 0), false},
        {"minute 60", St(2026, 1, 0, 1, 0, 60, 0, 0), false},
        {"second 60", St(2026, 1, 0, 1, 0, 0, 60, 0), false},
        {"millisecond 1000", St(2026, 1, 0, 1, 0, 0, 0, 1000), false},
        {"year 1600", St(1600, 12, 0, 31, 23, 59, 59, 999), false},
        {"year 30828 before the end of FILETIME", St(30828, 9, 0, 14, 2, 48, 5, 477), true},
        {"one millisecond past the end of FILETIME", St(30828, 9, 0, 14, 2, 48, 5, 478), false},
        {"year 30829", St(30829, 1, 0, 1, 0, 0, 0, 0), false},
        {"wrong day of week is ignored", St(2026, 1, 6, 5, 9, 0, 0, 0), true},
        {"day of week beyond 6 is ignored", St(2026, 1, 9, 5, 9, 0, 0, 0), true},
    };
    for (const Case &c : cases) {
        // The preset value must survive each refusal, which the check of 0x1234 below confirms.
        FILETIME ft = Ft(0x1234);
        SetLastError(0xdeadbeef);
        // A BOOL may be any non-zero number, so it is reduced to a bool before it is compared with
        // ok.
        EXPECT_EQ(SystemTimeToFileTime(&c.st, &ft) != FALSE, c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << c.what;
            EXPECT_EQ(Value(ft), 0x1234u) << c.what;
        }
    }
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(SystemTimeTest, LocalTimeIsUtcMinusTheBias)
{
    struct Case {
        const char *bias;
        SYSTEMTIME local;
    };
    // The virtual clock stands at 2026-01-05 09:00:00 UTC, a Monday.
    const Case cases[] = {
        {"0", St(2026, 1, 1, 5, 9, 0, 0, 0)},
        {"-540", St(2026, 1, 1, 5, 18, 0, 0, 0)},   // Tokyo
        {"300", St(2026, 1, 1, 5, 4, 0, 0, 0)},     // New York, winter
        {"600", St(2026, 1, 0, 4, 23, 0, 0, 0)},    // the day before, a Sunday
        {"-330", St(2026, 1, 1, 5, 14, 30, 0, 0)},  // half-hour zone
        {"5000", St(2026, 1, 1, 5, 9, 0, 0, 0)},    // no zone is that far off: taken as 0
        {"east", St(2026, 1, 1, 5, 9, 0, 0, 0)},
    };
    // The expected times are exact to the millisecond, so the clock must stand still before the
    // loop starts.
    plt_UseVirtualClock(0);
    for (const Case &c : cases) {
        // The bias changes on every pass within one process, so the calls below have to follow the
        // new setting at once.
        ASSERT_TRUE(plt_SetSetting("timezone_bias_minutes", c.bias));
        SYSTEMTIME local{}, utc{};
        GetLocalTime(&local);
        GetSystemTime(&utc);
        EXPECT_TRUE(Same(local, c.local)) << c.bias << ": " << local.wDay << " " << local.wHour << ":"
                                          << local.wMinute;
        EXPECT_TRUE(Same(utc, St(2026, 1, 1, 5, 9, 0, 0, 0))) << c.bias;

        FILETIME now{}, localFt{}, back{};
        // The FILETIME route must agree with GetLocalTime, and converting back must restore the
        // exact count.
        GetSystemTimeAsFileTime(&now);
        ASSERT_TRUE(FileTimeToLocalFileTime(&now, &localFt));
        SYSTEMTIME split{};
        FileTimeToSystemTime(&localFt, &split);
        EXPECT_TRUE(Same(split, c.local)) << c.bias;
        ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &back));
        EXPECT_EQ(Value(back), Value(now)) << c.bias;
    }
}

TEST_F(SystemTimeTest, LocalConversionsRefuseResultsOutsideTheRange)
{
    // With a bias of 60, local time is 36000000000 steps behind UTC. A count of 1000 would
    // therefore fall below zero.
    ASSERT_TRUE(plt_SetSetting("timezone_bias_minutes", "60"));
    FILETIME early = Ft(1000), out = Ft(77);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(FileTimeToLocalFileTime(&early, &out));  // before 1601 in local time
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Value(out), 77u);
    // This is 15 steps below the largest FILETIME, so adding an hour on the way to UTC leaves the
    // range.
    FILETIME late = Ft(0x7FFFFFFFFFFFFFF0ull);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(LocalFileTimeToFileTime(&late, &out));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // The opposite direction adds the hour, so the same early value is accepted and gives
    // 36000001000.
    EXPECT_TRUE(LocalFileTimeToFileTime(&early, &out));
    EXPECT_EQ(Value(out), 1000 + 60 * 60 * 10000000ull);
}

TEST_F(SystemTimeTest, CompareFileTimeOrdersByValue)
{
    struct Case {
        ULONGLONG a, b;
        LONG expected;
    };
    // In the last two rows the low halves alone would give the opposite answer: 0x100000000 has
    // low half 0 against 0xFFFFFFFF, yet is the larger value.
    const Case cases[] = {
        {5, 5, 0},
        {4, 5, -1},
        {6, 5, 1},
        {0x100000000ull, 0xFFFFFFFFull, 1},  // the high part decides
        {0x1FFFFFFFFull, 0x200000000ull, -1},
    };
    for (const Case &c : cases) {
        FILETIME a = Ft(c.a), b = Ft(c.b);
        EXPECT_EQ(CompareFileTime(&a, &b), c.expected) << c.a << " vs " << c.b;
    }
}

} // namespace
