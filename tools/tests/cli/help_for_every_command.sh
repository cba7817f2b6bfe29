#!/bin/bash
# "brenna help CMD", "brenna CMD --help" and "brenna CMD -h" print the same
# usage of the command, with its options and exit statuses, on standard output
# and exit 0, for every command and below a subcommand word too; "brenna
# --version" prints the version; an unknown command or subcommand is named in
# the error.
# Usage: help_for_every_command.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
succeeds "$brenna" help
commands=$(sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' out.txt)
[ "$(echo $commands)" = "root printer model demo item host settings caps jobheader favourites stamps pdl gdi colour jobs dl emf print fonts fax ui" ] ||
    die "the command list is: $(echo $commands)"
for cmd in $commands; do
    succeeds "$brenna" help "$cmd"
    cp out.txt help.txt
    head -n 1 help.txt | grep -q "^usage: brenna $cmd" || die "help $cmd begins: $(head -n 1 help.txt)"
    has help.txt "exit status: "
    for form in "$cmd --help" "$cmd -h"; do
        succeeds "$brenna" $form
        cmp -s out.txt help.txt || die "'brenna $form' differs from 'brenna help $cmd'"
    done
done
for words in "printer add" "printer show" "printer query" "printer monitor" "model check" "host run" "settings check" "item set" "favourites list" "stamps list" \
             "root init" "pdl run" "pdl pages" "gdi info" "colour profile" "colour match" "jobs list" "jobs remove" "jobs purge" "jobs workfiles" "dl dump"; do
    succeeds "$brenna" $words --help
    head -n 1 out.txt | grep -q "^usage: brenna ${words%% *}" || die "'$words --help' begins: $(head -n 1 out.txt)"
done
succeeds "$brenna" help printer
for option in --name --model --port --shared --network --replace; do
    has out.txt "$option"
done
succeeds "$brenna" --version
grep -qE '^brenna [0-9]+\.[0-9]+\.[0-9]+$' out.txt || die "the version line is: $(cat out.txt)"

fails 2 "brenna: unknown command 'frob'" "$brenna" frob
fails 2 "brenna: help: unknown command 'frob'" "$brenna" help frob
for cmd in root printer model item host settings favourites stamps pdl gdi colour dl; do
    fails 1 "brenna: $cmd: unknown subcommand 'frob'" "$brenna" "$cmd" frob --printer P
done
