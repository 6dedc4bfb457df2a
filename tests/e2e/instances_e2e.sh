#!/usr/bin/env bash
# Twelve copies started at once against one settings file: exactly one shows the memos, every other
# one shows the second-instance message. Other spellings of the same file and another environment
# are refused too, and a killed instance never blocks the next start.
source "$(dirname "$0")/lib.sh"
e2e_start_x

TITLE="かみば　Ver 1.10 For Windows"
record 0000000000 1500 1500 3000 1500 "メモ" >"$INI"

# Whether a process shows exactly one window, the second-instance message.
shows_message() {
    local w
    w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1)
    [ -n "$w" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$TITLE" ] &&
        [ "$(window_count "$1")" -eq 1 ] && ! has_window "$1" "100 100 200 100"
}
shows_something() { windows_at_least "$1" 1; }

COPIES=()
for _ in $(seq 1 12); do
    start_kamiba
    COPIES+=("$APP_PID")
done
for pid in "${COPIES[@]}"; do
    wait_for 30 shows_something "$pid" || fail "copy $pid shows no window"
done
OWNER=
refused=0
for pid in "${COPIES[@]}"; do
    if has_window "$pid" "100 100 200 100"; then
        [ -z "$OWNER" ] || fail "two copies show the memos: $OWNER and $pid"
        OWNER=$pid
    elif shows_message "$pid"; then
        refused=$((refused + 1))
    else
        fail "copy $pid shows neither the memos nor the message"
    fi
done
[ -n "$OWNER" ] || fail "no copy shows the memos"
[ "$refused" -eq 11 ] || fail "$refused copies were refused, not 11"
for pid in "${COPIES[@]}"; do
    [ "$pid" = "$OWNER" ] || kill "$pid" 2>/dev/null
done

# The same file by other names and in another environment.
ln -s "$WORK" "$WORK/linked"
ln "$INI" "$WORK/SECOND.INI"
attempt() {
    start_kamiba
    local pid=$APP_PID
    wait_for 15 shows_something "$pid" || fail "$1: no window"
    shows_message "$pid" || fail "$1: a second instance ran"
    kill "$pid" 2>/dev/null
}
KAMIBA_INI="$WORK/linked/KAMIBA.INI" attempt "a linked folder"
KAMIBA_INI="$WORK/SECOND.INI" attempt "a hard-linked name"
KAMIBA_INI="$WORK//./KAMIBA.INI" attempt "another spelling"
SAVED_RUNTIME=$XDG_RUNTIME_DIR SAVED_USER=${USER:-}
unset XDG_RUNTIME_DIR USER LOGNAME
attempt "no runtime folder, no user name"
export XDG_RUNTIME_DIR=$SAVED_RUNTIME USER=$SAVED_USER

is_running "$OWNER" || fail "the first instance ended"
kill -KILL "$OWNER"
wait "$OWNER" 2>/dev/null
start_kamiba
wait_for 15 has_window "$APP_PID" "100 100 200 100" || fail "a start after a kill shows no memo"

e2e_finish instances_e2e
