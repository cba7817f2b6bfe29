#!/bin/bash
# "printer add" opens the model description as "model check" does and refuses
# a file that does not open, naming its fault, and creates no printer: a linked
# file given as the model, the resource module, a 0-byte file and a truncated
# model. A sound model is added.
# Usage: printer_add_refuses_bad_models.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
: > empty.ddd
head -c 2000 "$models/brk2040.ddd" > trunc.ddd
head -c 100 "$models/brk2040.ddd" > header.ddd
for model in "$models/brc5150x.ddd" "$models/brc5150r.dll" empty.ddd trunc.ddd header.ddd; do
    fails 1 "brenna: printer add: model file '$model' does not open: fault in the " \
        "$brenna" printer add --name Bad --model "$model"
done
succeeds "$brenna" printer list
has out.txt "no printers"
succeeds "$brenna" printer add --name Good --model "$models/brc5150.ddd"
has out.txt "printer 'Good' added"
