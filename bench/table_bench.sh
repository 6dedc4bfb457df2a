#!/usr/bin/env bash
# The performance table in one run, each row against its floor: start-up at 1, 50, 200 and 1,000
# memos (and 200 under openbox) against the bare Qt program; the save at 1,000 and 10,000 memos
# against a write as durable as the save; 200 memos showing 200 distinct photos against 200 plain
# memos; the latency of the pop-up, a drag, the editor and 貼り替え at 1,000 and 10,000
# memos, after and during start-up. Pin it to quiet cores (taskset -c ...): only the ratios count.
# Usage: bench/table_bench.sh [path/to/kamiba] [runs, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
RUNS=${2:-7}
BENCH=$(dirname "$KAMIBA")/bench
[ -x "$BENCH/settings_bench" ] || { echo "table_bench: $BENCH/settings_bench is not built" >&2; exit 1; }

echo "== start-up"
bench/startup_bench.sh "$KAMIBA" "1 50 200 1000" "$RUNS"
echo "== save"
"$BENCH/settings_bench" --benchmark_filter='BM_(Save|SaveFloor)/(1000|10000)/' \
    --benchmark_report_aggregates_only=true 2>&1 | grep -E '_median'
echo "== pictures"
bench/pictures_startup_bench.sh "$KAMIBA" "$RUNS" bitmaps
echo "== latency"
bench/latency_bench.sh "$KAMIBA" "1000 10000" 3
