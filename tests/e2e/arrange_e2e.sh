#!/usr/bin/env bash
# 画面右－並べる on ten memos under a real X server: the memos line up in touching columns at the
# right edge of the 1280 x 1024 screen (19200 x 15360 twips at 15 twips per pixel), in the order of
# their distance to the right edge, and the settings file holds the new positions. Then メモの幅を統一
# from memo 0 gives every memo its width where it stands.
# Usage: arrange_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
e2e_start_x

# Memo i: left 9000 - 900 i, top 1500 + 1200 i twips; 3000 or 4500 wide; the last two 4500 high.
geometry=(
    "9000 1500 3000 3000" "8100 2700 4500 3000" "7200 3900 3000 3000" "6300 5100 4500 3000"
    "5400 6300 3000 3000" "4500 7500 4500 3000" "3600 8700 3000 3000" "2700 9900 4500 3000"
    "1800 11100 3000 4500" "900 12300 4500 4500")
# Where they go: by distance to the right edge 1, 0, 3, 2, 5 in the first column (right edges at
# 19200, the widest 4500), 4, 7, 6, 9 in the second (right edges at 14700), 8 alone in the third.
arranged=(
    "16200 3015" "14700 0" "16200 9045" "14700 6030" "11700 0"
    "14700 12060" "11700 6030" "10200 3015" "7200 0" "10200 9045")

file_of() {  # the settings file with memo i at its geometry, or where it was arranged (arg "arranged"),
    local i left top width height  # with every width $2 when given
    for i in "${!geometry[@]}"; do
        read -r left top width height <<<"${geometry[$i]}"
        [ "$1" = arranged ] && read -r left top <<<"${arranged[$i]}"
        record 0000000000 "$top" "$left" "${2:-$width}" "$height" "メモ$i"
    done
}
file_of initial >"$INI"
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 10 || { fail "the memos did not appear"; e2e_finish arrange_e2e; }
wait_for 5 has_window "$APP_PID" "600 100 200 200" || fail "memo 0 is not at 600 100"

# 画面右－並べる from the pop-up menu of memo 0.
popup_choose 620 120 整　列 画面右 画面右－並べる

in_place() {  # [width for all]
    local i left top width height
    for i in "${!geometry[@]}"; do
        read -r left top width height <<<"${geometry[$i]}"
        read -r left top <<<"${arranged[$i]}"
        width=${1:-$width}
        has_window "$APP_PID" "$((left / 15)) $((top / 15)) $((width / 15)) $((height / 15))" || return 1
    done
}
if ! wait_for 5 in_place; then
    fail "the memos are not where the arrangement puts them"
    mapped_windows "$APP_PID" >&2
fi
file_is_arranged() { cmp -s "$INI" <(file_of arranged); }
if ! wait_for 5 file_is_arranged; then
    fail "the settings file does not hold the new positions"
    diff <(file_of arranged | iconv -f CP932 -t UTF-8) <(settings_text) >&2
fi

# メモの幅を統一 from memo 0, now at pixel (1080, 201).
wait_for 5 popup_closed || fail "the pop-up menu stays open"
popup_choose 1100 220 整　列 メモの幅を統一
if ! wait_for 5 in_place 3000; then
    fail "the memos do not all have memo 0's width where they stand"
    mapped_windows "$APP_PID" >&2
fi
file_is_unified() { cmp -s "$INI" <(file_of arranged 3000); }
if ! wait_for 5 file_is_unified; then
    fail "the settings file does not hold the unified widths"
    diff <(file_of arranged 3000 | iconv -f CP932 -t UTF-8) <(settings_text) >&2
fi
is_running "$APP_PID" || fail "the program ended"

e2e_finish arrange_e2e
