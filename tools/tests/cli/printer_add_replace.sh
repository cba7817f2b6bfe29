#!/bin/bash
# A model file with the name of one an installed printer uses is installed over
# it only with --replace, which names the printers it touches; without it the
# command fails and the working printer keeps its model. A damaged file of that
# name is refused whatever the options.
# Usage: printer_add_replace.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name A --model "$models/brk2040.ddd"
mkdir other
head -c 2000 "$models/brk2040.ddd" > other/brk2040.ddd
fails 1 "brenna: printer add: model file 'other/brk2040.ddd' does not open" \
    "$brenna" printer add --name C --model other/brk2040.ddd --replace
# Another sound model compiled under the same file name.
succeeds "$brenna" model compile "$source_dir/models/brf300.yaml" -o other/brk2040.ddd
fails 1 "brenna: printer add: the driver directory holds another brk2040.ddd, used by printer 'A' (give --replace" \
    "$brenna" printer add --name C --model other/brk2040.ddd
succeeds "$brenna" printer show --printer A
has out.txt "model: Brenna BR-K2040"
succeeds "$brenna" printer add --name C --model other/brk2040.ddd --replace
has out.txt "replaced the model files of printer 'A'"
has out.txt "printer 'C' added"
succeeds "$brenna" printer show --printer A
has out.txt "model: Brenna BR-F300 Fax"
# The same bytes again replace nothing.
succeeds "$brenna" printer add --name D --model other/brk2040.ddd
lacks out.txt "replaced"
