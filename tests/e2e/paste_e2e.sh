#!/usr/bin/env bash
# With no memo the editor opens; typing a text and clicking 貼り付け makes a memo of it, hides the
# editor and writes the settings file. The memo's default font shows Latin letters readably.
source "$(dirname "$0")/lib.sh"
e2e_start_x

start_kamiba
# The first start: the editor, and beside it the short help, which leaves the keyboard to the editor.
named() { xdotool search --all --onlyvisible --pid "$APP_PID" --name "$1" 2>/dev/null | head -n 1; }
help_shown() { [ -n "$(named '使い方')" ]; }
help_gone() { ! help_shown; }
wait_for 15 windows_exactly "$APP_PID" 2 || fail "the editor and the help did not appear"
wait_for 5 help_shown || fail "no help at the first start"
editor=$(named 'Ver 1\.10')
read -r ex ey ew eh <<<"$(xwininfo -id "$editor" | awk '/Absolute upper-left X/ {x = $4}
    /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')"
help=$(named '使い方')
read -r hx _ <<<"$(xwininfo -id "$help" | awk '/Absolute upper-left X/ {x = $4} END {print x}')"
((hx >= ex + ew)) || fail "the help covers the editor (help at x $hx, editor $ex + $ew)"
xdotool windowfocus --sync "$help" 2>/dev/null
xdotool key Escape
wait_for 5 help_gone || fail "Esc did not close the help"
xdotool windowfocus --sync "$editor" 2>/dev/null
# The editor holds the program title, all selected: typing replaces it.
# Plain keys only: xdotool types other characters by remapping a spare key, which races under load.
xdotool type --delay 30 'mmmmmm Memo "quoted" text'
sleep 0.3
# 貼り付け is the first item of the menu bar, at the window's top left.
xdotool mousemove $((ex + 20)) $((ey + 10)) click 1

memo_shown() { windows_exactly "$APP_PID" 1 && ! has_window "$APP_PID" "$ex $ey $ew $eh"; }
wait_for 10 memo_shown || { fail "no memo replaced the editor"; mapped_windows "$APP_PID" >&2; }
wait_for 5 test -s "$INI" || fail "no settings file"
text=$(settings_text 2>/dev/null)
lines=$(printf '%s\n' "$text" | grep -c '^"0000000000",')
[ "$lines" -eq 1 ] || fail "expected one record, got: $text"
printf '%s' "$text" | grep -q "\"mmmmmm Memo 'quoted' text\"" || fail "the record lacks the text: $text"
# The memo stands where the record says (15 twips per pixel).
read -r top left width height <<<"$(printf '%s' "$text" | awk -F, '{print $2, $3, $4, $5; exit}')"
has_window "$APP_PID" "$((left / 15)) $((top / 15)) $((width / 15)) $((height / 15))" ||
    { fail "memo window not at its record $left $top $width $height"; mapped_windows "$APP_PID" >&2; }

# The default font writes a readable Latin text at its 9 points: all three stems of each "m" stand
# apart, where a fixed-pitch Japanese font blurs an "m" into one grey block.
strokes=$(first_word_strokes "$((left / 15)) $((top / 15)) $((width / 15)) $((height / 15))")
[ "$strokes" -eq 18 ] || fail "the six m of the default font show $strokes strokes, not 18"

e2e_finish paste_e2e
