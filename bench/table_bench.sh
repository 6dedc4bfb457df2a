#!/usr/bin/env bash
# The performance table in one run, in one session bus, each row against its floor: start-up at 1,
# 50, 200 and 1,000 memos without a window manager and under openbox against the bare Qt program
# (time, CPU to visible and of the run, peak memory); the save at 1,000 and 10,000 memos against a
# write as durable as the save; 200 memos each showing its own 2000 x 1500 bitmap against 200 plain
# memos; the latency of the pop-up, a drag, the editor and 貼り替え at 1,000 and 10,000 memos, and of
# a right-click during start-up; `kamiba --new` against a bus call and a save. Every start-up and
# latency figure is stamped by one X event listener (bench/probe/x_listener.cpp); memos are 240 x
# 160 pixels. Pin it to quiet cores (taskset -c ...) where it can: only the ratios count. The load
# of the machine is printed before and after: other work on it makes wall times noisy, CPU times
# less so.
# Usage: bench/table_bench.sh [path/to/kamiba] [runs, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
rm -rf "$WORK"
bench_session_bus "$@"
KAMIBA=${1:-build/kamiba}
RUNS=${2:-7}
BENCH=$(dirname "$KAMIBA")/bench
[ -x "$BENCH/settings_bench" ] || { echo "table_bench: $BENCH/settings_bench is not built" >&2; exit 1; }

echo "== load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo "== start-up"
bench/startup_bench.sh "$KAMIBA" "1 50 200 1000" "$RUNS" "none openbox"
echo "== save"
"$BENCH/settings_bench" --benchmark_filter='BM_(Save|SaveFloor)/(1000|10000)/' \
    --benchmark_report_aggregates_only=true 2>&1 | grep -E '_median'
echo "== pictures"
bench/pictures_startup_bench.sh "$KAMIBA" "$RUNS" bitmaps
echo "== latency"
bench/latency_bench.sh "$KAMIBA" "1 50 200 1000 10000" "$RUNS"
echo "== kamiba --new"
bench/remote_new_bench.sh "$KAMIBA" 30
echo "== load: $(cut -d' ' -f1-3 /proc/loadavg)"
