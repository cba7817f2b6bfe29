// The one clock behind Sleep, the waits, the tick counts, the performance
// counter and the system and local time.
//
// Real by default. The virtual clock is for tests and for the command line:
// - Time stands still until something advances it: plt_AdvanceClock, Sleep(ms)
//   (which advances the time by ms at once and then yields, so a worker loop
//   with 100-ms sleeps runs at full speed and counts its rounds exactly), or a
//   waiter as below.
// - WaitForSingleObject/WaitForMultipleObjects with a finite time-out wait for
//   real until the object is signalled or the virtual time reaches the
//   deadline (re-checked whenever the clock moves). When the virtual time has
//   not moved for a short real grace period (20 ms), the waiter advances it
//   to its own deadline itself, so a time-out ends even when nobody else moves
//   the clock. A time-out of 0 only looks; INFINITE waits for the signal.
// - The tick count starts at PLT_VIRTUAL_TICK_START when the virtual clock
//   starts and moves with the time; it can be set for wrap-around tests.
// The clock state is kept in a small shared file of the system root
// ("clock.state"), so every module of a process (each with its own copy of
// this layer) sees one clock, and so do processes that run at the same time
// on one root. A process that finds the file of a process that has ended
// starts afresh in the setting's mode. Without a root the state is this
// copy's own.
//
// The system setting "clock" gives the mode a process starts in: "real" or
// "virtual:<filetime>" (decimal 100-ns units since 1601 UTC; 0 = the default
// start). plt_ResetForTest goes back to that mode. The setting
// "timezone_bias_minutes" is the time zone: UTC = local time + bias (as the
// Bias of Windows' time zone record), so local time = UTC - bias.
#pragma once

#include "win_base.h"

// 2026-01-05 09:00:00 UTC, the virtual clock's start when none is given.
#define PLT_DEFAULT_VIRTUAL_FILETIME 134120772000000000ull
// Tick count (ms) when the virtual clock starts.
#define PLT_VIRTUAL_TICK_START 3600000ull

// Switches to virtual time starting at startFileTime (0 = the default start).
void plt_UseVirtualClock(ULONGLONG startFileTime);
// Moves virtual time on by ms and wakes waiters; nothing in real mode.
void plt_AdvanceClock(DWORD ms);
// Sets the tick count the virtual clock answers now (e.g. just below 2^32).
void plt_SetVirtualTickCount(ULONGLONG ms);
// Moves virtual time on to at least fileTime; nothing in real mode.
void plt_AdvanceClockTo(ULONGLONG fileTime);
// Switches back to real time.
void plt_UseRealClock();
bool plt_IsVirtualClock();

// The clock's UTC time as a FILETIME value.
ULONGLONG plt_NowFileTime();
// Milliseconds since the start of the system (real) or the tick start (virtual).
ULONGLONG plt_TickCount64();
// Tick count in 100-ns units (the performance counter's value).
ULONGLONG plt_Ticks100();
// Goes back to the mode the system setting "clock" names (plt_ResetForTest does).
void plt_ResetClock();
// The time zone bias in minutes (UTC = local + bias).
LONG plt_TimeZoneBiasMinutes();
