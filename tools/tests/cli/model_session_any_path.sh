#!/bin/bash
# "model session FILE" takes a model file anywhere, as "model check" does, not
# only one inside the system root: the sample models in the build folder, one
# with a linked file beside it, and a relative path; the copies it works on do
# not stay in the root. "session" is named in the model usage and the README.
# Usage: model_session_any_path.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" model session "$models/brk2040.ddd"
has out.txt "model: Brenna BR-K2040"
has out.txt "data file: $models/brk2040.ddd"
succeeds "$brenna" model session "$models/brc5150.ddd"
has out.txt "linked file: loaded"
cp "$models/brf300.ddd" here.ddd
succeeds "$brenna" model session here.ddd
has out.txt "model: Brenna BR-F300 Fax"
[ -z "$(find "$BRENNA_ROOT" -name 'brenna-session-*')" ] || die "the session's copy stays in the root"
fails 1 "brenna: model: unknown subcommand 'sessions'" "$brenna" model sessions here.ddd
has err.txt "model session FILE"
has "$source_dir/README.md" "brenna model session "
