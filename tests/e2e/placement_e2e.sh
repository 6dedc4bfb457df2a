#!/usr/bin/env bash
# Placement under a real X server: drag a memo by its text (the window lands where the outline was),
# resize it by its right band, peel it off and put it back through the pop-up menu, lock it and try
# to drag it. After each step the settings file must hold what the memos show.
# Usage: placement_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
e2e_start_x

# --- two memos at 96 DPI (15 twips per pixel): A at pixel (100, 100), B at (600, 100), 200 x 100 each
{ record 0000000000 1500 1500 3000 1500 memoA; record 0000000000 1500 9000 3000 1500 memoB; } >"$INI"
start_kamiba

has_window() { mapped_windows "$APP_PID" | grep -qx "$1"; }
lacks_window() { ! mapped_windows "$APP_PID" | grep -qx "$1"; }
file_is() { [ "$(cat "$INI")" = "$1" ]; }
expect_file() {  # expected content, what the step was
    if ! wait_for 5 file_is "$1"; then
        fail "$2: settings file"
        diff <(printf '%s' "$1") "$INI" >&2
    fi
}
expect_window() {  # "x y w h", what the step was
    wait_for 5 has_window "$1" || { fail "$2: no window at $1"; mapped_windows "$APP_PID" >&2; }
}

wait_for 15 has_window "100 100 200 100" || { fail "the memos did not appear"; e2e_finish placement_e2e; }
wait_for 5 has_window "600 100 200 100" || { fail "memo B did not appear"; e2e_finish placement_e2e; }

# --- 1. drag memo A by its text 100 px right, 50 px down
xdotool mousemove 150 150 sleep 0.2 mousedown 1 sleep 0.2 mousemove 180 160 sleep 0.1 mousemove 220 180 \
    sleep 0.1 mousemove 250 200
# During the drag only the outline moves.
expect_window "200 150 200 100" "outline during the drag"
has_window "100 100 200 100" || fail "memo A moved before the release"
xdotool mouseup 1
expect_window "200 150 200 100" "memo A after the drag"
wait_for 5 lacks_window "100 100 200 100" || fail "memo A still at its old place"
expect_file "$(record 0000000000 2250 3000 3000 1500 memoA; record 0000000000 1500 9000 3000 1500 memoB)" "drag"

# --- 2. resize memo A by its right band (pixels 397 to 399): the right edge follows the pointer
xdotool mousemove 398 200 sleep 0.2 mousedown 1 sleep 0.2 mousemove 420 200 sleep 0.1 mousemove 440 200 \
    sleep 0.1 mousemove 458 200 sleep 0.2 mouseup 1
expect_window "200 150 258 100" "memo A after the resize"
expect_file "$(record 0000000000 2250 3000 3870 1500 memoA; record 0000000000 1500 9000 3000 1500 memoB)" "resize"

# --- 3. peel memo A off
popup_choose 250 200 はがす
wait_for 5 lacks_window "200 150 258 100" || fail "memo A still shown after はがす"
expect_file "$(record 0000000000 1500 9000 3000 1500 memoB)" "peel"

# --- 4. put it back from memo B's pop-up, centred on the 19200 x 15360-twip screen:
# Left 9600 - 1935, Top 7680 - 750
popup_choose 650 150 もどす
expect_window "511 462 258 100" "memo A after もどす"
expect_file "$(record 0000000000 6930 7665 3870 1500 memoA; record 0000000000 1500 9000 3000 1500 memoB)" "put back"

# --- 5. lock memo B (メモのロック - 一人でロック) and try to drag it
popup_choose 650 150 メモのロック 一人でロック
expected="$(record 0000000000 6930 7665 3870 1500 memoA; record 1000000000 1500 9000 3000 1500 memoB)"
expect_file "$expected" "lock"
xdotool mousemove 650 150 sleep 0.2 mousedown 1 sleep 0.2 mousemove 700 200 sleep 0.1 mousemove 750 250 sleep 0.3
lacks_window "700 200 200 100" || fail "an outline follows the drag of a locked memo"
xdotool mouseup 1
sleep 0.5
has_window "600 100 200 100" || fail "locked memo B moved"
expect_file "$expected" "drag of the locked memo"

# The program is still running after all of it.
is_running "$APP_PID" || fail "the program ended"

e2e_finish placement_e2e
