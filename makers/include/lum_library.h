// The outside colour engine's functions as the graphics module calls them: the
// maker's library that model string 4 names, bound by name at colour setup.
// The engine examines a series of images in a first pass and converts them in
// a second; its handle carries what the first pass learnt. Shared by the
// graphics module's colour code and the engine's stand-in.
#pragma once

#include <windows.h>

// The engine's handle; 0 is no engine.
typedef ULONG_PTR LUMHANDLE;

// The pass record that the first pass hands to LUM_CreateParam_Begin32: the
// engine's own, of this size; the driver only provides its storage.
#define LUM_PASS_RECORD_BYTES 512
typedef struct LumPassRecord {
    BYTE bytes[LUM_PASS_RECORD_BYTES];
} LumPassRecord;
static_assert(sizeof(LumPassRecord) == LUM_PASS_RECORD_BYTES, "LumPassRecord layout");

// Answers of the engine's calls: 0 done; LUM_CreateParam_End32 answers 1 when
// the engine declines the series; any other value is an engine error.
#define LUM_OK 0
#define LUM_DECLINED 1

// Pixels are rows of width blue, green, red triples that follow one another.
// Opens the engine with its data file (a Windows path); the handle, or 0.
typedef LUMHANDLE(WINAPI *PFN_LUM_LoadLUM32)(LPCWSTR dataFile);
// Closes the handle.
typedef INT(WINAPI *PFN_LUM_FreeLUM32)(LUMHANDLE handle);
// Starts the first pass of a series in the engine mode (setting 291).
typedef INT(WINAPI *PFN_LUM_CreateParam_Begin32)(LUMHANDLE handle, INT mode, LumPassRecord *pass);
// Examines one image of the series.
typedef INT(WINAPI *PFN_LUM_CreateParam32)(LUMHANDLE handle, const BYTE *pixels, DWORD width, DWORD height);
// Ends the first pass: 0, LUM_DECLINED, or an error.
typedef INT(WINAPI *PFN_LUM_CreateParam_End32)(LUMHANDLE handle);
// Drops what the first pass learnt.
typedef INT(WINAPI *PFN_LUM_DeleteParam32)(LUMHANDLE handle);
// Converts one image of the examined series from in to out (width x height x 3 bytes each).
typedef INT(WINAPI *PFN_LUM_ColorConvert32)(LUMHANDLE handle, const BYTE *in, BYTE *out, DWORD width, DWORD height);

// The seven entry points in the order the colour context keeps them (and the
// stand-in counts its calls in).
#define CLR_LUM_LOAD 0
#define CLR_LUM_FREE 1
#define CLR_LUM_BEGIN 2
#define CLR_LUM_EXAMINE 3
#define CLR_LUM_END 4
#define CLR_LUM_DELETE 5
#define CLR_LUM_CONVERT 6
#define CLR_LUM_ENTRY_COUNT 7
