#!/usr/bin/env bash
# On a disk whose flushes take seconds (every fsync delayed by the shim given as the second
# argument), a memo dragged twice while the first save is being flushed, then the program ended from
# the pop-up menu at once: the pop-up still opens, and the file has the memo where it was let go the
# second time once the program has ended.
source "$(dirname "$0")/lib.sh"
SHIM=${2:?usage: $0 path/to/kamiba path/to/libslow_fsync.so}
e2e_start_x
export SLOW_FSYNC_MS=1500

# A sanitizer build wants its runtime loaded before anything preloaded.
preload="$(ldd "$KAMIBA" 2>/dev/null | awk '/libasan/ {print $3}') $SHIM"
record 0000000000 1500 1500 3000 1500 'first' >"$INI"
LD_PRELOAD=${preload# } start_kamiba
wait_for 15 windows_at_least "$APP_PID" 1 || fail "the program showed no memo"
sleep 0.5
drag() {  # from-x from-y to-x to-y
    xdotool mousemove "$1" "$2" mousedown 1 sleep 0.1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
        mousemove "$3" "$4" sleep 0.1 mouseup 1
}
# The memo's text starts at (103, 103); it lands 200 pixels right and down, then 100 more.
drag 150 130 350 330
drag 350 330 450 430
popup_choose 460 440 かみば終了
wait_for 20 has_ended "$APP_PID" || fail "the program did not end"
line=$(settings_text | head -n 1)
# top and left in twips: 100 + 300 pixels, 15 twips each.
[ "$(cut -d, -f2,3 <<<"$line")" = "6000,6000" ] || fail "the last place was not saved: $line"
e2e_finish slow_save_e2e
