#!/usr/bin/env bash
# Memos from scripts while the editor is open: each takes a place of its own, none covers the editor,
# and the edit goes on as if no request had come (the edited memo keeps its height). Run inside
# dbus-run-session.
# Usage: outside_memo_e2e.sh path/to/kamiba [openbox]
source "$(dirname "$0")/lib.sh"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run this under dbus-run-session" >&2; exit 1; }
WM=${2:-}
e2e_start_x
[ "$WM" = openbox ] && e2e_start_wm

geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
editor_window() { xdotool search --all --onlyvisible --pid "$APP_PID" --name 'Ver 1\.10' 2>/dev/null | head -n 1; }
editor_shown() { [ -n "$(editor_window)" ]; }
editor_hidden() { ! editor_shown; }
memos() { xdotool search --all --onlyvisible --pid "$APP_PID" --name '^kamiba memo$' 2>/dev/null; }

record 0000000000 1500 1500 3765 915 edited "DejaVu Sans Mono" 9 >"$INI"
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 1 || { fail "the memo did not appear"; e2e_finish outside_memo_e2e; }
wait_for 10 "$KAMIBA" --list || fail "the program is not reachable"

xdotool mousemove 150 110 click --repeat 2 --delay 80 1
wait_for 5 editor_shown || { fail "the editor did not open"; e2e_finish outside_memo_e2e; }
sleep 0.3
xdotool type --delay 20 " more"
read -r ex ey ew eh <<<"$(geometry "$(editor_window)")"
for n in 1 2 3; do
    "$KAMIBA" --new "script $n" >/dev/null || fail "--new $n failed"
done
wait_for 5 bash -c "[ \$(xdotool search --all --onlyvisible --pid $APP_PID --name '^kamiba memo\$' | wc -l) -ge 4 ]" ||
    fail "the three memos did not appear"
editor_shown || fail "the editor closed"
# No new memo covers the editor's frame.
for w in $(memos); do
    read -r x y mw mh <<<"$(geometry "$w")"
    ((y > 90 && y < 110 && x > 90 && x < 110)) && continue  # the edited memo, under the editor
    if ((x < ex + ew && ex < x + mw && y < ey + eh && ey < y + mh)); then
        fail "a memo at $x $y ($mw x $mh) covers the editor at $ex $ey ($ew x $eh)"
    fi
done
# Each memo from outside has a corner of its own.
corners=$("$KAMIBA" --list | cut -f2,3 | sort)
[ "$(sort -u <<<"$corners" | wc -l)" -eq 4 ] || fail "memos share a place: $corners"

# The edit goes on: Ctrl+Enter applies the typed text, and the memo keeps its height.
xdotool windowfocus --sync "$(editor_window)" 2>/dev/null
xdotool key ctrl+Return
wait_for 5 editor_hidden || fail "Ctrl+Enter left the editor open"
wait_for 5 bash -c "iconv -f CP932 -t UTF-8 '$INI' | grep -q 'edited more'" || fail "the edit was not applied"
height=$(iconv -f CP932 -t UTF-8 "$INI" | grep 'edited more' | cut -d, -f5)
[ "$height" = 915 ] || fail "the edited memo is $height twips high, not 915"

e2e_finish outside_memo_e2e
