#!/usr/bin/env bash
# The program on the desktops people use, each window manager or compositor started headless by the
# test (a Wayland compositor with its XWayland, which the program picks by itself): three memos at
# 100,100 / 600,300 / 1000,550 px, the last one locked and 常に手前. On each desktop every memo is
# shown (mapped, not iconic, not hidden) at its saved place, out of the task list, the locked one above
# an ordinary window laid over it; the start leaves the settings file as it was; the pop-up opens at the
# pointer; a drag moves a memo and saves where it went; the editor takes a typed edit and the memo
# keeps its place in the file; the message of the locked memo is a dialog of that memo (transient for
# it), shown above it, and answers Return.
#
# sway and kwin_wayland refuse root (sway itself; kwin_wayland through the file capabilities of the
# packaged binary, so the test runs a copy without them): when the test runs as root they run as the
# user nobody (setpriv: AS_USER in lib.sh), their home and runtime folder in $WORK/user; otherwise as
# the test's user.
# The program and the tools that drive it run as the test's user and connect to the XWayland display.
#
# What a compositor cannot do is a named known limitation, printed as such where its check is left out
# (KNOWN LIMITATION (desktop): what):
# - input (weston): sending input through XTEST aborts weston's XWayland, so the pop-up, the drag, the
#   editor's typing and the dialog are not checked there; the editor is opened through the program's
#   bus object (ShowEditor) and must be shown;
# - states (weston, sway): their window managers for XWayland keep no _NET_WM_STATE but their own
#   (maximised, full screen, focused): there is no task list to keep out of and no layer above
#   ordinary windows, so out of the task list and 常に手前 are not checked there;
# - placing (sway): floating windows are centred and a window's own moves are refused, so the memos'
#   places and the drag's new place are not checked; their sizes are, and the file must keep every
#   memo's place through the start, the refused drag and an edit. The memos lie one over the other
#   there: each step first brings its memo to the top with swaymsg, as a user would with sway's focus.
# - frame (weston): its window manager for XWayland shows each memo at its place on the screen but
#   at times (under load: its first frame of the window comes before it takes the place) leaves the
#   X window's frame at 0,0 and never moves it there, so that X reports the memo at 32,32 while it is
#   shown at its place; the places are then read from weston's own scene graph (weston-debug), and
#   the memos X reports elsewhere are printed as the limitation.
# Usage: desktops_e2e.sh path/to/kamiba openbox|xfwm4|kwin_x11|kwin_wayland|mutter_x11|mutter_wayland|weston|sway
source "$(dirname "$0")/lib.sh"
DESKTOP=${2:?which desktop}
NAME="desktops_e2e ($DESKTOP)"
declare -A LIMITS=(
    [weston]="input states frame"
    [sway]="states placing"
)
lacks() { [[ " ${LIMITS[$DESKTOP]:-} " == *" $1 "* ]]; }
# Whether the desktop can do what a check needs; where it cannot, says so.
can() {  # what, what is not checked
    if lacks "$1"; then
        limitation "$1: $2 not checked"
        return 1
    fi
}
limitation() { echo "KNOWN LIMITATION ($DESKTOP): $*"; }

# The compositor's log, shown when it does not come up.
desktop_failed() {
    echo "FAIL: $DESKTOP did not start: $1" >&2
    cat "$WORK/desktop.log" >&2
    exit 1
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
start_x_wm() {  # command...
    "$@" >"$WORK/desktop.log" 2>&1 &
    PIDS+=($!)
    wait_for 20 wm_running || desktop_failed "no window manager on $DISPLAY"
}
# The display a Wayland compositor's XWayland listens on, read from its log or a file by a pattern.
xwayland_display() {  # file sed-expression
    local d
    d=$(sed -n "$2" "$1" 2>/dev/null | head -n 1)
    [ -n "$d" ] && echo "$d"
}
use_xwayland() {  # file sed-expression
    wait_for 20 xwayland_display "$1" "$2" || desktop_failed "no XWayland display"
    export DISPLAY=$(xwayland_display "$1" "$2")
    e2e_use_display
    # The program chooses XWayland itself in a Wayland session.
    unset QT_QPA_PLATFORM
    export WAYLAND_DISPLAY=$WAYLAND_SOCKET
    wait_for 20 xdpyinfo || { xdpyinfo >&2; desktop_failed "XWayland does not answer on $DISPLAY"; }
    # weston's window manager announces no _NET_SUPPORTING_WM_CHECK: wait for the one that does.
    [ "$DESKTOP" = weston ] || wait_for 20 wm_running || desktop_failed "no window manager on $DISPLAY"
}

# The script a compositor run as the ordinary user starts once XWayland is up: it lets the test's
# user in (XWayland admits only its own user) and writes the display's name to $WORK/user/display.
started_script() {  # file
    printf '#!/bin/sh\nxhost +si:localuser:%s >/dev/null\necho "$DISPLAY" >"%s"\n' "$(id -un)" \
        "$WORK/user/display" >"$1"
    chmod 0755 "$1"
}
# The runtime folder of a compositor that runs as the test's user.
own_runtime_dir() { mkdir -p -m 0700 "$WORK/wayland"; }

export HOME="$WORK" NO_AT_BRIDGE=1
case $DESKTOP in
openbox)
    e2e_start_x
    e2e_start_wm
    ;;
xfwm4)
    e2e_start_x
    e2e_start_bus
    export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
    start_x_wm xfwm4 --compositor=off --sm-client-disable
    ;;
kwin_x11)
    e2e_start_x
    e2e_start_bus
    export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
    KWIN_COMPOSE=N start_x_wm kwin_x11 --replace
    ;;
mutter_x11)
    e2e_start_x
    e2e_start_bus
    export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
    start_x_wm mutter --x11 --replace
    ;;
kwin_wayland)
    e2e_user_dir
    # A copy of the binary leaves its file capabilities behind.
    cp /usr/bin/kwin_wayland "$WORK/user/kwin_wayland"
    started_script "$WORK/user/started"
    printf 'exec sleep 600\n' >>"$WORK/user/started"
    chmod 0755 "$WORK/user/kwin_wayland"
    e2e_start_bus "${AS_USER[@]}"
    WAYLAND_SOCKET=$WORK/user/run/kamiba-kwin
    "${AS_USER[@]}" env HOME="$WORK/user" XDG_RUNTIME_DIR="$WORK/user/run" DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS" \
        KWIN_COMPOSE=Q "$WORK/user/kwin_wayland" --virtual --xwayland --socket kamiba-kwin --width 1280 \
        --height 1024 "$WORK/user/started" >"$WORK/desktop.log" 2>&1 &
    PIDS+=($!)
    use_xwayland "$WORK/user/display" 'p'
    ;;
mutter_wayland)
    own_runtime_dir
    e2e_start_bus
    WAYLAND_SOCKET=$WORK/wayland/kamiba-mutter
    env XDG_RUNTIME_DIR="$WORK/wayland" DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS" mutter --headless --wayland \
        --virtual-monitor 1280x1024 --wayland-display kamiba-mutter >"$WORK/desktop.log" 2>&1 &
    PIDS+=($!)
    # Its XWayland admits the clients that show the cookie mutter writes next to its socket.
    cookie() { ls "$WORK"/wayland/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1 | grep .; }
    wait_for 20 cookie || desktop_failed "no XWayland cookie"
    export XAUTHORITY=$(cookie)
    use_xwayland "$WORK/desktop.log" 's/.*Using public X11 display \(:[0-9]*\).*/\1/p'
    ;;
weston)
    own_runtime_dir
    WAYLAND_SOCKET=$WORK/wayland/kamiba-weston
    env XDG_RUNTIME_DIR="$WORK/wayland" weston --backend=headless-backend.so --use-pixman --xwayland \
        --socket=kamiba-weston --debug --width=1280 --height=1024 >"$WORK/desktop.log" 2>&1 &
    PIDS+=($!)
    use_xwayland "$WORK/desktop.log" 's/.*xserver listening on display \(:[0-9]*\).*/\1/p'
    ;;
sway)
    e2e_user_dir
    started_script "$WORK/user/started"
    printf 'xwayland force\nexec %s\n' "$WORK/user/started" >"$WORK/user/config"
    WAYLAND_SOCKET=$WORK/user/run/wayland-1
    "${AS_USER[@]}" env HOME="$WORK/user" XDG_RUNTIME_DIR="$WORK/user/run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$WORK/user/config" >"$WORK/desktop.log" 2>&1 &
    PIDS+=($!)
    use_xwayland "$WORK/user/display" 'p'
    ;;
*)
    echo "unknown desktop $DESKTOP" >&2
    exit 2
    ;;
esac

# A at 100,100, B at 600,300, C (locked, 常に手前) at 1000,550, 200 x 100 each (15 twips a pixel).
A="100 100 200 100" B="600 300 200 100" C="1000 550 200 100"
{
    record 0000000000 1500 1500 3000 1500 memoA
    record 0000000000 4500 9000 3000 1500 memoB
    record 1000001000 8250 15000 3000 1500 memoC
} >"$INI"
cp "$INI" "$WORK/saved.ini"
# Without input the editor is opened through the program's bus object.
if lacks input; then
    e2e_start_bus
    export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
fi
start_kamiba

memo_count() { memo_windows | wc -l; }
memos_exactly() { [ "$(memo_count)" -eq "$1" ]; }
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
memo_at() {  # "x y w h": the memo window there
    local w
    for w in $(memo_windows); do
        [ "$(geometry "$w")" = "$1" ] && { echo "$w"; return 0; }
    done
    return 1
}
other_shown() { [ -n "$(other_windows)" ]; }
other_hidden() { ! other_shown; }
# Shown: viewable, in the Normal state where the window manager keeps WM_STATE, and not hidden.
shown_problem() {  # window
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || { echo "not viewable"; return; }
    local state
    state=$(xprop -id "$1" WM_STATE 2>/dev/null)
    grep -q 'window state: Iconic' <<<"$state" && { echo "iconic"; return; }
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN && echo "hidden"
}
# The top-level window (the frame, where the window manager reparents) that holds a window.
toplevel() {
    local w=$1 parent root
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    while parent=$(xwininfo -children -id "$w" 2>/dev/null | awk '/Parent window id:/ {print $4}') &&
        [ -n "$parent" ] && [ "$((parent))" -ne "$((root))" ]; do
        w=$parent
    done
    printf '0x%x\n' "$((w))"
}
# The top-level windows from the bottom up, as the X server stacks them (xwininfo lists the top first).
stacking() { xwininfo -root -children | awk '/^ +0x[0-9a-f]+ /{print $1}' | tac | while read -r w; do printf '0x%x\n' "$((w))"; done; }
above() {  # window other: whether window is stacked above other
    local top=$(toplevel "$1") below=$(toplevel "$2")
    stacking | awk -v a="$top" -v b="$below" '$1 == a {ia = NR} $1 == b {ib = NR} END {exit !(ia && ib && ia > ib)}'
}

# --- every memo shown at its saved place, and the start leaves the file as it was
wait_for 20 memos_exactly 3 || fail "$(memo_count) memos shown of 3"
sleep 1
for w in $(memo_windows); do
    problem=$(shown_problem "$w")
    [ -z "$problem" ] || fail "memo window $w at $(geometry "$w") is $problem"
done
all_geometries() { for w in $(memo_windows); do printf '[%s] ' "$(geometry "$w")"; done; }
# Where weston shows each memo on the screen: its views of top-level windows, less the shadow
# around each (as wide on every side).
screen_places() {
    XDG_RUNTIME_DIR="$WORK/wayland" WAYLAND_DISPLAY=kamiba-weston timeout 5 weston-debug scene-graph 2>/dev/null |
        awk -v w=200 -v h=100 '/top-level window .kamiba memo./ {memo = 1; next}
            memo && /position:/ {gsub(/[(),>-]/, " "); m = ($4 - $2 - w) / 2; print $2 + m, $3 + m, w, h; memo = 0}'
}
if can placing "the memos' places"; then
    for g in "$A" "$B" "$C"; do
        memo_at "$g" >/dev/null && continue
        if lacks frame && screen_places | grep -qx "$g"; then
            limitation "frame: the memo shown at $g is reported by X at another place: $(all_geometries)"
        else
            fail "no memo at $g: $(all_geometries) (on the screen: $(screen_places | tr '\n' ' '))"
        fi
    done
else
    for w in $(memo_windows); do
        geometry "$w" | grep -q ' 200 100$' || fail "memo window $w is not 200 x 100: $(geometry "$w")"
    done
fi
cmp -s "$INI" "$WORK/saved.ini" ||
    { fail "the start changed the settings file"; diff <(iconv -f CP932 -t UTF-8 "$WORK/saved.ini") <(settings_text) >&2; }
# The memos in the order of their records (A, B, C): at their places, or else in the order they were made.
memo_of() {  # "x y w h" of its place, its number (1 to 3)
    memo_at "$1" || memo_windows | sort -n | sed -n "$2p"
}
memoA=$(memo_of "$A" 1) memoB=$(memo_of "$B" 2) memoC=$(memo_of "$C" 3)
# Where the memos lie one over the other (sway centres every one), the memo a step works on is
# brought to the top first, as sway's own focus command does it for a user.
raise_for_input() {  # window
    lacks placing || return 0
    local socket
    socket=$(ls "$WORK"/user/run/sway-ipc.*.sock 2>/dev/null | head -n 1)
    "${AS_USER[@]}" env SWAYSOCK="$socket" swaymsg "[id=$(($1))] focus" >/dev/null || fail "swaymsg could not focus $1"
    sleep 0.3
}

# --- out of the task list; 常に手前 on the locked memo and above an ordinary window laid over it
if can states "out of the task list and 常に手前"; then
    for w in $(memo_windows); do
        xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
            fail "memo window $w is in the task list: $(xprop -id "$w" _NET_WM_STATE)"
    done
    xprop -id "$memoC" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
        fail "the 常に手前 memo is not above others: $(xprop -id "$memoC" _NET_WM_STATE)"
    read -r cx cy cw ch <<<"$(geometry "$memoC")"
    xmessage -geometry "300x200+$((cx - 50))+$((cy - 50))" "an ordinary window over memo C" 2>/dev/null &
    PIDS+=($!)
    other_window() { xdotool search --all --onlyvisible --class '^Xmessage$' 2>/dev/null | grep -m 1 .; }
    wait_for 10 other_window || fail "xmessage did not appear"
    sleep 1
    xmsg=$(other_window)
    [ -n "$xmsg" ] && { above "$memoC" "$xmsg" || fail "the 常に手前 memo is under an ordinary window"; }
fi

if can input "the pop-up, the drag, the editor and the dialog"; then
    # --- the pop-up at the pointer, over memo B
    raise_for_input "$memoB"
    read -r bx by bw bh <<<"$(geometry "$memoB")"
    px=$((bx + 60)) py=$((by + 30))
    xdotool mousemove "$px" "$py" click 3
    if wait_for 10 popup_shown; then
        popup=$(for w in $(xdotool search --onlyvisible --pid "$APP_PID"); do
            xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && geometry "$w"; done | head -n 1)
        read -r ux uy rest <<<"$popup"
        [ "$ux" -eq $((px - 3)) ] && [ "$uy" -eq $((py - 3)) ] ||
            fail "the pop-up is at $ux,$uy, the pointer at $px,$py"
        xdotool key Escape
        wait_for 5 popup_closed || fail "the pop-up did not close"
    else
        fail "no pop-up menu at $px,$py"
    fi

    # --- a drag moves memo B by 100,50 and saves where it went (where moves are refused, the file keeps
    # its place)
    xdotool mousemove "$px" "$py" sleep 0.2 mousedown 1 sleep 0.2 mousemove $((px + 40)) $((py + 20)) sleep 0.1 \
        mousemove $((px + 100)) $((py + 50)) sleep 0.2 mouseup 1
    b_saved_at() { settings_text | grep -q "^\"0000000000\",$1,$2,3000,1500,[0-9]*,[0-9]*,\"memoB\""; }
    if can placing "the drag's new place"; then
        moved="$((bx + 100)) $((by + 50)) $bw $bh"
        wait_for 5 memo_at "$moved" || fail "the drag did not move memo B to $moved: $(all_geometries)"
        wait_for 5 b_saved_at 5250 10500 || fail "the drag did not save memo B at 700,350: $(settings_text)"
    else
        sleep 1
        b_saved_at 4500 9000 ||
            fail "the refused drag changed memo B's place in the file (shown at $(geometry "$memoB")): $(settings_text | grep memoB)"
    fi

    # --- the editor takes an edit of memo A (Ctrl+Enter is 貼り替え)
    raise_for_input "$memoA"
    read -r ax ay aw ah <<<"$(geometry "$memoA")"
    xdotool mousemove $((ax + 60)) $((ay + 30)) click --repeat 2 --delay 80 1
    if wait_for 10 other_shown; then
        editor=$(other_windows | head -n 1)
        problem=$(shown_problem "$editor")
        [ -z "$problem" ] || fail "the editor is $problem"
        sleep 0.5
        xdotool type --delay 30 ' edited'
        xdotool key ctrl+Return
        wait_for 5 other_hidden || fail "Ctrl+Enter left the editor open"
        # Saved, and where the memo was: the memo stays at its place through an edit.
        has_edit() { settings_text | grep -q 'memoA edited'; }
        wait_for 5 has_edit || fail "the edit typed in the editor was not saved: $(settings_text)"
        settings_text | grep -q '^"0000000000",1500,1500,3000,1500,[0-9]*,[0-9]*,"memoA edited"' ||
            fail "the edit moved memo A in the file (shown at $(geometry "$memoA")): $(settings_text | grep memoA)"
    else
        fail "no editor on a double-click"
    fi

    # --- the locked memo's message: a dialog of that memo, above it, closed by Return
    raise_for_input "$memoC"
    read -r cx cy cw ch <<<"$(geometry "$memoC")"
    popup_choose $((cx + 60)) $((cy + 30)) はがす
    if wait_for 10 other_shown; then
        sleep 0.5
        box=$(other_windows | head -n 1)
        problem=$(shown_problem "$box")
        [ -z "$problem" ] || fail "the message is $problem"
        xprop -id "$box" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$memoC")" ||
            fail "the message is not a dialog of its memo: $(xprop -id "$box" WM_TRANSIENT_FOR)"
        above "$box" "$memoC" || fail "the message is under its memo"
        xdotool key Return
        wait_for 5 other_hidden || fail "Return did not close the message"
    else
        fail "no message for the locked memo"
    fi
fi

if lacks input; then
    # --- the editor, opened through the bus object, is shown (it cannot be typed into)
    show_editor() {
        dbus-send --session --print-reply --dest=org.kamiba.Memos /org/kamiba/Memos org.kamiba.Memos.ShowEditor
    }
    wait_for 10 show_editor || fail "ShowEditor was not answered"
    if wait_for 10 other_shown; then
        sleep 0.5
        problem=$(shown_problem "$(other_windows | head -n 1)")
        [ -z "$problem" ] || fail "the editor is $problem"
    else
        fail "ShowEditor showed no editor"
    fi
fi

is_running "$APP_PID" || fail "the program ended"
if ((FAILURES > 0)); then
    echo "--- $DESKTOP" >&2
    cat "$WORK/desktop.log" >&2
fi
e2e_finish "$NAME"
