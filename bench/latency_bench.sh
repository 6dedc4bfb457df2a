#!/usr/bin/env bash
# How soon the program answers the user with many memos, under Xvfb without a window manager: the
# time from the input (sent with xdotool through XTest) until the X server shows the answer, timed by
# build/bench/event_probe. After start-up (every memo shown): a right-click until the pop-up menu
# is mapped, a drag of a memo until it is moved, a double-click until the editor is mapped, and
# 貼り替え until the editor is unmapped. During start-up: a right-click on the first memo as soon as
# it is shown, until the pop-up menu is mapped. Medians of RUNS starts at each count.
# Usage: bench/latency_bench.sh [path/to/kamiba] [counts, default "1000 10000"] [runs, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
COUNTS=${2:-"1000 10000"}
RUNS=${3:-3}
PROBE=${PROBE:-$(dirname "$KAMIBA")/bench/event_probe}
[ -x "$KAMIBA" ] || { echo "latency_bench: $KAMIBA is not built" >&2; exit 1; }
[ -x "$PROBE" ] || { echo "latency_bench: $PROBE is not built" >&2; exit 1; }

source bench/lib.sh
trap bench_cleanup EXIT
bench_start_x

wait_visible() {  # count, timeout in seconds
    local until=$(($(date +%s) + $2))
    until [ "$(bench_memos_shown)" -ge "$1" ]; do
        (($(date +%s) < until)) || { echo "latency_bench: fewer than $1 memos after $2 s" >&2; exit 1; }
        sleep 0.05
    done
}
# The window under the pointer at pixel x y (the top one of the memos the grid piles up there).
window_at() { xdotool mousemove --sync "$1" "$2"; xdotool getmouselocation --shell | sed -n "s/^WINDOW=//p"; }
probe() { "$PROBE" "$@" || true; }
median() { grep -v timeout | sort -n | awk '{v[NR] = $1} END {if (NR == 0) print "timeout"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for count in $COUNTS; do
    bench_write_memos "$count"
    : >"$WORK/popup.txt"; : >"$WORK/drag.txt"; : >"$WORK/open.txt"; : >"$WORK/replace.txt"; : >"$WORK/early.txt"
    for ((run = 1; run <= RUNS; run++)); do
        # During start-up: the first memo is answered while the others are still coming.
        bench_run_app "$KAMIBA"
        wait_visible 1 60
        probe popup 60000 xdotool mousemove 40 30 click 3 >>"$WORK/early.txt"
        xdotool key Escape
        wait_visible "$count" 600
        sleep 1
        # After start-up.
        probe popup 60000 xdotool mousemove 40 30 click 3 >>"$WORK/popup.txt"
        probe unmap 60000 xdotool key Escape >/dev/null
        sleep 0.3
        # Memos of the grid start at the top edge in the first row (y 0): a point 8 pixels down lies in
        # the text of the top one of them.
        memo=$(window_at 30 8)
        probe moved "$memo" 60000 xdotool mousemove 30 8 mousedown 1 mousemove 50 28 mousemove 70 48 mouseup 1 \
            >>"$WORK/drag.txt"
        sleep 0.3
        probe map 60000 xdotool mousemove 220 8 click --repeat 2 --delay 80 1 >>"$WORK/open.txt"
        sleep 0.5
        # 貼り替え is the second item of the menu bar of the editor lying over the memo at 160 0.
        probe unmap 60000 xdotool mousemove 230 10 click 1 >>"$WORK/replace.txt"
        sleep 0.3
        bench_stop_app
    done
    printf '%6d memos: pop-up %s ms, drag %s ms, editor opens %s ms, 貼り替え %s ms; during start-up: pop-up %s ms\n' \
        "$count" "$(median <"$WORK/popup.txt")" "$(median <"$WORK/drag.txt")" "$(median <"$WORK/open.txt")" \
        "$(median <"$WORK/replace.txt")" "$(median <"$WORK/early.txt")"
done
