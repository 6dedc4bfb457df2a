#!/usr/bin/env bash
# Start-up with very many memos, under Xvfb without a window manager: the time until the first memo
# is mapped, a right-click on it answered while the others still come (its pop-up menu mapped,
# timed by build/bench/event_probe, every INTERVAL seconds), the time until COUNT memo windows exist
# (or how many exist when LIMIT seconds have passed), the peak memory of the program and of the X
# server, and what the program printed on its standard error (Qt's shared-memory and xcb warnings).
# One run of each count; it needs some GB of memory at 100,000 (the X server keeps every window).
# Usage: bench/many_memos_bench.sh [path/to/kamiba] [counts, default "100000"] [limit s, default 600]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
COUNTS=${2:-100000}
LIMIT=${3:-600}
INTERVAL=${INTERVAL:-10}
PROBE=${PROBE:-$(dirname "$KAMIBA")/bench/event_probe}
[ -x "$KAMIBA" ] || { echo "many_memos_bench: $KAMIBA is not built" >&2; exit 1; }
[ -x "$PROBE" ] || { echo "many_memos_bench: $PROBE is not built" >&2; exit 1; }

source bench/lib.sh
trap bench_cleanup EXIT
bench_start_x

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The windows on the root (one query, unlike a search through them all): the memos made so far.
windows() { xwininfo -root -children 2>/dev/null | grep -c '"kamiba memo"' || true; }
peak_kib() { awk '/VmHWM/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }

for count in $COUNTS; do
    bench_write_memos "$count"
    start=$(now_ms)
    bench_run_app "$KAMIBA"
    until [ "$(bench_memos_shown)" -gt 0 ]; do
        kill -0 "$BENCH_APP" 2>/dev/null || { echo "many_memos_bench: the program ended" >&2; cat "$WORK/kamiba.log" >&2; exit 1; }
        sleep 0.01
    done
    first=$(($(now_ms) - start))
    popups=()
    made=0
    next_probe=0
    while :; do
        kill -0 "$BENCH_APP" 2>/dev/null || { echo "many_memos_bench: the program ended after $made memos" >&2; break; }
        made=$(windows)
        elapsed=$(($(now_ms) - start))
        [ "$made" -ge "$count" ] && break
        ((elapsed < LIMIT * 1000)) || break
        if ((elapsed >= next_probe)); then
            popups+=("$( ("$PROBE" popup 60000 xdotool mousemove 40 30 click 3 || true) | tr -d '\n')@$((elapsed / 1000))s")
            xdotool key Escape
            next_probe=$((elapsed + INTERVAL * 1000))
        fi
        sleep 0.5
    done
    all=$(($(now_ms) - start))
    app_kib=$(peak_kib "$BENCH_APP")
    x_kib=$(peak_kib "$XVFB_PID")
    alive=yes
    kill -0 "$BENCH_APP" 2>/dev/null || alive=no
    printf '%6d memos: first shown %d ms, %d windows made in %d ms; peak RSS %d MiB, X server %d MiB; still running: %s\n' \
        "$count" "$first" "$made" "$all" $((app_kib / 1024)) $((x_kib / 1024)) "$alive"
    echo "        pop-up during start-up (ms @ time): ${popups[*]:-none}"
    echo "        standard error: $(wc -l <"$WORK/kamiba.log") lines; the most frequent:"
    sed -E 's/[0-9]+/N/g' "$WORK/kamiba.log" | sort | uniq -c | sort -rn | head -n 5 | sed 's/^/          /'
    bench_stop_app
    # A new server for the next count: the last one may hold on to what the program had.
    bench_restart_x
done
