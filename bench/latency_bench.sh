#!/usr/bin/env bash
# How soon the program answers the user with many memos of a user's size, under Xvfb without a window
# manager, in a session bus: the time from the input (sent through XTest by the run's one X event
# listener, bench/probe/x_listener.cpp) until the X server shows the answer, stamped by that
# listener. After start-up (every memo shown): a right-click until the pop-up menu (an
# override-redirect window) is mapped, a drag of a memo until it is moved, a double-click until the
# editor (the window of the editor's title) is mapped, timed from the second press, and 貼り替え
# until the editor is unmapped. During start-up: a right-click on the first memo the moment it is
# mapped, until the pop-up menu is mapped. Medians of RUNS starts at each count. Every start reads the
# same grid of memos (the drag of the one before moved and saved the first). A probe that sees no
# answer within BENCH_PROBE_TIMEOUT milliseconds (60,000 unless set) is counted and printed, and the
# script then ends with status 1: a click that missed its window has measured nothing.
# Usage: bench/latency_bench.sh [path/to/kamiba] [counts, default "1000 10000"] [runs, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_session_bus "$@"
KAMIBA=${1:-build/kamiba}
COUNTS=${2:-"1000 10000"}
RUNS=${3:-7}
[ -x "$KAMIBA" ] || { echo "latency_bench: $KAMIBA is not built" >&2; exit 1; }

trap bench_cleanup EXIT
bench_start_x
bench_listener_start
ESCAPE=65307
MEMO="size=$BENCH_SIZE class=kamiba"
EDITOR="class=kamiba title=$(printf '%s' "かみば　Ver 1.10 For Windows" | sed 's/ /%20/g')"
POPUP="override class=kamiba"
TIMEOUT=${BENCH_PROBE_TIMEOUT:-60000}
MISSED=0

# Asks the listener (the command after FILE) and adds the milliseconds of its answer to FILE, or
# "timeout".
probe() {
    local file=$1 answer
    shift
    answer=$(bench_listener "$@" "timeout=$TIMEOUT")
    if [[ $answer != ms* ]]; then
        echo "latency_bench: no answer to '$*' in round $run at $count memos" >&2
        MISSED=$((MISSED + 1))
    fi
    awk '$1 == "ms" {print $2; next} {print "timeout"}' <<<"$answer" >>"$WORK/$file.txt"
}
median() { grep -v timeout | sort -n | awk '{v[NR] = $1} END {if (NR == 0) print "timeout"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for count in $COUNTS; do
    for f in popup drag open replace early; do : >"$WORK/$f.txt"; done
    for ((run = 1; run <= RUNS; run++)); do
        bench_write_memos "$count"
        bench_listener spawn "$KAMIBA" >/dev/null
        # During start-up: the first memo is answered while the others are still coming.
        bench_listener map 1 $MEMO timeout=60000 >/dev/null
        bench_listener click 40 30 3 >/dev/null
        probe early map 1 $POPUP
        bench_listener key $ESCAPE >/dev/null
        bench_listener map "$count" $MEMO from=spawn timeout=600000 >/dev/null
        bench_listener sleep 1000 >/dev/null
        # After start-up.
        bench_listener click 40 30 3 >/dev/null
        probe popup map 1 $POPUP
        bench_listener key $ESCAPE >/dev/null
        bench_listener sleep 300 >/dev/null
        # The grid's memos start at the top edge (y 0); the first memo's text lies 8 pixels down.
        bench_listener drag 30 8 70 48 >/dev/null
        probe drag moved 1 $MEMO
        bench_listener sleep 300 >/dev/null
        # The second memo of the first row (with one memo, the first where the drag left it); the
        # editor opens over it, its menu bar at its top.
        left=$((BENCH_MEMO_W + 10)) top=0
        ((count > 1)) || { left=40; top=40; }
        bench_listener click "$((left + 50))" "$((top + 8))" 1 2 >/dev/null
        probe open map 1 $EDITOR
        bench_listener sleep 500 >/dev/null
        # 貼り替え is the second item of the editor's menu bar.
        bench_listener click "$((left + 85))" "$((top + 8))" 1 >/dev/null
        probe replace unmap 1 $EDITOR
        bench_listener sleep 300 >/dev/null
        bench_listener stop >/dev/null
    done
    printf '%6d memos (%d rounds): pop-up %s ms, drag %s ms, editor opens %s ms, 貼り替え %s ms; during start-up: pop-up %s ms\n' \
        "$count" "$RUNS" "$(median <"$WORK/popup.txt")" "$(median <"$WORK/drag.txt")" "$(median <"$WORK/open.txt")" \
        "$(median <"$WORK/replace.txt")" "$(median <"$WORK/early.txt")"
done
((MISSED == 0)) || { echo "latency_bench: $MISSED probes saw no answer" >&2; exit 1; }
