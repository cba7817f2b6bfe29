// The KRDL byte-code writer, as the page-description library takes it from the
// page-stream writer: the host-based language's byte code that the host module
// parses after "@PJL ENTER LANGUAGE=KRDL", the attributes of a page and the
// page size the printer gives it. Multi-byte numbers are little-endian. Calls
// out of order are refused, so that what is written is always a valid stream.
// Implemented by the page-stream writer (psw_stream.cpp, psw_job.cpp), whose
// whole job streams build on it (psw.h).
#pragma once

#include <windows.h>

// Operators of the byte code.
#define PSW_BEGIN_JOB 0x41u
#define PSW_END_JOB 0x42u
#define PSW_BEGIN_PAGE 0x43u
#define PSW_END_PAGE 0x44u
#define PSW_BEGIN_DATA 0x51u
#define PSW_DATA_BLOCKS 0x52u
#define PSW_END_DATA 0x53u
#define PSW_BLANK_LINES 0x54u

// Job attribute (after PSW_BEGIN_JOB): strict flag, value 0 or 1.
#define PSW_ATTR_STRICT 0x81u
// Page attributes (after PSW_BEGIN_PAGE). One byte unless noted.
#define PSW_ATTR_ORIENTATION 0x91u  // 0 portrait, 1 landscape
#define PSW_ATTR_SOURCE 0x92u       // 1 first tray, 2 second, 0, 3, 4 automatic
#define PSW_ATTR_93 0x93u           // 0 or 1, passed on to the printer
#define PSW_ATTR_PAPER 0x94u        // stream paper identifier (255 custom)
#define PSW_ATTR_CUSTOM_SIZE 0x95u  // two uint16: custom width, height
#define PSW_ATTR_CUSTOM_UNIT 0x96u  // 0 inch, 1 millimetre, 2 0.1 millimetre
#define PSW_ATTR_97 0x97u           // two uint16, passed on to the printer
#define PSW_ATTR_COMPRESSION 0x9Cu  // 3 lines already encoded, else raw lines
// Data block and blank-line count tags.
#define PSW_TAG_DATA 0xA4u
#define PSW_TAG_BLANK 0xB1u

// Compression values of PSW_ATTR_COMPRESSION.
#define PSW_COMPRESSION_RAW 1u
#define PSW_COMPRESSION_ENCODED 3u

// The universal exit, ESC "%-12345X".
#define PSW_UEL "\x1b%-12345X"

// A stream being written: bytes in a buffer that grows as needed, and the
// nesting and operator the parser will be in after them.
typedef struct PswStream {
    BYTE *data;      // owned; freed by psw_Free
    DWORD length;    // bytes written
    DWORD capacity;  // bytes allocated
    BOOL failed;     // an allocation failed or a call was refused
    BYTE nesting;    // 0 outside a job, 1 job, 2 page, 3 data section
    BYTE op;         // current operator: 0, 0x41, 0x43, 0x52 or 0x54
    BYTE reserved[2];
} PswStream;

// Starts an empty stream.
void psw_Init(PswStream *s);
// Frees the stream's bytes; the stream is empty again.
void psw_Free(PswStream *s);

// Appends bytes as they are (PJL text); FALSE when memory fails.
BOOL psw_Bytes(PswStream *s, const void *bytes, DWORD length);
// Appends a NUL-terminated text.
BOOL psw_Text(PswStream *s, const char *text);
// Appends the universal exit.
BOOL psw_UniversalExit(PswStream *s);

// Byte-code commands; each answers FALSE (and sets failed) when it is not
// valid where the stream stands or memory fails.
BOOL psw_BeginJob(PswStream *s);
BOOL psw_JobAttribute(PswStream *s, BYTE tag, BYTE value);
BOOL psw_EndJob(PswStream *s);
BOOL psw_BeginPage(PswStream *s);
BOOL psw_PageAttribute(PswStream *s, BYTE tag, BYTE value);
BOOL psw_PageAttribute2(PswStream *s, BYTE tag, WORD first, WORD second);
BOOL psw_EndPage(PswStream *s);
BOOL psw_BeginData(PswStream *s);
// One raster line of length bytes (1 to 0xFFFFFFFF), in the shortest length form.
BOOL psw_DataBlock(PswStream *s, const BYTE *data, DWORD length);
// count blank lines (split into commands of at most 65535).
BOOL psw_BlankLines(PswStream *s, DWORD count);
BOOL psw_EndData(PswStream *s);

// Writes the data section of a bitmap of lines rows of lineBytes bytes, stride
// bytes apart: runs of all-zero rows as blank lines, other rows as data blocks,
// raw or (compression PSW_COMPRESSION_ENCODED) encoded with lineBytes bytes a line.
BOOL psw_WriteRaster(PswStream *s, const BYTE *bitmap, DWORD stride, DWORD lineBytes, DWORD lines, BYTE compression);

// ---- Pages ----

// One page of a job: attributes and a one-bit bitmap (most significant bit
// first, 1 = black).
typedef struct PswPage {
    BYTE paper;        // stream paper identifier (PSW_ATTR_PAPER)
    BYTE source;       // PSW_ATTR_SOURCE value; 0 writes none
    BYTE orientation;  // 0 portrait, 1 landscape
    BYTE compression;  // PSW_COMPRESSION_RAW or PSW_COMPRESSION_ENCODED
    WORD customWidth;  // custom size for paper 255, in customUnit
    WORD customHeight;
    BYTE customUnit;
    BYTE reserved[3];
    DWORD width;  // bitmap size in dots
    DWORD height;
    DWORD stride;  // bytes from one bitmap row to the next
    const BYTE *bitmap;
} PswPage;

// The page size the printer gives a page: internal paper code and size in
// dots; FALSE for a custom size of zero or one that overflows 16 bits.
BOOL psw_PageSize(const PswPage *page, BYTE *code, WORD *width, WORD *height);
// The orientation the printer has a stream paper in: 0 portrait, 1 landscape
// (the map has A4, Letter, B5 and A5 only landscape), -1 for a paper it lacks.
// The custom paper 255 is portrait.
INT psw_PaperOrientation(BYTE paper);
