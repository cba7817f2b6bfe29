// The page-description library's calls as text: one line per call, the entry
// point's name followed by its arguments after the session handle. The stand-in
// logs every call in this form; "brenna pdl run" and the tests read such lines
// back and play them through a loaded library.
//
// Argument forms: numbers in decimal, floats as the shortest text that reads
// back to the same float, `null` for a null pointer, points as (x,y), byte
// data as <hex>, float arrays as [f f ...], text as "..." with \xNN escapes,
// and blocks as {field=value ...} by the fields of their layout. A line that
// starts with '#' (the stand-in's notes) and an empty line are no call.
#pragma once

#include "pdl_library.h"

#include <string>
#include <vector>

// One argument of a call as the text form carries it.
struct KrlArg {
    double number = 0;        // numbers and floats
    bool null = false;        // a null pointer
    std::vector<BYTE> bytes;  // pointed-to data: blocks, byte data, float arrays, texts
};

// A call: the entry point's index and its arguments after the handle.
struct KrlCall {
    DWORD entry = 0;
    std::vector<KrlArg> args;
};

// The argument kinds of an entry point, one character each:
//   f float, w WORD, d DWORD, p point, c colour bytes, b byte data,
//   a float array, R S C D G N the six initialisation blocks, M page mode,
//   U page setup, J job block, Y glyph record.
const char *krl_Signature(DWORD entry);
// The number of bytes the pointer argument i of a call points to, taken from
// the other arguments (a length, a count or a colour kind); 0 for none.
// Answers false when the length cannot be known or is out of all bounds.
bool krl_PointedLength(const KrlCall &call, size_t i, size_t &length);

// The text line of a call (no line end).
std::string krl_FormatCall(const KrlCall &call);
// Reads one line; false with a reason when it is not a call.
bool krl_ParseLine(const std::string &line, KrlCall &call, std::string &error);

// Plays a call through the library's table on a session handle; for
// KR_Initialize the new handle is stored in *handle. The printer handle of a
// spool block is replaced by printer. Answers the library's result (for
// KR_Initialize 0, or -1 for a null handle).
INT krl_PlayCall(const PdlFunctionTable &table, PDLHANDLE *handle, HANDLE printer, KrlCall &call);

// The file name of the library from the model's library string: the last '?'
// before the last three characters (down to index 1) followed by 'S' or 's'
// becomes "zd" with it ("X?S.DLL" gives "Xzd.DLL", "AB?S" stays as it is).
std::string krl_LibraryFileName(const std::string &modelString);
