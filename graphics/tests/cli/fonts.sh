#!/bin/bash
# brenna fonts: the colour sample's two device fonts offered with their
# metrics, kerning pairs and glyph sets; a face an installed family shadows;
# its one-line errors and failing status.
# Arguments: the brenna command, the compiled models folder, a scratch folder.
set -eu
brenna=$1 models=$2 scratch=$3
root=$scratch/fonts_root
rm -rf "$root" "$root".*
"$brenna" root init "$root" >/dev/null
export BRENNA_ROOT=$root
"$brenna" printer add --name Colour --model "$models/brc5150.ddd" --port LPT1: >/dev/null
"$brenna" printer add --name Mono --model "$models/brk2040.ddd" --port LPT1: >/dev/null

fail() { echo "fonts: $*" >&2; exit 1; }
refused() {
    local text=$1; shift
    if "$brenna" "$@" >"$root.out" 2>"$root.err"; then fail "'$*' succeeded"; fi
    [ "$(wc -l <"$root.err")" = 1 ] || fail "'$*' wrote more than one error line"
    grep -q -- "$text" "$root.err" || fail "'$*' said: $(cat "$root.err")"
}

"$brenna" fonts --printer Colour --text AVTo >"$root.out"
grep -q "^device fonts of 'Colour': 2 records, 2 offered, 2 built$" "$root.out" || fail "counts: $(cat "$root.out")"
grep -q '^font 1 "Brenna Sans": offered as face 1$' "$root.out" || fail "face 1"
grep -q '^font 2 "Brenna Mono": offered as face 2$' "$root.out" || fail "face 2"
grep -q '^  font id  *0x2A$' "$root.out" || fail "font id"
grep -q "^    'A' 'V' -74$" "$root.out" || fail "kerning pair"
grep -q '^  glyph set  *256 glyphs in ' "$root.out" || fail "glyph set"
grep -q '^  width table  *the maximum width (no extent table)$' "$root.out" || fail "no extent table"

# An installed family of the same name shadows a device font.
printf 'Brenna Mono|Brenna Mono|Regular|truetype\n' >"$root/fonts.conf"
"$brenna" fonts --printer Colour >"$root.out"
grep -q '^font 2 "Brenna Mono": not offered: shadowed by the installed font family "Brenna Mono"$' "$root.out" ||
    fail "shadowed: $(cat "$root.out")"

"$brenna" fonts --printer Mono >"$root.out"
grep -q "^device fonts of 'Mono': 0 records, 0 offered, 0 built$" "$root.out" || fail "no device fonts"

"$brenna" fonts --help | grep -q '^usage: brenna fonts' || fail "help"
refused "no printer 'Nope'" fonts --printer Nope
refused "usage: brenna fonts" fonts
refused "--size takes 1 to 1000 points" fonts --printer Colour --size 0
