#!/bin/bash
# Every command words an error the same way: one line that starts with the
# command's name and ends as a sentence; a printer that is not installed has
# one message everywhere; an id beyond the settings says there is no such
# setting; a file that is not a model description is refused by "printer add"
# in one line; print refuses a value that is not a choice before it prints;
# "host pjl" answers a line that gets no reply with "(no reply)".
# Usage: one_wording.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"

# The one message for a printer that does not exist, in every command that takes one.
nobody="no printer 'Nobody' (brenna printer list shows the installed printers)."
# Each line: the command's name, a colon, the arguments after the name.
while IFS=: read -r name args; do
    # shellcheck disable=SC2086
    fails 1 "brenna: $name: $nobody" "$brenna" $name --printer Nobody $args
done <<'EOF'
printer show:
printer remove:
printer data:
settings defaults:
settings check:7=1
caps:
jobheader:
favourites list:
gdi info:
gdi layout:
colour match:1,2,3
jobs list:
jobs workfiles:
print:--sample
fonts:
fax list:
model session:
EOF
printf 'page\n' > calls.txt
fails 1 "brenna: pdl run: $nobody" "$brenna" pdl run calls.txt --printer Nobody -o job.prn

# Each error line starts with the command's name and ends with a full stop;
# a usage goes on the lines after it.
fails 1 "brenna: jobs save: unknown or missing arguments." "$brenna" jobs save 1
has err.txt "usage: brenna jobs list"
fails 1 "brenna: gdi: unknown or missing arguments." "$brenna" gdi
fails 2 "brenna: print: unknown argument '--frob'." "$brenna" print --frob
fails 2 "brenna: unknown command 'frob' (see 'brenna help')." "$brenna" frob
for args in "jobheader --printer Office 7=3" "caps --printer Office 7=3" "settings check --printer Office 7=3" \
            "printer show --printer Nobody" "model check none.ddd" "host parse none.prn --out pages"; do
    # shellcheck disable=SC2086
    run "$brenna" $args
    [ "$status" != 0 ] || die "'$args' succeeded"
    line=$(head -n 1 err.txt)
    command=$(echo "$args" | cut -d' ' -f1)
    case "$line" in
    "brenna: $command"*.) ;;
    *) die "'$args' gave the error line: $line" ;;
    esac
done

# An id beyond the settings names the setting that does not exist.
fails 1 "brenna: print: there is no setting 99999" "$brenna" print --printer Office --pages 1 -o job.prn 99999=1
fails 1 "brenna: settings check: there is no setting 99999" "$brenna" settings check --printer Office 99999=1
fails 1 "brenna: jobheader: there is no setting 12345" "$brenna" jobheader --printer Office 12345=1

# print names the choices of a refused value and prints nothing.
rm -f job.prn
fails 1 "brenna: print: '3' is not a choice of Orientation: 1 Portrait, 2 Landscape." \
    "$brenna" print --printer Office --pages 1 -o job.prn 7=3
[ ! -e job.prn ] || die "print wrote a job for a refused value"

# printer add of a file that is not a model description: one line, as model check says it.
printf 'hello\n' > hello.ddd
fails 1 "brenna: printer add: model file 'hello.ddd' does not open: fault in the main file at offset" \
    "$brenna" printer add --name Bad --model hello.ddd
# A text file whose bytes where a header names the linked file run across a line break.
{ head -c 170 /dev/zero | tr '\0' a; printf '\n'; head -c 200 /dev/zero | tr '\0' b; } > text.ddd
fails 1 "brenna: printer add: model file 'text.ddd' names a linked file that is not a plain file name." \
    "$brenna" printer add --name Bad --model text.ddd
[ "$(wc -l < err.txt)" = 1 ] || die "printer add gave more than one line for a file that is not a model"
succeeds "$brenna" printer list
lacks out.txt "Bad"

# host pjl gives each line its answer: the reply, or "(no reply)".
printf '@PJL\n@PJL INFO ID\n' | "$brenna" host pjl > out.txt 2> err.txt || die "host pjl failed"
[ "$(head -n 1 out.txt)" = "(no reply)" ] || die "host pjl gave no '(no reply)' for a line without an answer"
[ "$(sed -n 2p out.txt | tr -d "\r")" = "@PJL INFO ID" ] || die "host pjl did not answer the second line with its reply"
