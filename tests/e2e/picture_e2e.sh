#!/usr/bin/env bash
# Memos with a run-length encoded bitmap and a metafile for pictures; the five picture commands of
# the pop-up menu (the file dialog among them); files dropped from a drag source of our own onto
# memos with /drop: a bitmap becomes the picture, a text file the text. Screenshots go to
# $KAMIBA_E2E_SHOTS when it is set.
# Usage: picture_e2e.sh path/to/kamiba path/to/kamiba_drag_source path/to/kamiba_hostile_pictures
#        [openbox]
source "$(dirname "$0")/lib.sh"
USAGE="usage: $0 path/to/kamiba path/to/kamiba_drag_source path/to/kamiba_hostile_pictures [openbox]"
DRAG_SOURCE=${2:?$USAGE}
PICTURES=${3:?$USAGE}
WM=${4:-}
SHOTS=${KAMIBA_E2E_SHOTS:-$WORK}
mkdir -p "$SHOTS"
e2e_start_x
[ "$WM" = openbox ] && e2e_start_wm

# --- the picture files
convert -size 60x30 xc:red -type palette -compress RLE BMP3:"$WORK/red.bmp"
convert -size 40x40 xc:lime BMP3:"$WORK/green.bmp"
printf 'dropped "text"\n' >"$WORK/notes.txt"

# A placeable metafile of 96 x 48 pixels: a blue field, a yellow ellipse with a black outline, and 図
# in white written in CP932, made from the player's record names.
"$PICTURES" "$WORK" chart || fail "the chart metafile could not be written"

memo() { # left top width height text picture
    printf '"0000000000",%d,%d,%d,%d,%d,%d,"%s","IPAGothic",12,0,0,8454143,0,"%s"\r\n' \
        "$2" "$1" "$3" "$4" $(($3 - 90)) $(($4 - 90)) "$5" "$6"
}
{ memo 1500 1500 3000 1500 bmp "$WORK/red.bmp"; memo 6000 1500 3000 2000 wmf "$WORK/chart.wmf"; } >"$INI"

shot() { import -window root "$SHOTS/$1.png"; }
field15() { settings_text | sed -n "$1p" | awk -F, '{print $NF}' | tr -d '\r"'; }

start_kamiba /drop
wait_for 15 windows_exactly "$APP_PID" 2 || fail "the two memos did not appear"
wait_for 5 pixel_is 200 150 FF0000 || fail "the bitmap memo is not red: $(pixel 200 150)"
wait_for 5 pixel_is 585 215 0000FF || fail "the metafile memo has no blue field: $(pixel 585 215)"
pixel_is 500 166 FFFF00 || fail "the metafile memo has no yellow ellipse: $(pixel 500 166)"
shot pictures

# Chooses a command of the pop-up's イメージ submenu on the memo at x y.
image_command() { # x y caption
    popup_choose "$1" "$2" イメージ "$3"
}

# 絵のサイズ: 60 x 30 pixels of picture, 45 twips (3 pixels) of band each side.
image_command 150 130 絵のサイズ
wait_for 5 has_window "$APP_PID" "100 100 66 36" || { fail "絵のサイズ"; mapped_windows "$APP_PID" >&2; }
# 高さにあわす: the height stays, the width doubles it (2:1) with the band included.
image_command 120 115 高さにあわす
wait_for 5 has_window "$APP_PID" "100 100 72 36" || { fail "高さにあわす"; mapped_windows "$APP_PID" >&2; }
# 幅にあわす on the metafile memo: 200 pixels wide, 2:1 makes it 100 high.
image_command 450 130 幅にあわす
wait_for 5 has_window "$APP_PID" "400 100 200 100" || { fail "幅にあわす"; mapped_windows "$APP_PID" >&2; }
shot fitted

# 貼り付け: the file dialog opens on the memo's picture; the name typed there becomes its picture.
dialog_shown() { windows_at_least "$APP_PID" 3; }
image_command 450 130 貼り付け
if wait_for 10 dialog_shown; then
    sleep 1
    dialog=$(xdotool search --onlyvisible --pid "$APP_PID" --name . | tail -n 1)
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    shot dialog
    xdotool key ctrl+a
    xdotool type --delay 20 "$WORK/green.bmp"
    xdotool key Return
    wait_for 10 windows_exactly "$APP_PID" 2 || fail "the file dialog did not close"
    wait_for 5 pixel_is 500 150 00FF00 || fail "the chosen picture is not shown: $(pixel 500 150)"
    [ "$(field15 2)" = "$WORK/green.bmp" ] || fail "the chosen picture is not saved: $(field15 2)"
else
    fail "no file dialog"
fi

# クリア: the picture goes, the memo's own colour shows.
image_command 450 130 クリア
wait_for 5 pixel_is 500 150 FFFF80 || fail "クリア left $(pixel 500 150)"
[ -z "$(field15 2)" ] || fail "クリア did not forget the picture: $(field15 2)"

# Drops: a drag source at 700,600 drags a file onto a memo through the X drag-and-drop protocol.
drag_onto() { # x y file...
    local x=$1 y=$2
    shift 2
    "$DRAG_SOURCE" 700 600 "$@" >"$WORK/drag.log" 2>&1 &
    local drag=$!
    PIDS+=("$drag")
    wait_for 10 grep -q ready "$WORK/drag.log" || fail "the drag source did not start"
    sleep 0.5
    xdotool mousemove 730 630 mousedown 1
    local i
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((730 + (x - 730) * i / 8)) $((630 + (y - 630) * i / 8))
        sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    wait_for 10 has_ended "$drag" || fail "the drag did not end"
}
drag_onto 130 118 "$WORK/green.bmp"
wait_for 5 pixel_is 130 118 00FF00 || fail "the dropped picture is not shown: $(pixel 130 118)"
[ "$(field15 1)" = "$WORK/green.bmp" ] || fail "the dropped picture is not saved: $(field15 1)"
drag_onto 450 130 "$WORK/notes.txt"
wait_for 5 sh -c "iconv -f CP932 -t UTF-8 '$INI' | grep -q \"dropped 'text'\"" || fail "the dropped text is not saved"
shot dropped

e2e_finish picture_e2e
