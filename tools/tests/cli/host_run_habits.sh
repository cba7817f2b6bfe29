#!/bin/bash
# "brenna host run" takes its options in any order, removes the pages and logs
# of an earlier run from --out first (and nothing else there), ends with a line
# giving the job's outcome, and its --help explains the fault-script language
# and the files it writes.
# Usage: host_run_habits.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
tail -c +2 "$source_dir/hostmodule/tests/fuzz/pls/qty" > qty.prn
tail -c +2 "$source_dir/hostmodule/tests/fuzz/pls/plain" > plain.prn
printf 'jam at=1 count=3 param=5\n' > jam.faults
mkdir out
for n in 0001 0042; do printf 'old' > out/page$n.pbm; done
printf 'old' > out/packets.txt
printf 'mine' > out/notes.txt

succeeds "$brenna" host run --out out --fault jam.faults qty.prn
has out.txt "9 page(s) printed, "
# The jam was cleared and the job printed whole: the last line names the jam.
[ "$(tail -n 1 out.txt)" = "job printed: 9 page(s), after a paper jam (location 5) was cleared (USTATUS CODE=42005)" ] ||
    die "the last line is: $(tail -n 1 out.txt)"
# ustatus.txt holds one readable message a line; the bytes as sent are in ustatus.raw.
has out/ustatus.txt "@PJL USTATUS DEVICE CODE=42005 ONLINE=TRUE"
has out/ustatus.txt "@PJL USTATUS JOB END NAME=\"qty\" PAGES=9"
! grep -q $'[\r\f]' out/ustatus.txt || die "ustatus.txt holds CR or form feed bytes"
[ "$(grep -c '^@PJL ' out/ustatus.txt)" = "$(wc -l < out/ustatus.txt)" ] || die "a line of ustatus.txt is no message"
grep -q $'^END\r$' out/ustatus.raw && grep -q $'\f' out/ustatus.raw || die "ustatus.raw is not the bytes as sent"
[ "$(ls out/page*.pbm | wc -l)" = 9 ] || die "the earlier run's pages are left in out"
[ ! -e out/page0042.pbm ] || die "page0042.pbm of the earlier run is left"
[ "$(cat out/notes.txt)" = mine ] || die "a file that is not the run's was touched"
lacks out/packets.txt "old"

# A shorter job after a longer one leaves only its own pages.
succeeds "$brenna" host run --fault /dev/null plain.prn --out out
pages=$(grep -c '^page ' out.txt)
[ "$(ls out/page*.pbm | wc -l)" = "$pages" ] || die "pages of the earlier run are left in out"
[ "$(ls out/page*.png | wc -l)" = "$pages" ] || die "each page is not also a PNG"
tail -n 1 out.txt | grep -q "^job printed: $pages page(s)" || die "the last line is: $(tail -n 1 out.txt)"

# An empty file is no job, and a PCL XL job is not for the host module.
: > empty.prn
fails 1 "brenna: host run: empty.prn is empty: there is no job to run" "$brenna" host run empty.prn --out out
printf '\033%%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0\n' > colour.prn
fails 1 "brenna: host run: colour.prn is a PCL XL job; the host module takes KRDL job streams (brenna pdl pages colour.prn --out DIR shows its pages)" \
    "$brenna" host run colour.prn --out out
fails 1 "brenna: host run: unknown, repeated or incomplete argument '--out'" \
    "$brenna" host run qty.prn --out out --out other
fails 1 "brenna: host run: a job file and --out DIR are required" "$brenna" host run --out out
fails 1 "brenna: host run: unknown, repeated or incomplete argument '--fault'" "$brenna" host run qty.prn --out out --fault

succeeds "$brenna" host run --help
for text in "KIND [at=N] [count=N]" "jam" "tray-empty" "cover-open" "busy" "read-fail" \
            "wrong-reply" "pageNNNN-jobJ-copyC-SIDE-trayT.pbm and .png" "pages.txt" "ustatus.txt" "ustatus.raw" "packets.txt" \
            "device.txt" "--eeprom ADDRESS:COUNT" "--firmware IMAGE" "printed, cancelled or failed"; do
    has out.txt "$text"
done
