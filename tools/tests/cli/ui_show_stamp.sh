#!/bin/bash
# brenna ui show --page stamp opens the Stamp tab, which no sheet holds, in a
# sheet of its own: a stamp chosen in its list is given back after OK and
# pictured; a document stamp the store does not know is stored after the tab
# says so (its box answered by the script's first line) and listed by brenna
# stamps list; Apply and a value a setting does not take fail with one line.
# Usage: ui_show_stamp.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name C --model "$models/brc5150.ddd"

printf 'select 1361 Draft\n' >choose.txt
succeeds "$brenna" ui show --printer C --page stamp --script choose.txt --ok --out "$work/stamp.png"
has out.txt "page 17 (stamp) of C shown in a sheet of its own: OK"
has out.txt '297 = "Draft"'
has out.txt '299 = "DRAFT"'
has out.txt "picture: $work/stamp.png"

printf 'box ok\n' >answer.txt
succeeds "$brenna" ui show --printer C --page stamp 297=Mine 299=MINE --script answer.txt --ok
has out.txt "message: The stamp of the document was not among the stored stamps. It has been stored."
has out.txt '297 = "Mine"'
succeeds "$brenna" stamps list --printer C
has out.txt "Mine"

succeeds "$brenna" ui show --printer C --page 17 --cancel
has out.txt "page 17 (stamp) of C shown in a sheet of its own: Cancel"
lacks out.txt "297 ="

fails 2 "brenna: ui show: the Stamp tab's sheet has no Apply button" "$brenna" ui show --printer C --page stamp --apply
fails 1 "brenna: ui show: " "$brenna" ui show --printer C --page stamp 7=sideways
