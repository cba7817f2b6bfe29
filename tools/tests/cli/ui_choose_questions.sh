#!/bin/bash
# brenna ui choose puts each change through the page engine as a user's
# choice: on the colour sample a right booklet binding asks to make the layout
# a booklet; declined (Cancel) it is refused with one line and status 1 and
# every setting stays as it was, accepted (OK) it changes both settings. An
# equal value changes nothing and asks nothing, a value outside an item's
# choices and an item without a list of values fail; wrong command lines
# answer 2 and the usage gives the statuses.
# Usage: ui_choose_questions.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name C --model "$models/brc5150.ddd"

fails 1 "brenna: ui choose: 322=0 (Booklet binding) is refused; the settings stay as they were." \
    "$brenna" ui choose --printer C 322=0 --decline
has out.txt "322=0 (Booklet binding): class 4"
has out.txt "  question [Printer Settings]:"
has out.txt "    | Setting Booklet binding to Right conflicts with these settings:"
has out.txt "  answer: Cancel"
has out.txt "  no setting changed"
lacks out.txt "  changed "

succeeds "$brenna" ui choose --printer C 322=0
has out.txt "  answer: OK"
has out.txt "  changed 321 (Layout): 0 (Normal) -> 2 (Booklet)"
has out.txt "  changed 322 (Booklet binding): 1 (Left) -> 0 (Right)"
has out.txt "  accepted"

# The value already set asks nothing.
succeeds "$brenna" ui choose --printer C 322=1
has out.txt "  unchanged: the value is already set"
lacks out.txt "question"

# Nothing was stored: the printer's defaults are as before.
succeeds "$brenna" settings defaults --printer C
has out.txt "  322  Booklet binding              1 (Left)"

# The stamp name is a text the sample offers: choosing it names the stamp choice too.
succeeds "$brenna" ui choose --printer C 297=Draft
has out.txt "  changed 297 (Stamp name): \"\" -> \"Draft\""
has out.txt "  changed 298 (stamp choice): \"\" -> \"Draft\""

fails 1 "brenna: ui choose: 322=7 (Booklet binding) cannot be chosen" "$brenna" ui choose --printer C 322=7
fails 1 "brenna: ui choose: 1855=5 (stamp own color) cannot be chosen" "$brenna" ui choose --printer C 1855=5
fails 1 "brenna: ui choose: '322' is not ID=VALUE" "$brenna" ui choose --printer C 322
fails 1 "brenna: ui choose: no printer 'Nobody'" "$brenna" ui choose --printer Nobody 322=0
fails 2 "brenna: ui choose: at least one ID=VALUE is needed." "$brenna" ui choose --printer C
fails 2 "brenna: ui choose: --printer NAME is needed." "$brenna" ui choose 322=0
fails 2 "brenna: ui choose: unknown or incomplete option '--wide'." "$brenna" ui choose --printer C --wide 322=0
succeeds "$brenna" ui --help
has out.txt "brenna ui choose --printer NAME [--inches] [--decline] ID=VALUE..."
has out.txt "exit status: 0 every change accepted or unchanged, 1 one was refused or failed"
