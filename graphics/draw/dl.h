// The display list: the graphics module's byte code for device graphics
// commands. Two-byte opcodes (a group letter 'A' to 'F' and a selector byte)
// followed by big-endian arguments, with no length field. This header holds the
// format (primitives, the opcode table with its mnemonics and the player's
// dispatch tables), the writer primitives on the output channel, the recorders
// that send a command to the library, to the channel or both by the channel's
// mode, and the player that turns stored bytes back into library calls.
#pragma once

#include <windows.h>

#include "pdl_library.h"

#include <string>

struct OutputChannel;

// ---- results ----

// Results of the writer, the recorders and the player.
#define DL_OK 0
#define DL_FAILED (-1)        // a write, a library call or a read failed
#define DL_END_OF_DATA (-2)   // the reader's error at the end of the stretch
#define DL_BAD_DATA (-3)      // an invalid opcode, or a command cut by the end of the data
#define DL_HANDLER_FAILED (-4)  // a command's arguments or its library call failed

// The name of a result for test messages and trace lines ("DL_BAD_DATA").
const char *dl_StatusName(INT status);

// ---- opcodes ----

// The opcode of a group letter and a selector character, as written: one
// big-endian 16-bit value, so "Aa" is 0x4161.
#define DL_OP(g, s) static_cast<WORD>((static_cast<unsigned>(g) << 8) | static_cast<unsigned>(s))

// Group A, graphics state.
#define DL_RECT_CLIP DL_OP('A', 'B')
#define DL_CLIP_PATH DL_OP('A', 'C')
#define DL_LINE_WIDTH DL_OP('A', 'D')
#define DL_LINE_CAP DL_OP('A', 'E')
#define DL_LINE_JOIN DL_OP('A', 'F')
#define DL_MITER_LIMIT DL_OP('A', 'G')
#define DL_LINE_TYPE DL_OP('A', 'H')
#define DL_ADJUST_STROKE DL_OP('A', 'I')
#define DL_FILL_MODE DL_OP('A', 'J')
#define DL_DRAW_MODE DL_OP('A', 'K')
#define DL_ROP_MODE DL_OP('A', 'L')
#define DL_SOLID_COLOR DL_OP('A', 'M')
#define DL_HATCH_PATTERN DL_OP('A', 'N')
#define DL_MASK_PATTERN DL_OP('A', 'O')
#define DL_RASTER_PATTERN DL_OP('A', 'P')
#define DL_STUB_AQ DL_OP('A', 'Q')
#define DL_INIT_CLIP DL_OP('A', 'R')
#define DL_SET_AXIS DL_OP('A', 'a')
#define DL_RECT_CLIP_REAL DL_OP('A', 'b')
#define DL_LINE_WIDTH_REAL DL_OP('A', 'd')
#define DL_MITER_LIMIT_REAL DL_OP('A', 'g')
#define DL_LINE_TYPE_REAL DL_OP('A', 'h')
#define DL_HATCH_PATTERN_REAL DL_OP('A', 'n')
#define DL_MASK_PATTERN_REAL DL_OP('A', 'o')
// Group B, paths.
#define DL_STUB_B0 DL_OP('B', '0')
#define DL_INIT_PATH DL_OP('B', 'A')
#define DL_MOVE_POINT DL_OP('B', 'B')
#define DL_CLOSE_PATH DL_OP('B', 'C')
#define DL_DRAW_PATH DL_OP('B', 'D')
#define DL_LINE_PATH DL_OP('B', 'P')
#define DL_RECT_PATH DL_OP('B', 'V')
#define DL_MOVE_POINT_REAL DL_OP('B', 'b')
#define DL_PIE_PATH DL_OP('B', 'o')
#define DL_LINE_PATH_REAL DL_OP('B', 'p')
#define DL_ARC_PATH DL_OP('B', 'r')
#define DL_CHORD_PATH DL_OP('B', 's')
#define DL_BEZIER_PATH DL_OP('B', 'u')
#define DL_RECT_PATH_REAL DL_OP('B', 'v')
#define DL_ROUND_RECT_PATH DL_OP('B', 'w')
// Group C, shapes and images.
#define DL_STUB_CX DL_OP('C', '!')
#define DL_POINT_LIST DL_OP('C', ',')
#define DL_DRAW_LINE DL_OP('C', 'A')
#define DL_RECTANGLE DL_OP('C', 'G')
#define DL_DRAW_LINE_REAL DL_OP('C', 'a')
#define DL_CIRCLE_ARC DL_OP('C', 'b')
#define DL_ELLIPSE DL_OP('C', 'c')
#define DL_ELLIPSE_CHORD DL_OP('C', 'd')
#define DL_CIRCLE_PIE DL_OP('C', 'e')
#define DL_DRAW_BEZIER DL_OP('C', 'f')
#define DL_RECTANGLE_REAL DL_OP('C', 'g')
#define DL_ROUND_RECTANGLE DL_OP('C', 'h')
#define DL_ELLIPSE_PIE DL_OP('C', 'j')
#define DL_IMAGE_MASK DL_OP('C', 'p')
#define DL_IMAGE DL_OP('C', 'q')
// Group D, fonts and glyphs.
#define DL_SET_FONT DL_OP('D', 'A')
#define DL_TEXT_CODES DL_OP('D', 'C')
#define DL_TEXT_EXTENT DL_OP('D', 'D')
#define DL_DATA_FONT DL_OP('D', 'E')
#define DL_STUB_DF DL_OP('D', 'F')
#define DL_DOWNLOAD DL_OP('D', 'H')
#define DL_DROP_FONT DL_OP('D', 'I')
#define DL_STUB_DL DL_OP('D', 'L')
#define DL_STUB_DM DL_OP('D', 'M')
#define DL_STUB_DB DL_OP('D', 'b')
// Group E, job and page.
#define DL_START_JOB DL_OP('E', 'A')
#define DL_END_JOB DL_OP('E', 'B')
#define DL_END_PAGE DL_OP('E', 'D')
#define DL_START_PAGE DL_OP('E', 'c')
// Group F, page-level modes.
#define DL_PATTERN_RESOLUTION DL_OP('F', 'A')
#define DL_SHOW_PAGE DL_OP('F', 'B')
#define DL_GRAPHICS_MODE DL_OP('F', 'F')
#define DL_STUB_FA DL_OP('F', 'a')

// Opcodes known to the player, and those the recorders write.
#define DL_KNOWN_OPCODES 72
#define DL_WRITTEN_OPCODES 44
// Groups: index 0 invalid, 1 to 6 for 'A' to 'F'; the padding byte 0x00 has its own index.
#define DL_GROUP_INVALID 0
#define DL_GROUP_COUNT 7
#define DL_GROUP_PADDING 7

// Colour kinds of device commands, and targets.
#define DL_COLOUR_GREY 3
#define DL_COLOUR_RGB 4
#define DL_TARGET_PEN 1
#define DL_TARGET_FILL 2

// What the format says of one opcode.
typedef struct DlOpcode {
    WORD code;             // the two characters as one value
    const char *mnemonic;  // "RC(I)"; "NotDefined" for no opcode
    BYTE written;          // 1 when a recorder writes it
} DlOpcode;

// The label of a slot without an opcode.
#define DL_NOT_DEFINED "NotDefined"

// The group index of a first opcode byte (DL_GROUP_PADDING for 0x00, 0 invalid).
BYTE dl_GroupOf(BYTE first);
// The slot of a selector byte in a group (1-based; 0 when the group has no
// such opcode or the slot's cross-check does not hold).
BYTE dl_SlotOf(BYTE group, BYTE selector);
// The number of slots of a group (A 24, B 15, C 15, D 10, E 4, F 4; 0 otherwise).
BYTE dl_SlotCount(BYTE group);
// The mnemonic of a group's slot; "NotDefined" for slot 0 or beyond the group.
const char *dl_SlotMnemonic(BYTE group, BYTE slot);
// The table entry of a known opcode, or null.
const DlOpcode *dl_FindOpcode(WORD code);
// Every known opcode in table order (DL_KNOWN_OPCODES entries).
const DlOpcode *dl_OpcodeTable();

// ---- primitives ----

// The largest number of bytes of one varint.
#define DL_VARINT_MAX_BYTES 5

// Writes a varint: the magnitude's six most significant bits in the first byte
// with bit 6 the sign and bit 7 "more", then seven bits a byte. Answers the
// bytes used (at most DL_VARINT_MAX_BYTES).
DWORD dl_EncodeVarint(INT value, BYTE *out);
// Reads a varint from at most length bytes; answers the bytes used, 0 when it
// runs past length or past DL_VARINT_MAX_BYTES.
DWORD dl_DecodeVarint(const BYTE *bytes, DWORD length, INT *value);

// A point of a "C," list.
typedef struct DlListPoint {
    INT first, second, third;
} DlListPoint;
// The next point of a "C," list from a triple (each value cut to 16 bits): the
// first triple gives (a, a + c, b); each later one is relative to the previous
// point. index is the triple's place in the list from 0.
void dl_NextListPoint(DWORD index, INT a, INT b, INT c, DlListPoint *point);

// Colour bytes of a kind: 1 for grey, 3 for RGB, 0 for any other kind.
DWORD dl_ColourBytes(DWORD kind);
// The packed colour of a kind from its bytes: grey g gives g x 0x010101, RGB
// R << 16 | G << 8 | B.
DWORD dl_PackColour(DWORD kind, const BYTE *bytes);
// Bytes of an "AO" mask: ((width + 7) >> 3) x height.
DWORD dl_MaskBytes(DWORD width, DWORD height);

// ---- writer primitives (dl_write.cpp): 0, or -1 when the channel's write fails ----

INT dl_WriteBytes(OutputChannel *channel, const void *bytes, DWORD length);
INT dl_WriteU8(OutputChannel *channel, DWORD value);
// The low 16 bits big-endian: opcodes and every 16-bit argument.
INT dl_WriteOpcode(OutputChannel *channel, DWORD value);
INT dl_WriteU32(OutputChannel *channel, DWORD value);
INT dl_WriteReal(OutputChannel *channel, FLOAT value);

// ---- recorders (dl_record.cpp) ----
//
// Every recorder has one shape: in channel modes 1 and 4 it calls the
// command's library wrapper first and answers -1 at once, with nothing
// written, when the wrapper fails; in modes 2 to 4 it writes the opcode and
// the arguments; mode 0 does nothing. Each answers 0 or -1; a failed write
// leaves the bytes already written in the channel. A colour kind other than 3
// or 4 fails after the bytes before the colour.

// Which block dl_SendJobBlock passes to the library.
#define DL_JOB_TRAILER 0
#define DL_JOB_HEADER 1

// A glyph position of dl_RecordDataFontAt and dl_RecordDataFontReal.
typedef struct DlGlyphAt {
    SHORT x, y;
} DlGlyphAt;
typedef struct DlGlyphAtReal {
    FLOAT x, y;
} DlGlyphAtReal;

INT dl_RecordSetAxis(OutputChannel *channel, const FLOAT axis[6]);
INT dl_RecordInitClip(OutputChannel *channel);
INT dl_RecordRectClip(OutputChannel *channel, INT left, INT top, INT right, INT bottom);
INT dl_RecordRectClipReal(OutputChannel *channel, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom);
INT dl_RecordClipPath(OutputChannel *channel);
INT dl_RecordInitPath(OutputChannel *channel);
INT dl_RecordClosePath(OutputChannel *channel);
INT dl_RecordDrawPath(OutputChannel *channel);
INT dl_RecordLineWidth(OutputChannel *channel, WORD width);
INT dl_RecordLineWidthReal(OutputChannel *channel, FLOAT width);
INT dl_RecordLineCap(OutputChannel *channel, BYTE cap);
INT dl_RecordLineJoin(OutputChannel *channel, BYTE join);
INT dl_RecordMiterLimit(OutputChannel *channel, BYTE limit);
INT dl_RecordMiterLimitReal(OutputChannel *channel, FLOAT limit);
// Dashes only for type 6; count at most 255.
INT dl_RecordLineType(OutputChannel *channel, BYTE type, WORD offset, BYTE count, const WORD *dashes);
INT dl_RecordLineTypeReal(OutputChannel *channel, BYTE type, FLOAT offset, BYTE count, const FLOAT *dashes);
INT dl_RecordAdjustStroke(OutputChannel *channel, BYTE flag);
INT dl_RecordFillMode(OutputChannel *channel, BYTE mode);
INT dl_RecordDrawMode(OutputChannel *channel, BYTE mode);
INT dl_RecordRopMode(OutputChannel *channel, BYTE kind, DWORD value);
INT dl_RecordSolidColor(OutputChannel *channel, BYTE target, BYTE kind, DWORD colour);
// The pattern background (flag, kind, colour) comes from the library session.
INT dl_RecordHatchPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE kind, BYTE style,
                          DWORD colour);
INT dl_RecordHatchPatternReal(OutputChannel *channel, FLOAT originX, FLOAT originY, BYTE target, BYTE kind,
                              BYTE style, DWORD colour);
// bits holds dl_MaskBytes(width, height) bytes.
INT dl_RecordMaskPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE kind, DWORD colour,
                         WORD width, WORD height, const BYTE *bits);
INT dl_RecordMaskPatternReal(OutputChannel *channel, FLOAT originX, FLOAT originY, BYTE target, BYTE kind,
                             DWORD colour, WORD width, WORD height, const BYTE *bits);
INT dl_RecordRasterPattern(OutputChannel *channel, INT originX, INT originY, BYTE target, BYTE kind, BYTE bits,
                           WORD width, WORD height, BYTE constant, DWORD length, const BYTE *data);
INT dl_RecordMovePoint(OutputChannel *channel, INT x, INT y);
INT dl_RecordMovePointReal(OutputChannel *channel, FLOAT x, FLOAT y);
// count points as (x, y) pairs of whole device units.
INT dl_RecordLinePath(OutputChannel *channel, WORD count, const INT *points);
// count points as (x, y) pairs of 28.4 fixed-point values.
INT dl_RecordLinePathReal(OutputChannel *channel, WORD count, const INT *points);
// count curves of three 28.4 points each (six values a curve).
INT dl_RecordBezierPath(OutputChannel *channel, WORD count, const INT *points);
INT dl_RecordEllipse(OutputChannel *channel, FLOAT centreX, FLOAT centreY, FLOAT radiusX, FLOAT radiusY, FLOAT start,
                     FLOAT end);
INT dl_RecordRectangle(OutputChannel *channel, INT left, INT top, INT right, INT bottom);
INT dl_RecordRectangleReal(OutputChannel *channel, FLOAT left, FLOAT top, FLOAT right, FLOAT bottom);
// The header; with attributesInline other than 1 the attribute block is left
// to dl_RecordImageAttributes.
INT dl_RecordImage(OutputChannel *channel, const ImageHeader *header);
INT dl_RecordImageMask(OutputChannel *channel, const ImageMaskHeader *header);
INT dl_RecordImageData(OutputChannel *channel, const BYTE *bytes, DWORD length);
// The header's attribute block alone as display-list bytes (no library call).
INT dl_RecordImageAttributes(OutputChannel *channel, const ImageHeader *header);
// A glyph record whose bytes 4 to 7 hold its length (at least 8).
INT dl_RecordDataFont(OutputChannel *channel, FLOAT x, FLOAT y, DWORD glyphId, const GlyphRecordHead *glyph);
INT dl_RecordDataFontAt(OutputChannel *channel, const DlGlyphAt *at, const GlyphRecordHead *glyph);
INT dl_RecordDataFontReal(OutputChannel *channel, const DlGlyphAtReal *at, const GlyphRecordHead *glyph);
// The library gets the kind of flag bits 6-7.
INT dl_RecordStartJob(OutputChannel *channel, BYTE flags, WORD first, WORD second);
INT dl_RecordEndJob(OutputChannel *channel);
// The session's page setup, spool block and page mode.
INT dl_RecordStartPage(OutputChannel *channel);
INT dl_RecordEndPage(OutputChannel *channel);
INT dl_RecordShowPage(OutputChannel *channel);
INT dl_RecordPatternResolution(OutputChannel *channel, BYTE selector, WORD resolution);
// The library gets (second, first); the byte is (first != 0) | (second != 0) << 2.
INT dl_RecordGraphicsMode(OutputChannel *channel, DWORD first, DWORD second);
// Keeps the pattern background in the library session: the flag 1 is stored
// as 2, any other as 1. Nothing is recorded; always 0 (-1 without a session).
INT dl_SetPatternBackground(OutputChannel *channel, BYTE slot, BYTE kind, BYTE flag, DWORD colour);
// A job header or trailer of total bytes (its 8-byte head included): to the
// library in modes 1 and 4, its payload alone (total - 8 bytes from byte 8)
// in modes 2 to 4. A total below 8 is refused with -1.
INT dl_SendJobBlock(OutputChannel *channel, const JobBlockHead *block, DWORD total, INT which);

// ---- player (dl_play.cpp) ----

// Where the reader's bytes come from: up to maximum bytes into buffer (the
// count, 0 at the end of the data, -1 on error), and the hand-back of count
// bytes read but not used (0, or -1). The player's own source is the page
// store's current stretch (och_ReadStoreBytes, och_UnreadStoreBytes).
typedef struct DlSource {
    INT (*read)(void *context, WORD maximum, void *buffer);
    INT (*unread)(void *context, DWORD count);
    void *context;
} DlSource;

// The reader of one stretch, on the stack of its user.
typedef struct DlReader {
    BYTE *data;              // the buffer
    DWORD held;              // bytes in it
    DWORD position;          // the next byte to use
    OutputChannel *channel;  // whose counted allocator the blocks use
    WORD capacity;           // the refill size
    INT error;               // 0, DL_FAILED (read error), DL_END_OF_DATA
    DlSource source;
    ULONGLONG consumed;  // bytes used since the start
} DlReader;

// Limits checked before anything is allocated for a stored length: a
// damaged store must not ask for more.
#define DL_MAX_DATA_BYTES (256u << 20)  // an image's mask and image bytes, a raster pattern
#define DL_MAX_GLYPH_BYTES (1u << 20)   // a glyph record

// One decoded argument: a number (by its wire type) or a block.
typedef struct DlValue {
    char type;  // 'b' byte, 'h' int16, 'w' uint16, 'd' uint32, 'f' float32, 'c' packed colour,
                // 'B' bytes, 'S' int16 array, 'F' float array (count values in length)
    union {
        INT i;
        DWORD u;
        FLOAT f;
    };
    void *data;    // blocks: counted memory of the reader's channel
    DWORD length;  // blocks: bytes ('B') or entries ('S', 'F')
} DlValue;

#define DL_MAX_VALUES 32
// One decoded command with its arguments in wire order.
typedef struct DlCommand {
    ULONGLONG offset;  // of the opcode, counted from the reader's start
    WORD code;
    BYTE group;
    BYTE slot;
    DWORD count;
    DlValue values[DL_MAX_VALUES];
} DlCommand;

// Starts a reader on a source with a buffer of capacity bytes; the first
// read refills.
void dl_InitReader(DlReader *reader, OutputChannel *channel, WORD capacity, BYTE *buffer, const DlSource *source);
// Reads the next command through the dispatch tables: DL_OK with the command
// (its blocks to be freed with dl_FreeCommand), DL_END_OF_DATA at a clean end,
// DL_BAD_DATA for an invalid opcode or a cut command, DL_HANDLER_FAILED for
// arguments refused, DL_FAILED for a read error. Padding bytes are skipped.
INT dl_ReadCommand(DlReader *reader, DlCommand *command);
// Frees the blocks of a command.
void dl_FreeCommand(DlReader *reader, DlCommand *command);
// Plays one decoded command through the library wrappers: 0, or -1 when the
// call fails or the command is a stub.
INT dl_PlayCommand(OutputChannel *channel, DlCommand *command);

// Plays the current page-store stretch through the library: 0 at a clean end,
// -3 for an invalid opcode or a command cut by the end, -4 for a failed
// command, -1 for a read error. buffer holds capacity bytes.
INT dl_Play(OutputChannel *channel, WORD capacity, BYTE *buffer);
// dl_Play from any source.
INT dl_PlayFrom(OutputChannel *channel, WORD capacity, BYTE *buffer, const DlSource *source);

// ---- dump (dl_dump.cpp) ----

// Appends the text line of a command: offset, characters, mnemonic, the
// arguments (data blocks as their length and checksum).
void dl_FormatCommand(const DlCommand *command, std::string &out);
// Appends the lines of display-list bytes, whose first byte lies at offset
// base: a line a command, and job header and trailer payloads (from their
// universal exit up to the next opcode) as text lines. DL_OK, or the reader's
// status with the offset of the command it stopped at in *errorOffset. The
// channel's counted allocator holds the blocks while a command is formatted.
INT dl_DumpBytes(OutputChannel *channel, const BYTE *bytes, DWORD length, ULONGLONG base, std::string &out,
                 ULONGLONG *errorOffset);
// Appends the lines of a page store's work file, walked from its first byte:
// "page N" where each stored page begins, its display-list stretches as
// dl_DumpBytes gives them, and each tagged record as a line (offset, tag,
// link, the decoded payload), each link checked to lead to the page's next
// record. DL_OK; the reader's status with the offset in *errorOffset; or
// DL_BAD_DATA with the offset of the first damaged byte of a record and
// *damage saying what is wrong (else nullptr).
INT dl_DumpStore(OutputChannel *channel, const BYTE *bytes, DWORD length, std::string &out, ULONGLONG *errorOffset,
                 const char **damage);
