// Memory, string, formatting and code-page calls of the Windows kernel and
// user libraries, as this platform layer provides them.
#pragma once
#include "win_base.h"

#include <cstdarg>

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158
#endif
#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487
#endif
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113
#endif

// ---------------------------------------------------------------------------
// Global and local memory. A fixed block's handle is its address; a movable
// block's handle is a separate value that GlobalLock turns into the address.
// Every allocation fails with ERROR_NOT_ENOUGH_MEMORY when plt_FailAllocation
// (plt/memory.h) says so. Blocks live in one table per process, so any module
// may free what another allocated; a value not in it is refused with
// ERROR_INVALID_HANDLE.
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_NOT_BANKED 0x1000u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_DISCARDED 0x4000u
#define GMEM_INVALID_HANDLE 0x8000u
#define GMEM_LOCKCOUNT 0x00FFu
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_NOCOMPACT 0x0010u
#define LMEM_NODISCARD 0x0020u
#define LMEM_ZEROINIT 0x0040u
#define LMEM_MODIFY 0x0080u
#define LMEM_DISCARDABLE 0x0F00u
#define LMEM_DISCARDED 0x4000u
#define LMEM_INVALID_HANDLE 0x8000u
#define LMEM_LOCKCOUNT 0x00FFu
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// A new block of bytes (zero-filled with GMEM_ZEROINIT), owned by the caller
// and freed with GlobalFree; NULL when memory runs out.
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes a block (new bytes zero-filled with GMEM_ZEROINIT) and answers its
// handle, NULL on failure (the old block stays valid). A fixed block moves only
// with GMEM_MOVEABLE; a movable one keeps its handle. GMEM_MODIFY changes only
// flags (discardable; with GMEM_MOVEABLE a fixed block becomes movable and
// gets a handle of its own) and answers the handle.
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
// Size in bytes as allocated, or 0 (ERROR_INVALID_HANDLE).
SIZE_T WINAPI GlobalSize(HGLOBAL mem);
// NULL when freed (also for NULL), else the handle (ERROR_INVALID_HANDLE).
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);
// Address of the block; for a movable block the lock count goes up.
LPVOID WINAPI GlobalLock(HGLOBAL mem);
// Lowers a movable block's lock count: TRUE while still locked, else FALSE
// with NO_ERROR (ERROR_NOT_LOCKED when it was not locked). TRUE for fixed blocks.
BOOL WINAPI GlobalUnlock(HGLOBAL mem);
// Handle of the block at an address (GlobalLock's answer), or NULL.
HGLOBAL WINAPI GlobalHandle(LPCVOID address);
// Lock count (GMEM_LOCKCOUNT) and GMEM_DISCARDABLE; GMEM_INVALID_HANDLE for a bad handle.
UINT WINAPI GlobalFlags(HGLOBAL mem);

// The local forms: the same rules with the LMEM flags.
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL WINAPI LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
SIZE_T WINAPI LocalSize(HLOCAL mem);
HLOCAL WINAPI LocalFree(HLOCAL mem);
LPVOID WINAPI LocalLock(HLOCAL mem);
BOOL WINAPI LocalUnlock(HLOCAL mem);
HLOCAL WINAPI LocalHandle(LPCVOID address);
UINT WINAPI LocalFlags(HLOCAL mem);

// ---------------------------------------------------------------------------
// Heaps. HEAP_GENERATE_EXCEPTIONS is accepted and has no effect (failures answer NULL).
#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GROWABLE 0x00000002u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u
#define HEAP_CREATE_ENABLE_EXECUTE 0x00040000u

// The process heap, one for all modules; HeapDestroy refuses it.
HANDLE WINAPI GetProcessHeap();
// A new private heap; maxBytes > 0 limits the bytes it may hold at once.
// Destroyed with HeapDestroy.
HANDLE WINAPI HeapCreate(DWORD options, SIZE_T initialBytes, SIZE_T maxBytes);
// Frees every block still in the heap, then the heap. FALSE (ERROR_INVALID_HANDLE)
// for an unknown heap or the process heap.
BOOL WINAPI HeapDestroy(HANDLE heap);
// A new block in the heap, owned by the caller (HeapFree); NULL when memory
// runs out (ERROR_NOT_ENOUGH_MEMORY) or the heap is unknown (ERROR_INVALID_HANDLE).
LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// Resized block or NULL (the old one stays valid); HEAP_REALLOC_IN_PLACE_ONLY
// refuses to move it.
LPVOID WINAPI HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
// Size of a block of the heap, or (SIZE_T)-1 (ERROR_INVALID_PARAMETER).
SIZE_T WINAPI HeapSize(HANDLE heap, DWORD flags, LPCVOID block);
// TRUE when freed (also for NULL); FALSE (ERROR_INVALID_PARAMETER) for a block
// that is not in the heap.
BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// TRUE when the heap is known and the block (NULL = any) belongs to it.
BOOL WINAPI HeapValidate(HANDLE heap, DWORD flags, LPCVOID block);

// ---------------------------------------------------------------------------
// Virtual memory: regions of whole pages, zero-filled when committed.
#define MEM_COMMIT 0x00001000u
#define MEM_RESERVE 0x00002000u
#define MEM_DECOMMIT 0x00004000u
#define MEM_RELEASE 0x00008000u
#define MEM_RESET 0x00080000u
#define MEM_TOP_DOWN 0x00100000u
#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40
#define PAGE_EXECUTE_WRITECOPY 0x80
#define PAGE_GUARD 0x100
#define PAGE_NOCACHE 0x200

// Reserves and/or commits pages. With an address inside a reserved region,
// MEM_COMMIT commits those pages. NULL on failure (ERROR_INVALID_PARAMETER,
// ERROR_INVALID_ADDRESS, ERROR_NOT_ENOUGH_MEMORY).
LPVOID WINAPI VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protect);
// MEM_RELEASE (size 0, the region's base) frees a region; MEM_DECOMMIT gives
// pages back (they read as zero when committed again).
BOOL WINAPI VirtualFree(LPVOID address, SIZE_T bytes, DWORD type);

// ---------------------------------------------------------------------------
// Strings. lstr* calls treat a NULL text as empty where Windows does (lstrlen)
// and answer NULL or 0 rather than fault on NULL arguments elsewhere.
int WINAPI lstrlenW(LPCWSTR text);
int WINAPI lstrlenA(LPCSTR text);
LPWSTR WINAPI lstrcpyW(LPWSTR dest, LPCWSTR src);
LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src);
// Copies at most max-1 characters and always terminates when max > 0.
LPWSTR WINAPI lstrcpynW(LPWSTR dest, LPCWSTR src, int max);
LPSTR WINAPI lstrcpynA(LPSTR dest, LPCSTR src, int max);
LPWSTR WINAPI lstrcatW(LPWSTR dest, LPCWSTR src);
LPSTR WINAPI lstrcatA(LPSTR dest, LPCSTR src);
// Negative, 0 or positive as first sorts before, with or after second, in
// Windows' word order for the characters the system uses: symbols before
// digits before letters, letters without regard to case and, when two texts
// differ only in case, lower case first. NULL sorts before any text.
int WINAPI lstrcmpW(LPCWSTR first, LPCWSTR second);
int WINAPI lstrcmpA(LPCSTR first, LPCSTR second);
// The same order, ignoring case entirely (0 for texts that differ only in case).
int WINAPI lstrcmpiW(LPCWSTR first, LPCWSTR second);
int WINAPI lstrcmpiA(LPCSTR first, LPCSTR second);

// Case mapping covers Basic Latin, Latin-1, Latin Extended-A, Greek, Cyrillic
// and full-width Latin. A pointer whose high bits are zero carries one
// character in its low word and the answer carries the mapped character.
LPWSTR WINAPI CharUpperW(LPWSTR text);
LPWSTR WINAPI CharLowerW(LPWSTR text);
// Maps length characters in place and answers length (0 for NULL).
DWORD WINAPI CharUpperBuffW(LPWSTR text, DWORD length);
DWORD WINAPI CharLowerBuffW(LPWSTR text, DWORD length);
// Next character (after any combining marks), or the same pointer at the NUL.
LPWSTR WINAPI CharNextW(LPCWSTR text);
// Previous character, or start when current is at or before it.
LPWSTR WINAPI CharPrevW(LPCWSTR start, LPCWSTR current);
// Next character of an ANSI (CharNextA) or given code page's (CharNextExA) text:
// two bytes for a lead byte that has a trail.
LPSTR WINAPI CharNextA(LPCSTR text);
LPSTR WINAPI CharNextExA(WORD codePage, LPCSTR text, DWORD flags);
LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR current);
BOOL WINAPI IsCharAlphaW(WCHAR ch);
BOOL WINAPI IsCharAlphaNumericW(WCHAR ch);
BOOL WINAPI IsCharUpperW(WCHAR ch);
BOOL WINAPI IsCharLowerW(WCHAR ch);

// The C run time's conversions: leading white space, an optional sign and
// decimal digits; 0 when there are none or the text is NULL; clamped to the
// 32-bit range on overflow.
int _wtoi(LPCWSTR text);
LONG _wtol(LPCWSTR text);

// ---------------------------------------------------------------------------
// Formatting with the Windows wsprintf rules. Output stops at 1023 characters
// and is always terminated; the answer is the count written without the NUL.
// Directives: %[-][#][0][width][.precision][h|l|w|I|I32|I64]type with type c
// C d i u x X s S p and %% ; %s and %c are wide in the W forms and narrow in
// the A forms, %S and %C the opposite, h forces narrow and l or w wide text.
// Integers take 32 bits (h: 16, I and I64: 64). A NULL text prints "(null)"
// and a NUL character nothing. As on Windows
// there is no floating point: %f, %e, %g and any other unknown type print the
// type character itself and take no argument. Narrow text in a wide output
// (and the reverse) converts through the ANSI code page.
int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...);
int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);

// ---------------------------------------------------------------------------
// Code pages. GetACP and GetOEMCP answer the root's settings "acp" (default
// 1252) and "oemcp" (default 850). Known pages: 437, 850, 852, 866, 874,
// 1250-1258, 20127, 28591, the double-byte pages 932, 936, 949 and 950, and
// UTF-8 (65001).
#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_SYMBOL 42u
#define CP_UTF7 65000u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_COMPOSITECHECK 0x00000200u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

typedef struct _cpinfo {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
} CPINFO, *LPCPINFO;
static_assert(sizeof(CPINFO) == 20);
static_assert(offsetof(CPINFO, DefaultChar) == 4 && offsetof(CPINFO, LeadByte) == 6);

UINT WINAPI GetACP();
UINT WINAPI GetOEMCP();
BOOL WINAPI IsValidCodePage(UINT codePage);
// MaxCharSize (1, 2 for the double-byte pages, 4 for UTF-8), default character
// '?' and the lead-byte ranges as pairs ending in 0,0. FALSE with
// ERROR_INVALID_PARAMETER for an unknown page or a NULL record.
BOOL WINAPI GetCPInfo(UINT codePage, LPCPINFO info);
// TRUE when the byte opens a two-byte character of the page (FALSE with
// ERROR_INVALID_PARAMETER for an unknown page).
BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar);
BOOL WINAPI IsDBCSLeadByte(BYTE testChar);

// Size protocol for both conversions: an input length of -1 means up to and
// with the NUL (the answer counts it); an output size of 0 asks for the size
// needed; too small an output answers 0 with ERROR_INSUFFICIENT_BUFFER.
// Bad arguments: 0 with ERROR_INVALID_PARAMETER; bad flags: ERROR_INVALID_FLAGS.
//
// Bytes the page does not define become the page's Unicode default character
// ('?', U+30FB for 932), or fail with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS. Code page 1252's undefined bytes 0x81, 0x8D, 0x8F, 0x90
// and 0x9D map to U+0081 etc. and back, as on Windows. Invalid UTF-8 becomes
// U+FFFD.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteBytes,
                               LPWSTR wide, int wideChars);
// Characters the page lacks become the default character (lpDefaultChar, else
// the page's '?'), and *usedDefaultChar says whether that happened. Without
// WC_NO_BEST_FIT_CHARS, full-width ASCII and accented Latin letters the page
// lacks map to their plain forms first. For UTF-8 both default arguments must
// be NULL (ERROR_INVALID_PARAMETER); unpaired surrogates become U+FFFD, or fail
// with ERROR_NO_UNICODE_TRANSLATION under WC_ERR_INVALID_CHARS.
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideChars,
                               LPSTR multiByte, int multiByteBytes, LPCSTR defaultChar,
                               LPBOOL usedDefaultChar);

// Generic names, as with UNICODE defined.
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
#define CharUpper CharUpperW
#define CharLower CharLowerW
#define CharUpperBuff CharUpperBuffW
#define CharLowerBuff CharLowerBuffW
#define CharNext CharNextW
#define CharPrev CharPrevW
#define IsCharAlpha IsCharAlphaW
#define IsCharAlphaNumeric IsCharAlphaNumericW
#define IsCharUpper IsCharUpperW
#define IsCharLower IsCharLowerW
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW
#define _ttoi _wtoi
#define _ttol _wtol
