#!/bin/sh
# Makes the EMF fixtures of this folder from the documents in source/, once;
# the results are committed, and neither the build nor the tests run this.
#
# Needs LibreOffice (Debian: apt-get install --no-install-recommends
# libreoffice-writer libreoffice-draw; made with 7.4), the DejaVu fonts and
# python3. Each page: the document to PDF with a page range, that PDF through
# Draw's PDF import to EMF (one page), and LibreOffice's own rendering of the
# EMF at 150 dpi (the frame at the picture's corner), stored in grey, as the
# pages to compare against. Every
# document paints a white page background, so that the frame starts at the
# page's corner.
#
# Each page's PDF is kept beside its EMF too (NAME.pdf), for the end-to-end
# benchmark's Ghostscript column.
#
# Usage: make_fixtures.sh [--pdf] WORK_FOLDER   (a throwaway folder, e.g. build/lo;
#        --pdf: only the PDFs, leaving the EMFs and renderings as they are)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pdf_only=false
if [ $# -eq 2 ] && [ "$1" = --pdf ]; then
    pdf_only=true
    shift
fi
[ $# -eq 1 ] || { echo "usage: $0 [--pdf] WORK_FOLDER" >&2; exit 2; }
mkdir -p "$1"
work=$(cd "$1" && pwd)
# LibreOffice's profile and everything it writes stay in the work folder.
export HOME="$work/home"
mkdir -p "$HOME" "$work/out"
office() {
    soffice "-env:UserInstallation=file://$work/profile" --headless "$@" 2>&1 | grep -v javaldx || true
}

# name, source document, import filter, page
for row in "letter letter.html HTML_(StarWriter) 1" \
           "longtext longtext.html HTML_(StarWriter) 2" \
           "drawing drawing.svg svg_Scalable_Vector_Graphics_Draw 1" \
           "landscape landscape.html HTML_(StarWriter) 1"; do
    set -- $row
    name=$1 source=$2 filter=$(echo "$3" | tr _ ' ') page=$4
    case $source in
    *.svg) export_filter=draw_pdf_Export ;;
    *) export_filter=writer_pdf_Export ;;
    esac
    rm -f "$work/out/$name".*
    cp "$here/source/$source" "$work/out/$name.${source##*.}"
    office --infilter="$filter" \
        --convert-to "pdf:$export_filter:{\"PageRange\":{\"type\":\"string\",\"value\":\"$page\"}}" \
        --outdir "$work/out" "$work/out/$name.${source##*.}"
    cp "$work/out/$name.pdf" "$here/$name.pdf"
    if $pdf_only; then
        continue
    fi
    office --infilter=draw_pdf_import --convert-to emf --outdir "$work/out" "$work/out/$name.pdf"
    cp "$work/out/$name.emf" "$here/$name.emf"
    # The rendering: the frame (0.01 mm) at 150 dpi. Draw would place the
    # metafile inside its page's margins, so the file is an image on a Writer
    # page of the frame's size without margins, scaled by 150/96 as Writer
    # writes a page's PNG at 96 dpi.
    size=$(python3 -c "
import struct, sys
l, t, r, b = struct.unpack_from('<4i', open(sys.argv[1], 'rb').read(), 24)
print('%.3fmm %.3fmm' % ((r - l) / 100 * 150 / 96, (b - t) / 100 * 150 / 96))" "$here/$name.emf")
    set -- $size
    cat >"$work/out/$name-page.html" <<PAGE
<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>@page { size: $1 $2; margin: 0mm; } body { margin: 0; }</style></head>
<body bgcolor="#ffffff"><img src="$name.emf" style="width: $1; height: $2"></body></html>
PAGE
    office --infilter="HTML (StarWriter)" --convert-to png --outdir "$work/out" "$work/out/$name-page.html"
    mv "$work/out/$name-page.png" "$work/out/$name.png"
    python3 "$here/grey_png.py" "$work/out/$name.png" "$here/$name.png"
done
if ! $pdf_only; then
    python3 "$here/emf_kinds.py" "$here"/*.emf
fi
