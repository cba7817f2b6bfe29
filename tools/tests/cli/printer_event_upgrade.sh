#!/bin/bash
# "printer event" tells a printer's configuration module what the spooler
# tells it (initialize, add-link) and "printer upgrade" runs the migration of a
# new driver version: stored settings a test damaged are rebuilt, an unknown
# printer or event fails with one line.
# Usage: printer_event_upgrade.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"
succeeds "$brenna" printer data --printer Office
has out.txt "  PRNID "
has out.txt "KDEV001(version 0x5040, 3816 bytes)"
succeeds "$brenna" printer event --printer Office initialize
has out.txt "Office: initialize told"
succeeds "$brenna" printer event --printer Office add-link
succeeds "$brenna" printer upgrade --printer Office
has out.txt "Office: stored settings migrated"
succeeds "$brenna" printer data --printer Office
has out.txt "KDEV001(version 0x5040, 3816 bytes)"
fails 1 "brenna: printer event: no printer 'Nobody'" "$brenna" printer event --printer Nobody initialize
fails 1 "brenna: printer upgrade: no printer 'Nobody'" "$brenna" printer upgrade --printer Nobody
fails 1 "brenna: printer event: unknown event 'reboot' (initialize or add-link)" \
    "$brenna" printer event --printer Office reboot
fails 1 "brenna: printer event: unknown or missing arguments." "$brenna" printer event Office
