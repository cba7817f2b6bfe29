#!/bin/bash
# The end-to-end benchmark's metafiles of the sample document, which the
# recipe of tools/bench/sample/ turns into its PDF: nine pages, every record
# sound as playback checks it, the last page's frame landscape, and the nine
# printed through the driver as the nine pages of a job.
# Usage: sample_metafiles.sh WORK_DIR END_TO_END_BENCH BRENNA MODELS_DIR
set -euo pipefail
work=$1/sample_metafiles bench=$2 brenna=$3 models=$4
rm -rf "$work"
mkdir -p "$work/emf"
cd "$work"
die() {
    echo "FAILED: $*" >&2
    exit 1
}
"$bench" --sample-emf "$work/emf" >out.txt 2>err.txt || die "the benchmark wrote no metafiles: $(cat err.txt)"
mapfile -t pages < <(grep '\.emf$' out.txt)
[ "${#pages[@]}" = 9 ] || die "${#pages[@]} metafiles, not the sample's nine pages"
args=()
for page in "${pages[@]}"; do
    "$brenna" emf dump "$page" >dump.txt || die "$page has a damaged record"
    [ "$(tail -n 1 dump.txt | cut -d' ' -f2)" = EMR_EOF ] || die "$page does not end with EMR_EOF"
    args+=(--emf "$page")
done
grep -q "EMR_STRETCHDIBITS" < <("$brenna" emf dump "${pages[3]}") || die "the pictures' page holds no picture"
grep -q "EMR_EXTTEXTOUTW.* with widths" < <("$brenna" emf dump "${pages[4]}") || die "the text page's text has no advances"
# The frame: (left,top,right,bottom) in 0.01 mm.
frame=$("$brenna" emf dump "${pages[8]}" | head -n 1 | sed -n 's/.*frame (\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\3 \4/p')
read -r wide high <<<"$frame"
[ "$wide" -gt "$high" ] || die "the landscape page's frame is $wide x $high"
"$brenna" root init "$work/root" >/dev/null
export BRENNA_ROOT="$work/root"
"$brenna" printer add --name Office --model "$models/brk2040.ddd" >/dev/null
"$brenna" print --printer Office "${args[@]}" -o sample.prn >out.txt || die "the metafiles do not print"
grep -q "job 1: 9 pages" out.txt || die "the metafiles are not nine pages: $(cat out.txt)"
rm -rf "$work/root" "$work/emf"
