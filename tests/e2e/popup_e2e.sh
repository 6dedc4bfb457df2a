#!/usr/bin/env bash
# A right-click on a memo's text opens the pop-up menu by the pointer; Escape closes it and nothing
# changes. The menu's corner lies the text area's inset (45 twips, 3 pixels) up and left of the
# pointer, because the press position is taken relative to the text area and added to the window's.
source "$(dirname "$0")/lib.sh"
e2e_start_x

record 0000000000 1500 1500 3000 1500 "右クリック" >"$INI"
cp "$INI" "$WORK/before.ini"
start_kamiba
wait_for 15 has_window "$APP_PID" "100 100 200 100" || fail "no memo"

xdotool mousemove 160 130 click 3
wait_for 5 popup_shown || fail "no pop-up menu"
popup=$(mapped_windows "$APP_PID" | grep -vx "100 100 200 100" | head -n 1)
set -- $popup
[ "${1:-}" = 157 ] && [ "${2:-}" = 127 ] || fail "the pop-up is at ${1:-?},${2:-?}, not at 157,127"
[ "${4:-0}" -gt 200 ] || fail "the pop-up is too short to hold its items"
xdotool key Escape
wait_for 5 popup_closed || fail "the pop-up did not close"
has_window "$APP_PID" "100 100 200 100" || fail "the memo moved"
is_running "$APP_PID" || fail "the program ended"
sleep 0.3
cmp -s "$INI" "$WORK/before.ini" || fail "dismissing the pop-up changed the settings file"

e2e_finish popup_e2e
