#!/usr/bin/env bash
# Shared steps of the benchmarks that run the program under X: a work folder, an Xvfb server of
# their own on a display it picks itself (1920 x 1200 at 96 DPI), and the program's settings file
# ($INI, exported as KAMIBA_INI) and lock folder inside the work folder. Source it from the top of
# the source tree, call bench_start_x, and end the script's own cleanup with bench_stop_x (or set
# `trap bench_cleanup EXIT` when the script runs nothing else of its own).

WORK=$(mktemp -d /tmp/kamiba-bench.XXXXXX)
INI="$WORK/KAMIBA.INI"
XVFB_PID=

bench_start_x() {
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -dpi 96 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local _
    for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$WORK/display")"
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    mkdir -p -m 0700 "$WORK/run"
    export KAMIBA_INI="$INI" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=xcb
}

# Ends the server and removes the work folder; the script ends its programs first.
bench_stop_x() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}

# A new server and work folder in place of the last ones (which may hold on to what a program had).
bench_restart_x() {
    bench_stop_x
    WORK=$(mktemp -d /tmp/kamiba-bench.XXXXXX)
    INI="$WORK/KAMIBA.INI"
    XVFB_PID=
    bench_start_x
}

# The program a benchmark runs in the background while it sends it input: bench_run_app starts it
# (its output in $WORK/kamiba.log) and sets BENCH_APP, bench_stop_app ends it.
BENCH_APP=
bench_run_app() {
    "$@" >"$WORK/kamiba.log" 2>&1 &
    BENCH_APP=$!
}
bench_stop_app() {
    if [ -n "$BENCH_APP" ]; then
        kill "$BENCH_APP" 2>/dev/null || true
        wait "$BENCH_APP" 2>/dev/null || true
    fi
    BENCH_APP=
}
# The memo windows of that program mapped so far.
bench_memos_shown() { xdotool search --onlyvisible --pid "$BENCH_APP" --name '^kamiba memo$' 2>/dev/null | wc -l; }

# Ends whatever the benchmark still runs, then the server.
bench_cleanup() {
    set +e
    [ -n "$BENCH_TIME_PID" ] && bench_stop_program
    bench_stop_app
    bench_stop_x
}

# Starts of a program under a timer (build/bench/rusage_run, else /usr/bin/time), for the benchmarks
# that compare starts: BENCH_TIME_PID is the running timer, bench_stop_program ends the program it
# runs (its one child) so that the timer reports.
BENCH_TIME_PID=
bench_stop_program() {
    local child
    child=$(pgrep -P "$BENCH_TIME_PID" || true)
    [ -n "$child" ] && kill -TERM "$child" 2>/dev/null
    wait "$BENCH_TIME_PID" 2>/dev/null || true
    BENCH_TIME_PID=
}

bench_visible() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }

# One start: "milliseconds KiB CPU-milliseconds" for the time until COUNT windows of the program are
# mapped (and then until the command BENCH_READY, when set, succeeds: pictures drawn, say), and the
# peak memory and the CPU time (user and system) of the whole run, which goes on for BENCH_SETTLE
# seconds (0.5 unless set) after that.
bench_measure() {
    local count=$1
    shift
    local start end rss cpu pid=
    # build/bench/rusage_run gives the CPU time to the microsecond; /usr/bin/time in steps of 10 ms.
    local timer=("${BENCH_RUSAGE:-$(dirname "${KAMIBA:-build/kamiba}")/bench/rusage_run}")
    [ -x "${timer[0]}" ] || timer=(/usr/bin/time -v)
    start=$(date +%s%N)
    "${timer[@]}" "$@" >"$WORK/out.log" 2>"$WORK/time.log" &
    BENCH_TIME_PID=$!
    until [ -n "$pid" ] && [ "$(bench_visible "$pid")" -ge "$count" ] && { [ -z "${BENCH_READY:-}" ] || $BENCH_READY; }; do
        [ -n "$pid" ] || pid=$(pgrep -P "$BENCH_TIME_PID" || true)
        if ! kill -0 "$BENCH_TIME_PID" 2>/dev/null; then
            echo "bench: $1 ended" >&2
            cat "$WORK/out.log" "$WORK/time.log" >&2
            exit 1
        fi
        if (($(date +%s%N) - start > 120000000000)); then
            echo "bench: not all windows appeared within 120 s" >&2
            exit 1
        fi
        sleep 0.01
    done
    end=$(date +%s%N)
    sleep "${BENCH_SETTLE:-0.5}"
    bench_stop_program
    rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$WORK/time.log")
    cpu=$(awk -F: '/User time|System time/ {s += $2} END {printf "%d", s * 1000 + 0.5}' "$WORK/time.log")
    echo "$(((end - start) / 1000000)) $rss $cpu"
}

bench_median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# COUNT memos in a grid of 150 x 75-pixel windows, each with two lines of Japanese text, in $INI
# (startup_floor draws the same grid).
bench_write_memos() {
    local count=$1 i left top
    for ((i = 0; i < count; i++)); do
        left=$(((i % 12) * 160 * 15))
        top=$(((i / 12) * 80 * 15 % (1100 * 15)))
        printf '"0000000000",%d,%d,2250,1125,2160,1035,"メモ %d\r\n画面にメモが貼れます。","IPAGothic",9,0,0,8454143,0,""\r\n' \
            "$top" "$left" "$i"
    done | iconv -f UTF-8 -t CP932 >"$INI"
}
