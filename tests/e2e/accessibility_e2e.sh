#!/usr/bin/env bash
# The program as a screen reader and a desktop's tray meet it, on a session bus of the test's own with
# the accessibility bus: every memo is a note named by its first line whose whole text reads; the
# editor and its edit box are named, the edit box takes text from the reader, and 貼り付け makes a
# memo of it that is saved and read in turn. The tray item gives its icon's theme name as well as
# its pictures, and its menu reads. Run inside dbus-run-session.
# Usage: accessibility_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
HERE=$(cd "$(dirname "$0")" && pwd)
PYTHON=${KAMIBA_PYTHON:-/usr/bin/python3}
LAUNCHER=/usr/libexec/at-spi-bus-launcher
[ -x "$LAUNCHER" ] && "$PYTHON" -c 'import pyatspi' 2>/dev/null ||
    { echo "at-spi2-core or python3-pyatspi is not installed: skipped (scripts/setup installs them)"; exit 77; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run inside dbus-run-session" >&2; exit 1; }
e2e_start_x

# The accessibility bus, switched on as a screen reader switches it on.
owned() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true; }
"$LAUNCHER" --launch-immediately >"$WORK/launcher.log" 2>&1 &
PIDS+=($!)
wait_for 10 owned org.a11y.Bus || { cat "$WORK/launcher.log" >&2; fail "no accessibility bus"; e2e_finish accessibility_e2e; }
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
"$PYTHON" "$HERE/tray_watcher.py" "$WORK/tray-items" &
PIDS+=($!)
wait_for 10 owned org.kde.StatusNotifierWatcher || fail "the tray's watcher did not start"
reader() { "$PYTHON" "$HERE/reader.py" "$@"; }

# At 96 DPI: three memos, one of several lines, one blank.
{
    record 0000000000 1500 1500 3000 1500 $'買い物\r\n牛乳\r\nパン'
    record 0000000000 4500 9000 3000 1500 memoB
    record 0000000000 9000 3000 3000 1500 ' '
} >"$INI"
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 3 || { fail "the memos did not appear"; e2e_finish accessibility_e2e; }

expected=$(printf '%s\t%s\t%s\n' comment 買い物 '買い物\n牛乳\nパン' comment memoB memoB comment （空） ' ')
memos_read() { [ "$(reader memos | sort)" = "$(sort <<<"$expected")" ]; }
wait_for 10 memos_read || fail "the memos do not read as they show: $(reader memos)"

# --- The editor over memoB (pixel 600, 300): named, its edit box named and holding the memo's text.
xdotool mousemove 650 350 click --repeat 2 --delay 80 1
editor_read() { [ "$(reader editor)" = "$(printf 'メモの編集\ntext\tメモの文字\tmemoB')" ]; }
wait_for 10 editor_read || fail "the editor does not read as expected: $(reader editor)"

# The reader types a text and presses 貼り付け: a new memo, saved, read like the others.
reader type $'読み上げた\nメモ' || fail "the edit box took no text"
reader press 貼り付け || fail "貼り付け could not be pressed"
saved() { iconv -f CP932 -t UTF-8 "$INI" 2>/dev/null | grep -q '読み上げた'; }
wait_for 10 saved || fail "the new memo was not saved: $(iconv -f CP932 -t UTF-8 "$INI")"
new_memo_read() { reader memos | grep -qxF "$(printf 'comment\t読み上げた\t読み上げた\\nメモ')"; }
wait_for 10 new_memo_read || fail "the new memo does not read: $(reader memos)"

# --- The tray: the icon's theme name besides its pictures, and a menu that reads.
if wait_for 10 test -s "$WORK/tray-items"; then
    read -r item path <"$WORK/tray-items"
    property() { gdbus call --session --dest "$item" --object-path "$path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"; }
    [ "$(property IconName)" = "(<'kamiba'>,)" ] || fail "the tray icon gives no theme name: $(property IconName)"
    property IconPixmap | grep -q '^(<\[(' || fail "the tray icon gives no pictures: $(property IconPixmap | head -c 200)"
    menu=$(property Menu | sed -n "s/^(<objectpath '\(.*\)'>,)$/\1/p")
    layout=$(gdbus call --session --dest "$item" --object-path "${menu:-/MenuBar}" \
        --method com.canonical.dbusmenu.GetLayout 0 -- -1 '@as []' 2>&1)
    for caption in 新しいメモ memoB 探す… かみば終了; do
        grep -qF "'label': <'$caption'>" <<<"$layout" || fail "the tray menu does not read $caption: $layout"
    done
else
    fail "the tray icon never registered with the tray"
fi

e2e_finish accessibility_e2e
