// Core services that only the graphics module uses: the driver directory of a
// printer, the process's paper region, global blocks and text conversions, the
// spooler-form lookups of the page setup, a typed set by variable argument and
// the copy of the extended settings.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "itm.h"

// A new string (GlobalFree): the printer's driver path up to and including the
// last backslash before its first ".DLL" (without case); null when there is no
// such backslash, no ".DLL" or no memory.
WCHAR *utl_GetDriverDirectory(HANDLE printer);
// Keeps 1 (inch) or 2 (metric) as the process's paper region; 1, or 0 for any
// other value, which is not kept.
INT utl_SetPaperRegion(INT region);
// A new zero-filled global block of newSize bytes with the first min(old, new)
// bytes of block, which is then freed; null (block kept) when memory runs out.
void *utl_ReallocGlobal(void *block, DWORD oldSize, DWORD newSize);
// Copies source with its terminator, at most count - 1 characters, and fills
// the destination with zeros up to count characters; count 0 writes nothing.
void utl_CopyWideBounded(WCHAR *destination, const WCHAR *source, DWORD count);
// Converts sourceBytes bytes with the ANSI code page into at most
// destinationBytes / 2 characters; answers the bytes written, also through written.
INT utl_AnsiToWideAcp(WCHAR *destination, DWORD destinationBytes, DWORD *written, const CHAR *source,
                      DWORD sourceBytes);
// Converts a terminated ANSI string into count characters (count below 1: its
// length + 1), always terminated at the buffer's last character.
void utl_AnsiToWideFixed(WCHAR *destination, const CHAR *source, INT count);

// Results of the form lookups.
#define UTL_FORM_DONE 1
#define UTL_FORM_NOT_FOUND 2
#define UTL_FORM_SPOOLER_ERROR 3
#define UTL_FORM_BAD_ARGUMENT 10

// The form of that name at level 1 in a new block (GlobalFree).
INT utl_GetFormByName(HANDLE printer, const WCHAR *name, FORM_INFO_1W **out);
// Entry n (from 1) of the printer's form list in a new block (GlobalFree) with
// its name cut to 31 characters; 2 beyond the list, 3 for an empty list.
INT utl_GetFormByIndex(HANDLE printer, WORD n, FORM_INFO_1W **out);
// Width, height and imageable left, top, right, bottom of a form by name, else
// by index n, each in tenths of a millimetre; n 0 without a name is refused.
INT utl_GetFormSize(HANDLE printer, const WCHAR *name, WORD n, SHORT out[6]);
// The index (from 1) of the first form named exactly so, when it is built in; else 0.
WORD utl_BuiltinFormIndex(HANDLE printer, const WCHAR *name);

// itm_SetValue with the size of the type: 4 for flags, longs, words of 32 bits
// and ints, 2 for shorts and words, 1 for bytes, a text's bytes with its
// terminator; the value (a number, or a text pointer) is the variable argument.
// The type is taken as a DWORD: va_start on a parameter that undergoes promotion (a WORD) is undefined.
WORD itm_SetValueVa(DocumentSettings *document, DeviceSettings *device, WORD item, DWORD type, ...);
// Copies the extended settings of one document's settings over another's.
void dmv_CopyExtendedSettings(DocumentSettings *destination, const DocumentSettings *source);
