#!/bin/bash
# Every command that reads an input file answers one error line and status 1
# for a folder, a missing file and (when the user cannot read it) an unreadable
# one, and never ends in an uncaught exception: model check, dump, session and
# compile, printer add, item get, host parse and host run with its job and its
# --fault script.
# Usage: unreadable_inputs.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
mkdir folder.ddd folder.prn
tail -c +2 "$source_dir/hostmodule/tests/fuzz/pls/plain" > job.prn
printf 'secret' > locked.ddd
chmod 000 locked.ddd
inputs=("folder.ddd|it is a folder" "missing.ddd|no such file")
# A user who may read anything (root) cannot be refused a file.
if ! cat locked.ddd >/dev/null 2>&1; then
    inputs+=("locked.ddd|Permission denied")
fi
for input in "${inputs[@]}"; do
    file=${input%%|*}
    why=${input#*|}
    fails 1 "brenna: model check: cannot read $file: $why" "$brenna" model check "$file"
    fails 1 "brenna: model dump: cannot read $file: $why" "$brenna" model dump "$file"
    fails 1 "brenna: model dump: cannot read $file: $why" "$brenna" model dump --json "$file"
    fails 1 "brenna: model session: cannot read $file: $why" "$brenna" model session "$file"
    fails 1 "brenna: model compile: cannot read $file: $why" "$brenna" model compile "$file" -o out.ddd
    fails 1 "brenna: item: cannot read $file: $why" "$brenna" item get "$file" 7
    fails 1 "brenna: host parse: cannot read $file: $why" "$brenna" host parse "$file" --out pages
    fails 1 "brenna: host run: cannot read $file: $why" "$brenna" host run "$file" --out pages
    fails 1 "brenna: host run: fault script: cannot read $file: $why" \
        "$brenna" host run job.prn --out pages --fault "$file"
done
fails 1 "brenna: printer add: model file: cannot read folder.ddd: it is a folder" \
    "$brenna" printer add --name P --model folder.ddd
fails 1 "brenna: printer add: model file 'missing.ddd' not found" "$brenna" printer add --name P --model missing.ddd
fails 1 "brenna: host parse: cannot read folder.prn: it is a folder" "$brenna" host parse folder.prn --out pages
chmod 600 locked.ddd
