#!/bin/bash
# brenna ui show opens the colour sample's Advanced tab and the dialogs it and
# the paper-source tab open: the TrueType-font dialog through the command of
# the button the tab hides, the About dialog through its button, the banner
# dialog by its descriptor with its settings changed on its own controls; a
# setting the banner dialog does not show fails with one line. brenna ui prefs
# picks a feature of the Advanced tab and types the scale as a user would; a
# scale outside its range shows the range message, which counts as a refused entry.
# Usage: ui_show_advanced.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name C --model "$models/brc5150.ddd"

succeeds "$brenna" ui show --printer C --page advanced --out "$work/advanced.png"
has out.txt "page 13 (advanced) of the document sheet of C shown"

succeeds "$brenna" ui show --printer C --page truetype-font --ok --out "$work/truetype.png"
has out.txt "page 4 of the document sheet of C shown from its tab advanced through the command of its hidden button 3311: OK"
has out.txt "picture: $work/truetype.png"

succeeds "$brenna" ui show --printer C --page about --ok --out "$work/about.png"
has out.txt "page 8 of the document sheet of C shown from its tab advanced through its button 3312: OK"

succeeds "$brenna" ui show --printer C --page banner 332=1 333=4 388=5 --ok --out "$work/banner.png"
has out.txt "page 21 of the document sheet of C shown from its tab paper-source through its descriptor: OK"
has out.txt "changed: 332 333 388"

fails 1 "brenna: ui show: no control of the page shows setting 16." \
    "$brenna" ui show --printer C --page banner 16=1 --ok
fails 1 "brenna: ui show: no control of the page shows setting 332=1." "$brenna" ui show --printer C --page advanced 332=1

printf 'page 3\nselect 3300 #0\nselect 3303 On\ntype 1010 150\ntab\n' > "$work/scale.txt"
succeeds "$brenna" ui prefs --printer C --script "$work/scale.txt" --ok
has out.txt "stored to per-user key"
lacks out.txt "message:"

printf 'page 3\nselect 3300 #0\nselect 3303 On\ntype 1010 500\ntab\nbox ok\ntype 1010 150\ntab\n' > "$work/range.txt"
fails 1 "brenna: ui prefs: the sheet refused an entry: Scale must be from 100 to 400." \
    "$brenna" ui prefs --printer C --script "$work/range.txt" --ok
has out.txt "message: Scale must be from 100 to 400."
