#!/usr/bin/env bash
# A start at Xft.dpi 144 on a 1280 x 1024 screen: the screen is 853 of Qt's pixels (12,800 twips)
# wide, so a memo at the right edge of the 96 DPI layout (left 18,000 twips) lies beyond it, and the
# off-screen check lines the memos up. The layout of the file as it was stays in KAMIBA.INI.bak, and
# copying it back gives the old layout again at 96 DPI.
# Usage: density_backup_e2e.sh path/to/kamiba
source "$(dirname "$0")/lib.sh"
e2e_start_x

{ record 0000000000 1500 1500 3000 1500 "左"; record 0000000000 1500 18000 1050 1500 "右"; } >"$INI"
cp "$INI" "$WORK/layout.ini"
echo 'Xft.dpi: 144' | xrdb -merge
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 2 || { fail "the memos did not appear"; e2e_finish density_backup_e2e; }
file_changed() { ! cmp -s "$INI" "$WORK/layout.ini"; }
wait_for 10 file_changed || fail "the start at 144 DPI did not line the memos up"
cmp -s "$INI.bak" "$WORK/layout.ini" || fail "KAMIBA.INI.bak does not hold the layout as it was"
kill "$APP_PID" && wait "$APP_PID" 2>/dev/null

# Back at 96 DPI with the backup copied over the file: the old layout.
echo 'Xft.dpi: 96' | xrdb -merge
cp "$INI.bak" "$INI"
start_kamiba
wait_for 15 windows_at_least "$APP_PID" 2 || fail "the memos did not appear at 96 DPI"
wait_for 5 has_window "$APP_PID" "1200 100 70 100" || { fail "the right memo is not back at 1200 100"; mapped_windows "$APP_PID" >&2; }
cmp -s "$INI" "$WORK/layout.ini" || fail "the file changed at 96 DPI"

e2e_finish density_backup_e2e
