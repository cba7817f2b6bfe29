#!/bin/sh
# Makes sample.pdf, the sample document's pages ("brenna print --sample") as
# LibreOffice exports them, for the end-to-end benchmark's Ghostscript column;
# the result is committed, and neither the build nor the tests run this.
#
# Needs a build with the benchmarks (its end_to_end_bench writes the pages as
# enhanced metafiles, each script call as the record a metafile device context
# writes for it, in the bench printer's 600-dpi device units on the whole
# paper), LibreOffice (Debian: apt-get install --no-install-recommends
# libreoffice-writer libreoffice-draw; made with 7.4), pdfunite (Debian's
# poppler-utils), the DejaVu fonts and python3. Each metafile is an image on a
# Writer page of its frame's size without margins (Draw would fit it inside
# its page's margins), exported to PDF; the pages are then joined in order.
#
# Usage: make_sample_pdf.sh BUILD_DIR WORK_FOLDER   (a build tree, e.g. build/release;
#        a throwaway folder, e.g. build/lo)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR WORK_FOLDER" >&2; exit 2; }
bench="$1/tools/bench/end_to_end_bench"
mkdir -p "$2"
work=$(cd "$2" && pwd)
# LibreOffice's profile and everything it writes stay in the work folder.
export HOME="$work/home"
rm -rf "$work/out"
mkdir -p "$HOME" "$work/out"
office() {
    soffice "-env:UserInstallation=file://$work/profile" --headless "$@" 2>&1 | grep -v javaldx || true
}
"$bench" --sample-emf "$work/out" | grep '\.emf$' >"$work/pages.txt"
pages=""
while read -r emf; do
    name=$(basename "$emf" .emf)
    size=$(python3 -c "
import struct, sys
l, t, r, b = struct.unpack_from('<4i', open(sys.argv[1], 'rb').read(), 24)
print('%.2fmm %.2fmm' % ((r - l) / 100, (b - t) / 100))" "$emf")
    set -- $size
    cat >"$work/out/$name.html" <<PAGE
<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>@page { size: $1 $2; margin: 0mm; } body { margin: 0; }</style></head>
<body bgcolor="#ffffff"><img src="$name.emf" style="width: $1; height: $2"></body></html>
PAGE
    office --infilter="HTML (StarWriter)" --convert-to pdf:writer_pdf_Export --outdir "$work/out" "$work/out/$name.html"
    pages="$pages $work/out/$name.pdf"
done <"$work/pages.txt"
# shellcheck disable=SC2086
pdfunite $pages "$here/sample.pdf"
