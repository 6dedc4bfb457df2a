#!/usr/bin/env bash
# The settings file damaged behind the running program. Cut short (the first memo whole, the second
# cut inside its record): no memo leaves the screen, the cut file never becomes KAMIBA.INI.bak, and
# the next save (a memo from `--new`) writes every memo. Emptied to 0 bytes: the memos go, but the
# file as it was is kept as KAMIBA.INI.bak first. Run inside dbus-run-session.
# Usage: damaged_file_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run this under dbus-run-session" >&2; exit 1; }
e2e_start_x
export XDG_STATE_HOME="$WORK/state"

{
    record 0000000000 1500 1500 3000 1500 s1
    record 0000000000 1500 6000 3000 1500 s2
    record 0000000000 1500 10500 3000 1500 s3
} >"$INI"
start_kamiba
wait_for 15 windows_exactly "$APP_PID" 3 || { fail "the memos did not appear"; e2e_finish damaged_file_e2e; }

# --- cut short, replaced as a sync engine replaces a file
head -c 120 "$INI" >"$WORK/cut"
mv "$WORK/cut" "$INI"
sleep 2
windows_exactly "$APP_PID" 3 || fail "a memo left the screen after the cut file: $(mapped_windows "$APP_PID")"
"$KAMIBA" --new s4 >/dev/null || fail "--new failed"
for m in s1 s2 s3 s4; do
    settings_text | grep -q "\"$m\"" || fail "the save after the cut file lacks $m: $(settings_text)"
done
[ ! -e "$INI.bak" ] || fail "a backup was made: $(iconv -f CP932 -t UTF-8 "$INI.bak")"

# --- emptied in place
cp "$INI" "$WORK/before"
: >"$INI"
lacks_memos() { ! mapped_windows "$APP_PID" | grep -q -e "^100 100 200 100$" -e "^400 100 200 100$" -e "^700 100 200 100$"; }
wait_for 10 lacks_memos || fail "the memos stayed after the file was emptied: $(mapped_windows "$APP_PID")"
wait_for 5 cmp -s "$INI.bak" "$WORK/before" || fail "KAMIBA.INI.bak does not hold the memos as they were: $(ls -la "$WORK"; iconv -f CP932 -t UTF-8 "$INI.bak"; mapped_windows "$APP_PID")"

e2e_finish damaged_file_e2e
