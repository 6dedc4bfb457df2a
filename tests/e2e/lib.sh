#!/usr/bin/env bash
# Shared steps of the end-to-end tests: an Xvfb server of our own on a display it picks itself, the
# program started against a private settings file and lock folder, polling helpers, and clean-up of
# every process the test started. Source it, then call e2e_start_x.
set -u

KAMIBA=${1:?usage: $0 path/to/kamiba}
WORK=$(mktemp -d /tmp/kamiba-e2e.XXXXXX)
INI="$WORK/KAMIBA.INI"
XVFB_PID=
PIDS=()
BUS_PIDS=()
FAILURES=0

e2e_cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    # A session bus of the test's own, and what it started on request (kglobalaccel5, xfconfd).
    for pid in "${BUS_PIDS[@]}"; do
        kill $(pgrep -P "$pid") "$pid" 2>/dev/null
    done
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}

# Runs a command every 0.1 s until it succeeds, for at most $1 seconds.
source "$(dirname "${BASH_SOURCE[0]}")/wm_wait.sh"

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

e2e_start_x() {
    # -noreset: the server must not reset when the probe below disconnects, or the program
    # connecting at that moment finds no server.
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024x24}" -dpi 96 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_for 10 test -s "$WORK/display" || { echo "Xvfb did not start" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$WORK/display")"
    wait_for 10 xdpyinfo || { echo "Xvfb does not answer on $DISPLAY" >&2; exit 1; }
    e2e_use_display
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
}

# The program's settings file and runtime folder, for a test on the X server in DISPLAY.
e2e_use_display() {
    mkdir -p -m 0700 "$WORK/run"
    export KAMIBA_INI="$INI" XDG_RUNTIME_DIR="$WORK/run"
    # Sanitizer builds: what system libraries keep until exit is theirs, not a leak of the program.
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lsan.supp:print_suppressions=0}
}

# Starts openbox on the test's server and waits until it manages windows.
e2e_start_wm() {
    command -v openbox >/dev/null || { echo "openbox is not installed (scripts/setup installs it)" >&2; exit 1; }
    HOME="$WORK" openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    PIDS+=($!)
    e2e_wait_for_wm || { echo "openbox did not start" >&2; cat "$WORK/openbox.log" >&2; exit 1; }
}


# The ordinary user for the compositors that refuse root: when the test runs as root, "${AS_USER[@]}"
# runs a command as the user nobody (setpriv execs it: started with &, its pid is the command's own);
# otherwise the command runs as it is. The user's home and runtime folder are in $WORK/user.
AS_USER=()
e2e_user_dir() {
    mkdir -p -m 0700 "$WORK/user/run"
    if [ "$(id -u)" -eq 0 ]; then
        AS_USER=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
        chmod 0711 "$WORK"
        chown -R nobody: "$WORK/user"
    fi
}

# Starts a session bus of the test's own (with "${AS_USER[@]}": as the ordinary user); its address is in
# BUS_ADDRESS.
e2e_start_bus() {  # [prefix...]
    "$@" dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$WORK/bus.address" 4>"$WORK/bus.pid" ||
        { echo "dbus-daemon did not start" >&2; exit 1; }
    BUS_PIDS+=("$(head -n 1 "$WORK/bus.pid")")
    BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")
}

# One settings record (CP932, CR LF): options top left width height text [font size back fore]
record() {
    local font=${7:-IPAGothic} size=${8:-12} back=${9:-8454143} fore=${10:-0}
    printf '"%s",%d,%d,%d,%d,%d,%d,"%s","%s",%s,0,0,%d,%d,""\r\n' \
        "$1" "$2" "$3" "$4" "$5" $(($4 - 90)) $(($5 - 90)) "$6" "$font" "$size" "$back" "$fore" |
        iconv -f UTF-8 -t CP932
}

# Sets the clock of the programs that start_kamiba starts from now on: they begin at the given local
# time ("YYYY-MM-DD HH:MM:SS") and their clock runs on from there (libfaketime; the monotonic clock of
# Qt's timers stays real). A test that shows a date or a time sets it, so that it passes on any day.
# E2E_NOW is the time set, for the test's own expectations (date -d "$E2E_NOW" ...).
E2E_NOW=
e2e_fix_clock() {
    local lib
    lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1)
    [ -n "$lib" ] || { echo "libfaketime is not installed (scripts/setup installs faketime)" >&2; exit 1; }
    date -d "$1" >/dev/null || { echo "e2e_fix_clock: not a time: $1" >&2; exit 1; }
    E2E_NOW=$1
    E2E_FAKETIME_LIB=$lib
}

# Starts the program with the given arguments; its pid is in APP_PID, its output in $WORK/kamiba-N.log.
start_kamiba() {
    local log="$WORK/kamiba-${#PIDS[@]}.log"
    if [ -n "$E2E_NOW" ]; then
        # A sanitizer build wants its runtime first among the preloaded libraries; libfaketime only
        # wraps the clock calls, so the order does not matter here.
        LD_PRELOAD="$E2E_FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}" FAKETIME="@$E2E_NOW" \
            FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_DONT_RESET=1 \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$KAMIBA" "$@" >"$log" 2>&1 &
    else
        "$KAMIBA" "$@" >"$log" 2>&1 &
    fi
    APP_PID=$!
    PIDS+=("$APP_PID")
}

# "x y width height" of every mapped window of a process.
mapped_windows() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | awk '
            /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
            /Width:/ {w = $2} /Height:/ {h = $2} /Map State: IsViewable/ {v = 1}
            END {if (v) print x, y, w, h}'
    done
}
window_count() { mapped_windows "$1" | wc -l; }
windows_at_least() { [ "$(window_count "$1")" -ge "$2" ]; }
windows_exactly() { [ "$(window_count "$1")" -eq "$2" ]; }
has_window() { mapped_windows "$1" | grep -qx "$2"; }
is_running() { kill -0 "$1" 2>/dev/null; }
has_ended() { ! kill -0 "$1" 2>/dev/null; }

# The program's memo windows that are mapped, by their title.
memo_windows() { xdotool search --all --onlyvisible --pid "$APP_PID" --name '^kamiba memo$' 2>/dev/null; }
# The program's mapped windows that are no memo and no pop-up menu: the editor, or a dialog.
other_windows() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        memo_windows | grep -qx "$w" && continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: no' && echo "$w"
    done
}

# The pop-up menu is the one window of the program that the window manager does not manage.
popup_shown() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID"); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
popup_closed() { ! popup_shown; }
# Right-click on the text of the memo at pixel (100, 100); the keys that follow go to the pop-up once
# it holds the keyboard.
open_popup() {
    xdotool mousemove 160 130 click 3
    wait_for 5 popup_shown || fail "no pop-up menu"
    sleep 0.2
}
# Chooses an item of the open pop-up menu by its captions, one per menu level from the pop-up down
# (menu_choose "整　列" "画面右" "画面右－並べる"). The keys come from the program's own menu tree
# (kamiba_menu_keys); a caption that is not in its menu ends the test at once. The pop-up's one
# item that is switched off and on, もどす, is never counted across: an item after it is reached
# from the bottom.
menu_choose() {  # captions...
    local tool=${KAMIBA_MENU_KEYS:-$(dirname "$KAMIBA")/tests/e2e/kamiba_menu_keys} keys
    if ! keys=$("$tool" "$@"); then
        echo "FAIL: no pop-up item $(printf '"%s" ' "$@")" >&2
        exit 1
    fi
    # shellcheck disable=SC2086  # one word a key
    xdotool key --delay 120 $keys
}
# Right-click a memo's text at x y and choose an item of its pop-up menu once the menu is up.
popup_choose() {  # x y captions...
    local x=$1 y=$2
    shift 2
    xdotool mousemove "$x" "$y" click 3
    # Generous: on a loaded machine the program may still be busy with what came before (a save
    # waits for the disk); a pop-up that answers at once passes as fast.
    wait_for 15 popup_shown || fail "no pop-up menu at $x $y"
    sleep 0.2
    menu_choose "$@"
}

# The dark vertical strokes of the first word on a memo's first text line (the memo's geometry as
# "x y w h"; its text area starts 3 pixels in), counted along the pixel row that crosses the most:
# a near-black pixel starts a stroke, a pale one ends it; three empty columns end the word. A
# readable "m" gives three, an "m" blurred into a grey block none.
first_word_strokes() {
    local x y w h
    read -r x y w h <<<"$1"
    import -window root -crop "$((w - 6))x18+$((x + 3))+$((y + 3))" +repage -colorspace gray -depth 8 "$WORK/word.txt" 2>/dev/null
    awk -F'[,: ]+' 'NR > 1 {
            v = $0; sub(/.*gray\(/, "", v); sub(/[)%].*/, "", v); v += 0
            g[$1, $2] = v
            if (!($1 in low) || v < low[$1]) low[$1] = v
            if ($1 > cols) cols = $1
            if ($2 > rows) rows = $2
        }
        END {
            end = cols + 1; blank = 0; started = 0
            for (c = 0; c <= cols; c++) {
                if (low[c] <= 200) { started = 1; blank = 0; continue }
                if (started && ++blank >= 3) { end = c; break }
            }
            best = 0
            for (r = 0; r <= rows; r++) {
                n = 0; dark = 0
                for (c = 0; c < end; c++) {
                    if (g[c, r] < 96) { if (!dark) n++; dark = 1 } else if (g[c, r] > 150) dark = 0
                }
                if (n > best) best = n
            }
            print best
        }' "$WORK/word.txt"
}

# The colour of one screen pixel as #RRGGBB, and whether it is the given one (#RRGGBB or RRGGBB).
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
pixel_is() { [ "$(pixel "$1" "$2")" = "#${3#\#}" ]; }

# The settings file as UTF-8 text.
settings_text() { iconv -f CP932 -t UTF-8 "$INI"; }

e2e_finish() {
    local name=$1
    if ((FAILURES > 0)); then
        local log status
        # A program that ended says how: its exit status, or the signal that killed it (128 + n).
        if [ -n "${APP_PID:-}" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
            wait "$APP_PID" 2>/dev/null
            status=$?
            echo "--- the program (pid $APP_PID) had ended with status $status" >&2
        fi
        for log in "$WORK"/kamiba-*.log; do
            [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
        done
        exit 1
    fi
    echo "$name: all steps passed"
    exit 0
}
