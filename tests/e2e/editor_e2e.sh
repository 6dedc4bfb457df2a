#!/usr/bin/env bash
# The editor as a desktop user meets it, with or without a window manager: at the first start its
# edit box fills it to the bottom; Esc drops an edit and Ctrl+Enter applies it; the message of a
# memo is a dialog of that memo, kept out of the task list. Under openbox the close button (Alt+F4)
# drops the edit and the program goes on, and a minimised message comes back with its memo.
# Usage: editor_e2e.sh path/to/kamiba [openbox]
source "$(dirname "$0")/lib.sh"
WM=${2:-}
e2e_start_x
[ "$WM" = openbox ] && e2e_start_wm

pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
editor_shown() { [ -n "$(other_windows)" ]; }
editor_hidden() { ! editor_shown; }
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
file_has() { iconv -f CP932 -t UTF-8 "$INI" 2>/dev/null | grep -q "$1"; }

# --- The first start: the editor alone, its pale yellow edit box reaching its bottom edge.
start_kamiba
wait_for 15 editor_shown || { fail "no editor at the first start"; e2e_finish editor_e2e; }
sleep 0.5
# The short help of a first start stands beside it: the editor is the window with the program's title.
read -r x y w h <<<"$(geometry "$(xdotool search --all --onlyvisible --pid "$APP_PID" --name 'Ver 1\.10' | head -n 1)")"
[ "$(pixel $((x + 5)) $((y + h - 2)))" = "#FFFF80" ] ||
    fail "the edit box does not reach the bottom of the editor (pixel $(pixel $((x + 5)) $((y + h - 2))))"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null

# --- A locked memo at pixel (100, 100), 200 x 100.
record 1000000000 1500 1500 3000 1500 memo >"$INI"
before=$(cat "$INI")
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 1 || { fail "the memo did not appear"; e2e_finish editor_e2e; }
open_editor() {
    xdotool mousemove 150 130 click --repeat 2 --delay 80 1
    wait_for 5 editor_shown || fail "the editor did not open"
    sleep 0.3
}

# Esc drops the edit: the editor goes, the memo and the file stay.
open_editor
xdotool type --delay 20 " dropped"
xdotool key Escape
wait_for 5 editor_hidden || fail "Esc left the editor open"
[ "$(cat "$INI")" = "$before" ] || fail "Esc changed the file"

# Ctrl+Enter applies it to the memo (貼り替え).
open_editor
xdotool type --delay 20 " kept"
xdotool key ctrl+Return
wait_for 5 editor_hidden || fail "Ctrl+Enter left the editor open"
wait_for 5 file_has "memo kept" || fail "Ctrl+Enter did not apply the edit"
wait_for 5 windows_exactly "$APP_PID" 1 || fail "the memo is not alone after Ctrl+Enter"

# はがす on the locked memo: its message is a dialog of that memo, out of the task list.
memo=$(memo_windows | head -n 1)
popup_choose 150 130 はがす
wait_for 5 editor_shown || fail "no message for the locked memo"
sleep 0.3
box=$(other_windows | head -n 1)
if [ -n "$box" ]; then
    xprop -id "$box" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$memo")" ||
        fail "the message is not a dialog of the memo: $(xprop -id "$box" WM_TRANSIENT_FOR)"
    xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "the message is no dialog"
    xprop -id "$box" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the message has a task-bar entry"
    xprop -id "$box" _MOTIF_WM_HINTS | grep -q '0x3, 0x26, 0x1e' ||
        fail "the message asks for minimise or maximise buttons: $(xprop -id "$box" _MOTIF_WM_HINTS)"
    if [ "$WM" = openbox ]; then
        # openbox keeps a minimise button on every dialog and minimises the memo with it; with no
        # task-bar entry to bring them back by, the dialog comes back by itself.
        normal() { xprop -id "$1" WM_STATE | grep -q 'window state: Normal'; }
        xdotool windowminimize "$box"
        # A poll alone could see the state from before the minimise.
        sleep 0.5
        wait_for 5 normal "$box" || fail "the minimised message did not come back"
        wait_for 5 normal "$memo" || fail "the memo did not come back with its message"
    fi
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
    wait_for 5 editor_hidden || fail "the message did not close"
fi

if [ "$WM" = openbox ]; then
    # The close button drops the edit, as や～めた does; the program and its memo stay.
    open_editor
    xdotool type --delay 20 " closed"
    xdotool key alt+F4
    wait_for 5 editor_hidden || fail "Alt+F4 left the editor open"
    sleep 0.5
    is_running "$APP_PID" || fail "closing the editor ended the program"
    [ -n "$(memo_windows)" ] || fail "closing the editor took the memo away"
    file_has "memo closed" && fail "closing the editor applied the edit"
    # The editor opens again as before.
    open_editor
    xdotool key Escape
    wait_for 5 editor_hidden || fail "the editor did not open again after its close"
fi

# --- The height of a memo through the editor, from the first opening (which makes the editor) on: a
# narrow memo in the default font, where the pop-up's menu would take a row of the menu bar.
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null
record 0000000000 1500 1500 3765 915 narrow "DejaVu Sans Mono" 9 >"$INI"
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 1 || { fail "the narrow memo did not appear"; e2e_finish editor_e2e; }
heights() { settings_text | cut -d, -f5 | tr '\n' ' '; }
# Under a window manager the editor comes up above the memo it opens over, the active window.
on_top() {
    [ "$WM" = openbox ] || return 0
    local editor memo stacking
    editor=$(printf '0x%x' "$(other_windows | head -n 1)")
    memo=$(printf '0x%x' "$(memo_windows | head -n 1)")
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | cut -d# -f2 | tr -d ' ,' | sed 's/0x/ 0x/g')
    [[ "$stacking" == *"$memo"*"$editor"* ]] && [ "$(printf '0x%x' "$(xdotool getwindowfocus)")" = "$editor" ]
}
editor_heights=()
for opening in first second third; do
    # Each double-click opens the editor, also after Esc or Ctrl+Enter closed it.
    xdotool mousemove 150 130 click --repeat 2 --delay 80 1
    wait_for 5 editor_shown || fail "the $opening double-click did not open the editor"
    sleep 0.3
    wait_for 2 on_top || fail "the $opening editor is not the active window above the memo"
    read -r _ _ _ h <<<"$(geometry "$(other_windows | head -n 1)")"
    editor_heights+=("$h")
    if [ "$opening" = second ]; then xdotool key ctrl+Return; else xdotool key Escape; fi
    wait_for 5 editor_hidden || fail "the key left the $opening editor open"
    sleep 0.3
done
[ "${editor_heights[0]}" = "${editor_heights[1]}" ] && [ "${editor_heights[1]}" = "${editor_heights[2]}" ] ||
    fail "the openings gave the editor other heights: ${editor_heights[*]}"
for n in 1 2; do
    popup_choose 150 130 メモ-新規
    wait_for 5 editor_shown || fail "メモ-新規 did not open the editor"
    sleep 0.3
    xdotool type --delay 20 "new$n"
    xdotool key ctrl+Return
    wait_for 5 file_has "new$n" || fail "Ctrl+Enter did not paste new$n"
done
[ "$(heights)" = "915 915 915 " ] || fail "new memos changed height: $(heights)"

e2e_finish editor_e2e
