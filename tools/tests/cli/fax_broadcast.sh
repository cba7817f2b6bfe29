#!/bin/bash
# "print --fax-list" stores a fax printer's recipients as its "FaxSendList"
# and prints: with the cover sheet on, each recipient gets a spool job of its
# own, each with its job header, the cover file, the pages and the trailer;
# with one job for all (379=1) a single job. "fax list" shows the list stored;
# a list line that cannot be read is named by its number.
# Usage: fax_broadcast.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Fax --model "$models/brf300.ddd"
succeeds "$brenna" fax list --printer Fax --help
fails 1 "brenna: fax list: printer 'Fax' holds no usable fax list" "$brenna" fax list --printer Fax

printf 'Stock|Figures attached.\\nThanks\n# the branches\n0123456|Ann|Sales\n0987654|Bob|Stores\n\n5550100|Cy|Audit\n' >list.txt
# The model's own settings: the paper source of the DEVMODE names the tray.
succeeds "$brenna" print --printer Fax --pages 3 --fax-list list.txt 376=1 -o fax.prn
has out.txt "job 1: 3 pages"
has out.txt "recipient 2"
has out.txt "recipient 3"
for f in fax.prn fax.prn.2 fax.prn.3; do
  head -c 9 "$f" | grep -q "%-12345X" || die "$f does not begin with its job start"
  [ "$(grep -ac 'FAXMODE=SEND' "$f")" = 1 ] || die "$f has not one job header"
  [ "$(grep -ac 'ARAK' "$f")" -ge 1 ] || die "$f has no cover records"
  tail -c 9 "$f" | grep -aq "@PJL EOJ" || die "$f does not end with its trailer"
done
succeeds "$brenna" fax list --printer Fax
has out.txt "3 recipients"
has out.txt "subject: Stock"
has out.txt 'message: Figures attached.\nThanks'
has out.txt "1: number 0987654, prefix 0, name Bob, text Stores"

# One job for all recipients.
succeeds "$brenna" print --printer Fax --pages 3 --fax-list list.txt 376=1 379=1 -o one.prn
has out.txt "job 4: 3 pages"
lacks out.txt "recipient"

# A plain fax job on the model's defaults: its header opens a PJL job that its
# trailer closes, so the printer prints every page and ends the job.
succeeds "$brenna" print --printer Fax --sample -o plain.prn --trace
has out.txt 'KR_SendJobHeader "\x1b%-12345X@PJL JOB MODE=PRINTER\n'
has out.txt 'KR_SendJobTrailer "\x1b%-12345X@PJL EOJ\n"'
has out.txt "job 5: 9 pages"
succeeds "$brenna" host run plain.prn --out plain
has out.txt "9 page(s) printed"
has out.txt "job printed: 9 page(s)"

# A line that cannot be read is named.
printf 'Stock|Message\n0123|Ann\n' >bad.txt
fails 1 'brenna: print: bad.txt: line 2: a recipient is "number|name|text"' "$brenna" print --printer Fax --sample --fax-list bad.txt
printf 'no subject line\n' >bad.txt
fails 1 "brenna: print: bad.txt: line 1: the first line is" "$brenna" print --printer Fax --sample --fax-list bad.txt
echo "fax_broadcast: ok"
