#!/usr/bin/env bash
# Placement under a real X server: drag a memo by its text (the window lands where the outline was),
# resize it by its right band, peel it off and put it back through the pop-up menu, lock it and try
# to drag it. After each step the settings file must hold what the memos show.
# Usage: placement_e2e.sh path/to/kamiba
set -u

KAMIBA=${1:?usage: placement_e2e.sh path/to/kamiba}
WORK=$(mktemp -d /tmp/kamiba-placement.XXXXXX)
XVFB_PID=
APP_PID=
FAILURES=0

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}

# Runs a command every 0.1 s until it succeeds, for at most $1 seconds.
wait_for() {
    local timeout=$1
    shift
    local tries=$((timeout * 10))
    while ((tries-- > 0)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# --- the X server, on a display it picks itself (so that parallel runs never share one)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
wait_for 10 test -s "$WORK/display" || { echo "Xvfb did not start" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"
wait_for 10 xdpyinfo || { echo "Xvfb does not answer on $DISPLAY" >&2; exit 1; }

# --- two memos at 96 DPI (15 twips per pixel): A at pixel (100, 100), B at (600, 100), 200 x 100 each
record() {  # options top left width height text
    printf '"%s",%d,%d,%d,%d,%d,%d,"%s","IPAGothic",12,0,0,8454143,0,""\r\n' \
        "$1" "$2" "$3" "$4" "$5" $(($4 - 90)) $(($5 - 90)) "$6"
}
INI="$WORK/KAMIBA.INI"
{ record 0000000000 1500 1500 3000 1500 memoA; record 0000000000 1500 9000 3000 1500 memoB; } >"$INI"

export KAMIBA_INI="$INI" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$WORK"
unset WAYLAND_DISPLAY
"$KAMIBA" >"$WORK/kamiba.log" 2>&1 &
APP_PID=$!

# "x y width height" of every mapped window of the program.
mapped_windows() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | awk '
            /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
            /Width:/ {w = $2} /Height:/ {h = $2} /Map State: IsViewable/ {v = 1}
            END {if (v) print x, y, w, h}'
    done
}
has_window() { mapped_windows | grep -qx "$1"; }
lacks_window() { ! mapped_windows | grep -qx "$1"; }
file_is() { [ "$(cat "$INI")" = "$1" ]; }
expect_file() {  # expected content, what the step was
    if ! wait_for 5 file_is "$1"; then
        fail "$2: settings file"
        diff <(printf '%s' "$1") "$INI" >&2
    fi
}
expect_window() {  # "x y w h", what the step was
    wait_for 5 has_window "$1" || { fail "$2: no window at $1"; mapped_windows >&2; }
}

wait_for 15 has_window "100 100 200 100" || { echo "the memos did not appear" >&2; cat "$WORK/kamiba.log" >&2; exit 1; }
wait_for 5 has_window "600 100 200 100" || { echo "memo B did not appear" >&2; exit 1; }

# Right-click a memo's text and press keys in its pop-up menu (once the menu is up).
popup_keys() {  # x y keys...
    local x=$1 y=$2
    shift 2
    local before
    before=$(mapped_windows | wc -l)
    xdotool mousemove "$x" "$y" click 3
    wait_for 5 bash -c "[ \$(xdotool search --onlyvisible --pid $APP_PID | wc -l) -gt $before ]" ||
        fail "no pop-up menu at $x $y"
    xdotool key --delay 100 "$@"
}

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

# --- 3. peel memo A off: はがす is the third item from the bottom while もどす is disabled
popup_keys 250 200 Up Up Up Return
wait_for 5 lacks_window "200 150 258 100" || fail "memo A still shown after はがす"
expect_file "$(record 0000000000 1500 9000 3000 1500 memoB)" "peel"

# --- 4. put it back from memo B's pop-up: now もどす is the third from the bottom; centred on the
# 19200 x 15360-twip screen: Left 9600 - 1935, Top 7680 - 750
popup_keys 650 150 Up Up Up Return
expect_window "511 462 258 100" "memo A after もどす"
expect_file "$(record 0000000000 6930 7665 3870 1500 memoA; record 0000000000 1500 9000 3000 1500 memoB)" "put back"

# --- 5. lock memo B (メモのロック, eighth from the top, first item of its submenu) and try to drag it
popup_keys 650 150 Down Down Down Down Down Down Down Down Right Return
expected="$(record 0000000000 6930 7665 3870 1500 memoA; record 1000000000 1500 9000 3000 1500 memoB)"
expect_file "$expected" "lock"
xdotool mousemove 650 150 sleep 0.2 mousedown 1 sleep 0.2 mousemove 700 200 sleep 0.1 mousemove 750 250 sleep 0.3
lacks_window "700 200 200 100" || fail "an outline follows the drag of a locked memo"
xdotool mouseup 1
sleep 0.5
has_window "600 100 200 100" || fail "locked memo B moved"
expect_file "$expected" "drag of the locked memo"

# The program is still running after all of it.
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"

if ((FAILURES > 0)); then
    echo "--- kamiba log" >&2
    cat "$WORK/kamiba.log" >&2
    exit 1
fi
echo "placement e2e: all steps passed"
