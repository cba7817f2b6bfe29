// The maker's device-access library as the user-interface module calls it: the
// library that model string 6 names, bound by name around a printer query. A
// handle is one opening of the device; every call on it must reach the same
// loaded instance of the library. Shared by the query and the library's
// stand-in.
#pragma once

#include <windows.h>

// One opening of the device; 0 is none.
typedef ULONG_PTR VIDIZAHANDLE;

// String answers fill a buffer of this many bytes, NUL included.
#define VIDIZA_STRING_BYTES 256

// Answers: 0 done; any other value is a failure.
#define VIDIZA_OK 0

// Opens the device-access layer with model strings 7 and 8 (ANSI) and flags
// (0): the handle, or 0.
typedef VIDIZAHANDLE(WINAPI *PFN_VIDIZA_OpenDevice)(LPCSTR connection, LPCSTR model, DWORD flags);
// Chooses the device on a port: window, port name, device name and the
// model's device-select text (ANSI each).
typedef INT(WINAPI *PFN_VIDIZA_SelectDevice)(VIDIZAHANDLE handle, HWND window, LPCSTR port, LPCSTR device,
                                             LPCSTR select);
// Sets an attribute of the opening; value points to what the attribute takes.
typedef INT(WINAPI *PFN_VIDIZA_SetAttribute)(VIDIZAHANDLE handle, LPCSTR name, const void *value);
// Reads entry index of an attribute into a 32-bit value.
typedef INT(WINAPI *PFN_VIDIZA_GetValueBoolean)(VIDIZAHANDLE handle, LPCSTR name, WORD index, DWORD *value);
typedef INT(WINAPI *PFN_VIDIZA_GetValueInteger)(VIDIZAHANDLE handle, LPCSTR name, WORD index, INT *value);
typedef INT(WINAPI *PFN_VIDIZA_GetValueUInteger)(VIDIZAHANDLE handle, LPCSTR name, WORD index, DWORD *value);
// Reads entry index of a text attribute into a VIDIZA_STRING_BYTES buffer.
typedef INT(WINAPI *PFN_VIDIZA_GetValueString)(VIDIZAHANDLE handle, LPCSTR name, WORD index, CHAR *buffer);
// Ends the opening.
typedef INT(WINAPI *PFN_VIDIZA_CloseDevice)(VIDIZAHANDLE handle);

// The eight entry points in the order the binding keeps them (and the
// stand-in counts its calls in).
#define VDZ_OPEN 0
#define VDZ_SELECT 1
#define VDZ_SET 2
#define VDZ_GET_BOOLEAN 3
#define VDZ_GET_INTEGER 4
#define VDZ_GET_UINTEGER 5
#define VDZ_GET_STRING 6
#define VDZ_CLOSE 7
#define VDZ_ENTRY_COUNT 8
