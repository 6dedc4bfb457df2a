#!/usr/bin/env bash
# Scripts reach the running program: --new, --list, --export and --raise from a second start, the
# bus object itself, refused texts, a request while the pop-up menu is open, and the tray icon in a
# panel's tray. Run inside dbus-run-session: the test has a session bus of its own.
source "$(dirname "$0")/lib.sh"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run this under dbus-run-session" >&2; exit 1; }
e2e_start_x

bus_call() {  # method args...
    dbus-send --session --print-reply --dest=org.kamiba.Memos /org/kamiba/Memos "org.kamiba.Memos.$1" "${@:2}"
}

# With no program running only --new does something.
for option in --list --export --raise; do
    "$KAMIBA" "$option" >"$WORK/out" 2>"$WORK/err"
    status=$?
    [ "$status" -eq 1 ] || fail "$option without a program: status $status"
    grep -q 'no kamiba runs' "$WORK/err" || fail "$option without a program: $(cat "$WORK/err")"
done

# Every window shown on the test's display, whoever shows it.
all_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }

# A program that holds the settings file but is not on the bus yet (here its lock, held by another
# process) is waited for a few seconds; then the client fails with status 1 and a message, and no
# window is ever shown (neither memos nor the second-instance message).
: >"$INI"
WINDOWS_AT_START=$(all_windows)
flock -o "$INI" sleep 60 >/dev/null 2>&1 &
HOLDER=$!
PIDS+=("$HOLDER")
wait_for 5 pgrep -P "$HOLDER" >/dev/null || fail "the lock holder did not start"
HOLDER_CHILD=$(pgrep -P "$HOLDER")
for request in "--new held" --list; do
    # The client gives up by itself after a few seconds: 124 is timeout's own status, a client that hangs.
    # shellcheck disable=SC2086
    timeout 15 "$KAMIBA" $request >"$WORK/out" 2>"$WORK/err"
    status=$?
    [ "$status" -ne 124 ] || fail "$request while another holds the file: still waiting after 15 s"
    [ "$status" -eq 1 ] || fail "$request while another holds the file: status $status"
    grep -q 'does not answer' "$WORK/err" || fail "$request while another holds the file: $(cat "$WORK/err")"
    [ "$(all_windows)" -eq "$WINDOWS_AT_START" ] || fail "$request while another holds the file showed a window"
done
kill "$HOLDER_CHILD" "$HOLDER"
wait "$HOLDER" 2>/dev/null

# The process that holds a bus name.
bus_owner_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null | awk '/uint32/ {print $2}'
}

# --new starts the program in the background with the memo and ends once the memo is saved; a
# switch in the text is no switch. The output is read through a pipe that only closes when every
# process holding it has let it go: a program that kept the caller's streams would hang it here.
out=$(timeout 30 "$KAMIBA" --new 'start /exit' 2>&1)
status=$?
[ "$status" -eq 0 ] && [ "$out" = 0 ] || fail "--new that started the program: status $status, printed '$out'"
settings_text | grep -q 'start /exit' || fail "--new ended before its memo was saved"
APP_PID=$(bus_owner_pid org.kamiba.Memos)
[ -n "$APP_PID" ] || fail "the started program is not on the bus"
PIDS+=("$APP_PID")
wait_for 15 windows_at_least "$APP_PID" 1 || fail "--new started no memo"
# Detached: a session of its own, no terminal, and standard streams that are not the caller's.
[ "$(ps -o sid= -p "$APP_PID" | tr -d ' ')" = "$APP_PID" ] || fail "the started program is in the caller's session"
[ "$(ps -o tty= -p "$APP_PID" | tr -d ' ')" = "?" ] || fail "the started program has a terminal"
for fd in 0 1 2; do
    [ "$(readlink "/proc/$APP_PID/fd/$fd")" = /dev/null ] || fail "the started program's fd $fd is $(readlink "/proc/$APP_PID/fd/$fd")"
done

out=$("$KAMIBA" --new 'second "quoted"') || fail "--new to the running program failed"
[ "$out" = 1 ] || fail "--new printed '$out'"
out=$(printf 'from\nstdin\tand\\\n' | "$KAMIBA" --new -) || fail "--new - failed"
[ "$out" = 2 ] || fail "--new - printed '$out'"
list=$("$KAMIBA" --list) || fail "--list failed"
expected=$(printf '0\t%s\tstart /exit\n1\t%s\tsecond '"'"'quoted'"'"'\n2\t%s\tfrom\\nstdin\\tand\\\\' \
    "$(cut -f2-5 <<<"$list" | sed -n 1p)" "$(cut -f2-5 <<<"$list" | sed -n 2p)" "$(cut -f2-5 <<<"$list" | sed -n 3p)")
[ "$list" = "$expected" ] || fail "--list gave: $list"
[ "$(cut -f4 <<<"$list" | sort -u)" -gt 0 ] || fail "--list gives no width"
settings_text | grep -q "second 'quoted'" || fail "the new memo was not saved"
[ "$(settings_text | grep -c '^"0000000000"')" -eq 3 ] || fail "the settings file does not hold three memos"
"$KAMIBA" --export >"$WORK/export.md" || fail "--export failed"
grep -qx '## メモ 2' "$WORK/export.md" || fail "--export has no section for memo 2"
grep -qx 'stdin	and\\' "$WORK/export.md" || fail "--export changed the text"
[ "$("$KAMIBA" --raise)" = raised ] || fail "--raise"

# A wrong option shows nothing and goes to no program, while one runs too: status 2 and the usage.
windows_before=$(all_windows)
for wrong in --bogus -x "--list --bogus"; do
    # shellcheck disable=SC2086
    timeout 10 "$KAMIBA" $wrong >"$WORK/out" 2>"$WORK/err"
    status=$?
    [ "$status" -eq 2 ] || fail "kamiba $wrong: status $status"
    grep -q '^kamiba: unknown option' "$WORK/err" && grep -q '^Usage: kamiba' "$WORK/err" ||
        fail "kamiba $wrong said: $(cat "$WORK/err")"
    [ ! -s "$WORK/out" ] || fail "kamiba $wrong printed: $(cat "$WORK/out")"
done
LC_ALL=ja_JP.UTF-8 "$KAMIBA" --bogus 2>&1 | grep -q '^使い方: kamiba' || fail "the usage does not follow a Japanese locale"
sleep 0.5
[ "$(all_windows)" -eq "$windows_before" ] || fail "a wrong option showed a window"
# Whatever follows --new is its text.
for text in --help -h --version; do
    timeout 10 "$KAMIBA" --new "$text" >"$WORK/out" 2>"$WORK/err" || fail "--new $text: $(cat "$WORK/err")"
    slot=$(cat "$WORK/out")
    "$KAMIBA" --list | grep -q "^$slot	.*	$text\$" || fail "--new $text made no memo '$text'"
    bus_call Raise "int32:$slot" >/dev/null 2>&1 || fail "--new $text: no memo $slot"
done

# Refused texts change nothing and say why.
refused() {  # name expected-message command...
    local name=$1 message=$2
    shift 2
    "$@" >"$WORK/out" 2>"$WORK/err"
    local status=$?
    [ "$status" -eq 2 ] || fail "$name: status $status"
    grep -q "$message" "$WORK/err" || fail "$name: $(cat "$WORK/err")"
}
refused "invalid UTF-8 argument" "not valid UTF-8" "$KAMIBA" --new $'bad\xff'
refused "invalid UTF-8 input" "not valid UTF-8" bash -c "printf 'bad\\xc0\\xaf' | '$KAMIBA' --new -"
refused "NUL in input" "NUL" bash -c "printf 'a\\0b' | '$KAMIBA' --new -"
refused "too long" "longer than a memo holds" bash -c "head -c 40000 /dev/zero | tr '\\0' x | '$KAMIBA' --new -"
refused "no text" "needs a text" "$KAMIBA" --new
refused "two requests" "only one" "$KAMIBA" --list --raise
long=$(head -c 40000 /dev/zero | tr '\0' x)
bus_call NewMemo "string:$long" 2>&1 | grep -q 'Error.BadText' || fail "the bus took a text too long"
bus_call Raise int32:99 2>&1 | grep -q 'Error.NoMemo' || fail "Raise of a free slot"
[ "$(settings_text | grep -c '^"0000000000"')" -eq 6 ] || fail "a refused text made a memo"

# While the pop-up menu is open a request is refused, and taken again once it is closed.
geometry=$(mapped_windows "$APP_PID" | head -n 1)
read -r mx my _ _ <<<"$geometry"
xdotool mousemove $((mx + 30)) $((my + 15)) click 3
wait_for 5 popup_shown || fail "no pop-up menu"
"$KAMIBA" --new busy >"$WORK/out" 2>"$WORK/err"
status=$?
[ "$status" -eq 1 ] || fail "a request while the menu is open: status $status"
grep -q 'dialog or menu open' "$WORK/err" || fail "a request while the menu is open: $(cat "$WORK/err")"
xdotool key Escape
wait_for 5 popup_closed || fail "the pop-up menu stayed open"
out=$("$KAMIBA" --new after) || fail "a request after the menu closed failed"
[ "$out" = 6 ] || fail "the request after the menu printed '$out'"

# The object itself, as a script or a bus browser sees it: the methods answer at once with their
# value, the property is read by its owner, and introspection lists the interface.
out=$(bus_call NewMemo string:'by the bus' 2>&1)
grep -q 'int32 7' <<<"$out" || fail "NewMemo(s) answered: $out"
out=$(bus_call NewMemo array:byte:0xe3,0x81,0x82,0x62 2>&1)
grep -q 'int32 8' <<<"$out" || fail "NewMemo(ay) answered: $out"
"$KAMIBA" --list | grep -q $'^8\t.*\t\xe3\x81\x82b$' || fail "NewMemo(ay) made no memo 'あb'"
bus_call ExportMemos 2>&1 | grep -q 'by the bus' || fail "ExportMemos does not give the new memo"
properties() {  # method args...
    dbus-send --session --print-reply --dest=org.kamiba.Memos /org/kamiba/Memos "org.freedesktop.DBus.Properties.$1" "${@:2}" 2>&1
}
for call in "Get string:org.kamiba.Memos string:SettingsPath" "Get string: string:SettingsPath" "GetAll string:org.kamiba.Memos"; do
    # shellcheck disable=SC2086
    properties $call | grep -qF "string \"$INI\"" || fail "$call does not give the settings file: $(properties $call)"
done
properties Get string:org.kamiba.Memos string:Nope | grep -q 'Error.UnknownProperty' || fail "an unknown property was read"
properties Set string:org.kamiba.Memos string:SettingsPath variant:string:/tmp/x | grep -q 'Error.PropertyReadOnly' ||
    fail "SettingsPath was written"
properties GetAll string:org.example.None | grep -q 'Error.UnknownInterface' || fail "GetAll of another interface"
xml=$(dbus-send --session --print-reply --dest=org.kamiba.Memos /org/kamiba/Memos org.freedesktop.DBus.Introspectable.Introspect)
listed=(
    '<interface name="org.kamiba.Memos">'
    '<property name="SettingsPath" type="s" access="read"/>'
    '<arg name="text" type="s" direction="in"/>'
    '<arg name="utf8" type="ay" direction="in"/>'
    '<method name="ListMemos">'
    '<arg type="a(iiiiis)" direction="out"/>'
    '<method name="ExportMemos">'
    '<arg name="slot" type="i" direction="in"/>'
    '<method name="RaiseAll">'
    '<method name="ShowEditor">'
    '<interface name="org.freedesktop.DBus.Properties">'
    '<interface name="org.freedesktop.DBus.Introspectable">'
    '<interface name="org.freedesktop.DBus.Peer">'
)
for line in "${listed[@]}"; do
    grep -qF "$line" <<<"$xml" || fail "introspection does not list $line"
done
[ "$(grep -c '<method name="NewMemo">' <<<"$xml")" -eq 2 ] || fail "introspection does not list both NewMemo"
bus_call Nope 2>&1 | grep -q 'Error.UnknownMethod' || fail "an unknown method was not refused"
bus_call Raise string:0 2>&1 | grep -q 'Error.UnknownMethod' || fail "Raise(s) was not refused"

# A start on another settings file talks to the program of that file only: none runs for it, so
# --new starts a second program (its text from standard input), which the first one's command line
# does not reach.
other=$(KAMIBA_INI="$WORK/OTHER.INI" "$KAMIBA" --list 2>&1)
[ $? -eq 1 ] && grep -q 'no kamiba runs' <<<"$other" || fail "--list on another file: $other"
printf 'other file\n' >"$WORK/other.txt"
# (Not through start_kamiba: a job put in the background inside a function reads /dev/null.)
out=$(KAMIBA_INI="$WORK/OTHER.INI" timeout 30 "$KAMIBA" --new - <"$WORK/other.txt" 2>&1) ||
    fail "--new on another file: $out"
KAMIBA_INI="$WORK/OTHER.INI" "$KAMIBA" --list | grep -q 'other file' ||
    fail "the program on the other file is not reached: $(KAMIBA_INI="$WORK/OTHER.INI" "$KAMIBA" --list 2>&1)"
"$KAMIBA" --list | grep -q 'other file' && fail "the first program got the other file's memo"
for pid in $(pgrep -x kamiba); do
    [ "$pid" != "$APP_PID" ] && [ "$(tr '\0' '\n' <"/proc/$pid/environ" | grep -c "^KAMIBA_INI=$WORK/OTHER.INI\$")" -eq 1 ] &&
        kill "$pid"
done

# The tray icon goes into a panel's tray that appears while the program runs, and its menu opens
# on a right click.
if command -v tint2 >/dev/null; then
    tray_icon() { mapped_windows "$APP_PID" | awk '$3 == 22 && $4 == 22' | head -n 1; }
    has_tray_icon() { [ -n "$(tray_icon)" ]; }
    has_tray_icon && fail "a tray icon is shown without a tray"
    e2e_start_wm
    printf 'panel_items = S\npanel_size = 100%% 30\npanel_position = bottom center horizontal\nsystray_icon_size = 22\n' >"$WORK/tint2rc"
    HOME="$WORK" tint2 -c "$WORK/tint2rc" >"$WORK/tint2.log" 2>&1 &
    PIDS+=($!)
    wait_for 10 bash -c 'xwininfo -root -tree | grep -q tint2' || fail "tint2 did not start"
    wait_for 15 has_tray_icon || fail "no tray icon in the panel"
    icon=$(tray_icon)
    read -r ix iy _ _ <<<"$icon"
    if [ -n "$icon" ]; then
        xdotool mousemove $((ix + 11)) $((iy + 11)) click 3
        wait_for 5 popup_shown || fail "the tray icon's menu did not open"
        xdotool key Escape
    fi
else
    echo "tint2 is not installed: the tray icon is not tried (scripts/setup installs it)"
fi

# --new sent the moment a program starts reaches that program, whichever comes on the bus first,
# and no start shows the second-instance message.
kill "$APP_PID"
wait_for 10 has_ended "$APP_PID" || fail "the program did not end"
start_kamiba
out=$(timeout 30 "$KAMIBA" --new racing 2>&1) || fail "--new while the program starts: $out"
[[ "$out" =~ ^[0-9]+$ ]] || fail "--new while the program starts printed '$out'"
settings_text | grep -q racing || fail "--new while the program starts: the memo was not saved"
wait_for 10 bash -c "'$KAMIBA' --list | grep -q racing" || fail "the starting program did not get the memo"
sleep 0.5
xdotool search --onlyvisible --name 'かみば' 2>/dev/null | while read -r w; do
    [ "$(xdotool getwindowname "$w")" = "かみば　Ver 1.10 For Windows" ] && fail "a start showed the second-instance message"
done

# A leading U+FEFF is part of the text, through the bus and back (last: the file becomes UTF-8).
bom=$'\xef\xbb\xbf'
out=$("$KAMIBA" --new "${bom}marked") || fail "--new with a leading U+FEFF: $out"
"$KAMIBA" --list | grep -q "^$out	.*	${bom}marked\$" || fail "the leading U+FEFF was dropped: $("$KAMIBA" --list | od -c | tail -3)"

e2e_finish bus_e2e
