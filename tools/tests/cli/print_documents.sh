#!/bin/bash
# "print" prints a document on a printer as an application would and writes
# the RAW job the driver produced: the sample's three plain pages and its page
# of shapes between the job header and trailer, and with --trace the library calls the driver made. A
# script's pages and abort; a script line that cannot be read is named by its
# number; a document the driver refuses fails with one line naming the call.
# Usage: print_documents.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"

succeeds "$brenna" print --printer Office --sample -o sample.prn --trace
has out.txt "KR_StartJob 2"
has out.txt 'KR_SendJobHeader "\x1b%-12345X@PJL'
has out.txt "@PJL SET USERNAME=alice"
has out.txt "KR_SetPatternResolution 200"
[ "$(grep -c '^KR_StartPage ' out.txt)" = 4 ] || die "the sample has not four page setups"
[ "$(grep -c '^KR_ShowPage' out.txt)" = 4 ] || die "the sample has not four show pages"
[ "$(grep -c '^KR_EndPage ' out.txt)" = 4 ] || die "the sample has not four page ends"
has out.txt 'KR_SendJobTrailer "\x1b%-12345X@EOJO\n"'
has out.txt "KR_EndJob"
has out.txt "KR_Finalize"
has out.txt "ends with 0 violation(s)"
has out.txt "job 1: 4 pages"
[ -s sample.prn ] || die "no job bytes"
head -c 9 sample.prn | grep -q "%-12345X" || die "the job does not begin with the universal exit"
tail -c 15 sample.prn | grep -q "@EOJO" || die "the job does not end with its trailer"
succeeds "$brenna" jobs list
has out.txt "Office"

# Without --trace nothing but the result line; a setting changed on the command line reaches the job.
succeeds "$brenna" print --printer Office --sample -o landscape.prn 7=2
[ "$(wc -l <out.txt)" = 1 ] || die "print without --trace printed more than its result"
grep -q "ORIENTATION=LANDSCAPE" landscape.prn || die "the orientation given is not in the job header"

# A script of two pages; an abandoned document leaves no trailer.
printf '# two pages\npage 2\n\n' >two.txt
succeeds "$brenna" print --printer Office --draw two.txt --trace
[ "$(grep -c '^KR_ShowPage' out.txt)" = 2 ] || die "the script's two pages"
printf 'page\npage\nabort\n' >abort.txt
succeeds "$brenna" print --printer Office --draw abort.txt --trace
[ "$(grep -c '^KR_ShowPage' out.txt)" = 2 ] || die "two pages before the abort"
grep -q "KR_SendJobTrailer" out.txt && die "an aborted document has a trailer"

# Drawing calls on a page: objects by number, stock objects and constants by name.
printf 'page\nCreatePen PS_DASH 0 0x0000FF\nSelectObject $1\nSelectObject HOLLOW_BRUSH\nRectangle 10 10 200 100\nCreateSolidBrush 0x808080\nSelectObject $2\nSetBkMode TRANSPARENT\nEllipse 10 10 200 100\n' >shapes.txt
succeeds "$brenna" print --printer Office --draw shapes.txt
has out.txt "job "
printf 'Rectangle 0 0 1 1\n' >early.txt
fails 1 "brenna: print: early.txt: line 1: 'Rectangle' comes before a page" "$brenna" print --printer Office --draw early.txt
printf 'page\nRectangle 0 0 x 1\n' >arg.txt
fails 1 "brenna: print: arg.txt: line 2: 'x' is not a number for 'Rectangle'" "$brenna" print --printer Office --draw arg.txt
printf 'page\nPolyBezier 0 0 1 1 2 2 3 3 4 4\n' >bezier.txt
fails 1 "brenna: print: line 2: PolyBezier (error 87) failed (job " "$brenna" print --printer Office --draw bezier.txt

# A job the driver cannot print yet (automatic colour needs a side's decision first) fails on its first page.
fails 1 "brenna: print: EndPage of page 1 failed (job " "$brenna" print --printer Office --sample 270=0
printf 'page\nfrob 3\n' >bad.txt
fails 1 "brenna: print: bad.txt: line 2: unknown call 'frob'" "$brenna" print --printer Office --draw bad.txt
printf 'page x\n' >count.txt
fails 1 "brenna: print: count.txt: line 1: 'x' is not a page count" "$brenna" print --printer Office --draw count.txt
fails 1 "brenna: print: no device context on printer 'Nobody'" "$brenna" print --printer Nobody --sample
fails 1 "brenna: print: " "$brenna" print --printer Office --draw missing.txt
fails 2 "brenna: print: give --printer and one of --sample and --draw" "$brenna" print --printer Office
fails 2 "brenna: print: give --printer and one of --sample and --draw" "$brenna" print --printer Office --sample --draw two.txt
fails 2 "brenna: print: unknown argument '--frob'" "$brenna" print --frob
echo "print_documents: ok"
