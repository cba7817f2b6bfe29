// The metrics block of a model's device font (the device-font record the
// graphics module reads, and the width table of the fax cover texts) built
// from its fields: the fixed fields at their byte positions, then the
// EXTTEXTMETRIC, the face and family names, the extent table, the pair-kern
// table, the font id text and the double-byte extension (range widths, range
// tables, a width list by code), each at the offset (from byte 6) its field
// gives. For the model compiler's readable form, the samples and the tests.
#pragma once

#include "mbd.h"

#include <array>
#include <string>
#include <vector>

struct MbdKernPair {
    BYTE first = 0, second = 0;
    SHORT amount = 0;
};

struct MbdFontMetrics {
    WORD version = 0x100;
    WORD vertRes = 600, horzRes = 600;
    SHORT ascent = 800, internalLeading = 200, externalLeading = 0;
    BYTE italic = 0, underline = 0, strikeOut = 0;
    WORD weight = 400;
    BYTE charset = 0;
    BYTE pitchAndFamily = 0x21;  // swiss, variable pitch
    WORD averageWidth = 0, maxWidth = 1000;
    BYTE firstChar = 32, lastChar = 255, defaultChar = 0, breakChar = 0;
    std::string face, family;  // ANSI text
    // The 26 EXTTEXTMETRIC fields in their order (size first).
    std::array<SHORT, 26> extended{52};
    std::vector<WORD> widths;  // from firstChar on; empty: no extent table
    std::vector<MbdKernPair> kernPairs;
    bool kernTable = false;    // a pair-kern table even when it has no pairs
    std::string fontId;        // hexadecimal text; empty: no driver information
    // The double-byte extension (absent when all three are empty): widths of
    // double-byte codes in thousandths of the font size.
    struct Range {
        WORD first = 0, last = 0, width = 0;
    };
    std::vector<Range> ranges;        // one width for a range of codes
    struct RangeTable {
        WORD first = 0, last = 0;
        std::vector<WORD> widths;     // one a code from first to last
    };
    std::vector<RangeTable> rangeTables;
    std::vector<std::pair<WORD, WORD>> codeWidths;  // (code, width), stored sorted by code
};

// Byte positions in the block.
#define MBD_FONT_FIXED_BYTES 87u  // fixed fields and the extension offset
// Offsets inside the block are read as 16-bit by the width reader: a block
// stays below this size.
#define MBD_FONT_MAX_BYTES 0x10005u
MbdBytes mbd_BuildFontMetrics(const MbdFontMetrics &m);
// Why the fields cannot make a sound block (the device-font layer would refuse
// it or the width reader misread it), or an empty text.
std::string mbd_CheckFontMetrics(const MbdFontMetrics &m);
// Reads a metrics block back into its fields; false when a field, name or
// table it points at lies outside the bytes (the block is then shown raw).
bool mbd_ReadFontMetrics(const BYTE *bytes, size_t size, MbdFontMetrics &m);
// The names of the 26 extended metrics (EXTTEXTMETRIC without its prefix).
extern const char *const mbd_ExtendedMetricNames[26];
