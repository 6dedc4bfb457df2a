#!/usr/bin/env bash
# 設定 - 色の設定 - 選択したメモの色 in a memo's pop-up menu opens the colour dialog on the memo's own
# colour; a colour typed into its HTML field and OK paint the memo and reach the settings file, and the
# raised frame of the 3D look is drawn again over the new colour. Cancel changes nothing. すべてのメモの色
# then paints every memo, the flat one without a frame.
source "$(dirname "$0")/lib.sh"
e2e_start_x

{
    record 0000000000 1500 1500 3000 1500 "色を変える"
    record 0000000100 4500 1500 3000 1500 "平ら"
} >"$INI"
start_kamiba
wait_for 15 has_window "$APP_PID" "100 100 200 100" || fail "no memo"
wait_for 5 has_window "$APP_PID" "100 300 200 100" || fail "no flat memo"

dialog_shown() { xdotool search --all --onlyvisible --pid "$APP_PID" --name '色の設定' >/dev/null; }
dialog_closed() { ! dialog_shown; }
# Opens 設定 - 色の設定 - $1 with the keyboard.
open_colour_dialog() {
    open_popup
    menu_choose 設定 色の設定 "$1"
    wait_for 10 dialog_shown || fail "no colour dialog"
    sleep 0.3
}

wait_for 5 pixel_is 250 180 '#FFFF80' || fail "the memo is not pale yellow at first: $(pixel 250 180)"
open_colour_dialog 選択したメモの色
# The dialog starts on the memo's colour (&H80FFFF); the typed colour replaces it.
xdotool key alt+h ctrl+a
xdotool type --delay 30 '#4080c0'
sleep 0.2
xdotool key Return
wait_for 5 dialog_closed || fail "the colour dialog did not close"
wait_for 5 pixel_is 250 180 '#4080C0' || fail "the memo is not the new colour: $(pixel 250 180)"
# The dark lines of the raised frame along the right and bottom edges, over the new background.
pixel_is 299 150 '#808080' || fail "no raised frame on the right edge: $(pixel 299 150)"
pixel_is 200 199 '#808080' || fail "no raised frame on the bottom edge: $(pixel 200 199)"
wait_for 5 grep -q ',12615744,0,""' "$INI" || fail "the settings file lacks the colour: $(settings_text)"
pixel_is 250 380 '#FFFF80' || fail "the other memo changed too: $(pixel 250 380)"

# Cancel leaves the memo and the file as they are.
cp "$INI" "$WORK/before.ini"
open_colour_dialog 選択したメモの色
xdotool key Escape
wait_for 5 dialog_closed || fail "the colour dialog did not close on Escape"
sleep 0.5
pixel_is 250 180 '#4080C0' || fail "Cancel changed the colour: $(pixel 250 180)"
cmp -s "$INI" "$WORK/before.ini" || fail "Cancel changed the settings file"

open_colour_dialog すべてのメモの色
xdotool key alt+h ctrl+a
xdotool type --delay 30 '#208040'
xdotool key Return
wait_for 5 pixel_is 250 180 '#208040' || fail "the first memo is not the new colour: $(pixel 250 180)"
wait_for 5 pixel_is 250 380 '#208040' || fail "the flat memo is not the new colour: $(pixel 250 380)"
pixel_is 299 150 '#808080' || fail "the 3D memo lost its frame: $(pixel 299 150)"
pixel_is 299 350 '#208040' || fail "the flat memo has a frame: $(pixel 299 350)"
all_saved() { [ "$(grep -c ',4227104,0,""' "$INI")" -eq 2 ]; }
wait_for 5 all_saved || fail "the settings file lacks the colour twice: $(settings_text)"
is_running "$APP_PID" || fail "the program ended"

e2e_finish colour_e2e
