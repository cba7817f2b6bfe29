#!/bin/bash
# "gdi info" shows every field of GDIINFO and DEVINFO that the driver fills:
# the colour information, the halftone fields, the default palette's kind and
# colours; "--raw" shows both records as hex with their offsets, in full.
# Usage: gdi_info_whole.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" gdi info --printer Colour
for line in "  ciDevice               (10000 = 1.0)" \
            "    Red                  x 6380, y 3350, Y 0" \
            "    AlignmentWhite       x 3127, y 3290, Y 0" \
            "    gamma                red 12500, green 12500, blue 12500" \
            "    dyes                 magenta in cyan 585, yellow in cyan 120, cyan in magenta 0" \
            "  ulDevicePelsDPI        0" \
            "  ulPrimaryOrder         0" \
            "  ulHTPatternSize        7" \
            "  ulHTOutputFormat       2" \
            "  flHTFlags              0x2" \
            "  cxDither               0" \
            "  hpalDefault            PAL_BGR (blue lowest), masks red 0xFF0000, green 0x00FF00, blue 0x0000FF" \
            "  flGraphicsCaps2        0x0"; do
    has out.txt "$line"
done
lacks out.txt "a palette"
# An application's monochrome dmColor: the configuration module turns the
# colour mode to black and white (the one-bit halftone format), while the
# surface stays in colour as the model's black-and-white request (345) is off.
succeeds "$brenna" gdi info --printer Colour 15=1
has out.txt "  cBitsPixel             24"
has out.txt "  ulHTOutputFormat       0"
# The black-and-white request: one bit a pixel and the one-bit halftone format.
for request in "345=1" "15=1 345=1"; do
    succeeds "$brenna" gdi info --printer Colour $request
    has out.txt "  cBitsPixel             1"
    has out.txt "  ulHTOutputFormat       0"
done

succeeds "$brenna" gdi info --printer Colour --raw
has out.txt "GDIINFO (320 bytes)"
has out.txt "DEVINFO (312 bytes)"
has out.txt "  0000: 00 04 00 00 02 00 00 00"
[ "$(grep -c '^  [0-9A-F]\{4\}:' out.txt)" = $((20 + 20)) ] || die "the two records are not shown whole"
grep -q "^  0130: " out.txt || die "GDIINFO's last line (offset 0x130) is missing"
