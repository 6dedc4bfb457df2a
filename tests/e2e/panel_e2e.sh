#!/usr/bin/env bash
# /right under openbox with a 30-pixel tint2 panel at the bottom of the 1280 x 1024 screen: the memos
# are arranged in the area the panel leaves (_NET_WORKAREA 1280 x 994), so the last of four tall
# memos starts a new column instead of ending under the panel, and the pointer at the bottom band of
# every memo is over that memo, not the panel.
# Usage: panel_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
command -v tint2 >/dev/null || { echo "tint2 is not installed (scripts/setup installs it)" >&2; exit 1; }
e2e_start_x
e2e_start_wm

cat >"$WORK/tint2rc" <<'RC'
panel_items = C
panel_size = 100% 30
panel_position = bottom center horizontal
panel_layer = top
strut_policy = follow_size
wm_menu = 0
time1_format = %H:%M
RC
HOME="$WORK" tint2 -c "$WORK/tint2rc" >"$WORK/tint2.log" 2>&1 &
PIDS+=($!)
workarea_ready() { xprop -root _NET_WORKAREA | grep -q '= 0, 0, 1280, 994'; }
wait_for 10 workarea_ready || { echo "the panel set no strut" >&2; xprop -root _NET_WORKAREA >&2; exit 1; }

# Four memos 300 x 250 pixels: at the full height the fourth would end at 1003, 9 pixels under the
# panel's top edge.
for i in 0 1 2 3; do record 0000000000 $((1500 * i)) 1500 4500 3750 "メモ$i"; done >"$INI"
start_kamiba /right
wait_for 15 windows_at_least "$APP_PID" 4 || { fail "the memos did not appear"; e2e_finish panel_e2e; }
# The program says once that it lined the memos up, and where the old arrangement is kept.
message() { xdotool search --all --onlyvisible --pid "$APP_PID" --name 'Ver 1\.10' 2>/dev/null | head -n 1; }
message_shown() { [ -n "$(message)" ]; }
message_gone() { ! message_shown; }
if wait_for 10 message_shown; then
    xdotool windowfocus --sync "$(message)" 2>/dev/null
    xdotool key Return
    wait_for 5 message_gone || fail "the message did not close"
else
    fail "no message about the arrangement"
fi

inside_area() {
    local n=0 x y w h
    while read -r x y w h; do
        ((y >= 0 && y + h <= 994 && x >= 0 && x + w <= 1280)) || return 1
        n=$((n + 1))
    done < <(mapped_windows "$APP_PID")
    [ "$n" -eq 4 ]
}
if ! wait_for 5 inside_area; then
    fail "a memo lies under the panel"
    mapped_windows "$APP_PID" >&2
fi

# The bottom band of each memo is not under the panel: the window under the pointer there is not tint2's.
panel=$(xdotool search --class tint2 | head -n 1)
[ -n "$panel" ] || fail "no panel window"
while read -r x y w h; do
    xdotool mousemove $((x + w / 2)) $((y + h - 2))
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [ "$under" != "$panel" ] || fail "the band of the memo at $x $y is under the panel"
done < <(mapped_windows "$APP_PID")
is_running "$APP_PID" || fail "the program ended"

e2e_finish panel_e2e
