#!/usr/bin/env bash
# Memos on a desktop, with or without a window manager: opening the editor over a memo and choosing
# 貼り替え without a change leaves the memo exactly where it was, at the first edit and every later
# one, also for a memo at the top edge and for one made by メモ-新規 and 貼り付け. Under openbox the
# editor's frame lies over the memo with its title bar on the screen, memos stay out of the task
# list, the pager and Alt+Tab and on every desktop, and the editor is an ordinary window.
# Usage: desktop_e2e.sh path/to/kamiba [openbox]
source "$(dirname "$0")/lib.sh"
WM=${2:-}
e2e_start_x
[ "$WM" = openbox ] && e2e_start_wm

# At 96 DPI (15 twips per pixel): A at pixel (100, 100), B at the top edge (500, 0), 200 x 100 each.
{ record 0000000000 1500 1500 3000 1500 memoA; record 0000000000 0 7500 3000 1500 memoB; } >"$INI"
start_kamiba
wait_for 45 has_window "$APP_PID" "100 100 200 100" || { fail "memo A did not appear"; e2e_finish desktop_e2e; }
wait_for 5 has_window "$APP_PID" "500 0 200 100" || { fail "memo B did not appear"; e2e_finish desktop_e2e; }

# The editor: the program's one mapped window that is no memo and no pop-up menu.
editor_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        memo_windows | grep -qx "$w" && continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: no' && { echo "$w"; return; }
    done
}
editor_shown() { [ -n "$(editor_window)" ]; }
editor_hidden() { ! editor_shown; }
# "x y width height" of the editor's client area, and of its frame.
editor_client() {
    xwininfo -id "$(editor_window)" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
memo_geometries() {
    local w
    for w in $(memo_windows); do
        xwininfo -id "$w" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
            /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
    done
}
editor_frame() {  # left, right, top, bottom of the window manager's frame, or 0 0 0 0
    local e
    e=$(xprop -id "$(editor_window)" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    echo "${e:-0 0 0 0}"
}
file_is() { [ "$(cat "$INI")" = "$1" ]; }

# Double-clicks the memo at pixel (x, y) of the given geometry; the editor must cover it: its frame
# over the memo, the edit box as wide as the memo and the title bar on the screen.
open_editor_over() {  # "x y w h" of the memo
    local mx my mw mh
    read -r mx my mw mh <<<"$1"
    xdotool mousemove $((mx + 60)) $((my + 30)) click --repeat 2 --delay 80 1
    wait_for 5 editor_shown || { fail "no editor over the memo at $1"; return 1; }
    sleep 0.3
    local cx cy cw ch fl fr ft fb
    read -r cx cy cw ch <<<"$(editor_client)"
    read -r fl fr ft fb <<<"$(editor_frame)"
    [ $((cx - fl)) -eq "$mx" ] && [ $((cy - ft)) -eq "$my" ] && [ $((cw + fl + fr)) -eq "$mw" ] ||
        fail "the editor's frame is at $((cx - fl)) $((cy - ft)), $((cw + fl + fr)) wide, not over the memo at $1"
    [ $((cy - ft)) -ge 0 ] || fail "the editor's title bar is off the screen (frame top $((cy - ft)))"
}

# 貼り替え is the second item of the menu bar, 貼り付け the first.
click_menu_bar() {  # x offset in the client area
    local cx cy rest
    read -r cx cy rest <<<"$(editor_client)"
    xdotool mousemove $((cx + $1)) $((cy + 10)) click 1
    wait_for 5 editor_hidden || fail "the editor stayed open"
}

# The pixels a memo's record gives: "x y w h" of the first record whose text is $1.
record_pixels() {
    settings_text | awk -F, -v text="\"$1\"" '$8 == text {print int($3 / 15), int($2 / 15), int($4 / 15), int($5 / 15); exit}'
}

# Three edits without a change: the memo stays exactly where it was, its record says so, and the
# record no longer changes. (A double-click is also a press on the memo: where its twips are no
# whole number of pixels, the first press puts them on the pixel the memo stands at.)
replace_unchanged() {  # "x y w h" of the memo, its text, name of the step
    local after_first= i
    for i in 1 2 3; do
        open_editor_over "$1" || return
        click_menu_bar 70
        sleep 0.3
        wait_for 5 has_window "$APP_PID" "$1" || { fail "$3, edit $i: the memo moved"; memo_geometries >&2; return; }
        [ "$(record_pixels "$2")" = "$1" ] || { fail "$3, edit $i: the record says $(record_pixels "$2")"; return; }
        if [ -z "$after_first" ]; then
            after_first=$(cat "$INI")
        elif ! file_is "$after_first"; then
            fail "$3, edit $i: the settings file changed"
            diff <(printf '%s' "$after_first") "$INI" >&2
            return
        fi
    done
}

replace_unchanged "100 100 200 100" memoA "memo A"
replace_unchanged "500 0 200 100" memoB "memo B at the top edge"

# メモ-新規 on memo A, a text, 貼り付け: a third memo; editing it leaves it where 貼り付け put it.
popup_choose 160 130 メモ-新規
wait_for 5 editor_shown || fail "メモ-新規 opened no editor"
xdotool type --delay 30 'new memo'
click_menu_bar 20
memo_count_is() { [ "$(memo_windows | wc -l)" -eq "$1" ]; }
wait_for 5 memo_count_is 3 ||
    fail "貼り付け made no third memo"
new=$(memo_geometries | grep -vx "100 100 200 100" | grep -vx "500 0 200 100" | head -n 1)
if [ -n "$new" ]; then
    replace_unchanged "$new" "new memo" "the memo made by 貼り付け"
fi

if [ "$WM" = openbox ]; then
    # --- out of the task list, the pager and window switching, on every desktop
    sticky=
    xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_STICKY && sticky=_NET_WM_STATE_STICKY
    for w in $(memo_windows); do
        states=$(xprop -id "$w" _NET_WM_STATE)
        # The window manager keeps the states it knows of (openbox has no sticky state: a window
        # on every desktop is sticky to it).
        for s in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER $sticky; do
            grep -q "$s" <<<"$states" || fail "memo window $w lacks $s: $states"
        done
        xprop -id "$w" _NET_WM_DESKTOP | grep -q '= 4294967295$' ||
            fail "memo window $w is not on every desktop: $(xprop -id "$w" _NET_WM_DESKTOP)"
    done
    # Another desktop still shows every memo.
    xdotool set_desktop 1
    sleep 0.5
    [ "$(memo_windows | wc -l)" -eq 3 ] || fail "the memos are gone on the second desktop"
    xdotool set_desktop 0
    sleep 0.3

    # Alt+Tab from another program reaches no memo, but the editor.
    xmessage -geometry +700+600 "another program" 2>/dev/null &
    PIDS+=($!)
    other_window() { xdotool search --all --onlyvisible --class '^Xmessage$' 2>/dev/null | grep -m 1 .; }
    wait_for 10 other_window || fail "xmessage did not appear"
    other=$(other_window)
    active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
    # Asked again while it does not happen: under load the window manager may be busy mapping.
    activate() { xdotool windowactivate "$1" 2>/dev/null; sleep 0.2; active_is "$1"; }
    wait_for 15 activate "$other" || fail "xmessage did not become active"
    xdotool key --clearmodifiers alt+Tab
    sleep 0.5
    active=$(xdotool getactivewindow 2>/dev/null)
    memo_windows | grep -qx "$active" && fail "Alt+Tab activated a memo"

    open_editor_over "500 0 200 100"
    editor=$(editor_window)
    states=$(xprop -id "$editor" _NET_WM_STATE)
    grep -q 'SKIP_TASKBAR\|SKIP_PAGER\|STICKY' <<<"$states" && fail "the editor is out of the task list: $states"
    wait_for 15 activate "$other" || fail "xmessage did not become active again"
    xdotool key --clearmodifiers alt+Tab
    wait_for 10 active_is "$editor" || fail "Alt+Tab did not reach the editor"
fi

is_running "$APP_PID" || fail "the program ended"
e2e_finish "desktop_e2e${WM:+ ($WM)}"
