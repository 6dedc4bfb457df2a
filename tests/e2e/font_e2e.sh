#!/usr/bin/env bash
# 設定 - 文字の設定 - 選択したメモ opens the font dialog on the memo's font; chosen with the keyboard,
# a Regular-only face with the synthesised bold italic style, 10.5 points, strikethrough and underline
# reach the settings file (option characters 5 and 6). 設定 - 文字の配置 - 右あわせ then moves the text
# to the right edge and writes option character 4.
source "$(dirname "$0")/lib.sh"
e2e_start_x

record 0000000000 1500 1500 3000 1500 "字" >"$INI"
start_kamiba
wait_for 15 has_window "$APP_PID" "100 100 200 100" || fail "no memo"

dialog_shown() { xdotool search --all --onlyvisible --pid "$APP_PID" --name 'フォント' >/dev/null; }
dialog_closed() { ! dialog_shown; }
# Opens 設定 - $1 - $2 of the pop-up.
settei_command() {
    open_popup
    menu_choose 設定 "$1" "$2"
}

settei_command 文字の設定 選択したメモ
wait_for 10 dialog_shown || fail "no font dialog"
sleep 0.3
# The face list shows Japanese names: IPA明朝 follows IPAゴシック, the memo's face.
xdotool key alt+f Down
xdotool key alt+y End
xdotool key alt+s ctrl+a
xdotool type --delay 30 '10.5'
xdotool key alt+k alt+u
sleep 0.2
xdotool key Return
wait_for 5 dialog_closed || fail "the font dialog did not close"
expected='"0000110000",1500,1500,3000,1500,2910,1410,"字","IPAMincho",10.5,-1,-1,8454143,0,""'
saved() { settings_text | grep -qF "$1"; }
wait_for 5 saved "$expected" || fail "the settings file holds $(settings_text)"

# The text's dark pixels: at first near the left edge, after 右あわせ near the right edge.
dark_columns() {
    import -window root -crop 190x60+105+103 -depth 8 txt:- 2>/dev/null |
        awk -F'[,:]' 'NR > 1 && $0 ~ /#[0-3][0-9A-F][0-3][0-9A-F][0-3][0-9A-F]/ {print $1}' | sort -n | uniq
}
first_dark() { dark_columns | head -n 1; }
left=$(first_dark)
[ -n "$left" ] && [ "$left" -lt 30 ] || fail "the text does not start at the left: ${left:-none}"
settei_command 文字の配置 右あわせ
text_right() { local x; x=$(first_dark); [ -n "$x" ] && [ "$x" -gt 150 ]; }
wait_for 5 text_right || fail "the text did not move to the right: $(first_dark)"
wait_for 5 saved '"0001110000",' || fail "option character 4 is not 1: $(settings_text)"
is_running "$APP_PID" || fail "the program ended"

e2e_finish font_e2e
