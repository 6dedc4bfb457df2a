#!/usr/bin/env bash
# Start-up with stored memos: every memo window is mapped at its stored place and size (15 twips per
# pixel), the editor stays hidden (and unmade), and "/exit" is ignored when memos exist.
source "$(dirname "$0")/lib.sh"
e2e_start_x

{
    record 0000000000 1500 1500 3000 1500 "一つ目のメモ"
    record 0000000000 3000 9000 4500 1200 "二行の$(printf '\r\n')メモ" "ＭＳ ゴシック" 9 8454016
    record 1000000100 14000 18000 1500 1365 "lock, flat"
    record 0000001000 7500 4500 3765 1095 "always on top"
} >"$INI"
cp "$INI" "$WORK/before.ini"

start_kamiba /exit
wait_for 15 windows_at_least "$APP_PID" 4 || fail "the memos did not appear"
for expected in "100 100 200 100" "600 200 300 80" "1200 933 100 91" "300 500 251 73"; do
    wait_for 5 has_window "$APP_PID" "$expected" || fail "no memo window at $expected"
done
sleep 0.5
[ "$(window_count "$APP_PID")" -eq 4 ] || { fail "expected exactly the 4 memo windows"; mapped_windows "$APP_PID" >&2; }
is_running "$APP_PID" || fail "the program ended although memos exist"
for w in $(xdotool search --onlyvisible --pid "$APP_PID"); do
    # Memo windows are ordinary windows without a frame, transient for none (window managers hide
    # utility windows of an inactive program and place transient ones themselves), out of the task
    # list, the pager and window switching, and never given the focus by being shown.
    type=$(xprop -id "$w" _NET_WM_WINDOW_TYPE)
    grep -q _NET_WM_WINDOW_TYPE_NORMAL <<<"$type" || fail "window $w is not an ordinary window: $type"
    grep -q _NET_WM_WINDOW_TYPE_UTILITY <<<"$type" && fail "window $w is a utility window: $type"
    xprop -id "$w" WM_TRANSIENT_FOR | grep -q 'window id' && fail "window $w is transient: $(xprop -id "$w" WM_TRANSIENT_FOR)"
    states=$(xprop -id "$w" _NET_WM_STATE)
    for s in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_STICKY _KDE_NET_WM_STATE_SKIP_SWITCHER; do
        grep -q "$s" <<<"$states" || fail "window $w lacks $s: $states"
    done
    xprop -id "$w" _NET_WM_USER_TIME | grep -q '= 0$' || fail "window $w may take the focus when shown: $(xprop -id "$w" _NET_WM_USER_TIME)"
done
cmp -s "$INI" "$WORK/before.ini" || fail "start-up rewrote the settings file"
# Memos without pictures need no image reader: the hidden editor (whose menu bar would load them) is
# made only when it is first needed.
if grep -E 'imageformats|libjpeg' "/proc/$APP_PID/maps" >&2; then fail "start-up loaded image plug-ins"; fi

e2e_finish startup_e2e
