#!/usr/bin/env bash
# Start-up with many memos under Xvfb, against a floor: the program and a bare Qt program
# (build/bench/startup_floor) opening the same number of frameless Qt::Tool label windows, shown
# without activation as memo windows are, run in turn. For each count: the time from the start until
# every window is mapped (polled with xdotool), the CPU time of the whole run (until half a second
# after that) and the peak memory (/usr/bin/time -v), their medians and ratios. Then the same at 200 under openbox, when it is installed. Idle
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
TIME_PID=
# Ends the program that /usr/bin/time runs (its one child), so that time reports.
stop_program() {
    local child
    child=$(pgrep -P "$TIME_PID" || true)
    [ -n "$child" ] && kill -TERM "$child" 2>/dev/null
    wait "$TIME_PID" 2>/dev/null || true
    TIME_PID=
}
cleanup() {
    set +e
    [ -n "$TIME_PID" ] && stop_program
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
    bench_stop_x
}
trap cleanup EXIT
bench_start_x

visible() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }

# One start: prints "milliseconds KiB" for the time until COUNT windows of the program are mapped.
measure() {
    local count=$1
    shift
    local start end rss pid=
    start=$(date +%s%N)
    /usr/bin/time -v "$@" >"$WORK/out.log" 2>"$WORK/time.log" &
    TIME_PID=$!
    until [ -n "$pid" ] && [ "$(visible "$pid")" -ge "$count" ]; do
        [ -n "$pid" ] || pid=$(pgrep -P "$TIME_PID" || true)
        if ! kill -0 "$TIME_PID" 2>/dev/null; then
            echo "startup_bench: $1 ended" >&2
            cat "$WORK/out.log" "$WORK/time.log" >&2
            exit 1
        fi
        if (($(date +%s%N) - start > 120000000000)); then
            echo "startup_bench: not all windows appeared within 120 s" >&2
            exit 1
        fi
        sleep 0.01
    done
    end=$(date +%s%N)
    sleep 0.5
    stop_program
    rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$WORK/time.log")
    cpu=$(awk -F: '/User time|System time/ {s += $2} END {printf "%d", s * 1000}' "$WORK/time.log")
    echo "$(((end - start) / 1000000)) $rss $cpu"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Runs both programs in turn RUNS times at each count and prints the medians and ratios.
compare() {
    local label=$1 count program floor
    shift
    for count in "$@"; do
        bench_write_memos "$count"
        : >"$WORK/program.txt"
        : >"$WORK/floor.txt"
        for ((run = 1; run <= RUNS; run++)); do
            measure "$count" "$KAMIBA" >>"$WORK/program.txt"
            measure "$count" "$FLOOR" "$count" tool >>"$WORK/floor.txt"
        done
        pt=$(cut -d' ' -f1 "$WORK/program.txt" | median)
        ft=$(cut -d' ' -f1 "$WORK/floor.txt" | median)
        pm=$(cut -d' ' -f2 "$WORK/program.txt" | median)
        fm=$(cut -d' ' -f2 "$WORK/floor.txt" | median)
        pc=$(cut -d' ' -f3 "$WORK/program.txt" | median)
        fc=$(cut -d' ' -f3 "$WORK/floor.txt" | median)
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
