#!/usr/bin/env bash
# Shared steps of the benchmarks that run the program under X: a work folder, an Xvfb server of
# their own on a display it picks itself (1920 x 1200 at 96 DPI), and the program's settings file
# ($INI, exported as KAMIBA_INI) and lock folder inside the work folder. Source it from the top of
# the source tree, call bench_start_x, and end the script's own cleanup with bench_stop_x (or set
# `trap bench_cleanup EXIT` when the script runs nothing else of its own).

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/wm_wait.sh"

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
    bench_listener_stop
    bench_stop_app
    bench_stop_x
}

# The size of the memos the benchmarks write (a user's memo, 240 x 160 pixels) and of the floor's
# windows; the windows are told apart from others on the server by this size and their class.
BENCH_MEMO_W=${BENCH_MEMO_W:-240}
BENCH_MEMO_H=${BENCH_MEMO_H:-160}
BENCH_SIZE="${BENCH_MEMO_W}x${BENCH_MEMO_H}"

# Runs the calling script again inside a session bus of its own when none is there, as on every
# desktop (the program takes a bus name at start-up). Call it first: bench_session_bus "$@".
bench_session_bus() {
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
        rm -rf "$WORK"
        exec dbus-run-session -- bash "$0" "$@"
    fi
}

# One start, stamped by the listener (bench_listener_start first): "milliseconds KiB CPU-milliseconds
# CPU-milliseconds-at-visible" for the time from the fork until the COUNT-th window of CLASS and the
# memos' size is mapped (and then until the command BENCH_READY, when set, succeeds: pictures drawn,
# say), the peak memory and CPU time of the whole run, which goes on for BENCH_SETTLE seconds (0.5
# unless set) after that, and the CPU time of all its threads until the COUNT-th map.
# Usage: bench_measure COUNT CLASS command [argument...]
bench_measure() {
    local count=$1 class=$2
    shift 2
    local answer ms cpu_visible rest
    bench_listener spawn "$@" >/dev/null
    answer=$(bench_listener map "$count" "size=$BENCH_SIZE" "class=$class" timeout=120000)
    if [[ $answer != ms* ]]; then
        echo "bench: $1 showed $answer of $count windows within 120 s" >&2
        bench_listener stop >&2
        exit 1
    fi
    read -r _ ms _ cpu_visible _ <<<"$answer"
    if [ -n "${BENCH_READY:-}" ]; then
        until $BENCH_READY; do sleep 0.01; done
        answer=$(bench_listener now)
        ms=${answer#ms }
    fi
    bench_listener sleep "$(awk -v s="${BENCH_SETTLE:-0.5}" 'BEGIN {printf "%d", s * 1000}')" >/dev/null
    rest=$(bench_listener stop)
    awk -v ms="$ms" -v cv="$cpu_visible" -v r="$rest" 'BEGIN {split(r, f, " "); printf "%.3f %d %.3f %.3f\n", ms, f[4], f[2], cv}'
}

bench_median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# COUNT memos in a grid of BENCH_MEMO_W x BENCH_MEMO_H-pixel windows 10 pixels apart, rows wrapping
# at 1,100 pixels down, each with two lines of Japanese text, in $INI (startup_floor draws the same
# grid). With LIST, the picture of memo i is the i-th line of that file.
bench_write_memos() {
    local count=$1 list=${2:-/dev/null}
    awk -v n="$count" -v w="$BENCH_MEMO_W" -v h="$BENCH_MEMO_H" -v list="$list" 'BEGIN {
        columns = int(1920 / (w + 10)); rows = int(1100 / (h + 10))
        for (i = 0; i < n; i++) {
            picture = ""
            if ((getline line < list) > 0) picture = line
            printf "\"0000000000\",%d,%d,%d,%d,%d,%d,\"メモ %d\r\n画面にメモが貼れます。\",\"IPAGothic\",9,0,0,8454143,0,\"%s\"\r\n",
                (int(i / columns) % rows) * (h + 10) * 15, (i % columns) * (w + 10) * 15, w * 15, h * 15,
                w * 15 - 90, h * 15 - 90, i, picture
        }
    }' | iconv -f UTF-8 -t CP932 >"$INI"
}

# The one X event listener of a run (build/bench/x_listener, bench/probe/x_listener.cpp), started
# before the programs it measures: bench_listener_start starts it, `bench_listener COMMAND...` sends
# it one command and prints its answer, bench_listener_stop ends it (and any program it still runs).
BENCH_XL_PID=
bench_listener_start() {
    local listener=${BENCH_LISTENER:-$(dirname "${KAMIBA:-build/kamiba}")/bench/x_listener}
    [ -x "$listener" ] || { echo "bench: $listener is not built" >&2; exit 1; }
    coproc BENCH_XL { exec "$listener"; }
    local ready
    read -r ready <&"${BENCH_XL[0]}"
    [ "$ready" = ready ] || { echo "bench: the X listener did not start" >&2; exit 1; }
}
bench_listener() {
    local answer
    echo "$*" >&"${BENCH_XL[1]}"
    read -r answer <&"${BENCH_XL[0]}" || { echo "bench: the X listener ended" >&2; exit 1; }
    echo "$answer"
}
bench_listener_stop() {
    [ -n "${BENCH_XL_PID:-}" ] || return 0
    eval "exec ${BENCH_XL[1]}>&-" 2>/dev/null || true
    wait "$BENCH_XL_PID" 2>/dev/null || true
    BENCH_XL_PID=
}
