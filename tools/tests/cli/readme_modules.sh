#!/bin/bash
# The README describes a module as working only once it exports its entry
# points: for each built module that exports none, the README says it is not
# built yet, and the README names every module the build makes.
# Usage: readme_modules.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
readme="$source_dir/README.md"
driver="$models/../driver"
command -v nm >/dev/null || { echo "nm is missing: the exports cannot be read"; exit 1; }
for module in brennaui brennagr brennahm; do
    [ -f "$driver/$module.dll" ] || die "$module.dll is not built in $driver"
    has "$readme" "\`$module\`"
    exports=$(nm -D --defined-only "$driver/$module.dll" | awk '$2 == "T"' | wc -l)
    if [ "$exports" = 0 ]; then
        grep -q "\`$module\`.*not built yet" "$readme" ||
            die "the README does not say that $module (no exports) is not built yet"
    else
        ! grep -q "\`$module\`[^.]*not built yet" "$readme" || die "the README calls $module unbuilt, but it exports $exports"
    fi
done
