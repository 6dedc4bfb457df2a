#!/usr/bin/env bash
# 編集 - コピー puts a memo's text on the clipboard, where other programs read it with line feeds,
# also after the pop-up has closed, and 追加コピー appends to it; 編集 - 貼り付け takes UTF-8 text
# another program put there, every character intact (also those without a CP932 form), double quotes
# turned into apostrophes, and 追加貼り付け appends such text.
source "$(dirname "$0")/lib.sh"
e2e_start_x

record 0000000000 1500 1500 3000 1500 $'一行目\r\n二行目' >"$INI"
start_kamiba
wait_for 15 has_window "$APP_PID" "100 100 200 100" || fail "no memo"

# A command of the pop-up's 編集 submenu: コピー, 追加コピー, 貼り付け, 追加貼り付け.
clip_command() {
    open_popup
    menu_choose 編集 "$1"
    sleep 0.5
}
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [ "$(clipboard; echo .)" = "$1." ]; }

clip_command コピー
wait_for 5 clipboard_is $'一行目\n二行目' || fail "the clipboard holds $(clipboard | od -c | head -n 3)"
sleep 1
clipboard_is $'一行目\n二行目' || fail "the copied text did not stay on the clipboard"
# 追加コピー appends the text with no separator.
clip_command 追加コピー
wait_for 5 clipboard_is $'一行目\n二行目一行目\n二行目' || fail "append copy gave $(clipboard | od -c | head -n 3)"

# xclip stays in the foreground and serves the text until the test ends.
printf 'Paste "q" €\n二' | xclip -quiet -i -selection clipboard >/dev/null 2>&1 &
PIDS+=($!)
wait_for 5 clipboard_is $'Paste "q" €\n二' || fail "xclip did not take the clipboard"
clip_command 貼り付け
# € has no CP932 form, so the settings file is written as UTF-8 with a byte-order mark.
# The record as one line, CR shown as "<" and LF as ">".
expected='"0000000000",1500,1500,3000,1500,2910,1410,"Paste '"'q'"' €<>二","IPAGothic"'
saved() {
    head -c 3 "$INI" | cmp -s - <(printf '\xef\xbb\xbf') && tail -c +4 "$INI" | tr '\r\n' '<>' | grep -qF "$expected"
}
wait_for 5 saved || fail "the settings file lacks the pasted text: $(od -c "$INI" | head -n 8)"

# Copied back, the pasted text comes out as it went in, apostrophes for the quotes.
clip_command コピー
wait_for 5 clipboard_is $'Paste \'q\' €\n二' || fail "the pasted text came back as $(clipboard | od -c | head -n 3)"

# 追加貼り付け appends what another program put there.
printf '+末尾' | xclip -quiet -i -selection clipboard >/dev/null 2>&1 &
PIDS+=($!)
wait_for 5 clipboard_is '+末尾' || fail "xclip did not take the clipboard again"
clip_command 追加貼り付け
clip_command コピー
wait_for 5 clipboard_is $'Paste \'q\' €\n二+末尾' || fail "append paste gave $(clipboard | od -c | head -n 3)"
is_running "$APP_PID" || fail "the program ended"

e2e_finish clipboard_e2e
