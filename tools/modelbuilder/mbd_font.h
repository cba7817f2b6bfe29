// The metrics block of a model's device font (the device-font record the
// graphics module reads) built from its fields: the fixed fields at their byte
// positions, then the EXTTEXTMETRIC, the face and family names, the extent
// table, the pair-kern table and the font id text, each at the offset (from
// byte 6) its field gives. For the model compiler's readable form, the
// samples and the tests.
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
};

// Byte positions in the block.
#define MBD_FONT_FIXED_BYTES 87u  // fixed fields and the empty extension offset
MbdBytes mbd_BuildFontMetrics(const MbdFontMetrics &m);
// Reads a metrics block back into its fields; false when a field, name or
// table it points at lies outside the bytes (the block is then shown raw).
bool mbd_ReadFontMetrics(const BYTE *bytes, size_t size, MbdFontMetrics &m);
// The names of the 26 extended metrics (EXTTEXTMETRIC without its prefix).
extern const char *const mbd_ExtendedMetricNames[26];
