#!/bin/bash
# DC_BINS and DC_BINNAMES answer the paper sources an application may choose:
# every source of the model that the constraints let through, as a tray when
# the tray item has its value. On each sample the lower tray is left out until
# it is installed; the fax offers its one source.
# Usage: caps_bins.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Mono --model "$models/brk2040.ddd"
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" printer add --name Fax --model "$models/brf300.ddd"

succeeds "$brenna" caps --printer Mono DC_BINS
[ "$(cat out.txt)" = "DC_BINS = 3
  7
  1
  4" ] || die "the monochrome sample's bins are not automatic, tray 1 and the manual feed"
succeeds "$brenna" caps --printer Mono DC_BINNAMES
has out.txt "DC_BINNAMES = 3"
has out.txt "  Manual feed"
lacks out.txt "Lower tray"
# Installed, the lower tray is offered too, in the model's order.
succeeds "$brenna" caps --printer Mono DC_BINS 4098=1
[ "$(tr '\n' ' ' < out.txt)" = "DC_BINS = 4   7   1   3   4 " ] || die "the installed lower tray is not offered"

succeeds "$brenna" caps --printer Colour DC_BINNAMES
[ "$(cat out.txt)" = "DC_BINNAMES = 3
  Automatically select
  Tray 1
  Bypass tray" ] || die "the colour sample's bins are wrong"
succeeds "$brenna" caps --printer Colour DC_BINNAMES 4098=1
has out.txt "  Lower tray"

succeeds "$brenna" caps --printer Fax DC_BINS
[ "$(cat out.txt)" = "DC_BINS = 1
  7" ] || die "the fax sample does not offer its one source"
# The whole list of capabilities answers the bins too, not -1.
succeeds "$brenna" caps --printer Mono
lacks out.txt "DC_BINS = -1"
lacks out.txt "DC_BINNAMES = -1"
