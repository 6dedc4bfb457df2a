#!/usr/bin/env bash
# Macro memos under a real X server with the bell switched off: a «$(日時,hh:mm)$» memo shows the
# current time (its pixels equal those of a plain memo holding that time), a 点滅 memo changes colour
# between ticks while a 通知音 memo beeps at every tick, a memo whose deadline has passed disappears
# when マクロ実行 is switched on and もどす brings it back, and the settings file holds macro sources.
# Usage: macro_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
e2e_start_x
# No bell at all: the beeps must neither stall the program nor end it.
xset b off 2>/dev/null || true

# The program's clock starts early in a minute, so that the plain memo's time is still current when the
# pictures are compared.
e2e_fix_clock "2027-01-04 09:30:05"
now=$(date -d "$E2E_NOW" +%H:%M)
A=(0010000000 1500 1500 3000 1500 '$(日時,hh:mm)$')
B=(0000000000 1500 6000 3000 1500 "$now")
C=(0010000000 4500 1500 3000 1500 '$(点滅)$blink')
D=(0010000000 4500 6000 3000 1500 '$(通知音,2000/01/01 00:00)$')
E=(0000000000 7500 1500 3000 1500 '$(期限,2000/01/01 00:00)$')
{ record "${A[@]}"; record "${B[@]}"; record "${C[@]}"; record "${D[@]}"; record "${E[@]}"; } >"$INI"
start_kamiba

wait_for 15 windows_at_least "$APP_PID" 5 || { fail "the memos did not appear"; e2e_finish macro_e2e; }

# The X window of the memo mapped at "x y w h".
window_at() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | awk -v want="$1" '
            /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
            /Width:/ {w = $2} /Height:/ {h = $2}
            END {exit !(x " " y " " w " " h == want)}' && { echo "$w"; return 0; }
    done
    return 1
}

# --- 1. the time memo shows what the plain memo holds, pixel for pixel
wait_for 5 window_at "100 100 200 100" || fail "no time memo"
wait_for 5 window_at "400 100 200 100" || fail "no plain memo"
same_pictures() {
    import -window "$(window_at "100 100 200 100")" "$WORK/a.png" &&
        import -window "$(window_at "400 100 200 100")" "$WORK/b.png" &&
        [ "$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1)" = 0 ]
}
wait_for 5 same_pictures || fail "the time memo does not show $now"
# and it is not blank: the text has dark pixels
dark=$(convert "$WORK/a.png" -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:)
[ "${dark:-0}" -gt 10 ] || fail "the time memo shows no text"

# --- 2. the blinking memo shows both its colours within a few ticks, while the other memo beeps
seen=
for _ in $(seq 1 16); do
    seen="$seen $(pixel 180 385)"
    sleep 0.5
done
grep -q '#FFFF80' <<<"$seen" || fail "the blinking memo never showed its own colour:$seen"
grep -q '#00007F' <<<"$seen" || fail "the blinking memo never showed the inverted colour:$seen"
is_running "$APP_PID" || fail "the program ended while beeping"

# --- 3. マクロ実行 on the expired memo
popup_choose 150 550 マクロ マクロ実行
gone() { ! window_at "100 500 200 100" >/dev/null; }
wait_for 5 gone || fail "the expired memo is still shown"
file_lacks_deadline() { ! settings_text | grep -qF '$(期限'; }
wait_for 5 file_lacks_deadline || fail "the settings file still holds the expired memo"

# --- 4. もどす brings it back in the middle, execution off
popup_choose 450 150 もどす
wait_for 5 window_at "540 462 200 100" >/dev/null || fail "もどす did not bring the memo back"
back_in_file() { settings_text | grep -qF '"0000000000",6930,8100,3000,1500,2910,1410,"$(期限,2000/01/01 00:00)$"'; }
wait_for 5 back_in_file || { fail "the memo put back is not in the settings file"; settings_text >&2; }

# --- 5. the settings file holds the sources of the macro memos, with their own colours
for m in '"0010000000",1500,1500,3000,1500,2910,1410,"$(日時,hh:mm)$","IPAGothic",12,0,0,8454143,0,""' \
    '"0010000000",4500,1500,3000,1500,2910,1410,"$(点滅)$blink","IPAGothic",12,0,0,8454143,0,""'; do
    settings_text | grep -qF "$m" || { fail "the settings file lacks $m"; settings_text >&2; }
done
is_running "$APP_PID" || fail "the program ended"

e2e_finish macro_e2e
