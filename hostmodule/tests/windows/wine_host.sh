#!/bin/bash
# The Windows build's host module under Wine against "brenna host run" on Linux.
#   wine_host.sh prefix WORK                  a fresh Wine prefix in WORK/prefix
#   wine_host.sh cleanup WORK                 the prefix removed
#   wine_host.sh linux WORK NATIVE            the job streams and their Linux runs in WORK/linux
#   wine_host.sh compare WORK HOST JOB         JOB through HOST under Wine, compared with its Linux run
#   wine_host.sh refusals WORK HOST OTHER_DLL  the harness refuses a missing DLL, export or job file,
#                                              and gives up on a module left busy, naming the job
# WINE, WINESERVER and WINEPREFIX come from the environment (CTest sets them).
#
# What must be equal: the pages (their lines in pages.txt: job, page, copy,
# side, tray, size; and their PBMs byte for byte, also by the MD5 the harness
# prints), the USTATUS messages in the same order, and the device steps'
# answers. Real time under Wine changes only what the printer's packet log
# holds (the number of status polls while a page prints or a jam clears), so
# the packet logs are not compared.
set -euo pipefail
mode=$1
work=$2
unset DISPLAY WAYLAND_DISPLAY

# The run of each job: its stream, fault script and further options.
job_stream() {
    case $1 in
        sample) echo sample.prn ;;
        collated | jam) echo collated.prn ;;
        duplex) echo duplex.prn ;;
        device) echo "" ;;
        *) echo "no job '$1'" >&2; exit 2 ;;
    esac
}
job_faults() {
    case $1 in
        # A jam at location 5 once the first page has printed, cleared after three status replies.
        jam) echo "jam at=1 count=3 param=5" ;;
        *) echo "" ;;
    esac
}
job_options() {
    case $1 in
        device) echo "--eeprom 0x0100:48 --firmware firmware.bin" ;;
        *) echo "" ;;
    esac
}
jobs="sample collated duplex jam device"

# The arguments of one run in the jobs folder (relative paths, which mean the
# same file to a Windows program started there).
run_args() {
    local job=$1 stream faults
    stream=$(job_stream "$job")
    faults=$(job_faults "$job")
    args=()
    [ -n "$stream" ] && args+=("$stream")
    if [ -n "$faults" ]; then
        printf '%s\n' "$faults" > "$job.faults"
        args+=(--fault "$job.faults")
    fi
    # shellcheck disable=SC2206
    args+=($(job_options "$job"))
}

die() {
    echo "FAILED: $*" >&2
    exit 1
}

# Milliseconds since the epoch, and seconds since such a time as "1.234".
now_ms() { echo $(($(date +%s%N) / 1000000)); }
seconds_since() {
    local ms=$(($(now_ms) - $1))
    printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

case $mode in
prefix | cleanup)
    # A server still up from an earlier run lets go of the old prefix first.
    [ -d "$work/prefix" ] && { WINEPREFIX="$work/prefix" "$WINESERVER" -k 2> /dev/null || true; }
    rm -rf "$work/prefix"
    [ "$mode" = prefix ] || exit 0
    mkdir -p "$work"
    start=$(now_ms)
    WINEPREFIX="$work/prefix" "$WINE" wineboot --init > "$work/wineboot.txt" 2>&1 || {
        cat "$work/wineboot.txt" >&2
        die "wineboot could not make the prefix"
    }
    WINEPREFIX="$work/prefix" "$WINESERVER" -w
    echo "wine prefix made in $(seconds_since "$start") s"
    ;;
linux)
    native=$3
    jobsdir="$work/jobs"
    rm -rf "$jobsdir" "$work/linux"
    mkdir -p "$jobsdir" "$work/linux"
    cd "$jobsdir"
    brenna="$native/tools/brenna"
    export BRENNA_ROOT="$work/linux/root"
    "$brenna" root init "$BRENNA_ROOT" > /dev/null
    "$brenna" printer add --name brk2040 --model "$native/models/brk2040.ddd" > /dev/null
    "$brenna" print --printer brk2040 --sample -o sample.prn > print.txt || { cat print.txt; die "the sample did not print"; }
    "$native/hostmodule/tests/windows/pyx_wine_jobs" . || die "the job writer failed"
    for job in $jobs; do
        run_args "$job"
        "$brenna" host run "${args[@]}" --out "$work/linux/$job" > "$work/linux/$job.txt" 2>&1 || {
            cat "$work/linux/$job.txt"
            die "$job: brenna host run failed on Linux"
        }
        grep -q " 0 printer violation" "$work/linux/$job.txt" || die "$job: printer violations on Linux"
    done
    echo "linux runs: $(cd "$work/linux" && ls -d */ | wc -l) jobs"
    ;;
compare)
    host=$3
    job=$4
    cd "$work/jobs"
    mkdir -p "$work/windows"
    out="$work/windows/$job"
    rm -rf "$out"
    run_args "$job"
    status=0
    start=$(now_ms)
    # The harness lies beside the module, which it loads by name.
    "$WINE" "$host" brennahm.dll "${args[@]}" --out "../windows/$job" > "$out.txt" 2> "$out.err" || status=$?
    took=$(seconds_since "$start")
    cat "$out.txt"
    [ ! -s "$out.err" ] || { cat "$out.err" >&2; }
    [ "$status" = 0 ] || die "$job: the Windows run exited $status"
    grep -q " 0 printer violation" "$out.txt" || die "$job: printer violations under Wine"
    linux="$work/linux/$job"
    if [ "$job" = device ]; then
        diff "$linux/device.txt" "$out/device.txt" || die "$job: the device steps differ"
    else
        diff "$linux/pages.txt" "$out/pages.txt" || die "$job: the printed pages differ"
        [ -s "$out/pages.txt" ] || die "$job: nothing printed"
        (cd "$linux" && md5sum page*.pbm) > "$out.linux.md5"
        (cd "$out" && md5sum page*.pbm) > "$out.windows.md5"
        diff "$out.linux.md5" "$out.windows.md5" || die "$job: the page bitmaps differ"
        # The harness's own digests name the same bitmaps.
        tr -d '\r' < "$out.txt" | sed -n 's/^page [0-9]*: .* -> \(.*\), md5 \([0-9a-f]*\)$/\2  \1/p' > "$out.printed.md5"
        diff "$out.linux.md5" "$out.printed.md5" || die "$job: the harness's digests differ"
    fi
    cmp "$linux/ustatus.raw" "$out/ustatus.raw" || {
        diff "$linux/ustatus.txt" "$out/ustatus.txt" || true
        die "$job: the USTATUS messages differ"
    }
    echo "$job: the same under Wine as on Linux ($(wc -l < "$out/pages.txt") page(s)), ${took} s under Wine"
    ;;
refusals)
    host=$3
    other=$4
    dir="$work/refusals"
    rm -rf "$dir"
    mkdir -p "$dir"
    cd "$dir"
    cp "$host" .
    cp "$(dirname "$host")/brennahm.dll" .
    cp "$other" other.dll
    printf '\033%%-12345X@PJL\r\n' > job.prn
    exe=$(basename "$host")
    # case | arguments | what the one line must say
    cases=("missing DLL|absent.dll job.prn --out o|cannot load absent.dll"
           "missing export|other.dll job.prn --out o|other.dll lacks the export PYX_"
           "unreadable job|brennahm.dll absent.prn --out o|cannot read the job file absent.prn")
    for c in "${cases[@]}"; do
        IFS='|' read -r name arguments message <<< "$c"
        status=0
        # shellcheck disable=SC2086
        "$WINE" "$exe" $arguments > out.txt 2> err.txt || status=$?
        [ "$status" = 2 ] || die "$name: exit status $status, not 2"
        [ "$(wc -l < err.txt)" = 1 ] || { cat err.txt; die "$name: not one line on standard error"; }
        grep -q "$message" err.txt || { cat err.txt; die "$name: the line does not say '$message'"; }
    done
    # A stream that leaves its job open keeps the module busy: the run gives up
    # at its bound and names the job.
    printf '\033%%-12345X@PJL ENTER LANGUAGE=KRDL\r\nA' > open.prn
    status=0
    "$WINE" "$exe" brennahm.dll open.prn --out o --bound 2 > out.txt 2> err.txt || status=$?
    [ "$status" = 1 ] || { cat out.txt err.txt; die "a module left busy: exit status $status, not 1"; }
    grep -q "^job open.prn hung: the module was still busy after 2 s" out.txt ||
        { cat out.txt; die "a module left busy: the run does not name the job"; }
    echo "refusals: ok"
    ;;
*)
    echo "usage: wine_host.sh prefix|cleanup|linux|compare|refusals WORK ..." >&2
    exit 2
    ;;
esac
