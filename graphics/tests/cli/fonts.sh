#!/bin/bash
# brenna fonts: the colour sample's two device fonts, faces of the font queries, with their
# metrics, kerning pairs and glyph sets; a face an installed family shadows,
# named as the family list spells it, with its metrics still shown; a model of
# a Shift-JIS face, a second record of it and a damaged metrics block; its
# one-line errors and failing status.
# Arguments: the brenna command, the compiled models folder, a scratch folder,
# the model sources folder.
set -eu
brenna=$1 models=$2 scratch=$3 sources=$4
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
grep -q "^device fonts of 'Colour': 2 records, 2 faces of the font queries, 2 built; 0 offered to applications (the device information announces 0)$" "$root.out" || fail "counts: $(cat "$root.out")"
grep -q '^font 1 "Brenna Sans": face 1 of the font queries$' "$root.out" || fail "face 1"
grep -q '^font 2 "Brenna Mono": face 2 of the font queries$' "$root.out" || fail "face 2"
grep -q '^  font id  *0x2A$' "$root.out" || fail "font id"
grep -q "^    'A' 'V' -74$" "$root.out" || fail "kerning pair"
grep -q '^  glyph set  *256 glyphs in ' "$root.out" || fail "glyph set"
grep -q '^  width table  *the maximum width (no extent table)$' "$root.out" || fail "no extent table"

grep -q "^  advance widths  *\"AVTo\" at 10 points, 600 dpi: " "$root.out" || fail "advance widths: $(cat "$root.out")"
"$brenna" fonts --printer Colour --text $'A\xc3\xa9\xe3\x81\x82' >"$root.out"
grep -q "^  not in the glyph set  *U+3042 (their width is the default character's)$" "$root.out" ||
    fail "a character the glyph set lacks: $(cat "$root.out")"

# An installed family of the same name shadows a device font; the family is
# named as the list spells it, and the font's metrics are still shown.
printf 'brenna mono|brenna mono|Regular|truetype\n' >"$root/fonts.conf"
"$brenna" fonts --printer Colour >"$root.out"
grep -q '^font 2 "Brenna Mono": left out: shadowed by the installed font family "brenna mono"$' "$root.out" ||
    fail "shadowed: $(cat "$root.out")"
grep -q "^device fonts of 'Colour': 2 records, 1 face of the font queries, 1 built; 0 offered to applications (the device information announces 0)$" "$root.out" || fail "one offered"
[ "$(grep -c '^  font id ' "$root.out")" = 2 ] || fail "the shadowed font's metrics are not shown"
[ "$(grep -c '^  advance widths ' "$root.out")" = 1 ] || fail "widths of a face the queries do not offer"
rm "$root/fonts.conf"

# A Shift-JIS face (its glyph set from the resource module) and a second
# record of it; then the same model with a listed record whose metrics block
# names no face, which keeps the driver from building any device font.
gothic='  - type: font
    id: 1
    name: Brenna Gothic
    familyName: Brenna Gothic
    metrics: {charset: 128, pitchAndFamily: 0x30, averageWidth: 500, maxWidth: 1000, firstChar: 32,
              lastChar: 255, face: Brenna Gothic, family: Brenna Gothic, fontId: 1C}
  - type: font
    id: 2
    name: Brenna Gothic
    familyName: Brenna Gothic
    metrics: {charset: 128, maxWidth: 1000, face: Brenna Gothic, family: Brenna Gothic, weight: 700}'
broken="  - type: font
    id: 3
    name: Broken Sans
    familyName: Broken Sans
    metrics: \"00 01 57 00 00 00 $(printf '00 %.0s' $(seq 81))\""
model() {  # NAME FONTS: the monochrome sample with these device fonts, added as printer NAME
    { sed -n '1,/^records:/p' "$sources/brk2040.yaml"; printf '%s\n' "$2"
      sed -n '/^records:/,$p' "$sources/brk2040.yaml" | tail -n +2; } >"$root/$1.yaml"
    "$brenna" model compile "$root/$1.yaml" -o "$root/$1.ddd" >/dev/null
    "$brenna" printer add --name "$1" --model "$root/$1.ddd" --port LPT1: >/dev/null
}
model Gothic "$gothic"
"$brenna" fonts --printer Gothic --text $'A\xef\xbd\xb1' >"$root.out" || fail "Gothic: $(cat "$root.out")"
grep -q "^device fonts of 'Gothic': 2 records, 1 face of the font queries, 1 built; 0 offered to applications (the device information announces 0)$" "$root.out" || fail "gothic counts: $(cat "$root.out")"
grep -q '^font 1 "Brenna Gothic": face 1 of the font queries$' "$root.out" || fail "the Shift-JIS face"
grep -q '^  glyph set  *[0-9]* glyphs in [0-9]* runs (Shift-JIS, from the resource module)$' "$root.out" ||
    fail "the Shift-JIS glyph set: $(cat "$root.out")"
grep -q '^  advance widths  *"A.*" at 10 points, 600 dpi: ' "$root.out" || fail "Shift-JIS widths: $(cat "$root.out")"
grep -q '^font 2 "Brenna Gothic": left out: the same face as font 1 before it$' "$root.out" || fail "repeat"
model Broken "$gothic
$broken"
"$brenna" fonts --printer Broken >"$root.out" || fail "Broken: $(cat "$root.out")"
grep -q "^device fonts of 'Broken': 3 records, 2 faces of the font queries, 0 built; 0 offered to applications (the device information announces 0)$" "$root.out" || fail "broken counts: $(cat "$root.out")"
grep -q '^font 1 "Brenna Gothic": listed as face 1 but left out: the driver built no device font' "$root.out" ||
    fail "none built: $(cat "$root.out")"
grep -q '^font 3 "Broken Sans": left out: its metrics block is damaged (face name outside the record); as a listed' \
    "$root.out" || fail "damaged: $(cat "$root.out")"

"$brenna" fonts --help | grep -q '^usage: brenna fonts' || fail "help"
refused "^brenna: fonts: no printer 'Nope' (brenna printer list shows the installed printers).$" fonts --printer Nope
refused "--size takes 1 to 1000 points" fonts --printer Colour --size 0
# Bad arguments: one line naming the fault, then the usage, and status 2.
usage() {
    local text=$1 status=0; shift
    "$brenna" "$@" >"$root.out" 2>"$root.err" || status=$?
    [ "$status" = 2 ] || fail "'$*' exited $status, not 2"
    [ "$(grep -c '^brenna: ' "$root.err")" = 1 ] || fail "'$*' did not give one error line"
    head -n 1 "$root.err" | grep -q -- "$text" || fail "'$*' said: $(cat "$root.err")"
    sed -n 2p "$root.err" | grep -q '^usage: brenna fonts' || fail "'$*' gave no usage"
}
usage "^brenna: fonts: give --printer NAME.$" fonts
usage "^brenna: fonts: unknown argument '--frob'.$" fonts --printer Colour --frob
usage "^brenna: fonts: --text needs a value.$" fonts --printer Colour --text
usage "^brenna: fonts: --text takes a text of at least one character.$" fonts --printer Colour --text ""
