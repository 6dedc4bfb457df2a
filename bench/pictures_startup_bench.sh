#!/usr/bin/env bash
# Start-up with pictures under Xvfb, against the same memos without pictures, run in turn: the time
# until every memo is mapped, the time until the last memo's picture is drawn, and the peak memory,
# medians of both and their ratios (a drawn time of 0 is not measured). Three cases:
#   bitmaps  200 memos, each its own 2000 x 1500 24-bit bitmap (9 MB), against 200 plain memos;
#   huge     300 memos, each its own 1 KB run-length bitmap of 8192 x 8192, against 300 plain ones;
#   worst    one memo for each of the worst pictures of the loader tests (an icon of 2,000 huge
#            entries, metafiles of frame-wide raster operations, ...), against one plain memo.
# Usage: bench/pictures_startup_bench.sh [path/to/kamiba] [runs, default 5] [cases, default all]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
RUNS=${2:-5}
CASES=${3:-"bitmaps huge worst"}
HOSTILE=${HOSTILE:-$(dirname "$KAMIBA")/tests/e2e/kamiba_hostile_pictures}
[ -x "$KAMIBA" ] || { echo "pictures_startup_bench: $KAMIBA is not built" >&2; exit 1; }
# The files are written by the generator of the end-to-end tests.
[ -x "$HOSTILE" ] || { echo "pictures_startup_bench: $HOSTILE is not built" >&2; exit 1; }

source bench/lib.sh
trap bench_cleanup EXIT
bench_start_x

# COUNT memos of 150 x 75 pixels in a grid, the picture of memo i being the i-th line of $WORK/list
# (none when the list is empty).
write_memos() {
    local count=$1 i left top picture
    for ((i = 0; i < count; i++)); do
        left=$(((i % 12) * 160 * 15))
        top=$(((i / 12) * 80 * 15 % (1100 * 15)))
        picture=$(sed -n "$((i + 1))p" "$WORK/list" 2>/dev/null || true)
        printf '"0000000000",%d,%d,2250,1125,2160,1035,"メモ %d","IPAGothic",9,0,0,8454143,0,"%s"\r\n' \
            "$top" "$left" "$i" "$picture"
    done | iconv -f UTF-8 -t CP932 >"$INI"
}

# The last memo's picture is drawn when a pixel of its text area is no longer its own colour.
LAST_X=0 LAST_Y=0
picture_drawn() {
    local c
    c=$(import -window root -crop "1x1+$LAST_X+$LAST_Y" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}')
    [ -n "$c" ] && [ "$c" != "#FFFF80" ]
}

# Runs the program with the pictures and without, in turn; prints medians and ratios.
compare() {
    local label=$1 count=$2 drawn=${3:-1} run
    local last=$((count - 1))
    LAST_X=$(((last % 12) * 160 + 75)) LAST_Y=$(((last / 12) * 80 % 1100 + 40))
    : >"$WORK/with.txt"
    : >"$WORK/without.txt"
    : >"$WORK/drawn.txt"
    for ((run = 1; run <= RUNS; run++)); do
        write_memos "$count"
        BENCH_SETTLE=3 bench_measure "$count" "$KAMIBA" >>"$WORK/with.txt"
        if ((drawn)); then
            BENCH_READY=picture_drawn BENCH_SETTLE=0 bench_measure "$count" "$KAMIBA" >>"$WORK/drawn.txt"
        else
            echo 0 >>"$WORK/drawn.txt"
        fi
        mv "$WORK/list" "$WORK/list.keep"
        write_memos "$count"
        BENCH_SETTLE=3 bench_measure "$count" "$KAMIBA" >>"$WORK/without.txt"
        mv "$WORK/list.keep" "$WORK/list"
    done
    local wt pt dt wm pm
    wt=$(cut -d' ' -f1 "$WORK/with.txt" | bench_median)
    pt=$(cut -d' ' -f1 "$WORK/without.txt" | bench_median)
    dt=$(cut -d' ' -f1 "$WORK/drawn.txt" | bench_median)
    wm=$(cut -d' ' -f2 "$WORK/with.txt" | bench_median)
    pm=$(cut -d' ' -f2 "$WORK/without.txt" | bench_median)
    awk -v l="$label" -v n="$count" -v wt="$wt" -v pt="$pt" -v dt="$dt" -v wm="$wm" -v pm="$pm" 'BEGIN {
        printf "%-8s %4d memos: visible after %6.0f ms (plain %6.0f ms, %.2f x); last picture drawn after %6.0f ms (%.2f x); peak %7.1f MiB (plain %6.1f MiB, %.2f x)\n",
            l, n, wt, pt, wt / pt, dt, dt / pt, wm / 1024, pm / 1024, wm / pm}'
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
