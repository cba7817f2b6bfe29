#!/bin/bash
# A job's document is named by what was printed; "jobs remove" and "jobs
# purge" delete jobs with the spooler's own call, also those of a printer
# that was removed, and "printer remove" says how many jobs stay listed for it.
# Usage: jobs_remove_purge.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"
succeeds "$brenna" printer add --name Other --model "$models/brk2040.ddd"
printf 'page\nRectangle 100 100 500 500\n' > x.txt
succeeds "$brenna" print --printer Office --draw x.txt
succeeds "$brenna" print --printer Office --emf "$source_dir/tools/tests/emf/letter.emf"
succeeds "$brenna" print --printer Office --sample --first 1
succeeds "$brenna" print --printer Other --pages 2
succeeds "$brenna" jobs list
for line in $'1\tOffice\tx.txt\t' $'2\tOffice\tletter.emf\t' $'3\tOffice\tsample document\t' $'4\tOther\t2 plain page(s)\t'; do
    has out.txt "$line"
done

succeeds "$brenna" jobs remove 1
has out.txt "job 1 removed (\"x.txt\" on printer 'Office', completed)"
succeeds "$brenna" jobs list
lacks out.txt "x.txt"
fails 1 "brenna: jobs remove: no job 1 (brenna jobs list shows the jobs)" "$brenna" jobs remove 1
fails 1 "brenna: jobs remove: 'x' is not a job id" "$brenna" jobs remove x
fails 1 "brenna: jobs remove: give one job id" "$brenna" jobs remove

# The removed printer's jobs stay listed, and are still cleared by its name.
succeeds "$brenna" printer remove --printer Office
has out.txt "printer 'Office' removed; 2 job(s) of it remain listed (brenna jobs purge --printer Office removes them)"
succeeds "$brenna" jobs purge --printer Office
has out.txt "2 job(s) of printer 'Office' removed"
succeeds "$brenna" jobs list
lacks out.txt "Office"
has out.txt "Other"
succeeds "$brenna" printer remove --printer Other
has out.txt "printer 'Other' removed; 1 job(s) of it remain listed"
succeeds "$brenna" jobs purge
has out.txt "1 job(s) removed"
succeeds "$brenna" jobs list
[ "$(wc -l < out.txt)" = 1 ] || die "jobs are left after the purge"
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"
succeeds "$brenna" printer remove --printer Office
has out.txt "printer 'Office' removed; no job of it remains listed"
fails 1 "brenna: jobs purge: unknown, repeated or incomplete argument '--frob'" "$brenna" jobs purge --frob
succeeds "$brenna" jobs remove --help
has out.txt "jobs remove ID"
has out.txt "jobs purge [--printer NAME]"
echo "jobs_remove_purge: ok"
