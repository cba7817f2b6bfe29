#!/bin/bash
# "print --events" prints as a plain application (a DEVMODE from
# DocumentPropertiesW, the module's document events called by the GDI host) and
# shows each event with its answer and the escapes it sent decoded; an extended
# setting on the command line fails pointing to the sheet that sets it; the
# credentials prompt takes its script's answer; an event answering -1 fails the print naming it; a ResetDC resends the
# job data; text values given on the command line or in a script reach the job;
# "ui pages" lists the credentials prompt and "ui show --page credentials" runs it.
# Usage: print_events.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"

# The sample document: the escapes of the start, each page and the end.
succeeds "$brenna" print --printer Office --sample --events -o sample.prn
for line in "event CREATEDCPRE -> 1" "DEVMODE handed out: 220 + 1328 bytes" "event STARTDOC -> 1" \
            "SET_UI_ATTACHED -> 1 (1)" "GET_FAX_MODE -> 1 (0)" "event STARTDOCPOST -> 1" "GET_PROMPT_DUE -> 1 (0)" \
            "SETTINGS_BATCH -> 1 (begin)" "SET_DOCUMENT_NAME -> 1 \"sample document\"" "SET_JOB_INFO -> 1" \
            "alignment words 0 0 0 0 0 0" "SETTINGS_BATCH -> 1 (end)" "event STARTPAGE -> 1" "SET_PAGE_MARGINS -> 1" \
            "paper 1, left 46, right 46, top 46, bottom 46 (0.1 mm)" "event ENDPAGE -> 1" \
            "GET_OVERLAY_INFO -> 1 (page)" "event ENDDOC -> 1" "GET_OVERLAY_INFO -> 1 (document)" \
            "event DELETEDC -> 1" "job 1: 9 pages"; do
    has out.txt "$line"
done
[ "$(grep -c '^event STARTPAGE -> 1' out.txt)" = 9 ] || die "nine pages are not nine STARTPAGE events"
[ "$(grep -c '^event ENDPAGE -> 1' out.txt)" = 9 ] || die "nine pages are not nine ENDPAGE events"
# Without --events the same print shows no event.
succeeds "$brenna" print --printer Office --pages 2
lacks out.txt "event "
has out.txt "job 2: 2 pages"

# Per-paper margins on: the DEVMODE handed out at CREATEDCPRE carries the margin trailer.
succeeds "$brenna" print --printer Office --pages 1 387=1 --events
has out.txt "DEVMODE handed out: 220 + 1338 bytes"
has out.txt "margin trailer: paper 1, left 46, right 46, top 46, bottom 46 (0.1 mm)"

# The header text switched on: the job information's alignment words and the drawing's escapes, closed.
succeeds "$brenna" print --printer Office --sample --first 1 --events 1296=1
has out.txt "annotation 1, alignment words 0 -1 -1 -1 -1 -1"
has out.txt "ANNOTATION_DRAWING -> 1 (begin)"
has out.txt "ANNOTATION_DRAWING -> 1 (end)"
has out.txt "PLACE_OVERLAY -> 1 (offset"
[ "$(grep -c 'ANNOTATION_DRAWING -> 1 (begin)' out.txt)" = "$(grep -c 'ANNOTATION_DRAWING -> 1 (end)' out.txt)" ] ||
    die "an annotation drawing was opened and not closed"
# The header text's drawing calls, decoded: the user's name in the header font, once a tile.
has out.txt 'call ExtTextOutW 0, 0 "alice" font "Arial" -400 weight 400 escapement 0 colour #000000'
[ "$(grep -c '^    call ExtTextOutW ' out.txt)" = "$(grep -c 'PLACE_OVERLAY -> 1' out.txt)" ] ||
    die "a placed header tile has no text call"

# A framed stamp in the page's middle: its text and its frame's outline between the stamp escapes.
printf 'page\nRectangle 100 100 300 300\n' >stamped.txt
succeeds "$brenna" print --printer Office --draw stamped.txt --events 297=Draft 299=DRAFT 302=1 303=0x202
sed -n '/STAMP_DRAWING -> 1 (begin)/,/STAMP_DRAWING -> 1 (end)/p' out.txt >stamp.txt
has stamp.txt 'call ExtTextOutW 2275, 3133 "DRAFT"'
has stamp.txt 'call Polygon (2242, 3121) (2641, 3121) (2641, 3262) (2242, 3262) pen 0 #000000'
has stamp.txt "draw DrvStrokePath -> 1"
# The application's own drawing is not the module's: its rectangle shows no call line.
lacks out.txt "call Rectangle"

# Settings a DEVMODE does not carry fail with the command that sets them, on the command line and in a reset.
fails 1 "brenna: print: setting 1829 is an extended setting (1793 to 1862), which a document's DEVMODE does not carry; change it with brenna ui prefs" \
    "$brenna" print --printer Office --pages 1 1829=x
printf 'page\nreset 1829=x\npage\n' >reset-extended.txt
fails 1 "brenna: print: ResetDC on line 2 (setting 1829 is an extended setting" \
    "$brenna" print --printer Office --draw reset-extended.txt

# A ResetDC is a plain ResetDCW: its RESETDCPOST resends the job data in one batch.
printf 'page\nreset 6=2\npage\n' >reset.txt
succeeds "$brenna" print --printer Office --draw reset.txt --events
has out.txt "event RESETDCPRE -> 1"
sed -n '/^event RESETDCPOST/,/^event STARTPAGE/p' out.txt >resend.txt
has resend.txt "event RESETDCPOST -> 1"
has resend.txt "SETTINGS_BATCH -> 1 (begin)"
has resend.txt "SET_SETTINGS_BLOCK -> 1 (5364 bytes in)"
has resend.txt "SET_JOB_INFO -> 1"
has resend.txt "SETTINGS_BATCH -> 1 (end)"

# Text values outlive the parsing of their words: from a script's set and from the command line.
printf 'set 336=1 338=scripted\npage\n' >keep.txt
succeeds "$brenna" print --printer Office --draw keep.txt
has out.txt 'its job copy is C:\scripted.vfd'
succeeds "$brenna" print --printer Office --pages 1 336=1 338=typed
has out.txt 'its job copy is C:\typed.vfd'

# A shared network printer: the graphics module says no confirmation is due
# once the job is open, so --cancel answers nothing and the job prints.
succeeds "$brenna" printer add --name Shared --model "$models/brk2040.ddd" --shared --network
succeeds "$brenna" print --printer Shared --pages 1 336=1 --events --cancel
has out.txt "GET_PROMPT_DUE -> 1 (0)"
has out.txt "job "
fails 2 "brenna: print: give one of --ok and --cancel" "$brenna" print --printer Shared --pages 1 --ok --cancel

# An event answering -1 ends the print with one line naming it: a SYSTEM job
# without a Winlogon default user fails its start.
sed -i 's/^user=.*/user=SYSTEM/' "$BRENNA_ROOT/system.conf"
fails 1 "brenna: print: the document event STARTDOC answered -1" "$brenna" print --printer Office --pages 1 --events
has out.txt "event STARTDOC -> -1"
lacks out.txt "event STARTPAGE"
fails 1 "brenna: print: the document event STARTDOC answered -1" "$brenna" print --printer Office --pages 1
sed -i 's/^user=.*/user=alice/' "$BRENNA_ROOT/system.conf"

# The credentials prompt at STARTDOC (a device setting asks for it, stored for the
# print and put back after it): the script's OK prints, its Cancel fails the start.
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
printf 'type 1343 alice\ntab\ntype 1347 s3cret\ntab\ntype 3523 Sales\ntab\nclick 1092\n' >prompt-ok.txt
succeeds "$brenna" print --printer Colour --pages 1 5164=1 --script prompt-ok.txt --events
has out.txt "event STARTDOC -> 1"
has out.txt "job "
lacks out.txt "s3cret"
printf 'click 1091\nbox ok\n' >prompt-cancel.txt
fails 1 "brenna: print: the document event STARTDOC answered -1" \
    "$brenna" print --printer Colour --pages 1 5164=1 --script prompt-cancel.txt
# A reset cannot change a device setting within the document.
printf 'page\nreset 5164=1\npage\n' >reset-device.txt
fails 1 "brenna: print: ResetDC on line 2 (setting 5164 is a device setting" \
    "$brenna" print --printer Colour --draw reset-device.txt
# The printer's own device settings are back: no prompt, nothing to answer.
succeeds "$brenna" print --printer Colour --pages 1 --events
has out.txt "event STARTDOC -> 1"

# The credentials prompt's script is checked before anything prints.
printf 'bogus line\n' >bad-script.txt
fails 1 "brenna: print: bad-script.txt: line 1:" "$brenna" print --printer Office --pages 1 --script bad-script.txt

# The credentials prompt: listed outside the page table and run as STARTDOC runs it.
succeeds "$brenna" ui pages --printer Office
has out.txt "outside the page table:"
has out.txt "credentials      template 3550  the print-time credentials prompt"
succeeds "$brenna" ui show --printer Office --page credentials --cancel
has out.txt "cancelled: nothing would be stored"
succeeds "$brenna" ui show --printer Office --page credentials --out prompt.png --cancel
has out.txt "picture: prompt.png"
[ -s prompt.png ] || die "the prompt's picture is empty"
