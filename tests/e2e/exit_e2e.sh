#!/usr/bin/env bash
# With no settings file, "/exit" ends the program without showing any window; without it the editor
# appears, with the short help of a first start.
source "$(dirname "$0")/lib.sh"
e2e_start_x

start_kamiba /exit
seen=0
for _ in $(seq 1 100); do
    [ "$(window_count "$APP_PID")" -gt 0 ] && seen=1
    has_ended "$APP_PID" && break
    sleep 0.1
done
has_ended "$APP_PID" || fail "the program did not end"
wait "$APP_PID"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$seen" -eq 0 ] || fail "a window appeared"
[ -e "$INI" ] && fail "a settings file was written"

start_kamiba
# The editor, and the short help of a first start.
wait_for 15 windows_exactly "$APP_PID" 2 || fail "the editor and the help did not appear"
names=$(for w in $(xdotool search --onlyvisible --pid "$APP_PID"); do xdotool getwindowname "$w"; done | sort)
[ "$names" = "$(printf '%s\n' "かみば　Ver 1.10 For Windows" "かみば　使い方" | sort)" ] || fail "windows: $names"

e2e_finish exit_e2e
