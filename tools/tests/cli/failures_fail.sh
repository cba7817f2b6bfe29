#!/bin/bash
# A command whose input is damaged, or whose answer is empty because of a
# failure, says so on standard error and exits non-zero: caps, settings
# defaults and jobheader for a printer whose model file was damaged after it was
# added, model dump of a truncated model (the dump as far as it goes stays on
# standard output), and host parse of a file that holds no page stream.
# Usage: failures_fail.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name P --model "$models/brk2040.ddd"
succeeds "$brenna" caps --printer P DC_COPIES
# The installed model file is cut after the printer was added.
installed=$(find "$BRENNA_ROOT" -path '*drivers*' -name brk2040.ddd)
head -c 2000 "$models/brk2040.ddd" > "$installed"
fails 1 "brenna: caps: the default settings of 'P' could not be built (the model description is damaged)" \
    "$brenna" caps --printer P
lacks out.txt "= -1"
fails 1 "brenna: settings defaults: some default settings could not be built (the model description is damaged)" \
    "$brenna" settings defaults --printer P
has out.txt "document settings:"
fails 1 "brenna: settings check: the default settings could not be built" "$brenna" settings check --printer P 7=2
fails 1 "brenna: jobheader: the default settings of 'P' could not be built" "$brenna" jobheader --printer P
fails 1 "brenna: printer show: the model description of 'P' is damaged" "$brenna" printer show --printer P
has out.txt "model file: fault in the main file"
# One cut inside its fixed header does not open at all.
head -c 100 "$models/brk2040.ddd" > "$installed"
fails 1 "brenna: caps: the model description of 'P' cannot be opened" "$brenna" caps --printer P
fails 1 "brenna: settings defaults: the model description of 'P' cannot be opened" \
    "$brenna" settings defaults --printer P

head -c 2000 "$models/brk2040.ddd" > trunc.ddd
fails 1 "brenna: model dump: trunc.ddd: fault in the main file at offset " "$brenna" model dump trunc.ddd
has out.txt "status: 1"
fails 1 "brenna: model dump: trunc.ddd: fault in the main file" "$brenna" model dump --json trunc.ddd
succeeds "$brenna" model dump "$models/brk2040.ddd"

head -c 4000 /dev/urandom | tr -d '\033' > garbage.prn
fails 1 "brenna: host parse: no page in garbage.prn" "$brenna" host parse garbage.prn --out pages
has out.txt "0 page(s) written"
