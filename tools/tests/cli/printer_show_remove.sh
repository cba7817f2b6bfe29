#!/bin/bash
# "printer show" gives a printer's driver, model, port and attributes with its
# model's name and the check of its model file; "printer remove" deletes the
# printer (later commands no longer find it) and leaves the others.
# Usage: printer_show_remove.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd" --port USB001 --shared
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" printer show --printer Office
for line in "printer: Office" "port: USB001" "share name: Office" "attributes: 0x00000048 (shared,local)" \
            "driver: brenna brk2040" "data file: C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brk2040.ddd" \
            "model: Brenna BR-K2040" "model file: 358 records, no fault"; do
    has out.txt "$line"
done
succeeds "$brenna" printer show --printer Colour
has out.txt "dependent file: C:\\Windows\\System32\\spool\\drivers\\x64\\3\\brc5150x.ddd"
fails 1 "brenna: printer show: no printer 'Nobody'" "$brenna" printer show --printer Nobody
fails 1 "brenna: printer show: unknown or missing arguments." "$brenna" printer show Office

succeeds "$brenna" printer remove --printer Office
has out.txt "printer 'Office' removed"
succeeds "$brenna" printer list
lacks out.txt "Office"
has out.txt "Colour"
fails 1 "brenna: printer show: no printer 'Office'" "$brenna" printer show --printer Office
fails 1 "brenna: printer remove: no printer 'Office'" "$brenna" printer remove --printer Office
# The name is free again.
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"
