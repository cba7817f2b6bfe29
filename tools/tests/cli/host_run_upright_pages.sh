#!/bin/bash
# "brenna host run" writes each page's PNG upright, as a person holds the
# printed sheet, while its PBM stays as the device received it (a quarter
# turned: the KRDL sample takes Letter long edge first), and pages.txt says
# which way each PNG was turned; a duplex sheet's pages are named by the side
# of the sheet they land on (the device prints the back first).
# Usage: host_run_upright_pages.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"

# The width and height of a PNG, and of a PBM, as "W H".
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
pbm_size() { sed -n 2p "$1"; }

succeeds "$brenna" print --printer Office --pages 1 -o simplex.prn
succeeds "$brenna" host run simplex.prn --out simplex
has simplex/pages.txt "page 1: job 1, page 1, copy 1 of 1, side simplex, tray 0, 6656 x 5120 dots, PNG turned left -> page0001-job1-copy1-simplex-tray0.pbm"
[ "$(pbm_size simplex/page0001-job1-copy1-simplex-tray0.pbm)" = "6656 5120" ] || die "the PBM is not as the device received it"
[ "$(png_size simplex/page0001-job1-copy1-simplex-tray0.png)" = "5120 6656" ] || die "the PNG is not upright"

# Long-edge duplex: the back of the sheet prints first, upside down for the
# sheet to be turned over its long edge, so its PNG turns the other way.
succeeds "$brenna" print --printer Office --pages 2 -o long.prn 4103=1 16=2
succeeds "$brenna" host run long.prn --out long
has long/pages.txt "page 1: job 1, page 1, copy 1 of 1, side back, tray 0, 6656 x 5120 dots, PNG turned right -> page0001-job1-copy1-back-tray0.pbm"
has long/pages.txt "page 2: job 1, page 2, copy 1 of 1, side front, tray 64, 6656 x 5120 dots, PNG turned left -> page0002-job1-copy1-front-tray64.pbm"
[ "$(png_size long/page0001-job1-copy1-back-tray0.png)" = "5120 6656" ] || die "the back's PNG is not upright"
# Short-edge duplex: the back is printed as the front is.
succeeds "$brenna" print --printer Office --pages 2 -o short.prn 4103=1 16=3
succeeds "$brenna" host run short.prn --out short
has short/pages.txt "side back, tray 0, 6656 x 5120 dots, PNG turned left -> page0001-job1-copy1-back-tray0.pbm"
echo "host_run_upright_pages: ok"
