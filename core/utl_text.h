// Text conversions between UTF-16 and multibyte code pages, into new global
// memory or a caller's buffer, and spooler information records in new memory.
// Every new block is zero-filled global memory owned by the caller, who frees
// it with utl_FreeMemory; on failure the output pointer is left null.
#pragma once

#include <windows.h>

// Converts a UTF-16 text into a new multibyte string of the code page (0 or an
// unknown page: the ANSI code page) and its length in bytes without the NUL; 1
// or 0 (a null text or output, or a failed conversion or allocation).
INT utl_WideToAnsiAlloc(LPCWSTR text, LPSTR *out, INT *length, UINT codePage);
// Converts a multibyte text into a new UTF-16 string and its length in
// characters with the NUL; 1 or 0.
INT utl_AnsiToWideAlloc(LPCSTR text, LPWSTR *out, INT *length, UINT codePage);
// utl_WideToAnsiAlloc with the ANSI code page.
INT utl_WideToAcp(LPCWSTR text, LPSTR *out, INT *length);
// utl_AnsiToWideAlloc with the ANSI code page.
INT utl_AcpToWide(LPCSTR text, LPWSTR *out, INT *length);
// Capacity 0: the bytes the text needs in the code page, the NUL included.
// Otherwise converts into buffer, which must hold the text and its NUL, and
// answers the byte length without the NUL; 0 for a null text, a negative
// capacity, a missing buffer or a capacity that is too small.
INT utl_WideToAnsiDbcs(UINT codePage, LPCWSTR text, LPSTR buffer, INT capacity);
// A new multibyte string sized by utl_WideToAnsiDbcs (one spare byte), or null.
LPSTR utl_WideToAnsiDbcsAlloc(UINT codePage, LPCWSTR text);
// A new UTF-16 string of a multibyte text and its character count without the
// NUL (count may be null); a lead byte just before the NUL ends the text as one
// character. Null for a null text or when memory runs out.
LPWSTR utl_AnsiToWideDbcsAlloc(UINT codePage, LPCSTR text, INT *count);
// Characters before the first NUL, at most maximum (0 for a null text).
ULONGLONG utl_BoundedWideLength(LPCWSTR text, ULONGLONG maximum);
// The value of one hexadecimal digit (0-9, a-f, A-F), or -1.
INT utl_HexDigit(WCHAR c);
// The decimal integer at the start of a text (_wtoi rules; 0 for null).
INT utl_ParseInt(LPCWSTR text);
// Frees a global-memory block (null is ignored); always 1.
INT utl_FreeMemory(void *memory);
// A new buffer with the printer's GetPrinterW record of a level, or null.
LPBYTE utl_GetPrinterAlloc(HANDLE printer, DWORD level);
// A new buffer with the printer's GetPrinterDriverW record of a level for the
// current environment, or null.
LPBYTE utl_GetPrinterDriverAlloc(HANDLE printer, DWORD level);
