#!/bin/bash
# "brenna colour profile" lists a monitor profile's header, tags and transform
# (by a host path inside the root and by its Windows path) and refuses a file
# that is no profile with its code; "brenna colour match" turns white into white
# under the built-in 9300 K profile and a mid grey under the file profile, and
# refuses bad colours and unknown built-in profiles with one line and status 1.
# With --printer on the sample colour printer: the built-in monitor profile of
# the settings, black output in monochrome, and a profile that cannot be opened
# (one warning box, answered OK by default: the colours go on unmatched;
# scripted Cancel fails the job start).
# Usage: colour.sh BUILD_DIR BRENNA PROFILE MODELS_DIR
set -e
root="$1/colour_root"
brenna=$2
profile=$3
models=$4

rm -rf "$root"
"$brenna" root init "$root" >/dev/null
mkdir -p "$root/drives/c/profiles"
cp "$profile" "$root/drives/c/profiles/monitor.icc"
head -c 200 /dev/zero > "$root/drives/c/profiles/zero.icc"
export BRENNA_ROOT="$root"

"$brenna" colour profile "$root/drives/c/profiles/monitor.icc" > "$root.out"
grep -q '^class: mntr (monitor)$' "$root.out"
grep -q '^connection space: XYZ $' "$root.out"
grep -q '^  wtpt offset [0-9]* size 20$' "$root.out"
grep -q '^transform: matrix (mode 0)$' "$root.out"
"$brenna" colour profile 'C:\profiles\monitor.icc' | grep -q '^tags: 7$'

# A file that is no profile: its code and why, and a failing status.
if "$brenna" colour profile 'C:\profiles\zero.icc' > "$root.out" 2> "$root.err"; then exit 1; fi
grep -q '^brenna: colour profile: refused, code -5 (ICC_NO_SIGNATURE)' "$root.err"
[ "$(wc -l < "$root.err")" -eq 1 ]

"$brenna" colour match --monitor 9300:22 255,255,255 0,0,0 > "$root.out"
grep -q '^255,255,255 -> 255,255,255$' "$root.out"
grep -q '^0,0,0 -> 0,0,0$' "$root.out"
"$brenna" colour match --profile 'C:\profiles\monitor.icc' 128,128,128 | grep -q '^128,128,128 -> '

for bad in "--monitor 7000:22 1,2,3" "--monitor 6500 1,2,3" "--monitor 6500:22 1,2" "--monitor 6500:22 1,2,300" \
           "--profile C:\\profiles\\zero.icc 1,2,3" "--profile C:\\missing.icc 1,2,3" "1,2,3"; do
    # shellcheck disable=SC2086
    if "$brenna" colour match $bad > /dev/null 2> "$root.err"; then exit 1; fi
    # One "brenna: " line, first; a usage may follow it.
    [ "$(grep -c '^brenna: ' "$root.err")" -eq 1 ]
    head -n 1 "$root.err" | grep -q '^brenna: ' 
done
"$brenna" colour --help | grep -q '^usage: brenna colour'

"$brenna" printer add --name Colour --model "$models/brc5150.ddd" >/dev/null
"$brenna" colour match --printer Colour 293=2 286=1 287=1 288=3 255,255,255 10,200,30 > "$root.out"
grep -q '^setup flags: 0x080$' "$root.out"
grep -q '^255,255,255  text 0x08 255,255,255  graphics 0x08 255,255,255  image 0x08 255,255,255$' "$root.out"
"$brenna" colour match --printer Colour 270=1 454=3 255,255,255 10,200,30 > "$root.out"
grep -q '^10,200,30  text 0x20 0,0,0  graphics 0x20 0,0,0  image 0x20 grey 131$' "$root.out"
"$brenna" colour match --printer Colour 293=2 286=2 1303=1 'C:\nothere.icc' > /dev/null 2>&1 && exit 1
"$brenna" colour match --printer Colour 293=2 286=2 1303=1 '1832=C:\nothere.icc' 10,200,30 > "$root.out"
grep -q '^setup flags: 0x100$' "$root.out"
grep -q '^10,200,30  text 0x00 10,200,30' "$root.out"
grep -c 'The colour profile C:\\nothere.icc cannot be used for printing.' "$root/user/msgbox.log" | grep -q '^1$'
# A scripted Cancel (IDCANCEL = 2): the job start fails, one line, status 1.
echo "box cancel" > "$root/user/script"
if "$brenna" colour match --printer Colour 293=2 286=2 1303=1 '1832=C:\nothere.icc' 10,200,30 > /dev/null \
    2> "$root.err"; then exit 1; fi
grep -q '^brenna: colour match: the colour setup fails the job start (-3, the profile warning was cancelled).$' \
    "$root.err"
