#!/bin/bash
# brenna ui prefs opens the colour sample's document sheet as a host would and
# presses OK: the shell's preferences window stores to the per-user key
# (439 = 1), an application's document properties to a per-job file that 374
# names, a user-default sheet of no known host to printer data (439 = 0, no
# per-job file), and every tab is pictured; brenna ui props stores
# the device sheet; a change is made on the control bound to it. An unknown
# printer, a change no control takes, an unknown host and an entry the sheet
# refuses fail with one line; --help names the hosts.
# Usage: ui_prefs_hosts.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name C --model "$models/brc5150.ddd"

succeeds "$brenna" ui prefs --printer C --host none --ok --out "$work/tabs"
has out.txt "document sheet of C (none host): stored to printer data"
has out.txt "439 = 0"
has out.txt "picture: $work/tabs/tab-0-basic.png"
has out.txt "picture: $work/tabs/tab-3-advanced.png"

succeeds "$brenna" ui prefs --printer C --host shell --ok
has out.txt "document sheet of C (shell host): stored to per-user key"
has out.txt "439 = 1"
has out.txt "file: -"

succeeds "$brenna" ui prefs --printer C --host app --ok
has out.txt "document sheet of C (app host): stored to per-job file"
has out.txt "439 = 1"
has out.txt "374 = C:\\Windows\\Temp\\VTF"

succeeds "$brenna" ui prefs --printer C --host none --cancel
has out.txt "closed without storing"

succeeds "$brenna" ui props --printer C --ok
has out.txt "device sheet of C: stored to printer data"
# The device sheet's script reaches the forms through button 1065 as a user
# would; what the forms' OK stored is what brenna printer forms shows.
printf 'click 1065\ndialog 514\nselect 1286 #2\ntype 1010 160\ntab\ntype 1204 Envelopes\nclick 1306\n' \
    > "$work/props-forms.txt"
succeeds "$brenna" ui props --printer C --script "$work/props-forms.txt" --ok
has out.txt "device sheet of C: stored to printer data"
succeeds "$brenna" printer forms --printer C
has out.txt "  Custom3    160.0 x 297.0 mm  named Envelopes"

fails 1 "brenna: ui prefs: no printer 'X' (brenna printer list shows the installed printers)." \
    "$brenna" ui prefs --printer X --ok
fails 1 "brenna: ui prefs: no control of the sheet shows setting 18." "$brenna" ui prefs --printer C 18=1
# A change is made on the control bound to it: the paper on the Basic tab.
succeeds "$brenna" ui prefs --printer C --host app 8=11 12=3 --ok
has out.txt "8 = 11: the DEVMODE"
has out.txt "12 = 3: the DEVMODE"
fails 2 "brenna: ui prefs: there is no host 'web'; the hosts are app, shell and none." \
    "$brenna" ui prefs --printer C --host web

# A job type tried as a new user would: the script fills the secure-print
# dialog its button opens. A filled dialog stores the job type; OK with no
# user id is refused with a warning, and Cancel then puts the job type back:
# the warning shown is the command's one error line and the status is 1.
printf 'click 3833\ndialog 533\ntype 1549 alice\ntype 1550 4321\ntab\nclick 1092\n' > "$work/secure.txt"
succeeds "$brenna" ui prefs --printer C 334=1 --script "$work/secure.txt" --ok
has out.txt "334 = 1: the DEVMODE"
printf 'click 3833\ndialog 533\nclick 1092\nbox ok\nclick 1091\nbox ok\n' > "$work/no-user.txt"
fails 1 "brenna: ui prefs: the sheet refused an entry: Job type cannot be set to Secure print because of these settings: User ID : (none)." \
    "$brenna" ui prefs --printer C 334=1 --script "$work/no-user.txt" --ok
has out.txt "334 = 0: the DEVMODE"
has out.txt "message: Job type cannot be set to Secure print"

succeeds "$brenna" ui prefs --help
has out.txt "--host app"

# brenna ui show --page shows a live tab by its name or index and pictures it;
# a page that is no tab fails with one line.
succeeds "$brenna" ui show --printer C --page graphics --out "$work/graphics.png"
has out.txt "page 3 (graphics) of the document sheet of C shown"
has out.txt "picture: $work/graphics.png"
succeeds "$brenna" ui show --printer C --page 6 --out "$work/device"
has out.txt "page 6 (device-options) of the device sheet of C shown"
fails 1 "brenna: ui show: the sheets of C have no tab 'nope' (brenna ui pages lists them; a sub-dialog opens from its tab)." \
    "$brenna" ui show --printer C --page nope

# A sub-dialog opens from its tab through the tab's sub-dialog action (by its
# descriptor while no control of the tab opens it), is pictured and closed
# with OK or Cancel; a sub-dialog has no Apply. The Basic tab's dialogs go by
# their names: the layout dialog through its button, the job-type dialog of
# a normal job (whose button opens none) by its descriptor.
succeeds "$brenna" ui show --printer C --page layout --ok --out "$work/layout.png"
has out.txt "page 16 of the document sheet of C shown from its tab basic through its button 1352: OK"
has out.txt "changed: none"
has out.txt "picture: $work/layout.png"
succeeds "$brenna" ui show --printer C --page box-print --out "$work/box-print.png"
has out.txt "page 44 of the document sheet of C shown from its tab basic through its descriptor: Cancel"
has out.txt "picture: $work/box-print.png"
succeeds "$brenna" ui show --printer C --page 24
has out.txt "page 24 of the device sheet of C shown from its tab device-settings through its button 1065: Cancel"
# The device tab's own dialogs by name: the forms through button 1065, font
# substitution by its descriptor (no control of the tab opens it); what OK
# stored is what brenna printer forms and fontsub show.
printf 'select 1286 #1\ntype 1010 150\ntab\ntype 1204 Labels\n' > "$work/forms.txt"
succeeds "$brenna" ui show --printer C --page user-forms --script "$work/forms.txt" --ok
has out.txt "page 24 of the device sheet of C shown from its tab device-settings through its button 1065: OK"
succeeds "$brenna" printer forms --printer C
has out.txt "  Custom2    150.0 x 297.0 mm  named Labels"
printf 'select 1223 #0\nselect 1268 Brenna Mono\n' > "$work/fonts.txt"
succeeds "$brenna" ui show --printer C --page font-substitution --script "$work/fonts.txt" --ok
has out.txt "page 23 of the device sheet of C shown from its tab device-settings through its descriptor: OK"
succeeds "$brenna" printer fontsub --printer C
has out.txt "font substitution table of the printer:"
has out.txt "  DejaVu Sans -> Brenna Mono"
fails 1 "brenna: printer fontsub: no printer 'Nobody' (brenna printer list shows the installed printers)." \
    "$brenna" printer fontsub --printer Nobody
fails 2 "brenna: ui show: a sub-dialog has no Apply button; close it with --ok or --cancel." \
    "$brenna" ui show --printer C --page 16 --apply
