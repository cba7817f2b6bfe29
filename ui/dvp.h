// Printer-settings migration: reads each stored settings block of a printer
// that the core converts from older layouts and writes it back in the current
// one, so that both modules find current data after a driver upgrade or when a
// printer is set up. A block that could not be read, or that a newer driver
// wrote, is left as it is.
#pragma once

#include <windows.h>

struct ModelSession;

// Migration modes: DVP_MIGRATE_ALL every store; DVP_MIGRATE_FONTS only makes
// sure the font substitution table exists.
#define DVP_MIGRATE_FONTS 0
#define DVP_MIGRATE_ALL 1

// Migrates the stores of a printer opened with full access; 1 done, 0 failed
// (the stores written before the failing step stay in their new layout).
INT dvp_MigratePrinterSettings(HANDLE printer, ModelSession *session, INT mode);
