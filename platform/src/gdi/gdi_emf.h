// The records of enhanced metafiles inside the GDI layer: their names, the
// checks of each record's layout (sizes, counts, offsets, handle indexes)
// and a line of its decoded arguments, shared by the player and the dump.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

// Little-endian fields of a record at a byte offset (the record's size checked first).
inline DWORD gem_U32(const BYTE *r, size_t at)
{
    DWORD v;
    memcpy(&v, r + at, 4);
    return v;
}
inline LONG gem_I32(const BYTE *r, size_t at)
{
    LONG v;
    memcpy(&v, r + at, 4);
    return v;
}
inline FLOAT gem_F32(const BYTE *r, size_t at)
{
    FLOAT v;
    memcpy(&v, r + at, 4);
    return v;
}
inline SHORT gem_I16(const BYTE *r, size_t at)
{
    SHORT v;
    memcpy(&v, r + at, 2);
    return v;
}

// "EMR_POLYLINE", or null for a kind this layer does not know.
const char *gem_KindName(DWORD type);
// What is wrong with the record's layout, empty when it is sound: its size
// below what its kind needs, counts past its end, offsets of bitmaps, text
// or widths outside it, a handle index that is not below handles.
std::string gem_Check(const BYTE *record, DWORD size, DWORD handles);
// The record's decoded arguments (after a sound gem_Check).
std::string gem_Describe(const BYTE *record, DWORD size);
// The miter limit a record carries: a float, as recorded by GDI, or a whole number.
FLOAT gem_MiterLimit(const BYTE *record);
// Whether a comment record holds EMF+ records.
bool gem_IsEmfPlus(const BYTE *record, DWORD size);
