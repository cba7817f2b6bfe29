#!/bin/bash
# "brenna colour profile" lists a monitor profile's header, tags and transform
# (by a host path inside the root and by its Windows path) and refuses a file
# that is no profile with its code; "brenna colour match" turns white into white
# under the built-in 9300 K profile and a mid grey under the file profile, and
# refuses bad colours and unknown built-in profiles with one line and status 1.
# Usage: colour.sh BUILD_DIR BRENNA PROFILE
set -e
root="$1/colour_root"
brenna=$2
profile=$3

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
    [ "$(wc -l < "$root.err")" -eq 1 ]
    grep -q '^brenna: ' "$root.err"
done
"$brenna" colour --help | grep -q '^usage: brenna colour'
