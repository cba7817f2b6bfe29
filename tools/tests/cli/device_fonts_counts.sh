#!/bin/bash
# "fonts" and "gdi info" agree on the device fonts the printer offers
# applications: the device information announces none (cFonts 0), and "fonts"
# says so beside the faces of the driver's font tables that the font queries
# answer from.
# Usage: device_fonts_counts.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" gdi info --printer Colour
announced=$(sed -n 's/^  cFonts *\([0-9]*\).*/\1/p' out.txt)
[ "$announced" = 0 ] || die "gdi info announces '$announced' device fonts"
succeeds "$brenna" fonts --printer Colour
has out.txt "device fonts of 'Colour': 2 records, 2 faces of the font queries, 2 built; 0 offered to applications (the device information announces 0)"
has out.txt "font 1 \"Brenna Sans\": face 1 of the font queries"
lacks out.txt "2 offered"
