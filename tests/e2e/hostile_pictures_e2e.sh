#!/usr/bin/env bash
# A start with the worst pictures there are: a huge run-length bitmap, an icon of 2,000 huge
# entries, metafiles of frame-wide raster operations, a million rectangles, polygons of 30,000
# points and huge pattern brushes, each on a memo of its own. The memos appear at once, the program
# answers a right-click while the pictures are read, and a hostile metafile dropped on a memo does
# not freeze it.
# Usage: hostile_pictures_e2e.sh path/to/kamiba path/to/kamiba_hostile_pictures path/to/kamiba_drag_source
source "$(dirname "$0")/lib.sh"
GENERATOR=${2:?usage: $0 path/to/kamiba path/to/kamiba_hostile_pictures path/to/kamiba_drag_source}
DRAG_SOURCE=${3:?usage: $0 path/to/kamiba path/to/kamiba_hostile_pictures path/to/kamiba_drag_source}
e2e_start_x
"$GENERATOR" "$WORK/pictures" || { echo "the hostile pictures were not written" >&2; exit 1; }

memo() { # left top text picture: 150 x 75 pixels
    printf '"0000000000",%d,%d,2250,1125,2160,1035,"%s","IPAGothic",12,0,0,8454143,0,"%s"\r\n' "$2" "$1" "$3" "$4"
}
{
    memo 1500 1500 plain ""
    i=0
    for f in huge.rle entries.ico patblt.wmf rectangles.wmf stretchdib.wmf polygons.wmf brushes.wmf; do
        memo $((4500 + (i % 4) * 2400)) $((1500 + (i / 4) * 1200)) "$f" "$WORK/pictures/$f"
        i=$((i + 1))
    done
} >"$INI"

start=$(date +%s%N)
start_kamiba /drop
wait_for 10 windows_exactly "$APP_PID" 8 || fail "the memos did not all appear: $(window_count "$APP_PID")"
echo "eight memos with the worst pictures shown after $((($(date +%s%N) - start) / 1000000)) ms"
open_popup
xdotool key Escape
wait_for 5 popup_closed || fail "the pop-up did not close"

# A hostile metafile dropped on the plain memo: the program answers at once all the same.
"$DRAG_SOURCE" 700 600 "$WORK/pictures/patblt.wmf" >"$WORK/drag.log" 2>&1 &
drag=$!
PIDS+=("$drag")
wait_for 10 grep -q ready "$WORK/drag.log" || fail "the drag source did not start"
sleep 0.5
xdotool mousemove 730 630 mousedown 1
for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((730 + (160 - 730) * i / 8)) $((630 + (130 - 630) * i / 8))
    sleep 0.1
done
sleep 0.3
xdotool mouseup 1
wait_for 10 has_ended "$drag" || fail "the drag did not end"
open_popup
xdotool key Escape
wait_for 10 sh -c "iconv -f CP932 -t UTF-8 '$INI' | head -n 1 | grep -q patblt.wmf" || fail "the dropped metafile is not the memo's picture"
is_running "$APP_PID" || fail "the program ended"

e2e_finish hostile_pictures_e2e
