// Model-description helpers that only the graphics module uses: a session over
// a record's open files, accessors of record fields the job pipeline reads,
// and the path of a library a model string names. Statuses as the file layer's.
#pragma once

#include <windows.h>

#include "ddd_session.h"

// A new session (ddd_FreeSession, which does not close the files) whose two
// ModelFile records are copies of the given open ones; null when either is
// missing or memory runs out.
ModelSession *ddd_SessionFromFiles(const ModelFile *mainFile, const ModelFile *linkedFile);
// 0 and the 16-bit value after a paper-source record's name; 1 for another
// record type or a missing argument.
WORD ddd_GetSourceWord(const void *record, WORD *out);
// 0 and a paper-source record's optional byte; 1 for another type, a missing
// argument, or a model of data version below 512.
WORD ddd_GetSourceByte(const void *record, BYTE *out);
// The 16-bit word after a paper record's size pairs; 0 for another record.
WORD ddd_GetPaperWord(const void *record);
// 0, the kind byte of a paper record's output-size range and that range's
// largest and smallest size pairs; 1 for another type, a missing argument, or
// a data version below 512.
WORD ddd_GetPaperExtras(const void *record, BYTE *kind, const SizePair **largest, const SizePair **smallest);
// A device-font record's 32-bit length word; 0 for another record.
DWORD ddd_GetFontRecordLength(const void *record);
