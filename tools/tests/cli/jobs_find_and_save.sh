#!/bin/bash
# "jobs list" shows the spooler's jobs with their printer, document, user,
# pages, bytes and state; "jobs save" writes a job's bytes, which "host run"
# then takes; "jobs workfiles" lists the work files left under the printer
# model's registry base and "--clean" empties that list. Unknown printers and
# job ids fail with one line.
# Usage: jobs_find_and_save.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"
succeeds "$brenna" jobs list
[ "$(cat out.txt)" = "$(printf 'id\tprinter\tdocument\tuser\tpages\tbytes\tstate')" ] || die "a new root has jobs"

# A job of library calls on the printer: one small page between its header and trailer.
cat >calls.txt <<'CALLS'
KR_Initialize {size=296 dots=[600 600] resolution=[600 600] w24=[600 600] w28=7200 largest=21260 duplex=1} {size=552 printer=1 path="C:\\drv\\krpdlIS.dll"} {size=236 language=8} {output=4} {size=268} {size=264 name="KRDL"}
KR_StartJob 2
KR_SendJobHeader "\x1b%-12345X@PJL JOB MODE=PRINTER\r\n@PJL ENTER LANGUAGE=KRDL\r\n"
KR_StartPage {size=20 colour=1 dots=[600 800] one=1 width=600 height=800} {size=552 printer=1} {size=48 paper=2 tray=1}
KR_SetColorParameter {output=4}
KR_SetAxis 1 0 0 1 0 0
KR_SetSolidColor 3 3 <ff>
KR_DrawRectangle 100 100 300 160 1
KR_ShowPage
KR_EndPage null
KR_SendJobTrailer "\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X"
KR_EndJob
KR_Finalize
CALLS
succeeds "$brenna" pdl run calls.txt --printer Office -o played.prn
succeeds "$brenna" jobs list --printer Office
has out.txt "$(printf '\tOffice\t')"
has out.txt "completed"
id=$(sed -n 2p out.txt | cut -f1)
[ -n "$id" ] || die "no job listed"
succeeds "$brenna" jobs save "$id" -o saved.prn
has out.txt "job $id: "
cmp -s saved.prn played.prn || die "the saved job differs from the played one"
succeeds "$brenna" host run saved.prn --out pages
has out.txt "1 page(s) printed"

succeeds "$brenna" jobs workfiles --printer Office
has out.txt 'work files under HKEY_LOCAL_MACHINE\SOFTWARE\Brenna\BR-K2040\TempFile:'
has out.txt "  none"
succeeds "$brenna" jobs workfiles --printer Office --clean
has out.txt "after the cleanup:"

fails 1 "brenna: jobs list: no printer 'Nobody'" "$brenna" jobs list --printer Nobody
fails 1 "brenna: jobs save: no job 4242" "$brenna" jobs save 4242 -o x.prn
fails 1 "brenna: jobs save: 'one' is not a job id" "$brenna" jobs save one -o x.prn
fails 1 "brenna: jobs workfiles: no printer 'Nobody'" "$brenna" jobs workfiles --printer Nobody
fails 1 "brenna: jobs save: unknown or missing arguments." "$brenna" jobs save "$id"
fails 1 "brenna: jobs: unknown subcommand 'frob'" "$brenna" jobs frob
