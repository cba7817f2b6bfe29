#!/bin/bash
# The README's hand-run example runs as written: each of its command lines,
# with the build's command and models for build/demo's and the scenario's
# folder for /tmp, succeeds, and the job copy it dumps is where "print" said.
# Usage: readme_hand_run.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
readme="$source_dir/README.md"
# The indented block after the line that introduces the example.
awk '/^A job of your own goes the same road by hand/ { found = 1; next }
     found && /^    / { print substr($0, 5); block = 1; next }
     block { exit }' "$readme" > example.sh
[ "$(wc -l < example.sh)" -ge 8 ] || die "the README's hand-run example is not found"
grep -q '^export PATH=\$PWD/build/demo/tools:\$PATH$' example.sh || die "the example does not put the command on PATH"
tools=$(dirname "$brenna")
sed -e "s|^export PATH=\\\$PWD/build/demo/tools:|export PATH=$tools:|" -e "s|build/demo/models|$models|g" \
    -e "s|/tmp/brenna-root|$dir/brenna-root|g" example.sh > run.sh
status=0
(set -euo pipefail; source ./run.sh) > out.txt 2> err.txt || status=$?
[ "$status" = 0 ] || die "the README's example failed (status $status)"
has out.txt "job 2: its job copy is C:\\my.txt-2.vfd (brenna dl dump shows it)"
has out.txt "job printed: 1 page(s)"
grep -q $'^1\tOffice\tmy.txt\t' out.txt || die "the example's job is not named my.txt"
echo "readme_hand_run: ok"
