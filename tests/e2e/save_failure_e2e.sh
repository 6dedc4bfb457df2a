#!/usr/bin/env bash
# A save that fails while a script adds a memo (the settings file made immutable): the caller is
# answered org.kamiba.Memos.Error.NotSaved with the reason, the program says so in a message box that
# does not hold other requests up (its text is tested on the fake platform), and the next save once
# the file may be written again has the memo. Needs root and a file system with the immutable flag
# (chattr); skipped otherwise. Run inside dbus-run-session.
source "$(dirname "$0")/lib.sh"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run this under dbus-run-session" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "needs root for chattr" >&2; exit 77; }
e2e_start_x

bus_call() {  # method args...
    dbus-send --session --print-reply --reply-timeout=20000 --dest=org.kamiba.Memos /org/kamiba/Memos \
        "org.kamiba.Memos.$1" "${@:2}" 2>&1
}

record 0000000000 1500 1500 3000 1500 'first' >"$INI"
chattr -i "$INI" 2>/dev/null
chattr +i "$INI" 2>/dev/null || { echo "the file system has no immutable flag" >&2; exit 77; }
chattr -i "$INI"
trap 'chattr -i "$INI" 2>/dev/null; e2e_cleanup' EXIT
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 1 || fail "the program showed no memo"
wait_for 10 bus_call RaiseAll || fail "the program is not on the bus"

chattr +i "$INI"
out=$(bus_call NewMemo string:'not saved')
grep -q 'org.kamiba.Memos.Error.NotSaved' <<<"$out" || fail "a failed save was answered: $out"
grep -q 'could not be written: .*KAMIBA.INI' <<<"$out" || fail "the answer gives no reason: $out"
# The message is on the screen, and the program still serves requests while it is.
wait_for 10 xdotool search --onlyvisible --name '^かみば' || fail "no message box"
out=$(bus_call ListMemos)
grep -q 'not saved' <<<"$out" || fail "a request while the message is shown: $out"
grep -q 'Error.Busy' <<<"$out" && fail "the message box makes the program busy: $out"
grep -q 'the memos were not saved: .*KAMIBA.INI' "$WORK/kamiba-0.log" || fail "no reason on the error output"

chattr -i "$INI"
out=$(bus_call NewMemo string:'saved again')
grep -q 'int32' <<<"$out" || fail "the save after the file came back failed: $out"
settings_text | grep -q 'not saved' || fail "the memo of the failed save was not saved later"
exit "$FAILURES"
