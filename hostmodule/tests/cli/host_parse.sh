#!/bin/bash
# "brenna host parse" runs a job of three pages with QTY 3 through the page
# parser and ring in process and writes the nine pages (the collated passes are
# read back from temporary page files) as PBM files; no temporary page file is
# left behind in the spool folder.
# Usage: host_parse.sh BUILD_DIR BRENNA JOB
# JOB is a fuzz seed: its first byte is the fuzz target's option byte, the rest
# the job stream.
set -e
root="$1/host_parse_root"
brenna=$2
job=$3

rm -rf "$root" "$root.pages"
"$brenna" root init "$root" >/dev/null
tail -c +2 "$job" > "$root.prn"

BRENNA_ROOT="$root" "$brenna" host parse "$root.prn" --out "$root.pages" > "$root.out"

test $(ls "$root.pages" | wc -l) = 9
grep -q '^page 9: job 0, paper 49, 192 x 192 dots, source 1, copies 1' "$root.out"
grep -q '^9 page(s) written' "$root.out"
head -c 12 "$root.pages/page0001.pbm" | grep -q 'P4'
# The temporary page files are gone.
! ls "$root/drives/c/tarvek"/*/temp* 2>/dev/null
