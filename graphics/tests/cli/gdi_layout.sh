#!/bin/bash
# brenna gdi layout: the job options and page layout of the sample printer,
# with a 4-up duplex layout whose pages fill the sheet's cells and whose back
# sides are turned; a setting the job options refuse, and the other errors.
# Arguments: the brenna command, the compiled models folder, a scratch folder.
set -eu
brenna=$1 models=$2 scratch=$3
root=$scratch/gdi_layout_root
rm -rf "$root" "$root".*
"$brenna" root init "$root" >/dev/null
export BRENNA_ROOT=$root
"$brenna" printer add --name Mono --model "$models/brk2040.ddd" --port LPT1: >/dev/null

fail() { echo "gdi_layout: $*" >&2; exit 1; }
refused() {
    local text=$1; shift
    if "$brenna" "$@" >"$root.out" 2>"$root.err"; then fail "'$*' succeeded"; fi
    # One "brenna: " line, first; a usage may follow it.
    [ "$(grep -c '^brenna: ' "$root.err")" = 1 ] || fail "'$*' wrote more than one error line"
    head -n 1 "$root.err" | grep -q '^brenna: ' || fail "'$*' began with no error line"
    grep -q -- "$text" "$root.err" || fail "'$*' said: $(cat "$root.err")"
}

# 4 pages per side, long-edge duplex: two sheets' worth unless --pages says.
"$brenna" gdi layout --printer Mono 295=4 16=2 >"$root.out"
grep -q '^  pages per side  *4 (2 x 2)$' "$root.out" || fail "4-up"
grep -q '^  duplex  *long edge$' "$root.out" || fail "duplex"
[ "$(grep -c '^  page [0-9]*:' "$root.out")" = 16 ] || fail "two sheets of pages"
# The four pages of a side take four different cells, half size.
[ "$(grep '^  page [1-4]:' "$root.out" | sed 's/.*cell \([^,]*,[^ ]*\).*/\1/' | sort -u | wc -l)" = 4 ] || fail "cells"
grep -q '^  page 1: sheet 1 front, .*transform \[0.5 0 0 0.5 ' "$root.out" || fail "front page"
grep -q '^  page 5: sheet 1 back, .*transform \[-0.5 0 0 -0.5 ' "$root.out" || fail "turned back side"
grep -q '^  page 9: sheet 2 front' "$root.out" || fail "second sheet"

"$brenna" gdi layout --printer Mono --pages 3 >"$root.out"
[ "$(grep -c '^  page [0-9]*:' "$root.out")" = 3 ] || fail "--pages"

"$brenna" gdi layout --help | grep -q '^       brenna gdi layout' || fail "help"
# The model offers four page orders; another is refused before the job options see it.
refused "'7' is not a choice of Page order: 3 Left to right, then down" gdi layout --printer Mono 264=7
refused "item 263 = 401 is refused" gdi layout --printer Mono 1281=1 263=401
refused "--pages takes 1 to 10000, not '0'" gdi layout --printer Mono --pages 0
refused "usage: brenna gdi layout" gdi layout --printer
refused "no printer 'Nope'" gdi layout --printer Nope
rm -rf "$root" "$root".*
echo "gdi_layout: ok"
