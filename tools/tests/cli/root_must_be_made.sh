#!/bin/bash
# Every command that needs a system root refuses a BRENNA_ROOT that "root init"
# did not make (mistyped, or an empty folder) with one message, and writes
# nothing there: printer add makes no half root.
# Usage: root_must_be_made.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
message="BRENNA_ROOT names no system root (make one with: brenna root init DIR)."
mkdir empty
printf 'x' > job.prn
head -c 1548 /dev/zero > block.bin
for root in "$dir/typo" "$dir/empty"; do
    export BRENNA_ROOT=$root
    fails 1 "brenna: printer list: $message" "$brenna" printer list
    fails 1 "brenna: printer add: $message" "$brenna" printer add --name P --model "$models/brk2040.ddd"
    fails 1 "brenna: printer show: $message" "$brenna" printer show --printer P
    fails 1 "brenna: printer remove: $message" "$brenna" printer remove --printer P
    fails 1 "brenna: printer data: $message" "$brenna" printer data --printer P
    fails 1 "brenna: settings defaults: $message" "$brenna" settings defaults --printer P
    fails 1 "brenna: settings check: $message" "$brenna" settings check --printer P 7=2
    fails 1 "brenna: caps: $message" "$brenna" caps --printer P
    fails 1 "brenna: jobheader: $message" "$brenna" jobheader --printer P
    fails 1 "brenna: favourites list: $message" "$brenna" favourites list --printer P
    fails 1 "brenna: model session: $message" "$brenna" model session --printer P
    fails 1 "brenna: model session: $message" "$brenna" model session "$models/brk2040.ddd"
    fails 1 "brenna: host parse: $message" "$brenna" host parse job.prn --out pages
    fails 1 "brenna: host run: $message" "$brenna" host run job.prn --out pages
    fails 1 "brenna: host pjl: $message" "$brenna" host pjl
done
[ ! -e "$dir/typo" ] || die "a command made the mistyped root"
[ -z "$(ls -A "$dir/empty")" ] || die "a command wrote into the empty folder"
unset BRENNA_ROOT
fails 1 "brenna: printer list: $message" "$brenna" printer list
fails 1 "brenna: item get: $message" "$brenna" item get block.bin 7
