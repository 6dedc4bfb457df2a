#!/usr/bin/env bash
# A right-click on the first memo the moment it is mapped, with many memos still to come, opens the
# pop-up menu before the last memo is mapped, and a later right-click opens it again, in each of a
# few starts: the start-up's batches end at a press. Stamped by the benchmarks' X event listener.
# Usage: early_click_test.sh path/to/kamiba [memos, default 1000] [starts, default 3]
set -euo pipefail
KAMIBA=$1
COUNT=${2:-1000}
STARTS=${3:-3}
cd "$(dirname "$0")/../.."
source bench/lib.sh
bench_session_bus "$@"
trap bench_cleanup EXIT
bench_start_x
bench_listener_start
MEMO="size=$BENCH_SIZE class=kamiba"
POPUP="override class=kamiba"
FAILURES=0
stamp() { awk '$1 == "ms" {print $6}' <<<"$1"; }
for ((start = 1; start <= STARTS; start++)); do
    bench_write_memos "$COUNT"
    bench_listener spawn "$KAMIBA" >/dev/null
    bench_listener map 1 $MEMO from=spawn timeout=60000 >/dev/null
    bench_listener click 40 30 3 >/dev/null
    popup=$(stamp "$(bench_listener map 1 $POPUP timeout=20000)")
    bench_listener key 65307 >/dev/null
    last=$(stamp "$(bench_listener map "$COUNT" $MEMO from=spawn timeout=60000)")
    if [ -z "$popup" ] || [ -z "$last" ]; then
        echo "FAIL start $start: pop-up stamped '${popup}', last memo '${last}'" >&2
        FAILURES=$((FAILURES + 1))
    elif ((popup >= last)); then
        echo "FAIL start $start: the pop-up waited for the last of $COUNT memos" >&2
        FAILURES=$((FAILURES + 1))
    fi
    bench_listener sleep 500 >/dev/null
    bench_listener click 40 30 3 >/dev/null
    [[ $(bench_listener map 1 $POPUP timeout=20000) == ms* ]] || {
        echo "FAIL start $start: no pop-up after the start-up" >&2
        FAILURES=$((FAILURES + 1))
    }
    bench_listener key 65307 >/dev/null
    bench_listener stop >/dev/null
done
((FAILURES == 0)) || exit 1
echo "early_click_test: passed"
