#!/bin/bash
# brenna ui show opens the new-stamp dialog over the colour sample's document
# settings: a script types a text, chooses a face, a colour, a frame and a
# position, and OK keeps the stamp, which brenna stamps list then lists under
# the name the text gave it. A second new stamp of that name asks before it
# replaces the first; Cancel keeps the dialog open until it is closed. The
# edit-stamp dialog takes a change on its own controls, and Cancel keeps
# nothing. A setting the editor does not show fails with one line.
# Usage: ui_show_stamp_editor.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name C --model "$models/brc5150.ddd"

printf 'type 1388 Quarterly Report\ntab\nselect 1371 #0\nselect 1372 Blue\ncheck 1373\ncheck 1445\n' > "$work/new.txt"
succeeds "$brenna" ui show --printer C --page new-stamp --script "$work/new.txt" --ok --out "$work/new-stamp.png"
has out.txt "page 18 of the document sheet of C shown from its tab stamp through its button 1358: OK"
has out.txt "picture: $work/new-stamp.png"
lacks out.txt "message:"
succeeds "$brenna" stamps list --printer C
has out.txt "Quarterly Report"
succeeds "$brenna" stamps show --printer C "Quarterly Report"
has out.txt "text (299): Quarterly Report"
has out.txt "colour (301): 0xCC6633"
has out.txt "frame (302): 1"
has out.txt "alignment (303): horizontal 3, vertical 3"

# The same name again: message 428 asks; Cancel goes back to the name, and
# the dialog is then cancelled.
printf 'type 1388 Quarterly Report\ntab\nclick 1408\nbox cancel\n' > "$work/again.txt"
succeeds "$brenna" ui show --printer C --page new-stamp --script "$work/again.txt" --cancel
has out.txt "message: A stamp named Quarterly Report exists already. Do you want to replace it?"
has out.txt "through its button 1358: Cancel"

succeeds "$brenna" ui show --printer C --page edit-stamp 299=Draft --cancel
has out.txt "page 19 of the document sheet of C shown from its tab stamp through its button 1359: Cancel"
has out.txt "changed: none"

fails 1 "brenna: ui show: no control of the page shows setting 16." \
    "$brenna" ui show --printer C --page new-stamp 16=1 --ok
