# Shared by the command-line scenarios of this folder; each scenario sources it
# with its own arguments: BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR. It makes the
# scenario's own folder in BUILD_DIR (fresh each run) and works inside it.
set -euo pipefail
work=$1
brenna=$2
models=$3
source_dir=$4
scenario=$(basename "$0" .sh)
dir="$work/$scenario"
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
# A scenario that passed leaves its outputs but not its system root, which holds
# a copy of every installed driver file; a failed one keeps it to be looked at.
trap 'status=$?; [ "$status" != 0 ] || rm -rf "$dir/root"; exit "$status"' EXIT

# Stops the scenario with a message and what the last command printed.
die() {
    echo "FAILED: $*" >&2
    [ -f out.txt ] && { echo "--- standard output:"; cat out.txt; } >&2
    [ -f err.txt ] && { echo "--- standard error:"; cat err.txt; } >&2
    exit 1
}

# Makes a fresh system root in the scenario's folder and points BRENNA_ROOT at it.
fresh_root() {
    "$brenna" root init "$dir/root" >/dev/null
    export BRENNA_ROOT="$dir/root"
}

# run CMD...: runs the command with its output in out.txt and err.txt; the
# exit status in $status.
run() {
    status=0
    "$@" >out.txt 2>err.txt || status=$?
}

# succeeds CMD...: the command exits 0 and writes nothing on standard error.
succeeds() {
    run "$@"
    [ "$status" = 0 ] || die "'$*' exited $status"
    [ ! -s err.txt ] || die "'$*' wrote on standard error"
}

# fails STATUS LINE CMD...: the command exits STATUS and its standard error has
# exactly one "brenna: " line, the first, which begins with LINE (a usage may follow).
fails() {
    local want_status=$1 want=$2
    shift 2
    run "$@"
    [ "$status" = "$want_status" ] || die "'$*' exited $status, not $want_status"
    [ "$(grep -c '^brenna: ' err.txt)" = 1 ] || die "'$*' did not give one error line"
    case "$(head -n 1 err.txt)" in
    "$want"*) ;;
    *) die "'$*' gave the error line: $(head -n 1 err.txt)
wanted it to begin: $want" ;;
    esac
}

# has FILE TEXT: the file holds the text (fixed string).
has() {
    grep -qF -- "$2" "$1" || die "$1 lacks: $2"
}

# lacks FILE TEXT: the file does not hold the text.
lacks() {
    ! grep -qF -- "$2" "$1" || die "$1 holds: $2"
}
