#!/usr/bin/env bash
# Start-up with many memos under Xvfb, against a floor: the program and a bare Qt program
# (build/bench/startup_floor) opening the same number of frameless label windows of a
# user's memo size (240 x 160), shown without activation as memo windows are, interleaved run by run
# in one session bus. Every figure is stamped by the one X event listener of the run
# (bench/probe/x_listener.cpp, started before the programs): the time from the fork until the last
# window of the count is mapped, the CPU time of all the program's threads until then and of the
# whole run (until half a second after), and the peak memory; medians and ratios. Then the same
# under openbox. Idle wake-ups are measured by bench/wakeups_bench.sh.
# Usage: bench/startup_bench.sh [path/to/kamiba] [counts, default "1 50 200 1000"] [runs, default 7]
#        [window managers, default "none openbox"]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_session_bus "$@"
KAMIBA=${1:-build/kamiba}
COUNTS=${2:-"1 50 200 1000"}
RUNS=${3:-7}
WMS=${4:-"none openbox"}
FLOOR=${FLOOR:-$(dirname "$KAMIBA")/bench/startup_floor}
[ -x "$KAMIBA" ] || { echo "startup_bench: $KAMIBA is not built" >&2; exit 1; }
[ -x "$FLOOR" ] || { echo "startup_bench: $FLOOR is not built" >&2; exit 1; }

WM_PID=
cleanup() {
    set +e
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
    bench_cleanup
}
trap cleanup EXIT
bench_start_x
bench_listener_start

# Runs both programs in turn RUNS times at each count and prints the medians and ratios.
compare() {
    local label=$1 count run
    shift
    for count in "$@"; do
        bench_write_memos "$count"
        : >"$WORK/program.txt"
        : >"$WORK/floor.txt"
        for ((run = 1; run <= RUNS; run++)); do
            bench_measure "$count" kamiba "$KAMIBA" >>"$WORK/program.txt"
            bench_measure "$count" kamiba-floor "$FLOOR" "$count" memo "$BENCH_MEMO_W" "$BENCH_MEMO_H" >>"$WORK/floor.txt"
        done
        local f p=() l=()
        for f in 1 2 3 4; do
            p+=("$(cut -d' ' -f$f "$WORK/program.txt" | bench_median)")
            l+=("$(cut -d' ' -f$f "$WORK/floor.txt" | bench_median)")
        done
        awk -v l="$label" -v n="$count" -v r="$RUNS" -v pt="${p[0]}" -v ft="${l[0]}" -v pm="${p[1]}" -v fm="${l[1]}" \
            -v pc="${p[2]}" -v fc="${l[2]}" -v pv="${p[3]}" -v fv="${l[3]}" 'BEGIN {
            printf "%-8s %5d memos (%d rounds): visible %7.1f ms (floor %7.1f, %.2f x); CPU to visible %7.1f ms (floor %7.1f, %.2f x); CPU of the run %7.1f ms (floor %7.1f, %.2f x); peak %6.1f MiB (floor %6.1f, %.2f x)\n",
                l, n, r, pt, ft, pt / ft, pv, fv, pv / (fv > 0 ? fv : 1), pc, fc, pc / (fc > 0 ? fc : 1), pm / 1024, fm / 1024, pm / fm}'
    done
}

for wm in $WMS; do
    if [ "$wm" = openbox ]; then
        command -v openbox >/dev/null || continue
        HOME="$WORK" openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
        WM_PID=$!
        e2e_wait_for_wm || { cat "$WORK/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }
        compare openbox $COUNTS
        kill "$WM_PID"
        wait "$WM_PID" 2>/dev/null || true
        WM_PID=
    else
        compare Xvfb $COUNTS
    fi
done
