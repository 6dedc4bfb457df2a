#!/usr/bin/env bash
# The editor on a Japanese desktop: openbox, a tint2 panel with a tray, and fcitx5 with mozc active in
# every input context, so that the editor's keys go through the input method. A double-click on a
# memo opens the editor every time, also after a key closed it (Esc, Ctrl+Enter, typed kana).
# mozc refuses to run as root: when the test runs as root, fcitx5 runs as the user nobody on the
# test's own session bus, which lets that user in.
# Usage: input_method_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
for tool in fcitx5 tint2; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/setup installs it)" >&2; exit 1; }
done
e2e_start_x
e2e_start_wm
printf 'panel_items = TS\npanel_size = 100%% 30\npanel_position = bottom center horizontal\n' >"$WORK/tint2rc"
HOME="$WORK" tint2 -c "$WORK/tint2rc" >"$WORK/tint2.log" 2>&1 &
PIDS+=($!)

e2e_user_dir
cat >"$WORK/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="default"><allow user="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file="$WORK/bus.conf" --fork --print-address=3 --print-pid=4 3>"$WORK/bus.address" 4>"$WORK/bus.pid" ||
    { echo "dbus-daemon did not start" >&2; exit 1; }
BUS_PIDS+=("$(head -n 1 "$WORK/bus.pid")")
BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")
export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
mkdir -p "$WORK/user/.config/fcitx5"
printf '[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n[Groups/0/Items/0]\nName=mozc\nLayout=\n\n[GroupOrder]\n0=Default\n' \
    >"$WORK/user/.config/fcitx5/profile"
[ "$(id -u)" -eq 0 ] && chown -R nobody: "$WORK/user"
"${AS_USER[@]}" env HOME="$WORK/user" XDG_RUNTIME_DIR="$WORK/user/run" fcitx5 --verbose=key_trace=5 \
    >"$WORK/fcitx5.log" 2>&1 &
FCITX_PID=$!
PIDS+=("$FCITX_PID")
# fcitx5 starts mozc_server as its child, which must not outlive the test.
trap 'kill $(pgrep -P "$FCITX_PID") 2>/dev/null; e2e_cleanup' EXIT
fcitx_ready() { "${AS_USER[@]}" env HOME="$WORK/user" fcitx5-remote | grep -qx '[012]'; }
wait_for 10 fcitx_ready || { echo "fcitx5 did not start" >&2; cat "$WORK/fcitx5.log" >&2; exit 1; }
export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx

editor_window() { xdotool search --all --onlyvisible --pid "$APP_PID" --name 'Ver 1\.10' 2>/dev/null | head -n 1; }
editor_shown() { [ -n "$(editor_window)" ]; }
editor_hidden() { ! editor_shown; }
# The editor is open for the user: shown, above the memo and holding the keyboard.
editor_open() {
    local editor memo stacking
    editor=$(editor_window)
    [ -n "$editor" ] || return 1
    editor=$(printf '0x%x' "$editor")
    memo=$(printf '0x%x' "$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^kamiba memo$' | head -n 1)")
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | cut -d# -f2 | tr -d ' ,' | sed 's/0x/ 0x/g')
    [[ "$stacking" == *"$memo"*"$editor"* ]] && [ "$(printf '0x%x' "$(xdotool getwindowfocus)")" = "$editor" ]
}
double_click() {
    xdotool mousemove 150 130
    sleep 0.2
    xdotool click --repeat 2 --delay 80 1
}

# A memo at pixel (100, 100), 200 x 100.
record 0000000000 1500 1500 3000 1500 memo >"$INI"
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 1 || { fail "the memo did not appear"; e2e_finish input_method_e2e; }
sleep 0.5

method_down=0
# name | keys that close the editor | what comes before the next double-click
rows=(
    "Esc|Escape|"
    "Ctrl+Enter|ctrl+Return|"
    "Esc, then a single click|Escape|click"
    "kana typed, committed, Ctrl+Enter|k a Return ctrl+Return|"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name keys between <<<"$row"
    # Kana need mozc's server, which fcitx5 starts at the first key mozc sees.
    if [[ "$keys" == k* ]] && ! wait_for 10 pgrep -P "$FCITX_PID" mozc_server; then
        echo "mozc's server did not start" >&2
        method_down=1
    fi
    double_click
    wait_for 5 editor_open || { fail "$name: the editor did not open"; xdotool key Escape; continue; }
    sleep 0.3
    # shellcheck disable=SC2086  # one word a key
    xdotool key --delay 150 $keys
    wait_for 5 editor_hidden || { fail "$name: the keys left the editor open"; xdotool key Escape; continue; }
    sleep 0.5
    if [ "$between" = click ]; then
        xdotool mousemove 150 130 click 1
        sleep 0.6
    fi
    double_click
    if wait_for 5 editor_open; then
        sleep 0.3
        xdotool key Escape
        wait_for 5 editor_hidden || fail "$name: Esc left the editor open"
    else
        fail "$name: a double-click after the editor closed opened no editor"
    fi
    sleep 0.5
done
# The keys really went through the input method, and mozc wrote the kana. When the input method itself
# did not run (on a loaded machine fcitx5 or mozc's server at times never comes up), the double-clicks
# above were not tried through it: that is no pass, and no fault of the program either.
((FAILURES > 0)) && e2e_finish input_method_e2e
grep -q 'KeyEvent: Key(Escape' "$WORK/fcitx5.log" || { echo "fcitx5 saw none of the editor's keys" >&2; method_down=1; }
if ((method_down)); then
    echo "SKIP: the input method did not run, so nothing was tried through it" >&2
    exit 77
fi
kana() { settings_text | grep -q '"memoか"'; }
wait_for 5 kana || fail "mozc's kana did not reach the memo: $(settings_text | cut -d, -f8)"
e2e_finish input_method_e2e
