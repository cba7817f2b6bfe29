#!/bin/bash
# "printer query" prints what the printer query would set, from the library on
# a one-way printer and from the port monitor's data on a two-way one;
# "printer monitor" writes those data from the same device file, so both
# sources give the same options and trays; --clear removes them. An unknown
# printer or a damaged device file fails with one line.
# Usage: printer_query_monitor.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name OneWay --model "$models/brc5150.ddd" --port USB001
succeeds "$brenna" printer add --name TwoWay --model "$models/brc5150.ddd" --port USB002 --bidi
mkdir -p "$BRENNA_ROOT/drives/c/brdev"
device='address 10.1.2.3
bool TRAY2 0 1
bool FINISHER 0 0
tray 1 1 297000 210000 500 - -'
echo "$device" > "$BRENNA_ROOT/drives/c/brdev/USB001.txt"
echo "$device" > "$BRENNA_ROOT/drives/c/brdev/USB002.txt"

succeeds "$brenna" printer query --printer OneWay
has out.txt "answered by the device-access library"
has out.txt 'address 8209 = "10.1.2.3"'
has out.txt "option 4098 (Lower tray) = 1  from rule 1"
has out.txt "option 4101 (Finisher with stapler) = 0  from rule 2"
grep '^option\|^tray' out.txt > library.txt
[ "$(grep -c '^tray' library.txt)" = 5 ] || die "the library side gives $(grep -c '^tray' library.txt) tray values"

# Two-way without monitor data: no tray data, no answer.
fails 1 "brenna: printer query: the printer on port USB002 gave no usable answer (port monitor data)." \
    "$brenna" printer query --printer TwoWay
succeeds "$brenna" printer monitor --printer TwoWay
has out.txt "1 trays, 2 attributes"
succeeds "$brenna" printer query --printer TwoWay
has out.txt "answered by the port monitor's data"
has out.txt "address: none"
grep '^option\|^tray' out.txt > monitor.txt
cmp -s library.txt monitor.txt || die "the two sources differ: $(diff library.txt monitor.txt | tr '\n' ' ')"

succeeds "$brenna" printer monitor --printer TwoWay --clear
succeeds "$brenna" printer data --printer TwoWay
lacks out.txt "LM_"

fails 1 "brenna: printer query: no printer 'Nobody'" "$brenna" printer query --printer Nobody
fails 1 "brenna: printer monitor: no printer 'Nobody'" "$brenna" printer monitor --printer Nobody
echo "bogus line" > "$BRENNA_ROOT/drives/c/brdev/USB002.txt"
fails 1 "brenna: printer monitor: the device file of port USB002 is missing or damaged." \
    "$brenna" printer monitor --printer TwoWay
echo "bogus line" > "$BRENNA_ROOT/drives/c/brdev/USB001.txt"
fails 1 "brenna: printer query: the printer on port USB001 gave no usable answer (device-access library)." \
    "$brenna" printer query --printer OneWay
