#!/bin/bash
# "brenna dl dump" on a job copy: the job header's lines as text from their
# universal exit, one line a display-list command with its offset, characters,
# mnemonic and arguments (image data as its length and checksum), then the
# trailer's lines; by its Windows path inside the root as well. A copy whose
# bytes break off inside a command, or hold an opcode the player does not know,
# gives the lines before it and one error line with the offset, status 1.
# With --store, a page store's work file (two pages the channel wrote, checked
# in beside this script and held equal to the channel's bytes by the dump's
# test): a "page" line a stored page, its records with their links and
# payloads, the commands between them; a damaged record gives the lines before
# it and its offset.
# Usage: dl_dump.sh BUILD_DIR BRENNA
set -e
root="$1/dl_dump_root"
brenna=$2

rm -rf "$root"
"$brenna" root init "$root" >/dev/null
export BRENNA_ROOT="$root"
copy="$root/drives/c/job.vfd"
# Header, a line cap, an RGB solid colour, a 1 x 1 grey image with its data byte,
# a show page, the trailer.
printf '\033%%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=KRDL\r\n' > "$copy"
printf 'AE\002AM\002\004\377\020\040' >> "$copy"
printf 'Cq\000\000\000\000\000\000\000\000\077\200\000\000\000\000\000\000\000\000\000\000\077\200\000\000\000\000\000\000\000\000\000\000\000\001\000\001\001\002\003\001\010\001\000\000\000\001\177' >> "$copy"
printf 'FB\033%%-12345X@PJL EOJ\r\n\033%%-12345X' >> "$copy"

"$brenna" dl dump "$copy" > "$root.out"
cat "$root.out"
grep -q '^00000000  text "\\x1b%-12345X@PJL JOB"$' "$root.out"
grep -q '^00000019  text "@PJL ENTER LANGUAGE=KRDL"$' "$root.out"
grep -q '^00000045  AE LC(I)  2$' "$root.out"
grep -q '^00000048  AM SC(I)  2 4 #ff1020$' "$root.out"
grep -q '^00000055  Cq DI(R)  0 0 m=1,0,0,1,0,0 size=1x1 mask=1 source=2 colour=3 palette=0/0 compression=1 bits=8 inline=1 image=1 <0 bytes 811c9dc5> <1 bytes [0-9a-f]*>$' "$root.out"
grep -q '^00000104  FB SP    $' "$root.out"
grep -q '^00000106  text "\\x1b%-12345X@PJL EOJ"$' "$root.out"
test "$(wc -l < "$root.out")" -eq 8
"$brenna" dl dump 'C:\job.vfd' | cmp - "$root.out"

# Cut inside the image: the lines before it, then the offset of the command.
head -c 80 "$copy" > "$root/drives/c/cut.vfd"
if "$brenna" dl dump "$root/drives/c/cut.vfd" > "$root.cut" 2> "$root.err"; then exit 1; fi
test "$(wc -l < "$root.cut")" -eq 4
grep -q '^brenna: dl dump: .*cut.vfd: offset 55: an invalid opcode or a command cut short (DL_BAD_DATA).$' "$root.err"
test "$(wc -l < "$root.err")" -eq 1
# An opcode no group knows.
printf 'AE\002Az' > "$root/drives/c/bad.vfd"
if "$brenna" dl dump "$root/drives/c/bad.vfd" 2> "$root.err" >/dev/null; then exit 1; fi
grep -q 'offset 3: ' "$root.err"
# A glyph record that claims less than its own head.
printf 'DE\000\000\000\000\000\000\000\000\000\000\000\000\001\000\000\000\004\000\000\000' > "$root/drives/c/glyph.vfd"
if "$brenna" dl dump "$root/drives/c/glyph.vfd" 2> "$root.err" >/dev/null; then exit 1; fi
grep -q 'offset 0: arguments the player refuses (DL_HANDLER_FAILED).$' "$root.err"
# No file, and no arguments.
if "$brenna" dl dump "$root/none.vfd" 2>/dev/null; then exit 1; fi
if "$brenna" dl 2>/dev/null; then exit 1; fi
"$brenna" dl --help | grep -q '^usage: brenna dl dump FILE \[--store\]$'
"$brenna" dl --help | grep -q -- '--store  FILE is a page store'

store="$root/drives/c/VTP1.tmp"
cp "$(dirname "$0")/two_pages.store" "$store"
"$brenna" dl dump "$store" --store > "$root.store"
cat "$root.store"
grep -q '^page 1$' "$root.store"
grep -q '^00000000  record PAGE_SETUP link 69 colour=1 tray=2 paper=9 size=210x297.5 output-paper=9 2100x2970 .* side=1$' "$root.store"
grep -q '^00000064  AE LC(I)  2$' "$root.store"
grep -q '^00000069  record TRANSFORM link 36 1 0 0 -1 2.5 0.5$' "$root.store"
grep -q '^00000113  record END_PAGE link 0$' "$root.store"
grep -q '^page 2$' "$root.store"
grep -q '^00000121  BA IP(I) $' "$root.store"
grep -q '^00000189  record END_PAGE link 0$' "$root.store"
test "$(wc -l < "$root.store")" -eq 13
"$brenna" dl dump --store 'C:\VTP1.tmp' | cmp - "$root.store"
# The transform's tag made unknown: the lines before it, then its offset.
printf '\007' | dd of="$store" bs=1 seek=69 conv=notrunc status=none
if "$brenna" dl dump "$store" --store > "$root.store" 2> "$root.err"; then exit 1; fi
test "$(wc -l < "$root.store")" -eq 4
grep -q '^brenna: dl dump: .*VTP1.tmp: offset 69: a record of an unknown tag.$' "$root.err"
test "$(wc -l < "$root.err")" -eq 1
# The page setup's link leading past the end of the file.
cp "$(dirname "$0")/two_pages.store" "$store"
printf '\377' | dd of="$store" bs=1 seek=6 conv=notrunc status=none
if "$brenna" dl dump "$store" --store 2> "$root.err" >/dev/null; then exit 1; fi
grep -q 'offset 4: a record link that leads past the end of the file.$' "$root.err"
# Without --store the same file is no display list.
if "$brenna" dl dump "$store" 2>/dev/null >/dev/null; then exit 1; fi
echo "dl dump: ok"
