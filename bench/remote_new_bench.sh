#!/usr/bin/env bash
# What `kamiba --new TEXT` costs against a running program with 1,000 memos, next to its floor: one
# `dbus-send --session --print-reply` process that reaches the program on the bus, plus one save of
# those memos (settings_bench's BM_Save/1000). The figure to report is new / (dbus-send + save); it
# should be at most 2. Each figure is the median of RUNS runs. Runs under a session bus of its own.
# Usage: bench/remote_new_bench.sh [path/to/kamiba] [runs, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
RUNS=${2:-30}
SETTINGS_BENCH=$(dirname "$KAMIBA")/bench/settings_bench
[ -x "$KAMIBA" ] || { echo "remote_new_bench: $KAMIBA is not built" >&2; exit 1; }
[ -x "$SETTINGS_BENCH" ] || { echo "remote_new_bench: $SETTINGS_BENCH is not built" >&2; exit 1; }
if [ -z "${KAMIBA_BENCH_BUS:-}" ]; then
    exec env KAMIBA_BENCH_BUS=1 dbus-run-session -- bash "$0" "$@"
fi

source bench/lib.sh
APP_PID=
cleanup() {
    set +e
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    bench_stop_x
}
trap cleanup EXIT
bench_start_x

for ((i = 0; i < 1000; i++)); do
    printf '"0000000000",%d,%d,2250,1125,2160,1035,"メモ %d","IPAGothic",9,0,0,8454143,0,""\r\n' \
        $(((i / 12) * 80 * 15 % (1100 * 15))) $(((i % 12) * 160 * 15)) "$i"
done | iconv -f UTF-8 -t CP932 >"$INI"
"$KAMIBA" >"$WORK/kamiba.log" 2>&1 &
APP_PID=$!
ping() {
    dbus-send --session --print-reply --dest=org.kamiba.Memos /org/kamiba/Memos org.freedesktop.DBus.Peer.Ping
}
for _ in $(seq 1 300); do ping >/dev/null 2>&1 && break; sleep 0.1; done
ping >/dev/null || { echo "remote_new_bench: the program is not on the bus" >&2; cat "$WORK/kamiba.log" >&2; exit 1; }

# Wall time in microseconds of one run of a command.
run_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
median_ms() { sort -n | awk '{a[NR] = $1} END {printf "%.3f", (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) / 1000}'; }

# The two in turn, so that the load of a shared machine falls on both alike.
: >"$WORK/send" >"$WORK/new"
for ((i = 0; i < RUNS; i++)); do
    run_us ping >>"$WORK/send"
    run_us "$KAMIBA" --new "bench memo $i" >>"$WORK/new"
done
send_ms=$(median_ms <"$WORK/send")
new_ms=$(median_ms <"$WORK/new")
save_ms=$("$SETTINGS_BENCH" --benchmark_filter='BM_Save/1000/' --benchmark_format=csv 2>/dev/null |
    awk -F, '/real_time_median/ {print $3}')
floor_ms=$(awk -v a="$send_ms" -v b="$save_ms" 'BEGIN {printf "%.3f", a + b}')
ratio=$(awk -v n="$new_ms" -v f="$floor_ms" 'BEGIN {printf "%.2f", n / f}')
echo "dbus-send: ${send_ms} ms   save of 1000 memos: ${save_ms} ms   floor: ${floor_ms} ms"
echo "kamiba --new: ${new_ms} ms   ratio to the floor: ${ratio} (at most 2)"
