#!/bin/bash
# "brenna host pjl" answers PJL read from standard input through the loaded host
# module: INFO ID names the printer, and after SET COPIES = 3 the INFO VARIABLES
# reply shows COPIES=3 with its range.
# Usage: host_pjl.sh BUILD_DIR BRENNA
set -e
root="$1/host_pjl_root"
brenna=$2

# A fresh system root for this scenario alone.
rm -rf "$root"
"$brenna" root init "$root" >/dev/null

printf '@PJL INFO ID\r\n@PJL SET COPIES = 3\r\n@PJL INFO VARIABLES\r\n' |
    BRENNA_ROOT="$root" "$brenna" host pjl > "$root.out"

grep -q 'Linoria 480(T.B.D.)' "$root.out"
grep -q 'COPIES=3 \[2 RANGE\]' "$root.out"
