#!/usr/bin/env bash
# A second start shows the second-instance message and ends; the first instance goes on unaffected.
# After the first instance is killed, its lock is stale and the next start runs normally.
source "$(dirname "$0")/lib.sh"
e2e_start_x

record 0000000000 1500 1500 3000 1500 "メモ" >"$INI"
start_kamiba
FIRST=$APP_PID
wait_for 15 has_window "$FIRST" "100 100 200 100" || fail "the first instance shows no memo"

start_kamiba
SECOND=$APP_PID
wait_for 15 windows_at_least "$SECOND" 1 || fail "the second instance shows no message"
box=$(xdotool search --onlyvisible --pid "$SECOND" | head -n 1)
[ "$(xdotool getwindowname "$box" 2>/dev/null)" = "かみば　Ver 1.10 For Windows" ] || fail "message title"
[ "$(window_count "$SECOND")" -eq 1 ] || fail "the second instance shows more than its message"
is_running "$SECOND" || fail "the second instance ended before the message was answered"
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key --clearmodifiers Return
wait_for 10 has_ended "$SECOND" || fail "the second instance did not end after OK"
wait "$SECOND"
status=$?
[ "$status" -eq 0 ] || fail "the second instance ended with status $status"

is_running "$FIRST" || fail "the first instance ended"
has_window "$FIRST" "100 100 200 100" || fail "the first instance lost its memo"

kill -KILL "$FIRST"
wait "$FIRST" 2>/dev/null
start_kamiba
THIRD=$APP_PID
wait_for 15 has_window "$THIRD" "100 100 200 100" || fail "a start after a crash shows no memo"
[ "$(window_count "$THIRD")" -eq 1 ] || fail "a start after a crash shows more than its memo"

e2e_finish second_instance_e2e
