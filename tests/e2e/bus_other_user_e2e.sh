#!/usr/bin/env bash
# A session bus whose address another account has: that account's method calls and property reads
# are refused, while the program's own user is served. Needs root, to call as another user (nobody);
# skipped otherwise. Runs its own bus, which lets every user connect.
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "needs root to call as another user" >&2; exit 77; }
command -v dbus-daemon >/dev/null && command -v setpriv >/dev/null || { echo "needs dbus-daemon and setpriv" >&2; exit 77; }
e2e_start_x

# The bus's socket lies where the other user can reach it.
BUS_DIR=$(mktemp -d /tmp/kamiba-bus.XXXXXX)
chmod 0755 "$BUS_DIR"
trap 'e2e_cleanup; rm -rf "$BUS_DIR"' EXIT
cat >"$WORK/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$BUS_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$WORK/bus.conf" --nofork --print-address=3 3>"$WORK/bus.address" >"$WORK/bus.log" 2>&1 &
PIDS+=($!)
wait_for 10 test -s "$WORK/bus.address" || { echo "the bus did not start" >&2; cat "$WORK/bus.log" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")
chmod 0666 "$BUS_DIR/bus"

call() {  # as-user method-or-property args...
    local who=$1
    shift
    local run=()
    [ "$who" = other ] && run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${run[@]}" dbus-send --session --print-reply --dest=org.kamiba.Memos /org/kamiba/Memos "$@" 2>&1
}

record 0000000000 1500 1500 3000 1500 'first' >"$INI"
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 1 || fail "the program showed no memo"
wait_for 10 call self org.kamiba.Memos.RaiseAll || fail "the program is not on the bus"

out=$(call self org.freedesktop.DBus.Properties.Get string:org.kamiba.Memos string:SettingsPath)
grep -qF "$INI" <<<"$out" || fail "the own user does not get SettingsPath: $out"
out=$(call self org.freedesktop.DBus.Properties.GetAll string:org.kamiba.Memos)
grep -qF "$INI" <<<"$out" || fail "the own user does not get SettingsPath from GetAll: $out"

rows=(
    "NewMemo|org.kamiba.Memos.NewMemo string:planted"
    "ListMemos|org.kamiba.Memos.ListMemos"
    "Raise|org.kamiba.Memos.Raise int32:0"
    "ShowEditor|org.kamiba.Memos.ShowEditor"
)
for row in "${rows[@]}"; do
    name=${row%%|*}
    # shellcheck disable=SC2086
    out=$(call other ${row#*|})
    grep -q 'org.kamiba.Memos.Error.Denied' <<<"$out" || fail "$name as another user was not refused: $out"
    grep -q 'メモ\|first' <<<"$out" && fail "$name as another user told a memo: $out"
done
# The property tells where the user's memos are: refused the same way, whichever way it is asked.
rows=(
    "Get|Get string:org.kamiba.Memos string:SettingsPath"
    "Get of any interface|Get string: string:SettingsPath"
    "Get of an unknown property|Get string:org.kamiba.Memos string:Nope"
    "GetAll|GetAll string:org.kamiba.Memos"
    "GetAll of any interface|GetAll string:"
    "Set|Set string:org.kamiba.Memos string:SettingsPath variant:string:/tmp/planted"
)
for row in "${rows[@]}"; do
    name=${row%%|*}
    # shellcheck disable=SC2086
    out=$(call other org.freedesktop.DBus.Properties.${row#*|})
    grep -q 'org.kamiba.Memos.Error.Denied' <<<"$out" || fail "$name as another user was not refused: $out"
    grep -qF "$WORK" <<<"$out" && fail "$name as another user told the settings file: $out"
done
# What the object offers is no secret: introspection lists it to anyone, without the file.
out=$(call other org.freedesktop.DBus.Introspectable.Introspect)
grep -q '<property name="SettingsPath" type="s" access="read"/>' <<<"$out" ||
    fail "introspection as another user does not list the property: $out"
grep -qF "$WORK" <<<"$out" && fail "introspection as another user told the settings file: $out"
settings_text | grep -q planted && fail "another user's NewMemo made a memo"
windows_exactly "$APP_PID" 1 || fail "another user's call opened a window"

# The own user is still served by the methods: NewMemo answers with the memo's slot.
out=$(call self org.kamiba.Memos.NewMemo string:mine)
grep -q 'int32 1' <<<"$out" || fail "the own user's NewMemo answered: $out"
settings_text | grep -q mine || fail "the own user's NewMemo made no memo"

exit "$FAILURES"
