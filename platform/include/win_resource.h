// Resources of modules loaded as data (LoadLibraryExW with a data-file flag,
// or DONT_RESOLVE_DLL_REFERENCES on a file that is no shared object).
//
// The resource file format of this platform (all numbers little-endian):
//
//   offset 0   4 bytes  magic "BRSC"
//   offset 4   u16      format version, 1
//   offset 6   u16      number n of resources
//   offset 8   n x 16   directory: {u16 type, u16 name id, u16 language,
//                       u16 reserved 0, u32 data offset, u32 data size}
//   anywhere            resource data, at the offsets the directory gives
//
// Types and names are integer ids (MAKEINTRESOURCEW); named resources do not
// exist. A string table is stored as Windows stores it: resource type RT_STRING,
// name (id / 16) + 1, sixteen strings in a row, each a u16 character count and
// that many UTF-16 characters without terminator (count 0: no string).
// Dialogs, bitmaps and icons are kept under their RT_ types as raw data.
#pragma once

#include "win_base.h"

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

#define RES_FILE_MAGIC "BRSC"
#define RES_FILE_VERSION 1
#define RES_FILE_HEADER_BYTES 8
#define RES_ENTRY_BYTES 16
#define RES_STRINGS_PER_BLOCK 16

#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#define SUBLANG_NEUTRAL 0x00
#endif

// Finds resource name of type; NULL with ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND or ERROR_RESOURCE_DATA_NOT_FOUND (no resources).
HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// As FindResourceW for one language; language 0 (neutral) takes the first
// resource of that type and name, another language falls back to it too.
HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// A handle whose LockResource gives the resource's bytes; NULL for a bad handle.
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes (read-only, valid while the module stays loaded).
LPVOID WINAPI LockResource(HGLOBAL resourceData);
// Size of the resource in bytes; 0 for a bad handle.
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
// Nothing to free for a resource; answers FALSE as Windows does.
BOOL WINAPI FreeResource(HGLOBAL resourceData);
// Copies string id into buffer (at most bufferMax - 1 characters and a NUL) and
// answers the characters copied; 0 when the module has no such string. With
// bufferMax 0, buffer receives a read-only pointer to the (unterminated) string
// and the answer is its length.
int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
// As LoadStringW, converted to the ANSI code page; answers the bytes copied.
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
