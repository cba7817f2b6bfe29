#!/bin/bash
# "printer add --bidi" switches two-way communication on for the printer, so
# that the printer query takes the port monitor's data on a two-way port;
# without it the attribute stays off.
# Usage: printer_add_bidi.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name TwoWay --model "$models/brf300.ddd" --port USB001 --bidi
succeeds "$brenna" printer add --name OneWay --model "$models/brf300.ddd" --port USB002
succeeds "$brenna" printer list
grep -q "TwoWay.*bidi" out.txt || die "the two-way printer is not listed with bidi"
if grep -q "OneWay.*bidi" out.txt; then die "the one-way printer is listed with bidi"; fi
