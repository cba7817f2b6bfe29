#!/bin/bash
# brenna ui show opens the header-and-footer dialog, which no tab opens, over
# the colour sample's document sheet: settings given as ID=VALUE are chosen on
# its list, check box and radios; --devmode writes the sheet's DEVMODE after
# OK, which brenna print --devmode hands to a document whose events draw the
# chosen texts. A dialog closed with Cancel writes none, and a file that holds
# no DEVMODE of the driver is refused, each with one line.
# Usage: ui_show_header_footer.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name C --model "$models/brc5150.ddd"

succeeds "$brenna" ui show --printer C --page header-footer 1298=1 353=0x0203 --ok \
    --out "$work/header-footer.png" --devmode "$work/chosen.devmode"
has out.txt "page 25 of the document sheet of C shown from its tab stamp through its button 1091: OK"
has out.txt "picture: $work/header-footer.png"
has out.txt "devmode: $work/chosen.devmode"
grep -q "^changed: .*353.*1298" out.txt || die "the document name and its place are changed: $(cat out.txt)"

printf 'page\nRectangle 100 100 300 300\n' > "$work/square.txt"
succeeds "$brenna" print --printer C --draw "$work/square.txt" --events --devmode "$work/chosen.devmode" -o "$work/job.prn"
has out.txt "alignment words -1 -1 515 -1 -1 -1"
has out.txt "ANNOTATION_DRAWING -> 1 (begin)"

fails 1 "brenna: ui show: the dialog was not closed with OK: no DEVMODE is written." \
    "$brenna" ui show --printer C --page header-footer --cancel --devmode "$work/none.devmode"
printf 'not a devmode' > "$work/bad.devmode"
fails 1 "brenna: print: $work/bad.devmode holds no DEVMODE of this driver (13 bytes)" \
    "$brenna" print --printer C --draw "$work/square.txt" --devmode "$work/bad.devmode" -o "$work/bad.prn"
