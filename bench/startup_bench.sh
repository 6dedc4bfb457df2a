#!/usr/bin/env bash
# Start-up with many memos under Xvfb: the time from the program's start until every memo window is
# mapped (polled with xdotool), and the program's peak memory (/usr/bin/time -v) then.
# Usage: bench/startup_bench.sh [path/to/kamiba] [memos, default 200] [runs, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
MEMOS=${2:-200}
RUNS=${3:-3}
[ -x "$KAMIBA" ] || { echo "startup_bench: $KAMIBA is not built" >&2; exit 1; }

WORK=$(mktemp -d /tmp/kamiba-bench.XXXXXX)
XVFB_PID=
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
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1200x24 -dpi 96 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$WORK/display")"

# MEMOS memos in a grid of 150 x 75-pixel windows, each with two lines of Japanese text.
{
    for ((i = 0; i < MEMOS; i++)); do
        left=$(((i % 12) * 160 * 15))
        top=$(((i / 12) * 80 * 15 % (1100 * 15)))
        printf '"0000000000",%d,%d,2250,1125,2160,1035,"メモ %d\r\n画面にメモが貼れます。","IPAGothic",9,0,0,8454143,0,""\r\n' \
            "$top" "$left" "$i"
    done
} | iconv -f UTF-8 -t CP932 >"$WORK/KAMIBA.INI"

mkdir -p -m 0700 "$WORK/run"
export KAMIBA_INI="$WORK/KAMIBA.INI" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb
visible() { xdotool search --onlyvisible --class kamiba 2>/dev/null | wc -l; }

for ((run = 1; run <= RUNS; run++)); do
    start=$(date +%s%N)
    /usr/bin/time -v "$KAMIBA" >"$WORK/kamiba.log" 2>"$WORK/time.log" &
    TIME_PID=$!
    until [ "$(visible)" -ge "$MEMOS" ]; do
        if ! kill -0 "$TIME_PID" 2>/dev/null; then
            echo "startup_bench: the program ended" >&2
            cat "$WORK/kamiba.log" "$WORK/time.log" >&2
            exit 1
        fi
        if (($(date +%s%N) - start > 60000000000)); then
            echo "startup_bench: not all memos appeared within 60 s" >&2
            exit 1
        fi
        sleep 0.02
    done
    end=$(date +%s%N)
    sleep 1
    stop_program
    rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$WORK/time.log")
    awk -v run="$run" -v memos="$MEMOS" -v ms=$(((end - start) / 1000000)) -v rss="$rss" \
        'BEGIN {printf "run %d: %d memos visible after %d ms, peak memory %d KiB (%.1f MiB)\n", run, memos, ms, rss, rss / 1024}'
done
