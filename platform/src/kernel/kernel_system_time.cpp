// System and local time, FILETIME conversions, tick counts and the
// performance counter, all from the platform clock.
#include "plt/clock.h"
#include "windows.h"

namespace {

constexpr ULONGLONG kTicksPerMs = 10000ull;
constexpr ULONGLONG kTicksPerDay = 864000000000ull;
// The largest FILETIME the conversions accept (Windows' limit).
constexpr ULONGLONG kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;
// Days from 0000-03-01 (proleptic Gregorian) to 1601-01-01.
constexpr LONGLONG kDaysTo1601 = 584694;

// A FILETIME as one 64-bit value, and back.
ULONGLONG ToValue(const FILETIME *ft)
{
    return ((ULONGLONG)ft->dwHighDateTime << 32) | ft->dwLowDateTime;
}

void FromValue(ULONGLONG v, FILETIME *ft)
{
    ft->dwLowDateTime = (DWORD)v;
    ft->dwHighDateTime = (DWORD)(v >> 32);
}

// Whether a Gregorian year has 29 February.
bool IsLeap(LONGLONG y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days of a month (1-12) of a year.
int DaysInMonth(LONGLONG y, int m)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

// Days since 1601-01-01 of a date (year, month 1-12, day 1-31).
LONGLONG DaysFromDate(LONGLONG y, int m, int d)
{
    y -= m <= 2;
    LONGLONG era = y / 400;
    LONGLONG yoe = y - era * 400;
    LONGLONG doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    LONGLONG doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - kDaysTo1601;
}

// The date of a day count since 1601-01-01.
void DateFromDays(LONGLONG days, LONGLONG *y, int *m, int *d)
{
    LONGLONG z = days + kDaysTo1601;
    LONGLONG era = z / 146097;
    LONGLONG doe = z - era * 146097;
    LONGLONG yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    LONGLONG doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    LONGLONG mp = (5 * doy + 2) / 153;
    *d = (int)(doy - (153 * mp + 2) / 5 + 1);
    *m = (int)(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// The calendar fields of a FILETIME value, with the day of the week.
void SplitFileTime(ULONGLONG v, SYSTEMTIME *st)
{
    LONGLONG days = (LONGLONG)(v / kTicksPerDay);
    ULONGLONG rest = v % kTicksPerDay;
    LONGLONG y;
    int m, d;
    DateFromDays(days, &y, &m, &d);
    st->wYear = (WORD)y;
    st->wMonth = (WORD)m;
    st->wDay = (WORD)d;
    st->wDayOfWeek = (WORD)((days + 1) % 7);  // 1601-01-01 was a Monday
    st->wHour = (WORD)(rest / (3600 * 1000 * kTicksPerMs));
    st->wMinute = (WORD)(rest / (60 * 1000 * kTicksPerMs) % 60);
    st->wSecond = (WORD)(rest / (1000 * kTicksPerMs) % 60);
    st->wMilliseconds = (WORD)(rest / kTicksPerMs % 1000);
}

// Local time from UTC (or back, sign -1); false when it leaves the valid range.
bool ShiftByBias(ULONGLONG in, int direction, ULONGLONG *out)
{
    LONGLONG shift = (LONGLONG)plt_TimeZoneBiasMinutes() * 60 * 1000 * (LONGLONG)kTicksPerMs * direction;
    if (in > kMaxFileTime)
        return false;
    if (shift >= 0) {
        if (in < (ULONGLONG)shift)
            return false;
        *out = in - (ULONGLONG)shift;
    } else {
        ULONGLONG add = (ULONGLONG)(-shift);
        if (in > kMaxFileTime - add)
            return false;
        *out = in + add;
    }
    return true;
}

} // namespace

// The clock's UTC time as a FILETIME.
void WINAPI GetSystemTimeAsFileTime(LPFILETIME time)
{
    if (time)
        FromValue(plt_NowFileTime(), time);
}

// The clock's UTC time in calendar fields.
void WINAPI GetSystemTime(LPSYSTEMTIME time)
{
    if (time)
        SplitFileTime(plt_NowFileTime(), time);
}

// The clock's local time (UTC minus the bias) in calendar fields.
void WINAPI GetLocalTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    ULONGLONG local = 0;
    if (!ShiftByBias(plt_NowFileTime(), 1, &local))
        local = plt_NowFileTime();
    SplitFileTime(local, time);
}

// FALSE and ERROR_INVALID_PARAMETER above the largest valid FILETIME.
BOOL WINAPI FileTimeToSystemTime(const FILETIME *fileTime, LPSYSTEMTIME systemTime)
{
    if (!fileTime || !systemTime || ToValue(fileTime) > kMaxFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SplitFileTime(ToValue(fileTime), systemTime);
    return TRUE;
}

// Checks every field but the day of the week; FALSE and ERROR_INVALID_PARAMETER
// for a date or time that does not exist or lies outside what a FILETIME holds
// (1601-01-01 to 30828-09-14 02:48:05.477).
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *st, LPFILETIME fileTime)
{
    if (!st || !fileTime || st->wYear < 1601 || st->wYear > 30828 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONGLONG v = (ULONGLONG)DaysFromDate(st->wYear, st->wMonth, st->wDay) * kTicksPerDay +
                  ((ULONGLONG)st->wHour * 3600000ull + (ULONGLONG)st->wMinute * 60000ull +
                   (ULONGLONG)st->wSecond * 1000ull + st->wMilliseconds) *
                      kTicksPerMs;
    if (v > kMaxFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FromValue(v, fileTime);
    return TRUE;
}

// UTC to local time; FALSE and ERROR_INVALID_PARAMETER when it leaves the range.
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME *fileTime, LPFILETIME localFileTime)
{
    ULONGLONG v = 0;
    if (!fileTime || !localFileTime || !ShiftByBias(ToValue(fileTime), 1, &v)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FromValue(v, localFileTime);
    return TRUE;
}

// Local time to UTC; FALSE and ERROR_INVALID_PARAMETER when it leaves the range.
BOOL WINAPI LocalFileTimeToFileTime(const FILETIME *localFileTime, LPFILETIME fileTime)
{
    ULONGLONG v = 0;
    if (!localFileTime || !fileTime || !ShiftByBias(ToValue(localFileTime), -1, &v)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FromValue(v, fileTime);
    return TRUE;
}

// -1, 0 or 1 as the first time is earlier, equal or later; 0 when either is missing.
LONG WINAPI CompareFileTime(const FILETIME *first, const FILETIME *second)
{
    if (!first || !second)
        return 0;
    ULONGLONG a = ToValue(first), b = ToValue(second);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Milliseconds since the system started; wraps after 49.7 days.
DWORD WINAPI GetTickCount()
{
    return (DWORD)plt_TickCount64();
}

// Milliseconds since the system started, 64 bits.
ULONGLONG WINAPI GetTickCount64()
{
    return plt_TickCount64();
}

// The tick count in 100-ns units.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count)
{
    if (!count) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    count->QuadPart = (LONGLONG)plt_Ticks100();
    return TRUE;
}

// 10 MHz, the counter's rate.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency)
{
    if (!frequency) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    frequency->QuadPart = 10000000;
    return TRUE;
}
