#!/bin/bash
# "settings defaults" names every setting that a sample model gives a feature,
# on every sample: by the model's feature name where the model has the feature,
# else by the item catalogue's name (12 "dm copies", 264 "page order").
# Usage: settings_defaults_names.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Mono --model "$models/brk2040.ddd"
succeeds "$brenna" printer add --name Colour --model "$models/brc5150.ddd"
succeeds "$brenna" printer add --name Fax --model "$models/brf300.ddd"
featured="7 8 12 13 14 16 18 264 265 270 295 321 322 326 345 410 4098 4101 4103"
for printer in Mono Colour Fax; do
    succeeds "$brenna" settings defaults --printer "$printer"
    for id in $featured; do
        line=$(grep -E "^ *$id  " out.txt) || die "$printer: item $id is not listed"
        name=$(echo "$line" | awk '{print $2}')
        [ "$name" != "-" ] || die "$printer: item $id has no name: $line"
    done
done
# The model's own name comes first; the catalogue names the rest.
succeeds "$brenna" settings defaults --printer Fax
grep -qE "^ +12  dm copies +1$" out.txt || die "the fax sample does not name item 12 from the catalogue"
grep -qE "^ +264  page order " out.txt || die "the fax sample does not name item 264 from the catalogue"
grep -qE "^ +14  Fax resolution " out.txt || die "the fax sample's own feature name is not used"
succeeds "$brenna" settings defaults --printer Mono
grep -qE "^ +264  Page order " out.txt || die "the monochrome sample's own feature name is not used"
