#!/usr/bin/env bash
# Two monitors of different sizes side by side (RandR monitors on one Xvfb screen): a memo on either
# monitor stays where it is at every start; when the right monitor is gone, the off-screen check brings
# its memo back onto the remaining monitor.
E2E_SCREEN=2080x1024x24
source "$(dirname "$0")/lib.sh"
e2e_start_x
command -v xrandr >/dev/null || { echo "xrandr is missing (x11-xserver-utils)" >&2; exit 1; }
xrandr --setmonitor LEFT 1280/338x1024/270+0+0 screen >/dev/null || { echo "cannot set the monitors" >&2; exit 1; }
xrandr --setmonitor RIGHT 800/211x600/158+1280+0 none >/dev/null || { echo "cannot set the monitors" >&2; exit 1; }
[ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || { echo "Xvfb shows no two monitors" >&2; exit 1; }

# options top left width height text
{
    record 0000000000 1500 1500 3000 1500 "左のモニター"
    record 0000000000 3000 22500 3000 1500 "右のモニター"
} >"$INI"

for run in 1 2; do
    start_kamiba
    wait_for 15 windows_at_least "$APP_PID" 2 || fail "run $run: the memos did not appear"
    wait_for 5 has_window "$APP_PID" "100 100 200 100" || fail "run $run: the left memo moved"
    wait_for 5 has_window "$APP_PID" "1500 200 200 100" || fail "run $run: the right memo moved"
    # A right-click on the right memo opens its pop-up menu on the right monitor.
    xdotool mousemove 1550 250 click 3
    if wait_for 5 windows_at_least "$APP_PID" 3; then
        menu=$(mapped_windows "$APP_PID" | grep -vx "100 100 200 100" | grep -vx "1500 200 200 100" | head -n 1)
        read -r mx my mw mh <<<"$menu"
        { [ "$mx" -ge 1280 ] && [ $((mx + mw)) -le 2080 ] && [ $((my + mh)) -le 600 ]; } ||
            fail "run $run: the pop-up menu at $menu is not on the right monitor"
        xdotool key Escape
    else
        fail "run $run: no pop-up menu"
    fi
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null
    wait_for 5 has_ended "$APP_PID" || fail "run $run: the program did not end"
done

# The right monitor is unplugged: its memo lies beyond every monitor and all memos line up at the
# right edge of the remaining one.
xrandr --delmonitor RIGHT >/dev/null || fail "cannot remove the right monitor"
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 2 || fail "after the unplug: the memos did not appear"
sleep 1
while read -r x y w h; do
    { [ "$x" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 1024 ]; } ||
        fail "after the unplug: a memo at $x $y $w $h is not on the remaining monitor"
done < <(mapped_windows "$APP_PID")

e2e_finish monitors_e2e
