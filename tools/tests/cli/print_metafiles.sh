#!/bin/bash
# "emf dump" shows a metafile's records one a line and names the first damaged
# one with its offset; "print --emf" prints each metafile as a page (a
# landscape frame on a landscape page) and a damaged one aborts the document
# with one line naming the record.
# Usage: print_metafiles.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
seeds="$source_dir/graphics/tests/fuzz/emf"

succeeds "$brenna" emf dump "$seeds/shapes"
has out.txt "0 EMR_HEADER frame (0,0,21000,29700) device 816x1056 px 216x279 mm"
has out.txt "108 EMR_CREATEPEN #1 style 0x0 width 0 colour 0x0000FF"
has out.txt "EMR_POLYLINE 3 points (10,10) (100,10) (100,100)"
has out.txt "EMR_POLYPOLYGON 2 polygons 6 points"
has out.txt "EMR_SELECTOBJECT stock 8"
has out.txt "EMR_EOF"
fails 1 "brenna: emf dump: $seeds/damaged: damaged record at offset 108 EMR_POLYLINE: point count past the record" \
    "$brenna" emf dump "$seeds/damaged"
has out.txt "0 EMR_HEADER"
fails 2 "brenna: emf: give dump and one FILE" "$brenna" emf dump
fails 1 "brenna: emf dump: cannot read none.emf" "$brenna" emf dump none.emf

fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"
succeeds "$brenna" print --printer Office --emf "$seeds/shapes" --emf "$seeds/landscape" -o two.prn --trace
has out.txt "job 1: 2 pages"
[ "$(grep -c '^KR_ShowPage' out.txt)" = 2 ] || die "two metafiles are not two pages"
grep -q "KR_SendJobTrailer" out.txt || die "the document has no trailer"
succeeds "$brenna" host run two.prn --out pages
has out.txt "job printed: 2 page(s)"

fails 1 "brenna: print: PlayEnhMetaFile of $seeds/damaged (damaged EMR_POLYLINE at offset 108: point count past the record, the document was aborted) failed" \
    "$brenna" print --printer Office --emf "$seeds/shapes" --emf "$seeds/damaged" -o bad.prn
[ ! -e bad.prn ] || die "an aborted document wrote a job"
