#!/bin/bash
# "print" prints a document on a printer as an application would and writes
# the RAW job the driver produced: the sample's nine pages (shapes, lines,
# curves and fills, pictures, text, three plain pages, a landscape page) between the job header and trailer, and with --trace the library calls the driver made. A
# script's pages and abort; a script line that cannot be read is named by its
# number; a document the driver refuses fails with one line naming the call.
# Usage: print_documents.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"

succeeds "$brenna" print --printer Office --sample -o sample.prn --trace
has out.txt "KR_StartJob 2"
has out.txt 'KR_SendJobHeader "\x1b%-12345X@PJL JOB MODE=PRINTER\n'
has out.txt "@PJL SET USERNAME=alice"
has out.txt "KR_SetPatternResolution 200"
[ "$(grep -c '^KR_StartPage ' out.txt)" = 9 ] || die "the sample has not nine page setups"
[ "$(grep -c '^KR_ShowPage' out.txt)" = 9 ] || die "the sample has not nine show pages"
[ "$(grep -c '^KR_EndPage ' out.txt)" = 9 ] || die "the sample has not nine page ends"
has out.txt 'KR_SendJobTrailer "\x1b%-12345X@PJL EOJ\n"'
has out.txt "KR_EndJob"
has out.txt "KR_Finalize"
has out.txt "ends with 0 violation(s)"
has out.txt "job 1: 9 pages"
# The page of pictures: the photo stretched twice, the one-bit mask painted in
# its brush, and the photo through the mask (MaskBlt, copied back as one image).
has out.txt "KR_DrawImage 100 100 0.5 0 0 0.5 0 0 800 600 "
has out.txt "KR_DrawImageMask 100 2700 0.5 0 0 0.5 0 0 512 256 1 "
has out.txt "KR_DrawImage 700 3300 1 0 0 1 0 0 512 256 "
[ -s sample.prn ] || die "no job bytes"
head -c 9 sample.prn | grep -q "%-12345X" || die "the job does not begin with the universal exit"
tail -c 18 sample.prn | grep -q "@PJL EOJ" || die "the job does not end with its trailer"
# The printer prints the job: nine Letter pages (the paper of a U.S. locale), which
# it feeds long edge first, 11 by 8.5 inches at 600 dpi rounded up to 64 dots.
succeeds "$brenna" host run sample.prn --out pages
has out.txt "9 page(s) printed"
[ "$(grep -c '6656 x 5120 dots' out.txt)" = 9 ] || die "the sample's pages are not Letter"
has out.txt "job printed: 9 page(s)"
# A paper given by its number reaches the page setup (the form name follows it): A4,
# fed long edge first; Legal, fed short edge first.
succeeds "$brenna" print --printer Office --sample -o a4.prn 8=9
succeeds "$brenna" host run a4.prn --out a4
[ "$(grep -c '7040 x 4992 dots' out.txt)" = 9 ] || die "the A4 pages are not A4"
succeeds "$brenna" print --printer Office --sample -o legal.prn 8=5 7=2
succeeds "$brenna" host run legal.prn --out legal
[ "$(grep -c '5120 x 8448 dots' out.txt)" = 9 ] || die "the Legal pages are not Legal"
succeeds "$brenna" jobs list
has out.txt "Office"

# Without --trace nothing but the result line; a setting changed on the command line reaches the job.
succeeds "$brenna" print --printer Office --sample -o landscape.prn 7=2
[ "$(wc -l <out.txt)" = 1 ] || die "print without --trace printed more than its result"
grep -q "ORIENTATION=LANDSCAPE" landscape.prn || die "the orientation given is not in the job header"

# A script of two pages; an abandoned document leaves no trailer and fails.
printf '# two pages\npage 2\n\n' >two.txt
succeeds "$brenna" print --printer Office --draw two.txt --trace
[ "$(grep -c '^KR_ShowPage' out.txt)" = 2 ] || die "the script's two pages"
printf 'page\npage\nabort\n' >abort.txt
fails 1 "brenna: print: job " "$brenna" print --printer Office --draw abort.txt --trace
has err.txt " was aborted, nothing is written (see brenna jobs list)"
[ "$(grep -c '^KR_ShowPage' out.txt)" = 2 ] || die "two pages before the abort"
grep -q "KR_SendJobTrailer" out.txt && die "an aborted document has a trailer"

# Settings sent before the first page reach the job (two-sided: the back page turned);
# an escape's answer is traced; a reset to landscape before the last page; the printer prints it.
printf 'set 16=2\nescape 8 0100\npage 2\nreset 7=2\npage\n' >calls.txt
succeeds "$brenna" print --printer Office --draw calls.txt --trace -o calls.prn
has out.txt "@PJL SET DUPLEX=ON"
has out.txt "escape 8 on line 2 answered "
has out.txt "KR_SetAxis -1 0 0 -1 "
has out.txt ": 3 pages, "
succeeds "$brenna" host run calls.prn --out calls
has out.txt "job printed: 3 page(s)"
# A reset to a value the model does not offer is refused before printing, named with its line.
printf 'reset 7=9\npage\n' >refused.txt
fails 1 "brenna: print: refused.txt: line 1: '9' is not a choice of Orientation: 1 Portrait, 2 Landscape" \
    "$brenna" print --printer Office --draw refused.txt
printf 'escape x\n' >bad_escape.txt
fails 1 "brenna: print: bad_escape.txt: line 1: 'escape' needs a code (0 to 2147483647), not 'x'" \
    "$brenna" print --printer Office --draw bad_escape.txt
printf '# hex\nescape 5 123\n' >bad_hex.txt
fails 1 "brenna: print: bad_hex.txt: line 2: '123' is not an even count of hex digits" \
    "$brenna" print --printer Office --draw bad_hex.txt
printf 'page\nset\n' >bad_set.txt
fails 1 "brenna: print: bad_set.txt: line 2: 'set' needs at least one ID=VALUE" \
    "$brenna" print --printer Office --draw bad_set.txt
printf 'reset 99999=1\n' >bad_reset.txt
fails 1 "brenna: print: bad_reset.txt: line 1: there is no setting 99999 (setting ids run from 1 to 65535)." \
    "$brenna" print --printer Office --draw bad_reset.txt

# Drawing calls on a page: objects by number, stock objects and constants by name.
printf 'page\nCreatePen PS_DASH 0 0x0000FF\nSelectObject $1\nSelectObject HOLLOW_BRUSH\nRectangle 10 10 200 100\nCreateSolidBrush 0x808080\nSelectObject $2\nSetBkMode TRANSPARENT\nEllipse 10 10 200 100\n' >shapes.txt
succeeds "$brenna" print --printer Office --draw shapes.txt
has out.txt "job "
# Text lines: a font by face, height, escapement, weight and style, text with and
# without advances; the glyphs reach the library as font records.
printf 'page\nCreateFont -83 0 FW_NORMAL 0 0 0 DejaVu Sans\nSelectObject $1\nTextOut 100 200 Hello, page\nCreateFont -125 300 FW_BOLD 1 1 0 DejaVu Serif\nSelectObject $2\nSetTextAlign TA_BASELINE\nExtTextOut 100 600 0 Turned bold italic\nExtTextOutDx 100 900 ETO_CLIPPED 60,60,60 abc # advances given\n' >text.txt
succeeds "$brenna" print --printer Office --draw text.txt --trace
grep -q "^KR_Draw[A-Za-z]*Font" out.txt || die "no glyphs reached the library"
has out.txt "ends with 0 violation(s)"
printf 'page\nTextOut 1 2\n' >no_text.txt
fails 1 "brenna: print: no_text.txt: line 2: 'TextOut' needs its text" "$brenna" print --printer Office --draw no_text.txt
printf 'page\nExtTextOutDx 1 2 0 10,20 abc\n' >dx.txt
fails 1 "brenna: print: dx.txt: line 2: 'ExtTextOutDx' gives 2 advance(s) for a text of 3 character(s)" \
    "$brenna" print --printer Office --draw dx.txt
printf 'page\nExtTextOutDx 1 2 0 10,x abc\n' >dx_bad.txt
fails 1 "brenna: print: dx_bad.txt: line 2: '10,x' is not a list of numbers joined by commas for 'ExtTextOutDx'" \
    "$brenna" print --printer Office --draw dx_bad.txt
printf 'Rectangle 0 0 1 1\n' >early.txt
fails 1 "brenna: print: early.txt: line 1: 'Rectangle' comes before a page" "$brenna" print --printer Office --draw early.txt
printf 'page\nRectangle 0 0 x 1\n' >arg.txt
fails 1 "brenna: print: arg.txt: line 2: 'x' is not a number for 'Rectangle'" "$brenna" print --printer Office --draw arg.txt
printf 'page\nPolyBezier 0 0 1 1 2 2 3 3 4 4\n' >bezier.txt
fails 1 "brenna: print: line 2: PolyBezier (error 87) failed (job " "$brenna" print --printer Office --draw bezier.txt

# Automatic colour holds each side until its colour is known, then prints it
# (on the colour sample: the monochrome one offers only monochrome).
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" print --printer Colour --sample 270=0 --trace
[ "$(grep -c '^KR_StartPage ' out.txt)" = 9 ] || die "automatic colour has not nine page setups"
has out.txt "ends with 0 violation(s)"
printf 'page\nfrob 3\n' >bad.txt
fails 1 "brenna: print: bad.txt: line 2: unknown call 'frob'" "$brenna" print --printer Office --draw bad.txt
printf 'page x\n' >count.txt
fails 1 "brenna: print: count.txt: line 1: 'x' is not a page count" "$brenna" print --printer Office --draw count.txt
fails 1 "brenna: print: no printer 'Nobody' (brenna printer list shows the installed printers)." "$brenna" print --printer Nobody --sample
fails 1 "brenna: print: " "$brenna" print --printer Office --draw missing.txt
fails 2 "brenna: print: give --printer and one of --sample, --pages, --draw and --emf" "$brenna" print --printer Office
fails 2 "brenna: print: give --printer and one of --sample, --pages, --draw and --emf" "$brenna" print --printer Office --sample --draw two.txt
fails 2 "brenna: print: unknown argument '--frob'" "$brenna" print --frob
# A document of N pages; held pages in the order and number their settings ask for.
succeeds "$brenna" print --printer Office --pages 8 --trace 321=2
[ "$(grep -c '^KR_StartPage ' out.txt)" = 4 ] || die "an 8-page booklet has not four sides"
has out.txt "ends with 0 violation(s)"
succeeds "$brenna" print --printer Office --pages 2 --trace 321=1 296=771 1285=1
[ "$(grep -c '^KR_StartPage ' out.txt)" = 18 ] || die "two 3 x 3 posters have not eighteen tiles"
succeeds "$brenna" print --printer Office --pages 3 --trace 1312=1 4103=1 16=2
[ "$(grep -c '^KR_StartPage ' out.txt)" = 4 ] || die "three pages reversed on duplex sheets have not a blank back"
succeeds "$brenna" print --printer Office --pages 5 --trace 295=2
[ "$(grep -c '^KR_StartPage ' out.txt)" = 3 ] || die "five pages 2-up have not three sides"
# The job copy (336=1): every side on paper and in the copy file, which "dl dump" reads back.
succeeds "$brenna" print --printer Office --pages 3 --trace 336=1
[ "$(grep -c '^KR_StartPage ' out.txt)" = 3 ] || die "the job copy has not three sides on paper"
grep -q "^KR_SetPatternResolution" out.txt && die "the job copy's start sends a pattern resolution"
has out.txt "ends with 0 violation(s)"
# Without folder and name settings the copy is named by its document and job,
# and the command says where it went; the next copy does not overwrite it.
copy=$(sed -n 's/^job [0-9]*: its job copy is \(.*\) (brenna dl dump shows it)$/\1/p' out.txt)
case "$copy" in 'C:\3 plain page(s)-'[0-9]*.vfd) ;; *) die "the job copy is '$copy'" ;; esac
succeeds "$brenna" dl dump "$copy"
[ "$(grep -c '  Ec PN ' out.txt)" = 3 ] || die "the job copy file has not three page setups"
[ "$(grep -c '  FB SP' out.txt)" = 3 ] || die "the job copy file has not three show pages"
tail -n 1 out.txt | grep -q ' JE' || die "the job copy file does not end with its job end"
succeeds "$brenna" print --printer Office --pages 1 336=1
second=$(sed -n 's/^job [0-9]*: its job copy is \(.*\) (brenna dl dump shows it)$/\1/p' out.txt)
case "$second" in 'C:\1 plain page(s)-'[0-9]*.vfd) ;; *) die "the second job copy is '$second'" ;; esac
succeeds "$brenna" dl dump "$copy"
[ "$(grep -c '  Ec PN ' out.txt)" = 3 ] || die "the second job copy overwrote the first"
fails 1 "brenna: print: '0' is not a page count (1 to 1000)" "$brenna" print --printer Office --pages 0
fails 2 "brenna: print: give --printer and one of --sample, --pages, --draw and --emf" "$brenna" print --printer Office --sample --pages 2
echo "print_documents: ok"
