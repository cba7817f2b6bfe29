#!/bin/bash
# brenna ui summary prints the settings summary of the printer's own document
# settings as indented lines under their groups, nothing starred and no group
# opened on settings nobody changed; a favourite that is not stored is one line
# and status 1; wrong command lines answer 2.
# Usage: ui_summary_tree.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name C --model "$models/brc5150.ddd"

succeeds "$brenna" ui summary --printer C
has out.txt "Basic"
has out.txt "  Orientation : Portrait"
has out.txt "  Job type : Normal print"
has out.txt "    Margins"
has out.txt "      Margins per paper : Off"
has out.txt "Paper source"
lacks out.txt "*"
lacks out.txt "[+]"

fails 1 "brenna: ui summary: favourite 5 is not stored for this printer's model, or cannot be read." \
    "$brenna" ui summary --printer C 5
fails 2 "brenna: ui summary: a favourite number is 1 to 99." "$brenna" ui summary --printer C 100
fails 2 "brenna: ui summary: --printer NAME is needed." "$brenna" ui summary
fails 1 "brenna: ui summary: no printer 'Nope' (brenna printer list shows the installed printers)." \
    "$brenna" ui summary --printer Nope
