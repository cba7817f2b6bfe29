// Raster lines in the host module's line encoding, read and written outside the
// module: a header byte (0x00 raw, 0x80 + k table bytes), the table, then codes.
#pragma once

#include <windows.h>

// Decodes the encoded line at src (srcLength bytes available) into line, which
// receives exactly lineLength bytes; answers the encoded bytes the line took,
// or 0 when the bytes are damaged or truncated or do not fill the line exactly.
DWORD rst_DecodeLine(const BYTE *src, DWORD srcLength, BYTE *line, DWORD lineLength);

// Decodes lines encoded lines stored back to back into a bitmap of lines rows
// of bytesPerLine bytes, stride bytes apart; answers the encoded bytes used, or
// 0 when a line is damaged (the rows decoded so far are kept).
DWORD rst_DecodeLines(const BYTE *src, DWORD srcLength, DWORD bytesPerLine, DWORD lines,
                      BYTE *bitmap, DWORD stride);

// Encodes one line as the host module does; output holds length + 1 bytes.
// Answers the bytes written.
DWORD rst_EncodeLine(const BYTE *line, BYTE *output, DWORD length);
