#!/bin/bash
# The colour engine of the sample colour printer: "brenna printer add" installs
# the engine (brcolor.dll) and its data file (brc5150.cdt) with the driver; a
# document with setting 291 on binds the engine at its start and releases it
# at its end (the engine's call log); without 291, or without the data file,
# the document prints the same and the engine is not used.
# Usage: colour_engine.sh BUILD_DIR BRENNA MODELS_DIR
set -e
root="$1/colour_engine_root"
brenna=$2
models=$3

rm -rf "$root"
"$brenna" root init "$root" >/dev/null
export BRENNA_ROOT="$root"
echo 'brcolor_log=C:\brcolor.log' >> "$root/system.conf"
log="$root/drives/c/brcolor.log"
drivers="$root/drives/c/Windows/System32/spool/drivers/x64/3"
"$brenna" printer add --name Colour --model "$models/brc5150.ddd" >/dev/null
[ -f "$drivers/brcolor.dll" ] && [ -f "$drivers/brc5150.cdt" ]
data='C:\Windows\System32\spool\drivers\x64\3\brc5150.cdt'

# Setting 291 on: bound at the start, released at the end.
"$brenna" print --printer Colour --pages 1 -o "$root/on.prn" 270=2 293=2 291=1 >/dev/null
printf 'LUM_LoadLUM32 %s -> 1\nLUM_DeleteParam32 1 -> 0\nLUM_FreeLUM32 1 -> 0\n' "$data" | diff - "$log"

# Off: the engine is not loaded.
rm -f "$log"
"$brenna" print --printer Colour --pages 1 -o "$root/off.prn" 270=2 293=2 291=0 >/dev/null
[ ! -e "$log" ]

# Without its data file the engine gives no handle, and the job prints as without it.
rm "$drivers/brc5150.cdt"
"$brenna" print --printer Colour --pages 1 -o "$root/nodata.prn" 270=2 293=2 291=1 >/dev/null
printf 'LUM_LoadLUM32 %s -> 0\n' "$data" | diff - "$log"
cmp "$root/off.prn" "$root/nodata.prn"
echo "colour engine: bound, released, and unused without its data file"
