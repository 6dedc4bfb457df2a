#!/usr/bin/env bash
# The drag's end: from the mouse release (the X server's raw input event) until the settings file is
# renamed into place (inotify), against the floor, a write of the same bytes as durable as the save
# until its rename (build/bench/drag_end_probe times both). Each round drags (at a hand's pace) the top memo of the
# first column back or forth, then writes the floor; ROUNDS rounds interleaved, medians. The folder
# is $DRAG_DIR (for example /dev/shm for tmpfs), else the benchmark's work folder.
# Usage: bench/drag_end_bench.sh [path/to/kamiba] [counts, default "1000 10000"] [rounds, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
COUNTS=${2:-"1000 10000"}
ROUNDS=${3:-7}
PROBE=${PROBE:-$(dirname "$KAMIBA")/bench/drag_end_probe}
[ -x "$KAMIBA" ] || { echo "drag_end_bench: $KAMIBA is not built" >&2; exit 1; }
[ -x "$PROBE" ] || PROBE=build/bench/drag_end_probe
[ -x "$PROBE" ] || { echo "drag_end_bench: $PROBE is not built" >&2; exit 1; }

source bench/lib.sh
trap 'bench_cleanup; [ -n "${FOLDER:-}" ] && rm -rf "$FOLDER"' EXIT
bench_start_x
FOLDER=$(mktemp -d "${DRAG_DIR:-$WORK}/kamiba-drag.XXXXXX")
INI="$FOLDER/KAMIBA.INI"
export KAMIBA_INI="$INI"
median() { grep -v timeout | bench_median || echo none; }

for count in $COUNTS; do
    bench_write_memos "$count"
    bench_run_app "$KAMIBA"
    until [ "$(bench_memos_shown)" -ge "$count" ]; do sleep 0.1; done
    sleep 1
    : >"$WORK/drag.txt"
    : >"$WORK/floor.txt"
    for ((round = 1; round <= ROUNDS; round++)); do
        if ((round % 2)); then from="30 8" to="70 48"; else from="70 48" to="30 8"; fi
        # A drag as a hand makes it: a press, a move a moment later, a release after a pause.
        "$PROBE" drag "$INI" 10000 xdotool mousemove $from mousedown 1 sleep 0.15 mousemove 50 28 mousemove $to \
            sleep 0.1 mouseup 1 \
            >>"$WORK/drag.txt" || true
        sleep 0.5
        "$PROBE" floor "$INI" >>"$WORK/floor.txt"
        sleep 0.2
    done
    bench_stop_app
    d=$(median <"$WORK/drag.txt")
    f=$(median <"$WORK/floor.txt")
    printf '%6d memos (%s): release -> renamed file %s ms, floor %s ms, ratio %s  [drag: %s]\n' "$count" \
        "$(stat -f -c %T "$FOLDER")" "$d" "$f" "$(awk -v d="$d" -v f="$f" 'BEGIN {printf "%.2f", d / f}')" \
        "$(tr '\n' ' ' <"$WORK/drag.txt" | sed 's/ $//')"
done
