#!/usr/bin/env bash
# Whether a save on a slow disk holds the program up: every fsync of the program waits SLOW_FSYNC_MS
# (3000 unless set; build/bench/libslow_fsync.so through LD_PRELOAD), so a save (the file and its
# folder flushed) lasts twice that. Each round drags a memo, which saves, right-clicks another memo
# half a second later and times the pop-up menu from the right-click until the X server maps it
# (build/bench/event_probe, the pop-up's override-redirect MapNotify), then, once the save is done,
# the same right-click with no save under way, the floor. Medians of ROUNDS rounds, interleaved.
# Usage: bench/save_latency_bench.sh [path/to/kamiba] [memos, default 1000] [rounds, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
COUNT=${2:-1000}
ROUNDS=${3:-7}
BENCH=${BENCH:-build/bench}
PROBE=$BENCH/event_probe
SHIM=$(realpath "$BENCH/libslow_fsync.so")
export SLOW_FSYNC_MS=${SLOW_FSYNC_MS:-3000}
[ -x "$KAMIBA" ] || { echo "save_latency_bench: $KAMIBA is not built" >&2; exit 1; }
[ -x "$PROBE" ] && [ -f "$SHIM" ] || { echo "save_latency_bench: $PROBE or $SHIM is not built" >&2; exit 1; }

source bench/lib.sh
trap bench_cleanup EXIT
bench_start_x
median() { grep -v timeout | bench_median; }
probe() { "$PROBE" "$@" || echo timeout; }

bench_write_memos "$COUNT"
LD_PRELOAD=$SHIM bench_run_app "$KAMIBA"
until [ "$(bench_memos_shown)" -ge "$COUNT" ]; do sleep 0.1; done
sleep 1
# A save lasts two flushes; the round waits for it, and a little more, before the floor's click.
settle=$(awk -v ms="$SLOW_FSYNC_MS" 'BEGIN {printf "%.2f", 2 * ms / 1000 + 0.7}')
: >"$WORK/during.txt"
: >"$WORK/idle.txt"
for ((round = 1; round <= ROUNDS; round++)); do
    # The top memo of the first column goes back and forth between two places, a save each time.
    if ((round % 2)); then from="30 8" to="70 48"; else from="70 48" to="30 8"; fi
    xdotool mousemove $from mousedown 1 mousemove 50 28 mousemove $to mouseup 1
    sleep 0.5
    probe popup 60000 xdotool mousemove 250 30 click 3 >>"$WORK/during.txt"
    xdotool key Escape
    sleep "$settle"
    probe popup 60000 xdotool mousemove 250 30 click 3 >>"$WORK/idle.txt"
    xdotool key Escape
    sleep 0.3
done
bench_stop_app
printf '%d memos, fsync %d ms: pop-up during a save %s ms (%s), without a save %s ms (%s)\n' "$COUNT" \
    "$SLOW_FSYNC_MS" "$(median <"$WORK/during.txt")" "$(tr '\n' ' ' <"$WORK/during.txt" | sed 's/ $//')" \
    "$(median <"$WORK/idle.txt")" "$(tr '\n' ' ' <"$WORK/idle.txt" | sed 's/ $//')"
