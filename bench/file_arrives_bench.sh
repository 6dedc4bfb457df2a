#!/usr/bin/env bash
# Whether the program answers while a large settings file from another computer is applied, under
# Xvfb without a window manager, in a session bus: the program runs with one memo; a file of COUNT
# memos (the first of them that one) is renamed over its settings file, as a sync engine puts it
# there, and then one of COUNT - 1 memos (that one alone) goes back. While each file's windows follow,
# a right-click every GAP milliseconds on the first memo's place is timed until the pop-up menu (an
# override-redirect window) is mapped, and the same right-click with nothing applied, the floor,
# before and after each file. Every time is stamped by the run's one X event listener
# (bench/probe/x_listener.cpp): the answers from the click's press to the pop-up's map, the whole
# apply from the rename (the program hears of it once the file has been still for 300 ms) until the
# last memo window is mapped or unmapped.
# Each file stops being followed after LIMIT seconds (the windows made by then are counted): the X
# server takes ever longer for each new window among tens of thousands.
# BENCH_COMPLETE=1 fails the run when a file's windows did not all follow within the limit or no
# pop-up came between the first and the last of its new windows (the test file_arrives_bench_run runs
# it so at 4,000 memos, a file the program reads off the event thread).
# Usage: bench/file_arrives_bench.sh [path/to/kamiba] [memos, default 100000] [gap ms, default 150]
#        [limit s, default 600]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
bench_session_bus "$@"
KAMIBA=${1:-build/kamiba}
COUNT=${2:-100000}
GAP=${3:-150}
LIMIT=${4:-600}
[ -x "$KAMIBA" ] || { echo "file_arrives_bench: $KAMIBA is not built" >&2; exit 1; }

trap bench_cleanup EXIT
bench_start_x
bench_listener_start
ESCAPE=65307
MEMO="size=$BENCH_SIZE class=kamiba"
POPUP="override class=kamiba"
mkdir -p "$WORK/stage"

# The right-click on the first memo's text: CLICK is "T S", the milliseconds from its press until its
# pop-up menu is mapped and the stamp of that map (monotonic nanoseconds), or "timeout"; the menu is
# closed again. (The listener's pipe is the shell's own: no subshell may call it.)
CLICK=
popup() {
    local answer
    bench_listener click 1800 30 3 >/dev/null
    answer=$(bench_listener map 1 $POPUP timeout=20000)
    bench_listener key $ESCAPE >/dev/null
    bench_listener unmap 1 $POPUP timeout=20000 >/dev/null
    CLICK=$(awk '$1 == "ms" {for (i = 1; i < NF; i++) if ($i == "at") print $2, $(i + 1); next} {print "timeout"}' <<<"$answer")
}
stats() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) {print "none"; exit} printf "median %s, worst %s (%d clicks)", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[NR], NR}'; }
floor() {
    for _ in 1 2 3; do
        popup
        echo "${CLICK% *}" >>"$WORK/floor.txt"
        bench_listener sleep 200 >/dev/null
    done
}

# How many memo windows the program has mapped (map) or unmapped (unmap) since it started, and the
# answer for the last of them ("ms T cpu C at S").
count_of() {
    local answer
    answer=$(bench_listener "$1" 999999999 $MEMO from=spawn timeout=1)
    COUNTED=${answer#timeout }
    LAST=
    ((COUNTED == 0)) || LAST=$(bench_listener "$1" "$COUNTED" $MEMO from=spawn timeout=1)
}

# Renames FILE over the settings file and right-clicks the memo that stays every GAP ms until DONE
# (a shell test of MAPPED and UNMAPPED, the memo windows mapped and unmapped since the program started)
# holds, or LIMIT seconds have passed. The answers go to $WORK/OUT.txt; APPLIED is the milliseconds
# from the first click, sent right after the rename, until the last window mapped (KIND map) or
# unmapped (unmap).
APPLIED=
STOPPED=0
arrive() {
    local file=$1 kind=$2 done=$3 out=$4 click begun= until=$((SECONDS + LIMIT))
    cp "$file" "$WORK/stage/next.ini"
    mv "$WORK/stage/next.ini" "$INI"
    : >"$WORK/$out.txt"
    while :; do
        popup
        click=$CLICK
        echo "${click% *}" >>"$WORK/$out.txt"
        [ "$click" = timeout ] || echo "${click#* }" >>"$WORK/$out.stamps"
        if [ -z "$begun" ] && [ "$click" != timeout ]; then
            begun=$(awk '{printf "%.0f", $2 - $1 * 1e6}' <<<"$click")
        fi
        count_of unmap
        UNMAPPED=$COUNTED
        count_of map
        MAPPED=$COUNTED
        eval "$done" && break
        if ((SECONDS >= until)); then
            echo "file_arrives_bench: stopped after $LIMIT s, $MAPPED mapped and $UNMAPPED unmapped" >&2
            STOPPED=$((STOPPED + 1))
            break
        fi
        bench_listener sleep "$GAP" >/dev/null
    done
    count_of "$kind"
    APPLIED=$(awk -v b="$begun" '{for (i = 1; i < NF; i++) if ($i == "at") printf "%.0f\n", ($(i + 1) - b) / 1e6}' <<<"$LAST")
}

bench_write_memos "$((COUNT - 1))"
# The memo that stays, at a place of its own right of the grid: nothing covers it.
printf '"0000000000",0,%d,%d,%d,%d,%d,"kept","IPAGothic",9,0,0,8454143,0,""\r\n' $((1760 * 15)) \
    $((BENCH_MEMO_W * 15)) $((BENCH_MEMO_H * 15)) $((BENCH_MEMO_W * 15 - 90)) $((BENCH_MEMO_H * 15 - 90)) >"$WORK/small.ini"
cat "$WORK/small.ini" "$INI" >"$WORK/large.ini"
cp "$WORK/small.ini" "$INI"
bench_listener spawn "$KAMIBA" >/dev/null
bench_listener map 1 $MEMO timeout=60000 >/dev/null
bench_listener sleep 1500 >/dev/null
: >"$WORK/floor.txt"
floor
arrive "$WORK/large.ini" map '((MAPPED >= COUNT))' arriving
arrival=$APPLIED arrived=$MAPPED
# Pop-ups mapped after the first of the file's new windows and before its last: answered meanwhile.
first_new=$(bench_listener map 2 $MEMO from=spawn timeout=1)
first_new=$(awk '{for (i = 1; i < NF; i++) if ($i == "at") print $(i + 1)}' <<<"$first_new")
last_new=$(awk '{for (i = 1; i < NF; i++) if ($i == "at") print $(i + 1)}' <<<"$LAST")
meanwhile=$(awk -v a="$first_new" -v b="$last_new" '$1 > a && $1 < b' "$WORK/arriving.stamps" | wc -l)
bench_listener sleep 1000 >/dev/null
floor
arrive "$WORK/small.ini" unmap '((UNMAPPED >= MAPPED - 1))' leaving
removal=$APPLIED removed=$UNMAPPED
bench_listener sleep 1000 >/dev/null
floor
bench_listener stop >/dev/null
[ -z "${KEEP:-}" ] || cp "$WORK"/*.txt "$KEEP"/
printf '%d memos arriving: %d windows in %s ms; pop-up %s ms, %d of them between the first and the last new window\n' \
    "$COUNT" "$((arrived - 1))" "$arrival" "$(grep -v timeout "$WORK/arriving.txt" | stats)" "$meanwhile"
printf 'back to one memo: %d windows down in %s ms; pop-up %s ms\n' "$removed" "$removal" \
    "$(grep -v timeout "$WORK/leaving.txt" | stats)"
printf 'floor (nothing applied): pop-up %s ms\n' "$(grep -v timeout "$WORK/floor.txt" | stats)"
missed=$(cat "$WORK/arriving.txt" "$WORK/leaving.txt" "$WORK/floor.txt" | grep -c timeout || true)
((missed == 0)) || { echo "file_arrives_bench: $missed clicks saw no pop-up" >&2; exit 1; }
# With BENCH_COMPLETE set, a file whose windows did not all follow within the limit fails the run, and so
# does one whose windows left no pop-up answered between its first new window and its last.
[ -z "${BENCH_COMPLETE:-}" ] || ((STOPPED == 0 && meanwhile > 0)) || exit 1
