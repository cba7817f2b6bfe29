#!/bin/bash
# brenna gdi info: a device context through the GDI host on the sample
# printers, with items changed; its one-line errors and failing status.
# Arguments: the brenna command, the compiled models folder, a scratch folder.
set -eu
brenna=$1 models=$2 scratch=$3
root=$scratch/gdi_info_root
rm -rf "$root" "$root".*
"$brenna" root init "$root" >/dev/null
export BRENNA_ROOT=$root
"$brenna" printer add --name Mono --model "$models/brk2040.ddd" --port LPT1: >/dev/null
"$brenna" printer add --name Colour --model "$models/brc5150.ddd" --port LPT1: >/dev/null

fail() { echo "gdi_info: $*" >&2; exit 1; }
# Expects a failing status and one line on standard error that contains the text.
refused() {
    local text=$1; shift
    if "$brenna" "$@" >"$root.out" 2>"$root.err"; then fail "'$*' succeeded"; fi
    # One "brenna: " line, first; a usage may follow it.
    [ "$(grep -c '^brenna: ' "$root.err")" = 1 ] || fail "'$*' wrote more than one error line"
    head -n 1 "$root.err" | grep -q '^brenna: ' || fail "'$*' began with no error line"
    grep -q -- "$text" "$root.err" || fail "'$*' said: $(cat "$root.err")"
}

"$brenna" gdi info --printer Mono >"$root.out"
grep -q '^  ulLogPixelsX  *600$' "$root.out" || fail "600 dpi"
grep -q '^  cBitsPixel  *1$' "$root.out" || fail "monochrome"
grep -q '^  flGraphicsCaps  *0x211F$' "$root.out" || fail "caps"
grep -q '^  hooks  *0x24EB (BITBLT STRETCHBLT TEXTOUT STROKEPATH FILLPATH STROKEANDFILLPATH COPYBITS STRETCHBLTROP)$' "$root.out" || fail "hooks"

# A document's resolution is its resolution pair (14): the configuration
# module's merge takes that, not dmPrintQuality, from the DEVMODE.
"$brenna" gdi info --printer Colour 15=2 14=0x04B004B0 >"$root.out"
grep -q '^  cBitsPixel  *24$' "$root.out" || fail "colour"
grep -q '^  ulHTPatternSize  *11$' "$root.out" || fail "1200 dpi pattern"

"$brenna" gdi info --printer Mono 6=3 8=9 7=2 >"$root.out"
grep -q '^  szlPhysSize  *7015 x 4960$' "$root.out" || fail "A4 landscape"

"$brenna" gdi info --help | grep -q '^usage: brenna gdi info' || fail "help"
refused "no printer 'Nope'" gdi info --printer Nope
refused "usage: brenna gdi info" gdi info
refused "gdi: unknown subcommand 'frobnicate'" gdi frobnicate
refused "is not ID=VALUE" gdi info --printer Mono x=1
refused "'abc' is not a" gdi info --printer Mono 12=abc
refused "there is no setting 9999" gdi info --printer Mono 9999=1
# A 2 x 2 mm paper the graphics driver would refuse does not reach it: the
# configuration module's merge at CREATEDCPRE keeps the printer's own paper.
"$brenna" gdi info --printer Mono 6=12 9=20 10=20 >"$root.out"
grep -q '^  szlPhysSize  *5100 x 6600$' "$root.out" || fail "the refused paper replaced"
rm -rf "$root" "$root".*
echo "gdi_info: ok"
