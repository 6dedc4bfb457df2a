#!/usr/bin/env bash
# Start-up with many memos under Xvfb, against a floor: the program and a bare Qt program
# (build/bench/startup_floor) opening the same number of frameless label windows, shown
# without activation as memo windows are, run in turn. For each count: the time from the start until
# every window is mapped (polled with xdotool), the CPU time of the whole run (until half a second
# after that) and the peak memory (bench_measure in bench/lib.sh), their medians and ratios. Then the same at 200 under openbox, when it is installed. Idle
# wake-ups are measured by bench/wakeups_bench.sh.
# Usage: bench/startup_bench.sh [path/to/kamiba] [counts, default "1 50 200 1000"] [runs, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
COUNTS=${2:-"1 50 200 1000"}
RUNS=${3:-5}
FLOOR=${FLOOR:-$(dirname "$KAMIBA")/bench/startup_floor}
[ -x "$KAMIBA" ] || { echo "startup_bench: $KAMIBA is not built" >&2; exit 1; }
[ -x "$FLOOR" ] || { echo "startup_bench: $FLOOR is not built" >&2; exit 1; }

source bench/lib.sh
WM_PID=
cleanup() {
    set +e
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
    bench_cleanup
}
trap cleanup EXIT
bench_start_x

# Runs both programs in turn RUNS times at each count and prints the medians and ratios.
compare() {
    local label=$1 count program floor
    shift
    for count in "$@"; do
        bench_write_memos "$count"
        : >"$WORK/program.txt"
        : >"$WORK/floor.txt"
        for ((run = 1; run <= RUNS; run++)); do
            bench_measure "$count" "$KAMIBA" >>"$WORK/program.txt"
            bench_measure "$count" "$FLOOR" "$count" memo >>"$WORK/floor.txt"
        done
        pt=$(cut -d' ' -f1 "$WORK/program.txt" | bench_median)
        ft=$(cut -d' ' -f1 "$WORK/floor.txt" | bench_median)
        pm=$(cut -d' ' -f2 "$WORK/program.txt" | bench_median)
        fm=$(cut -d' ' -f2 "$WORK/floor.txt" | bench_median)
        pc=$(cut -d' ' -f3 "$WORK/program.txt" | bench_median)
        fc=$(cut -d' ' -f3 "$WORK/floor.txt" | bench_median)
        awk -v l="$label" -v n="$count" -v pt="$pt" -v ft="$ft" -v pm="$pm" -v fm="$fm" -v pc="$pc" -v fc="$fc" 'BEGIN {
            printf "%-8s %5d memos: visible after %6.0f ms (floor %6.0f ms, %.2f x); CPU %6.0f ms (floor %6.0f ms, %.2f x); peak %6.1f MiB (floor %6.1f MiB, %.2f x)\n",
                l, n, pt, ft, pt / ft, pc, fc, pc / (fc > 0 ? fc : 1), pm / 1024, fm / 1024, pm / fm}'
    done
}

compare Xvfb $COUNTS

if command -v openbox >/dev/null; then
    openbox >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    sleep 1
    compare openbox 200
fi
