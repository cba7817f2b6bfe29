// The module's raster line encoding: one line of one-bit pixels as runs,
// literals and nibble strings over a table of up to 16 frequent byte values.
#pragma once

#include <windows.h>

// First byte of an encoded line: a raw line follows, or 0x80 + k table bytes.
#define PLS_LINE_RAW 0x00u
#define PLS_LINE_CODED 0x80u
// Most byte values in the table of one line.
#define PLS_TABLE_MAX 16u

// Code ranges after the header and table.
#define PLS_CODE_LITERAL_LAST 0x3Fu // 0x00-0x3F: c + 1 literal bytes follow
#define PLS_CODE_NIBBLE_BASE 0x3Fu  // 0x41-0x7F: c - 0x3F bytes of index pairs
#define PLS_CODE_SHORT_RUN 0x80u    // 0x80-0xBF: c - 0x80 copies of the next byte
#define PLS_CODE_LONG_RUN 0xC0u     // 0xC0-0xFF: (c - 0xC0) x 64 copies of the next byte

// Most bytes an encoded line of length bytes can take (the raw form).
#define PLS_ENCODED_MAX(length) ((length) + 1u)

// Encodes one line of length bytes into output, which must hold length + 1
// bytes; answers the bytes written (0 only when a pointer is missing).
DWORD pls_CompressLine(const BYTE *line, BYTE *output, DWORD length);

// Lets the encoder use the processor's wide instructions where it has them
// (the default), or holds it to the portable path; both give the same bytes.
// For tests and benchmarks, before any line is encoded.
void pls_UseWideInstructions(BOOL use);
