// The one clock behind Sleep, the waits, the tick counts, the performance
// counter and the system and local time.
//
// Real by default. The virtual clock is for tests and for the command line.
// It is a discrete-event clock: time stands still while any thread that takes
// part in it runs, and moves only at a quiet point, when every one of them is
// blocked in a wait of this platform.
// - Taking part: the thread that switches to virtual time, and every thread
//   made with CreateThread while it is on, until the thread ends. Another
//   thread that waits in virtual time takes part only while that wait lasts.
// - Blocked: in Sleep/SleepEx, WaitForSingleObject(Ex) or
//   WaitForMultipleObjects(Ex) with a time-out (a deadline) or INFINITE, in
//   EnterCriticalSection of a section another thread holds, or suspended
//   (the last three without a deadline). A time-out of 0 only looks.
// - At a quiet point the clock moves straight to the earliest deadline among
//   the waiters, and exactly a waiter of that deadline wakes, timed out; the
//   other waiters of the same deadline wake one by one at the next quiet
//   points, at that same time, in the order their threads began to take
//   part. A wait that ends by a signal ends at the virtual time it was
//   signalled. No real time passes in between: a waiter sleeps until woken.
// - When every taking-part thread is blocked and none has a deadline, nothing
//   can ever happen: one line on standard error names each thread and what it
//   waits on, and the waits answer WAIT_FAILED with ERROR_POSSIBLE_DEADLOCK.
// - One taking-part thread runs at a time: a thread that a signal or its
//   deadline lets go on waits until the running one blocks, and the threads
//   that may go on run in the order they became free to. So a run takes the
//   same course, and the same virtual time, whatever the machine's load.
// - A thread blocked outside this platform (a C++ mutex, a pipe read) counts
//   as running: it holds time still and keeps the others from running. The
//   system's code waits through the platform only; the stand-in's own
//   internal locks are held briefly. A thread that does not take part is not
//   waited for: what only it could end counts as a deadlock.
// - The calls that move the clock explicitly, for tests and for processes
//   that share the clock: plt_UseVirtualClock, plt_AdvanceClock,
//   plt_AdvanceClockTo and plt_SetVirtualTickCount (the tick count only).
//   Waiters look again after each.
// - The tick count starts at PLT_VIRTUAL_TICK_START when the virtual clock
//   starts and moves with the time; it can be set for wrap-around tests.
// The clock state is kept in a small shared file of the system root
// ("clock.state"), so every module of a process (each with its own copy of
// this layer) sees one clock, and so do processes that run at the same time
// on one root; the quiet points are those of one process, and a process that
// moves the clock from outside does so with the calls above. A process that finds the file of a process that has ended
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
