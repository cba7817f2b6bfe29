#!/bin/bash
# "printer query" prints what the printer query would set, from the library on
# a one-way printer and from the port monitor's data on a two-way one;
# "printer monitor" writes those data from the same device file, so both
# sources give the same options and trays; --clear removes them. The
# printer's user papers go into the query. An unknown printer or a damaged
# device file fails with one line.
# Usage: printer_query_monitor.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name OneWay --model "$models/brc5150.ddd" --port USB001
succeeds "$brenna" printer add --name TwoWay --model "$models/brc5150.ddd" --port USB002 --bidi
mkdir -p "$BRENNA_ROOT/drives/c/brdev"
# Version 1.5.0 lies below the first threshold, so both sources give 1; the
# second tray (Tray 1 by the mapping the duplex unit makes hold) holds a paper
# 0.4 mm wider than the user paper Custom2.
device='address 10.1.2.3
bool TRAY2 0 1
bool FINISHER 0 0
int DuplexUnit 0 1
int FirmwareMajor 0 1
int FirmwareMinor 0 5
int FirmwareBuild 0 0
string PrinterLocation 0 Second-floor
uint PageCount 0 4711
tray 1 1 297000 210000 500 - -
tray 2 1 297000 150400 250 - Tray(L)'
echo "$device" > "$BRENNA_ROOT/drives/c/brdev/USB001.txt"
echo "$device" > "$BRENNA_ROOT/drives/c/brdev/USB002.txt"

# With the user papers at their A4 defaults the second tray's size is no
# paper the model knows.
succeeds "$brenna" printer query --printer OneWay
has out.txt "user paper 263 = 2100 x 2970  from the device settings"
has out.txt "tray 6145 (Paper size) = 273  from paper source 1 by its mapping"
# The user papers typed in the forms dialog go into the query. The spooler's
# forms are the machine's, so the second printer's dialog already shows the
# width the first one stored and keeps it as it is: its user stores another
# width first, then the same one.
for width in 150:OneWay 151:TwoWay 150:TwoWay; do
    printf 'select 1286 #1\ntype 1010 %s\ntab\n' "${width%%:*}" > forms.txt
    succeeds "$brenna" ui show --printer "${width#*:}" --page user-forms --script forms.txt --ok
    has out.txt "changed: 5890"
done

succeeds "$brenna" printer query --printer OneWay
has out.txt "answered by the device-access library"
has out.txt "user paper 263 = 1500 x 2970  from the device settings"
has out.txt 'address 8209 = "10.1.2.3"'
has out.txt "option 4098 (Lower tray) = 1  from rule 1"
has out.txt "option 4101 (Finisher with stapler) = 0  from rule 2"
has out.txt "option 4103 (Duplex unit) = 1  from rule 3"
has out.txt "setting 8211 (-) = 1  from rule 4"
has out.txt "setting 4354 (-) = 4  from rule 5"
has out.txt 'setting 6410 (-) = "Second-floor"  from rule 6'
has out.txt "setting 4357 (-) = 0  from rule 7"
has out.txt "tray 6148 (Paper size) = 9  from paper source 3 by its mapping"
has out.txt "tray 6145 (Paper size) = 263  from paper source 1 by its mapping"
grep '^option\|^setting\|^tray' out.txt > library.txt
[ "$(grep -c '^tray' library.txt)" = 10 ] || die "the library side gives $(grep -c '^tray' library.txt) tray values"

# Two-way without monitor data: no tray data, no answer.
fails 1 "brenna: printer query: the printer on port USB002 gave no usable answer (port monitor data)." \
    "$brenna" printer query --printer TwoWay
succeeds "$brenna" printer monitor --printer TwoWay
has out.txt "2 trays, 6 attributes"
succeeds "$brenna" printer query --printer TwoWay
has out.txt "answered by the port monitor's data"
has out.txt "address: none"
grep '^option\|^setting\|^tray' out.txt > monitor.txt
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
