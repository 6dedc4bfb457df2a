#!/usr/bin/env bash
# A window manager that puts memos where it likes (openbox told to force a place on them, as some
# compositors centre every window): the pop-up menu opens at the pointer, a click and a resize by the
# right band leave the saved place alone, and a drag moves the memo from where it is on the screen,
# which is what is saved.
# Usage: placed_elsewhere_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
command -v openbox >/dev/null || { echo "openbox is not installed: skipped (scripts/setup installs it)"; exit 77; }
e2e_start_x
cat >"$WORK/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications>
    <application title="kamiba memo">
      <position force="yes"><x>500</x><y>400</y></position>
    </application>
  </applications>
</openbox_config>
XML
HOME="$WORK" openbox --sm-disable --config-file "$WORK/rc.xml" >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
e2e_wait_for_wm ||
    { cat "$WORK/openbox.log" >&2; fail "openbox did not start"; e2e_finish placed_elsewhere_e2e; }

# Saved at pixel (100, 100), 200 x 100; shown at (500, 400).
record 0000000000 1500 1500 3000 1500 memo >"$INI"
start_kamiba
wait_for 15 has_window "$APP_PID" "500 400 200 100" ||
    { fail "the window manager did not place the memo: $(mapped_windows "$APP_PID")"; e2e_finish placed_elsewhere_e2e; }
saved_place() { iconv -f CP932 -t UTF-8 "$INI" | cut -d, -f2-3; }

# The pop-up opens where the pointer is (the text area starts 3 pixels inside the memo).
xdotool mousemove 550 450 click 3
wait_for 5 popup_shown || fail "no pop-up menu"
popup_at=
for w in $(xdotool search --onlyvisible --pid "$APP_PID"); do
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' &&
        popup_at=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
done
[ "$popup_at" = "547 447" ] || fail "the pop-up opened at $popup_at, not at the pointer (550 450)"
xdotool key Escape
wait_for 5 popup_closed || fail "the pop-up did not close"

# A click moves nothing: the saved place stays.
xdotool mousemove 550 450 click 1
sleep 0.5
[ "$(saved_place)" = "1500,1500" ] || fail "a click rewrote the saved place: $(saved_place)"

# Its right band widens it where it is on the screen, its edge at the pointer (738); the saved place
# stays, with the new width.
saved_geometry() { iconv -f CP932 -t UTF-8 "$INI" | cut -d, -f2-5; }
xdotool mousemove 698 450 sleep 0.2 mousedown 1 sleep 0.2 mousemove 718 450 sleep 0.2 mousemove 738 450 sleep 0.2 mouseup 1
wait_for 5 has_window "$APP_PID" "500 400 238 100" || fail "the band did not widen the memo where it is: $(mapped_windows "$APP_PID")"
saved_geometry_is() { [ "$(saved_geometry)" = "$1" ]; }
wait_for 5 saved_geometry_is "1500,1500,3570,1500" || fail "the resize saved $(saved_geometry)"

# A drag by (30, 20) moves the memo from where it is: to (530, 420), saved there.
xdotool mousemove 550 450 mousedown 1 sleep 0.2 mousemove 565 460 sleep 0.2 mousemove 580 470 sleep 0.2 mouseup 1
wait_for 5 has_window "$APP_PID" "530 420 238 100" || fail "the drag did not move the memo from its place: $(mapped_windows "$APP_PID")"
saved_is() { [ "$(saved_place)" = "$1" ]; }
wait_for 5 saved_is "$((420 * 15)),$((530 * 15))" || fail "the drag saved $(saved_place)"

e2e_finish placed_elsewhere_e2e
