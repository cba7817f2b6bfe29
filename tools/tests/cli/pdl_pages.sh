#!/bin/bash
# "brenna pdl pages" reads a PCL XL printer's job (the colour sample's) back
# into PNG pages with a line per page and a last line, as "host run" does for
# KRDL jobs; an earlier run's pages go first; a KRDL job, an empty file or a
# stream cut short are refused in one line.
# Usage: pdl_pages.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" print --printer Colour --pages 2 -o colour.prn
mkdir pages
printf 'old' > pages/page0007.png
printf 'mine' > pages/notes.txt
succeeds "$brenna" pdl pages colour.prn --out pages
[ "$(grep -c '^page [12]: [0-9]* x [0-9]* dots, one-bit -> page000[12].png$' out.txt)" = 2 ] ||
    die "not a line for each of the two pages"
[ "$(tail -n 1 out.txt)" = "2 page(s) read back from the PCL XL job stream; written to pages" ] ||
    die "the last line is: $(tail -n 1 out.txt)"
[ "$(head -c 8 pages/page0001.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || die "page0001.png is no PNG"
[ -s pages/page0002.png ] || die "page0002.png is missing"
[ ! -e pages/page0007.png ] || die "the earlier run's page is left"
[ "$(cat pages/notes.txt)" = mine ] || die "a file that is not the run's was touched"
[ "$(wc -l < pages/pages.txt)" = 2 ] || die "pages.txt does not list the two pages"

head -c 3000 colour.prn > cut.prn
fails 1 "brenna: pdl pages: cut.prn: " "$brenna" pdl pages cut.prn --out cut
: > empty.prn
fails 1 "brenna: pdl pages: empty.prn is empty: there is no job to read" "$brenna" pdl pages empty.prn --out pages
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"
succeeds "$brenna" print --printer Office --pages 1 -o krdl.prn
fails 1 "brenna: pdl pages: krdl.prn is a KRDL job; brenna host run krdl.prn --out DIR prints it on the simulated printer" \
    "$brenna" pdl pages krdl.prn --out pages
fails 1 "brenna: pdl pages: a job file and --out DIR are required" "$brenna" pdl pages colour.prn
fails 1 "brenna: pdl pages: unknown, repeated or incomplete argument '--frob'" "$brenna" pdl pages colour.prn --frob
succeeds "$brenna" pdl pages --help
has out.txt "usage: brenna pdl run"
has out.txt "brenna pdl pages JOB.prn --out DIR"
echo "pdl_pages: ok"
