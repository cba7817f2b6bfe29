#!/bin/bash
# brenna printer margins shows what the paper-margins dialog stored: margins
# typed and stepped in the dialog (brenna ui show --page margins, closed with
# OK) appear for the current user in millimetres, the printer-level table
# stays empty, and another user has none; an unknown printer or user is one
# error line with status 1, a wrong command line status 2.
# Usage: printer_margins.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"

succeeds "$brenna" printer margins --printer Colour
has out.txt "printer level (PaperMarginArray):"
has out.txt "level of the last save (setting 463): printer"

printf 'check 1658\nselect 1361 A5\ntype 1666 12.5\ntab\nspin 1677 up\ncheck 1690\ntype 1681 0.5\ntab\n' > margins.script
succeeds "$brenna" ui show --printer Colour --page margins --script margins.script --ok --out margins.png
has out.txt "page 28 of the document sheet of Colour"
[ -s margins.png ] || die "the dialog was not pictured"

succeeds "$brenna" printer margins --printer Colour
# Left 12.5 mm, top 0.5 in (12.7 mm), right one step up from 4.6 mm.
has out.txt "  A5                   12.5 4.7 12.7 4.6"
has out.txt "  A4                   4.6 4.6 4.6 4.6"
[ "$(sed -n '/^printer level/,/^user level/p' out.txt | grep -c '(none)')" = 1 ] || die "the printer level was written"

fails 1 "brenna: printer margins: no user 'nobody' in the system root." "$brenna" printer margins --printer Colour --user nobody
fails 1 "brenna: printer margins:" "$brenna" printer margins --printer Nobody
fails 2 "brenna: printer margins: --printer is required" "$brenna" printer margins
fails 2 "brenna: printer margins: unknown or incomplete option '--frob'" "$brenna" printer margins --printer Colour --frob
