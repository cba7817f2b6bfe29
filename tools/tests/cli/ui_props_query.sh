#!/bin/bash
# On each sample printer the user presses the device options tab's query
# button and OK through "ui props": what "printer query" printed for the same
# device is what the printer's settings then hold; where the query has no
# usable answer, the settings stay as they were. A tray's media is chosen by
# ID=VALUE and a custom media named through a script.
# Usage: ui_props_query.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
mkdir -p "$BRENNA_ROOT/drives/c/brdev"
printf 'page 1\nclick 1749\n' > query.txt

# The value the printer's stored settings give an item (the listing's columns: id in
# five, two spaces, the name in 28, a space), a number or a quoted text; empty when
# not listed.
stored() {
    awk -v id="$1" '$1 == id { line = substr($0, 37); sub(/ \(.*\)$/, "", line); print line }' settings.txt
}

port=1
for model in brc5150 brk2040 brf300; do
    name="P$model"
    succeeds "$brenna" printer add --name "$name" --model "$models/$model.ddd" --port "USB00$port"
    printf 'address 10.1.2.%s\nbool TRAY2 0 1\nbool FINISHER 0 0\ntray 1 1 297000 210000 500 - -\n' "$port" \
        > "$BRENNA_ROOT/drives/c/brdev/USB00$port.txt"
    port=$((port + 1))
    run "$brenna" printer query --printer "$name"
    query_status=$status
    cp out.txt query-$model.txt
    succeeds "$brenna" settings defaults --printer "$name"
    cp out.txt before-$model.txt
    succeeds "$brenna" ui props --printer "$name" --script query.txt --ok
    has out.txt "stored to printer data"
    succeeds "$brenna" settings defaults --printer "$name"
    cp out.txt settings.txt
    if [ "$query_status" != 0 ]; then
        cmp -s before-$model.txt settings.txt ||
            die "$model: a query without an answer changed: $(diff before-$model.txt settings.txt | tr '\n' ' ')"
        continue
    fi
    checked=0
    while read -r kind id rest; do
        want=${rest##*= }
        want=${want%%  from*}
        got=$(stored "$id")
        [ -n "$got" ] || continue
        case "$want" in
        \"*) [ "$got" = "$want" ] || die "$model: $kind $id holds $got, the query printed $want" ;;
        *) [ "$((got))" = "$((want))" ] || die "$model: $kind $id holds $got, the query printed $want" ;;
        esac
        checked=$((checked + 1))
    done < <(grep -E '^(option|tray|address) ' query-$model.txt | sed 's/^address 8209/address 8209 (-)/')
    # The colour sample's rules give two options and its mapping a tray; the settings
    # list each but the tray's width and height.
    least=1
    [ "$model" != brc5150 ] || least=6
    [ "$checked" -ge "$least" ] || die "$model: only $checked of the query's values are listed among the settings"
done

# A tray's media as the user chooses it: its tray picked in the tray list first.
succeeds "$brenna" ui props --printer Pbrc5150 6178=6 --ok
succeeds "$brenna" settings defaults --printer Pbrc5150
cp out.txt settings.txt
[ "$(stored 6178)" = 6 ] || die "the lower tray's media holds $(stored 6178), not 6"
[ "$(stored 8209)" = '""' ] || die "a media changed by hand left the address $(stored 8209)"
# A custom media named as the user types it.
printf 'page 1\nselect 1739 Tray 1\nselect 1741 Custom media 2\ntype 1752 Recycled\n' > name.txt
succeeds "$brenna" ui props --printer Pbrc5150 --script name.txt --ok
succeeds "$brenna" settings defaults --printer Pbrc5150
cp out.txt settings.txt
[ "$(stored 6175)" = 14 ] || die "tray 1's media holds $(stored 6175), not 14"
[ "$(stored 6402)" = '"Recycled"' ] || die "custom media 2 is named $(stored 6402)"
fails 1 "brenna: ui props: no control of the sheet shows setting 6179." \
    "$brenna" ui props --printer Pbrc5150 6179=6 --ok
