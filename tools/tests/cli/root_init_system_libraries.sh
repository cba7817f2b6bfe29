#!/bin/bash
# "root init" puts Windows' own libraries that load by name (compstui.dll) into
# the new root's system folder, and a root made again keeps the one it has.
# Usage: root_init_system_libraries.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
library="$dir/root/drives/c/Windows/System32/compstui.dll"
[ -s "$library" ] || die "root init left no compstui.dll in the system folder"
before=$(stat -c %i "$library")
"$brenna" root init "$dir/root" >/dev/null || die "root init of an existing root failed"
[ "$(stat -c %i "$library")" = "$before" ] || die "root init made again wrote over the loaded library"
