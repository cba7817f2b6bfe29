// What the clock, the critical sections and the waits tell each other about
// virtual time (see plt/clock.h).
#pragma once

#include "win_base.h"

#include <pthread.h>

// Moves the virtual clock to at least fileTime without waking anyone: the
// waits' own step from one quiet point to the next deadline.
void clock_MoveTo(ULONGLONG fileTime);

// The calling thread takes part in virtual time from now on (it switched to it).
void sync_TakePart();
// The clock was switched or moved from outside the waits: every waiter looks again.
void sync_ClockChanged();
// Takes a critical section's lock that another thread holds; in virtual time
// the caller counts as waiting meanwhile.
void sync_EnterContended(pthread_mutex_t *m);
// A critical section's lock was given back: its waiters look again.
void sync_LeftSection();
