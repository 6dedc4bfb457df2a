#!/usr/bin/env bash
# Wake-ups of an idle program under Xvfb: with 200 plain memos (no macro, no calendar) the program
# should not wake up at all; with one macro memo added it wakes for its ticks, which shows that the
# count sees them. A wake-up is counted as a context switch of any of the program's threads
# (/proc/PID/task/*/status), over SECONDS after the memos are shown and the program has settled.
# Usage: bench/wakeups_bench.sh [path/to/kamiba] [seconds, default 60] [memos, default 200]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
SECONDS_IDLE=${2:-60}
MEMOS=${3:-200}
[ -x "$KAMIBA" ] || { echo "wakeups_bench: $KAMIBA is not built" >&2; exit 1; }

source bench/lib.sh
APP_PID=
cleanup() {
    set +e
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    bench_stop_x
}
trap cleanup EXIT
bench_start_x

# memos [options of the last memo]
write_memos() {
    local i left top options
    for ((i = 0; i < MEMOS; i++)); do
        left=$(((i % 12) * 160 * 15))
        top=$(((i / 12) * 80 * 15 % (1100 * 15)))
        options=0000000000
        text="メモ $i"
        if ((i == MEMOS - 1)) && [ -n "${1:-}" ]; then options=$1 text='$(日時,hh:mm)$'; fi
        printf '"%s",%d,%d,2250,1125,2160,1035,"%s","IPAGothic",9,0,0,8454143,0,""\r\n' \
            "$options" "$top" "$left" "$text"
    done | iconv -f UTF-8 -t CP932 >"$INI"
}

switches() {
    local total=0 f n
    for f in /proc/"$APP_PID"/task/*/status; do
        n=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s + 0}' "$f" 2>/dev/null || echo 0)
        total=$((total + n))
    done
    echo "$total"
}

measure() {  # label [options of the last memo]
    write_memos "${2:-}"
    "$KAMIBA" >"$WORK/kamiba.log" 2>&1 &
    APP_PID=$!
    local start
    start=$(date +%s)
    until [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)" -ge "$MEMOS" ]; do
        (($(date +%s) - start < 60)) || { echo "wakeups_bench: the memos did not appear" >&2; exit 1; }
        sleep 0.1
    done
    sleep 3
    local before after
    before=$(switches)
    sleep "$SECONDS_IDLE"
    after=$(switches)
    echo "$1: $((after - before)) wake-ups in ${SECONDS_IDLE} s ($(ls /proc/"$APP_PID"/task | wc -l) threads)"
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
}

measure "$MEMOS plain memos"
measure "$((MEMOS - 1)) plain memos and one macro memo" 0010000000
