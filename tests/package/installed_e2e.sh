#!/usr/bin/env bash
# The installed program end to end: a memo of the settings file in the user's configuration folder
# shows at its place and size, drawn by the windows module from the library folder, and
# `kamiba --list` reaches the running program. Run inside dbus-run-session.
source "$(dirname "$0")/../e2e/lib.sh"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run this under dbus-run-session" >&2; exit 1; }
e2e_start_x

# An installed program keeps its memos in $XDG_CONFIG_HOME/kamiba/KAMIBA.INI.
unset KAMIBA_INI
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
INI="$XDG_CONFIG_HOME/kamiba/KAMIBA.INI"
mkdir -p "$HOME" "$(dirname "$INI")"
record 0000000000 3000 1500 3000 1500 "入れたかみば" >"$INI"

start_kamiba
wait_for 15 has_window "$APP_PID" "100 200 200 100" || { fail "no memo at 100 200 200 100"; mapped_windows "$APP_PID" >&2; }
# The memo's own colour inside it (8454143 is #FFFF80), away from its text.
pixel_is 290 290 FFFF80 || fail "the memo is $(pixel 290 290) inside, not #FFFF80"
module=$(grep -o '/[^ ]*/kamiba_gui\.so$' "/proc/$APP_PID/maps" | head -n 1)
[[ "$module" == /usr/lib/*/kamiba/kamiba_gui.so ]] || fail "the windows module came from '$module'"

wait_for 10 "$KAMIBA" --list || fail "kamiba --list does not reach the program"
list=$("$KAMIBA" --list)
[ "$list" = "$(printf '0\t1500\t3000\t3000\t1500\t入れたかみば')" ] || fail "kamiba --list gave: $list"

e2e_finish installed_e2e
