#!/bin/bash
# brenna stamps list shows the built-in stamps of a printer without storing
# anything; show prints one stamp's fields; an unknown stamp, a missing name
# and an unknown printer fail with one line.
# Usage: stamps_list_show.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"

succeeds "$brenna" stamps list --printer Office
[ "$(grep -c "built-in" out.txt)" = 6 ] || die "six built-in stamps are listed: $(cat out.txt)"
# The built-in names and texts are the resource module's.
grep -q "^Draft  *built-in  DRAFT$" out.txt || die "the built-in Draft is listed with its text: $(cat out.txt)"
first=$(head -n 1 out.txt | sed 's/  *built-in.*//')
succeeds "$brenna" stamps show --printer Office "$first"
has out.txt "name (297): $first"
has out.txt "font (304): "
fails 1 "brenna: stamps show: no stamp 'Nothing Like It'." "$brenna" stamps show --printer Office "Nothing Like It"
fails 1 "brenna: stamps show: unknown or missing arguments." "$brenna" stamps show --printer Office
fails 1 "brenna: stamps: unknown subcommand 'frob'" "$brenna" stamps frob --printer Office
