#!/bin/bash
# A printer's driver lists as dependent files exactly the files its model uses:
# the driver's own two files and the files the model names (its libraries, data
# files, resource modules, the device-access library, linked and cover files), never another model's (the
# colour sample's colour engine and its data) or the host module.
# Usage: printer_files_named_by_model.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" printer add --name Mono --model "$models/brk2040.ddd"
succeeds "$brenna" printer add --name Fax --model "$models/brf300.ddd"

# The dependent files of a printer, by file name, sorted.
dependents() {
    succeeds "$brenna" printer show --printer "$1"
    sed -n 's/^dependent file: .*\\//p' out.txt | sort | tr '\n' ' '
}
[ "$(dependents Mono)" = "brdev.dll brennamod.dll brennares.zrs brjobatr.dll krpdl.dll " ] ||
    die "the monochrome printer's dependent files are: $(dependents Mono)"
[ "$(dependents Colour)" = "brc5150.cdt brc5150r.dll brc5150x.ddd brcolor.dll brdev.dll brennamod.dll brennares.zrs brjobatr.dll pxlpdl.dll " ] ||
    die "the colour printer's dependent files are: $(dependents Colour)"
[ "$(dependents Fax)" = "brdev.dll brennamod.dll brennares.zrs brf300cv.dat brjobatr.dll krpdl.dll " ] ||
    die "the fax printer's dependent files are: $(dependents Fax)"
# Each still prints with what it lists.
succeeds "$brenna" print --printer Mono --pages 1 -o mono.prn
succeeds "$brenna" print --printer Colour --pages 1 -o colour.prn
