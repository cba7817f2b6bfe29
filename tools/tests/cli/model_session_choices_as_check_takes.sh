#!/bin/bash
# "model session" shows each choice of a feature as the ID=VALUE that
# "settings check" (and print and jobheader) take: every choice it shows on
# every sample is read by settings check without a complaint about its value
# (the constraints may still refuse it), and an installed option is 4103=1, not
# its place in the list.
# Usage: model_session_choices_as_check_takes.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Mono --model "$models/brk2040.ddd"
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" printer add --name Fax --model "$models/brf300.ddd"
for printer in Mono Colour Fax; do
    succeeds "$brenna" model session --printer "$printer"
    sed -n 's/^   [* ] \([0-9]*=[^ ]*\)  .*(option [0-9]*, .*/\1/p' out.txt > choices.txt
    [ -s choices.txt ] || die "$printer: model session shows no choice as ID=VALUE"
    while read -r change; do
        run "$brenna" settings check --printer "$printer" "$change"
        [ "$status" != 1 ] || die "$printer: model session offers $change, which settings check cannot read: $(cat err.txt)"
    done < choices.txt
done
succeeds "$brenna" model session --printer Mono
has out.txt "     4103=1  Installed  (option 2, flag, on)"
has out.txt "     default: 4103=0"
succeeds "$brenna" settings check --printer Mono 4103=1
