#!/usr/bin/env bash
# Arrangement of many memos under Xvfb with the real program: the time from the command (the Return
# that chooses 画面右－並べる or 画面左－並べる in a memo's pop-up menu) until the last memo window
# stands where the rewritten settings file says, watched by bench/probe/window_probe, which asks the
# X server for every memo window's place as fast as it answers.
# Each run switches sides, so every run moves every memo. BENCH_WM=openbox runs under openbox.
# Usage: bench/arrange_bench.sh [path/to/kamiba] [memos, default 200] [runs, default 6]
set -euo pipefail
cd "$(dirname "$0")/.."
KAMIBA=${1:-build/kamiba}
MEMOS=${2:-200}
RUNS=${3:-6}
[ -x "$KAMIBA" ] || { echo "arrange_bench: $KAMIBA is not built" >&2; exit 1; }

source bench/lib.sh
PIDS=()
cleanup() {
    set +e
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    bench_stop_x
}
trap cleanup EXIT
bench_start_x
if [ "${BENCH_WM:-}" = openbox ]; then
    openbox >"$WORK/wm.log" 2>&1 &
    PIDS+=($!)
    sleep 1
fi

# MEMOS memos of 100 x 60 pixels (1500 x 900 twips) in a grid 110 x 70 pixels apart.
{
    for ((i = 0; i < MEMOS; i++)); do
        left=$(((i % 17) * 110 * 15))
        top=$(((i / 17) * 70 * 15 % (1120 * 15)))
        printf '"0000000000",%d,%d,1500,900,1410,810,"メモ %d 画面にメモが貼れます。","IPAGothic",9,0,0,8454143,0,""\r\n' \
            "$top" "$left" "$i"
    done
} | iconv -f UTF-8 -t CP932 >"$INI"

"$KAMIBA" >"$WORK/kamiba.log" 2>&1 &
APP_PID=$!
PIDS+=("$APP_PID")

PROBE=${PROBE:-$(dirname "$KAMIBA")/bench/window_probe}
[ -x "$PROBE" ] || { echo "arrange_bench: $PROBE is not built (it needs the xcb headers)" >&2; exit 1; }
# What the settings file says, "x y w h" in pixels, sorted as the probe sorts.
wanted() {
    iconv -f CP932 -t UTF-8 "$INI" | awk -F, '{print int($3 / 15), int($2 / 15), int($4 / 15), int($5 / 15)}' | sort -n -k1,1 -k2,2 -k3,3 -k4,4
}
now_ns() { date +%s%N; }

start=$(now_ns)
until [ "$(xdotool search --onlyvisible --class kamiba 2>/dev/null | wc -l)" -ge "$MEMOS" ]; do
    (($(now_ns) - start < 60000000000)) || { echo "arrange_bench: the memos did not appear" >&2; exit 1; }
    sleep 0.05
done
sleep 1
mapfile -t memo_ids < <(xdotool search --name '^kamiba memo$')
[ "${#memo_ids[@]}" -eq "$MEMOS" ] || { echo "arrange_bench: ${#memo_ids[@]} memo windows, not $MEMOS" >&2; exit 1; }

for ((run = 1; run <= RUNS; run++)); do
    # Right-click the first memo of the file; 整　列 is the fifth item, 画面右 and 画面左 the first two
    # of its submenu.
    read -r x y _ < <(iconv -f CP932 -t UTF-8 "$INI" | awk -F, 'NR == 1 {print int($3 / 15) + 30, int($2 / 15) + 30}')
    xdotool mousemove "$x" "$y" click 3
    sleep 0.5
    if ((run % 2 == 1)); then side=right; keys=(Right); else side=left; keys=(Down Right); fi
    xdotool key --delay 80 Down Down Down Down Down Right "${keys[@]}"
    sleep 0.5
    "$PROBE" 3000 "${memo_ids[@]}" >"$WORK/probe.log" &
    probe=$!
    until grep -q '^ready' "$WORK/probe.log" 2>/dev/null; do sleep 0.01; done
    t0=$(now_ns)
    xdotool key Return
    wait "$probe"
    [ "$(grep -v '^ready\|^change' "$WORK/probe.log")" = "$(wanted)" ] ||
        { echo "arrange_bench: the windows are not where the settings file says" >&2; exit 1; }
    awk -v t0="$t0" -v memos="$MEMOS" -v run="$run" -v side="$side" '
        /^change/ {if (!first) first = $2; last = $2; polls++; moved += $3}
        END {printf "run %d (%s): %d memos, first window moved after %.1f ms, last in place after %.1f ms (%d windows moved in %d polls that saw a change)\n",
                    run, side, memos, (first - t0) / 1e6, (last - t0) / 1e6, moved, polls}' "$WORK/probe.log"
    sleep 1
done
