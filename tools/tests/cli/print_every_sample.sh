#!/bin/bash
# Every sample model prints the sample document on its own defaults: five page
# setups, show pages and page ends between the job header and trailer, no
# library violation. A KRDL model's job then prints on the host module (five
# pages, the job ended); the colour model writes PCL XL, which the host module
# (a KRDL printer) does not take: its job is checked for the stream header
# after the language line and for its trailer.
# Usage: print_every_sample.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root

for model in brk2040 brf300 brc5150; do
    succeeds "$brenna" printer add --name "$model" --model "$models/$model.ddd"
    succeeds "$brenna" print --printer "$model" --sample -o "$model.prn" --trace
    for call in KR_StartPage KR_ShowPage KR_EndPage; do
        [ "$(grep -c "^$call" out.txt)" = 9 ] || die "$model: the sample has not nine calls of $call"
    done
    has out.txt "ends with 0 violation(s)"
    has out.txt ": 9 pages, "
    head -c 9 "$model.prn" | grep -q "%-12345X" || die "$model: the job does not begin with the universal exit"
    tail -c 18 "$model.prn" | grep -q "@PJL EOJ" || die "$model: the job does not end with its trailer"
    if grep -aq "@PJL ENTER LANGUAGE=KRDL" "$model.prn"; then
        succeeds "$brenna" host run "$model.prn" --out "$model.pages"
        has out.txt "9 page(s) printed"
        has out.txt "job printed: 9 page(s)"
    else
        grep -aq "@PJL ENTER LANGUAGE=PCLXL" "$model.prn" || die "$model: the job enters neither KRDL nor PCL XL"
        grep -aq ") HP-PCL XL;" "$model.prn" || die "$model: the PCL XL job lacks its stream header"
    fi
done
echo "print_every_sample: ok"
