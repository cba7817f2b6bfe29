#!/bin/bash
# brenna ui field shows one setting on a page of one control with the kind's
# default handler: on the colour sample in inches the image shift shows two
# decimals and the binding margin one; leaving the field unchanged commits
# nothing, a length typed in inches is stored in 0.1 mm, one past the range is
# refused with the range message (one line, status 1), letters likewise; a
# user id is stored scrambled; the radio and check kinds show their states; the
# picture is written; wrong command lines answer 2.
# Usage: ui_field_edits.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name C --model "$models/brc5150.ddd"

succeeds "$brenna" ui field --printer C 460 --inches --type 0.00 --out field.png
has out.txt "setting 460 (Image shift across), edit, inches"
has out.txt 'shows: "0.00" (enabled)'
has out.txt '  unchanged: 460 = 0; shows "0.00"'
has out.txt "field.png: "
[ -s field.png ] || die "no picture of the field"

succeeds "$brenna" ui field --printer C 268 --inches
has out.txt 'shows: "0.0" (enabled)'

succeeds "$brenna" ui field --printer C 460 --inches --type 1.00 --type 9.84
has out.txt '  committed: 460 = 0 -> 254; shows "1.00"'
has out.txt '  committed: 460 = 254 -> 2499; shows "9.84"'

fails 1 "brenna: ui field: \"9.85\" is refused; 460 stays 0." "$brenna" ui field --printer C 460 --inches --type 9.85
has out.txt "  message [Printer Settings]:"
has out.txt "    | Image shift across must be from 0.00 to 9.84."
lacks out.txt "committed"

fails 1 "brenna: ui field: \"2x\" is refused; 460 stays 0." "$brenna" ui field --printer C 460 --type 2x
has out.txt "    | Image shift across must be from 0.0 to 250.0."

succeeds "$brenna" ui field --printer C 5129 --type alice
has out.txt '  committed: 5129 = "" -> '
has out.txt 'shows "alice"'
lacks out.txt '-> "alice"'

succeeds "$brenna" ui field --printer C 7 --kind radio
has out.txt "  (*) Portrait (enabled)"
has out.txt "  ( ) Landscape (enabled)"
succeeds "$brenna" ui field --printer C 18 --kind check
has out.txt "shows: "

# Nothing was stored.
succeeds "$brenna" settings defaults --printer C
has out.txt "  460  Image shift across           0"

fails 2 "brenna: ui field: there is no kind 'dial'" "$brenna" ui field --printer C 460 --kind dial
fails 2 "brenna: ui field: --type takes an edit or updown field." "$brenna" ui field --printer C 7 --kind radio --type 1
fails 2 "brenna: ui field: --printer NAME and a setting ID are needed." "$brenna" ui field 460
fails 2 "brenna: ui field: unknown or incomplete option '--wide'." "$brenna" ui field --printer C 460 --wide
fails 1 "brenna: ui field: no printer 'Nobody'" "$brenna" ui field --printer Nobody 460
succeeds "$brenna" ui field --help
has out.txt "  exit status: 0 shown and every text taken, 1 a text refused or a failure (one line on"
