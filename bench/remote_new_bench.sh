#!/usr/bin/env bash
# What `kamiba --new TEXT` costs against a running program with 1,000 memos, next to its floor: one
# bus call to the program (`dbus-send --session --print-reply ... Peer.Ping`) plus one durable write
# of the same settings file (build/bench/durable_write: a temporary file, fsync, rename, the folder
# flushed; its own time in the process, as the program's save has no process to start). Also `kamiba --version` against `dbus-send --version`, the cost of starting at all.
# Every command runs once a round, in turn, for ROUNDS interleaved rounds (build/bench/run_rounds
# times each run from fork to the kernel's report of its end); the figures are medians. Runs under a
# session bus of its own, as on a desktop. Goal: new / floor at most 1.5.
# Usage: bench/remote_new_bench.sh [path/to/kamiba] [rounds, default 15]; KAMIBA_BENCH_TOOLS names the
# folder of run_rounds and durable_write when it is not the bench folder beside that kamiba.
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
ROUNDS=${2:-15}
BENCH_DIR=${KAMIBA_BENCH_TOOLS:-$(dirname "$KAMIBA")/bench}
[ -x "$KAMIBA" ] || { echo "remote_new_bench: $KAMIBA is not built" >&2; exit 1; }
for tool in run_rounds durable_write; do
    [ -x "$BENCH_DIR/$tool" ] || { echo "remote_new_bench: $BENCH_DIR/$tool is not built" >&2; exit 1; }
done
[ "$ROUNDS" -ge 7 ] || { echo "remote_new_bench: at least 7 rounds" >&2; exit 1; }
if [ -z "${KAMIBA_BENCH_BUS:-}" ]; then
    exec env KAMIBA_BENCH_BUS=1 dbus-run-session -- bash "$0" "$@"
fi

source bench/lib.sh
trap bench_cleanup EXIT
bench_start_x

for ((i = 0; i < 1000; i++)); do
    printf '"0000000000",%d,%d,3600,2400,3510,2310,"メモ %d","IPAGothic",9,0,0,8454143,0,""\r\n' \
        $(((i / 12) * 80 * 15 % (1100 * 15))) $(((i % 12) * 160 * 15)) "$i"
done | iconv -f UTF-8 -t CP932 >"$INI"
bench_run_app "$KAMIBA"
ping() {
    dbus-send --session --print-reply --dest=org.kamiba.Memos /org/kamiba/Memos org.freedesktop.DBus.Peer.Ping
}
for _ in $(seq 1 300); do ping >/dev/null 2>&1 && break; sleep 0.1; done
ping >/dev/null || { echo "remote_new_bench: the program is not on the bus" >&2; cat "$WORK/kamiba.log" >&2; exit 1; }
# The start's own work (batches, timers) is over before the first round.
sleep 1

"$BENCH_DIR/run_rounds" "$ROUNDS" \
    new "$KAMIBA" --new "bench memo" \; \
    call dbus-send --session --print-reply --dest=org.kamiba.Memos /org/kamiba/Memos org.freedesktop.DBus.Peer.Ping \; \
    write "$BENCH_DIR/durable_write" "$INI" "$WORK/FLOOR.INI" "$WORK/write_ms" \; \
    version "$KAMIBA" --version \; \
    '~send_version' dbus-send --version >"$WORK/rounds"
median() { awk -v n="$1" '$1 == n {print $2}' "$WORK/rounds"; }
awk '{printf "%-13s median %8.3f ms   min %8.3f   max %8.3f\n", $1, $2, $3, $4}' "$WORK/rounds"
awk -v new="$(median new)" -v call="$(median call)" -v write="$(bench_median <"$WORK/write_ms")" \
    -v version="$(median version)" -v send="$(median "~send_version")" -v rounds="$ROUNDS" 'BEGIN {
    floor = call + write
    printf "kamiba --new, 1,000 memos: %.3f ms; floor (bus call %.3f + durable write %.3f): %.3f ms; ratio %.2f (goal at most 1.5)\n",
        new, call, write, floor, new / floor
    printf "kamiba --version: %.3f ms; dbus-send --version: %.3f ms; ratio %.2f\n", version, send, version / send
    printf "(medians of %d interleaved rounds, session bus of its own)\n", rounds
}'
bench_stop_app
