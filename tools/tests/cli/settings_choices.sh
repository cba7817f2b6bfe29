#!/bin/bash
# A value outside an item's list of choices is refused with one wording by
# every command that takes ID=VALUE (settings check, jobheader, caps), as is a
# value that does not fit the item's type; settings defaults and check print
# the choice's name beside a value, the text of the rules that refused a
# change and the message the property sheet shows for it; the usage gives the
# exit statuses.
# Usage: settings_choices.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name P --model "$models/brk2040.ddd"
choices="'12345' is not a choice of Paper size: 9 A4, 1 Letter, 11 A5, 5 Legal, 20 Envelope #10"
fails 1 "brenna: settings check: $choices" "$brenna" settings check --printer P 8=12345
fails 1 "brenna: jobheader: $choices" "$brenna" jobheader --printer P 8=12345
fails 1 "brenna: caps: $choices" "$brenna" caps --printer P DC_PAPERS 8=12345
not_short="'x' is not a SHORT value for item 7 (-32768 to 32767)"
fails 1 "brenna: settings check: $not_short" "$brenna" settings check --printer P 7=x
fails 1 "brenna: jobheader: $not_short" "$brenna" jobheader --printer P 7=x
fails 1 "brenna: caps: $not_short" "$brenna" caps --printer P 7=x
no_place="there is no setting 12345 (no settings block has a place for it)."
fails 1 "brenna: settings check: $no_place" "$brenna" settings check --printer P 12345=1
fails 1 "brenna: jobheader: $no_place" "$brenna" jobheader --printer P 12345=1
not_pair="'16' is not ID=VALUE"
fails 1 "brenna: settings check: $not_pair" "$brenna" settings check --printer P 16
fails 1 "brenna: caps: unknown capability '16'" "$brenna" caps --printer P 16

# A choice is accepted, and the answer changes with it.
succeeds "$brenna" settings check --printer P 8=9
has out.txt "8=9 (Paper size): code 0, accepted"
succeeds "$brenna" jobheader --printer P 8=9
succeeds "$brenna" caps --printer P DC_ORIENTATION 7=2

succeeds "$brenna" settings defaults --printer P
has out.txt "    8  Paper size                   1 (Letter)"
has out.txt "    7  Orientation                  1 (Portrait)"
run "$brenna" settings check --printer P 4103=1 8=20 16=2
[ "$status" = 2 ] || die "a refused change exits $status, not 2"
has out.txt "  changed by the rules of 8=20: 16 = 1 (Off)"
has out.txt "        8  Paper size                   20 (Envelope #10)"
has out.txt "  rule 5 of list 7: \"Envelopes are printed on one side\""
# The message the property sheet shows for the refusal, from the resource module.
has out.txt "    | Two-sided printing cannot be set to Long edge because of these settings:"
has out.txt "Paper size : Envelope #10"
succeeds "$brenna" settings --help
has out.txt "exit status: 0 done (check: every change accepted), 1 failed, 2 a change was refused"
