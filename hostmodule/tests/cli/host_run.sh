#!/bin/bash
# "brenna host run" prints the nine pages of the QTY 3 job on the simulated
# printer through a jam at location 5 once the first page has printed, cleared
# after three status replies: every page is printed with no printer violation,
# the USTATUS messages report the jam (CODE=42005) and the page count, and the
# packet log shows the eighth page.
# Usage: host_run.sh BUILD_DIR BRENNA JOB
# JOB is a fuzz seed: its first byte is the fuzz target's option byte, the rest
# the job stream.
set -e
root="$1/host_run_root"
brenna=$2
job=$3
out="$root.out.d"

rm -rf "$root" "$out"
"$brenna" root init "$root" >/dev/null
tail -c +2 "$job" > "$root.prn"
printf 'jam at=1 count=3 param=5\n' > "$root.faults"

BRENNA_ROOT="$root" "$brenna" host run "$root.prn" --out "$out" --fault "$root.faults" > "$root.txt"

test $(ls "$out"/page*.pbm | wc -l) = 9
grep -q '^9 page(s) printed, .* 0 printer violation' "$root.txt"
grep -q 'CODE=42005' "$out/ustatus.txt"
grep -q 'PAGES=9' "$out/ustatus.txt"
grep -q ' P  8:' "$out/packets.txt"
