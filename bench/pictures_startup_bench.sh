#!/usr/bin/env bash
# Start-up with pictures under Xvfb in a session bus, memos of a user's size, against the same memos
# without pictures, run in turn: the time until every memo is mapped (stamped by the run's X event
# listener, bench/probe/x_listener.cpp), the time until the last memo's picture is drawn (a pixel of
# it read with import after the maps: X gives no event for drawing), the CPU time and the peak
# memory, medians and their ratios (a drawn time of 0 is not measured). Three cases:
#   bitmaps  200 memos, each its own 2000 x 1500 24-bit bitmap (9 MB), against 200 plain memos;
#   huge     300 memos, each its own 1 KB run-length bitmap of 8192 x 8192, against 300 plain ones;
#   worst    one memo for each of the worst pictures of the loader tests (an icon of 2,000 huge
#            entries, metafiles of frame-wide raster operations, ...), against one plain memo.
# Usage: bench/pictures_startup_bench.sh [path/to/kamiba] [runs, default 7] [cases, default all]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_session_bus "$@"
KAMIBA=${1:-build/kamiba}
RUNS=${2:-7}
CASES=${3:-"bitmaps huge worst"}
HOSTILE=${HOSTILE:-$(dirname "$KAMIBA")/tests/e2e/kamiba_hostile_pictures}
[ -x "$KAMIBA" ] || { echo "pictures_startup_bench: $KAMIBA is not built" >&2; exit 1; }
# The files are written by the generator of the end-to-end tests.
[ -x "$HOSTILE" ] || { echo "pictures_startup_bench: $HOSTILE is not built" >&2; exit 1; }

trap bench_cleanup EXIT
bench_start_x
bench_listener_start

# COUNT memos of a user's size in the grid of bench/lib.sh, the picture of memo i being the i-th
# line of $WORK/list (none when there is no list).
write_memos() { bench_write_memos "$1" "$([ -f "$WORK/list" ] && echo "$WORK/list" || echo /dev/null)"; }

# The last memo's picture is drawn when a pixel of its text area is neither its own colour nor the
# black of a window not drawn yet.
LAST_X=0 LAST_Y=0
picture_drawn() {
    local c
    c=$(import -window root -crop "1x1+$LAST_X+$LAST_Y" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}')
    [ -n "$c" ] && [ "$c" != "#FFFF80" ] && [ "$c" != "#000000" ]
}

# Runs the program with the pictures and without, in turn; prints medians and ratios.
compare() {
    local label=$1 count=$2 drawn=${3:-1} run
    local last=$((count - 1))
    local columns=$((1920 / (BENCH_MEMO_W + 10))) rows=$((1100 / (BENCH_MEMO_H + 10)))
    LAST_X=$(((last % columns) * (BENCH_MEMO_W + 10) + BENCH_MEMO_W / 2))
    LAST_Y=$((((last / columns) % rows) * (BENCH_MEMO_H + 10) + BENCH_MEMO_H / 2))
    : >"$WORK/with.txt"
    : >"$WORK/without.txt"
    : >"$WORK/drawn.txt"
    for ((run = 1; run <= RUNS; run++)); do
        write_memos "$count"
        BENCH_SETTLE=3 bench_measure "$count" kamiba "$KAMIBA" >>"$WORK/with.txt"
        if ((drawn)); then
            BENCH_READY=picture_drawn BENCH_SETTLE=0 bench_measure "$count" kamiba "$KAMIBA" >>"$WORK/drawn.txt"
        else
            echo 0 >>"$WORK/drawn.txt"
        fi
        mv "$WORK/list" "$WORK/list.keep"
        write_memos "$count"
        BENCH_SETTLE=3 bench_measure "$count" kamiba "$KAMIBA" >>"$WORK/without.txt"
        mv "$WORK/list.keep" "$WORK/list"
    done
    local wt pt dt wm pm wc pc
    wc=$(cut -d' ' -f3 "$WORK/with.txt" | bench_median)
    pc=$(cut -d' ' -f3 "$WORK/without.txt" | bench_median)
    wt=$(cut -d' ' -f1 "$WORK/with.txt" | bench_median)
    pt=$(cut -d' ' -f1 "$WORK/without.txt" | bench_median)
    dt=$(cut -d' ' -f1 "$WORK/drawn.txt" | bench_median)
    wm=$(cut -d' ' -f2 "$WORK/with.txt" | bench_median)
    pm=$(cut -d' ' -f2 "$WORK/without.txt" | bench_median)
    awk -v l="$label" -v n="$count" -v r="$RUNS" -v wt="$wt" -v pt="$pt" -v dt="$dt" -v wm="$wm" -v pm="$pm" -v wc="$wc" -v pc="$pc" 'BEGIN {
        printf "%-8s %4d memos (%d rounds): visible after %6.1f ms (plain %6.1f ms, %.2f x); last picture drawn after %6.0f ms (%.2f x); CPU %6.0f ms (plain %6.0f ms, %.2f x); peak %7.1f MiB (plain %6.1f MiB, %.2f x)\n",
            l, n, r, wt, pt, wt / pt, dt, dt / pt, wc, pc, wc / pc, wm / 1024, pm / 1024, wm / pm}'
}

mkdir -p "$WORK/pictures"
for c in $CASES; do
    rm -f "$WORK"/pictures/* "$WORK/list"
    case $c in
        bitmaps)
            "$HOSTILE" "$WORK/pictures" photos 200
            ls "$WORK"/pictures/*.bmp >"$WORK/list"
            compare bitmaps 200
            ;;
        huge)
            "$HOSTILE" "$WORK/pictures" huge 300
            ls "$WORK"/pictures/*.rle >"$WORK/list"
            compare huge 300
            ;;
        worst)
            "$HOSTILE" "$WORK/pictures"
            for f in "$WORK"/pictures/*; do
                echo "$f" >"$WORK/list"
                # Some of them draw nothing before their budget runs out: no drawn time.
                compare "$(basename "$f")" 1 0
            done
            ;;
    esac
done
