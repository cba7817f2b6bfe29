#!/bin/bash
# "model check" warns about a machine or per-user registry base without its
# trailing backslash (the key names after it would run into it) and still
# passes; the sample models end both with one and give no warning.
# Usage: model_check_registry_bases.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
for model in brk2040 brc5150 brf300; do
    succeeds "$brenna" model check "$models/$model.ddd"
done
sed -e 's/\(machineRegistryBase: "SOFTWARE\\\\Brenna\\\\BR-K2040\)\\\\"/\1"/' \
    -e 's/\(userRegistryBase: "Software\\\\Brenna\\\\BR-K2040\)\\\\"/\1"/' \
    "$source_dir/models/brk2040.yaml" >nobackslash.yaml
has nobackslash.yaml 'machineRegistryBase: "SOFTWARE\\Brenna\\BR-K2040"'
has nobackslash.yaml 'userRegistryBase: "Software\\Brenna\\BR-K2040"'
succeeds "$brenna" model compile nobackslash.yaml -o nobackslash.ddd
run "$brenna" model check nobackslash.ddd
[ "$status" = 0 ] || die "model check failed on a base without a backslash"
has out.txt "records, no fault"
has err.txt 'model check: warning: nobackslash.ddd: the machine registry base "SOFTWARE\Brenna\BR-K2040" does not end with a backslash'
has err.txt 'model check: warning: nobackslash.ddd: the per-user registry base "Software\Brenna\BR-K2040" does not end with a backslash'
