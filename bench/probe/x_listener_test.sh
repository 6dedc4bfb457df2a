#!/usr/bin/env bash
# Checks the benchmarks' X event listener against a fake client that maps and unmaps windows at
# known moments, a wrong window first: each probe must take the window it asks for, stamped no
# earlier than the fake client sent its request, and never one mapped before its mark.
# Usage: x_listener_test.sh path/to/x_listener path/to/x_fake_client [openbox]
set -euo pipefail
LISTENER=$1
FAKE=$2
WM=${3:-}
source "$(dirname "$0")/../lib.sh"
WM_PID=
cleanup() {
    set +e
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
    bench_listener_stop
    bench_stop_x
}
trap cleanup EXIT
bench_start_x
if [ "$WM" = openbox ]; then
    HOME="$WORK" openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    e2e_wait_for_wm || { cat "$WORK/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }
fi
BENCH_LISTENER=$LISTENER bench_listener_start
FAILURES=0

# The stamp the fake client wrote for NAME's map or unmap.
sent() { awk -v n="$1" -v k="$2" '$1 == n && $2 == k {print $3}' "$WORK/fake.txt"; }

# check NAME PROBE EXPECT-WINDOW EXPECT-KIND [MIN-MS] -- FAKE-STEPS...: starts the fake client, asks
# PROBE (a listener command), and checks that the answer is stamped at or after the fake client's
# request for EXPECT-WINDOW and at least MIN-MS after the mark.
check() {
    local name=$1 probe=$2 window=$3 kind=$4 min=$5
    shift 6
    bench_listener spawn "$FAKE" "$WORK/fake.txt" "$@" >/dev/null
    local answer
    answer=$(bench_listener "$probe timeout=5000")
    bench_listener stop >/dev/null
    local at ms expected
    at=$(awk '$1 == "ms" {print $6}' <<<"$answer")
    ms=$(awk '$1 == "ms" {print $2}' <<<"$answer")
    expected=$(sent "$window" "$kind")
    if [ -z "$at" ] || [ -z "$expected" ]; then
        echo "FAIL $name: the probe answered '$answer' (fake client: $(tr '\n' ' ' <"$WORK/fake.txt"))" >&2
        FAILURES=$((FAILURES + 1))
    elif ((at < expected)) || ! awk -v ms="$ms" -v min="$min" 'BEGIN {exit !(ms >= min)}'; then
        echo "FAIL $name: stamped $at ($ms ms), before $window's $kind at $expected or under $min ms" >&2
        FAILURES=$((FAILURES + 1))
    else
        echo "ok   $name: $ms ms"
    fi
}

# Every case maps a wrong window first and the right one 300 ms later.
check "wrong size first" "map 1 size=240x160 class=memo" right map 300 -- \
    map:wrong:100x100:memo sleep:300 map:right:240x160:memo
check "wrong class first" "map 1 size=240x160 class=memo" right map 300 -- \
    map:wrong:240x160:other sleep:300 map:right:240x160:memo
check "third of three" "map 3 size=240x160 class=memo" c map 500 -- \
    map:a:240x160:memo map:wrong:240x160:other sleep:200 map:b:240x160:memo sleep:300 map:c:240x160:memo
check "pop-up, not a plain window" "map 1 override class=memo" popup map 300 -- \
    map:plain:240x160:memo sleep:300 map:popup:120x80:memo:override
check "editor by title" "map 1 class=memo title=editor%20window" editor map 300 -- \
    map:memo:240x160:memo sleep:300 map:editor:500x300:memo:editor%20window
check "unmap of the editor only" "unmap 1 title=editor" editor unmap 300 -- \
    map:memo:240x160:memo map:editor:500x300:memo:editor sleep:100 unmap:memo sleep:300 unmap:editor

# A probe after a click takes only what the click brings, not a window mapped before it: the fake
# client maps a small window at the first press and the editor at the second.
bench_listener spawn "$FAKE" "$WORK/fake.txt" map:memo:240x160:memo press map:small:50x50:memo:small \
    press map:editor:500x300:memo:editor >/dev/null
bench_listener "map 1 size=240x160 class=memo timeout=5000" >/dev/null
bench_listener click 100 100 1 2 >/dev/null
answer=$(bench_listener "map 1 class=memo plain timeout=5000")
bench_listener stop >/dev/null
at=$(awk '$1 == "ms" {print $6}' <<<"$answer")
if [ -n "$at" ] && ((at >= $(sent editor map))); then
    echo "ok   double-click: $(awk '{print $2}' <<<"$answer") ms from the second press"
else
    echo "FAIL double-click: the probe answered '$answer' (fake client: $(tr '\n' ' ' <"$WORK/fake.txt"))" >&2
    FAILURES=$((FAILURES + 1))
fi

# A window that never comes times out instead of taking another.
bench_listener spawn "$FAKE" "$WORK/fake.txt" map:wrong:100x100:memo >/dev/null
answer=$(bench_listener "map 1 size=240x160 class=memo timeout=500")
bench_listener stop >/dev/null
if [[ $answer == timeout* ]]; then echo "ok   timeout"; else
    echo "FAIL timeout: the probe answered '$answer'" >&2
    FAILURES=$((FAILURES + 1))
fi
exit $((FAILURES > 0))
