#!/usr/bin/env bash
# Two computers at work on one set of memos through Syncthing at the same time: `--new` on both sides
# at random moments, often on both within a few milliseconds, while memos are peeled off and moved
# through the windows on both sides. Once everything settles: every memo made on either side is in
# both files exactly once, every memo peeled off stays gone, the moves hold, and both files are equal.
# Run inside dbus-run-session. Usage: sync_stress_e2e.sh path/to/kamiba [rounds] [seed]
source "$(dirname "$0")/lib.sh"
ROUNDS=${2:-230}
RANDOM=${3:-33}
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run this under dbus-run-session" >&2; exit 1; }
source "$(dirname "$0")/sync_lib.sh"

# Six memos to peel off (top right) and six to move (bottom left), where no memo from outside lands:
# those take the free places of a cascade that runs from the top left to the bottom right, and one
# covering a memo would take the clicks and drags meant for it.
{
    for i in 0 1 2; do
        record 0000000000 $((300 + i * 1800)) 13500 2400 1200 "peel-a$i"
        record 0000000000 $((300 + i * 1800)) 16500 2400 1200 "peel-b$i"
        record 0000000000 $((9900 + i * 1800)) 5100 2400 1200 "move-a$i"
        record 0000000000 $((9900 + i * 1800)) 1500 2400 1200 "move-b$i"
    done
} >"$INI_A"
sync_start_engines
wait_for 30 same_files || { fail "B never got the memos from A"; e2e_finish sync_stress_e2e; }
sync_start_programs
for i in 0 1 2; do
    wait_for 15 on_a has_window "$PID_A" "900 $((20 + i * 120)) 160 80" || fail "peel-a$i is not on A"
    wait_for 15 on_b has_window "$PID_B" "1100 $((20 + i * 120)) 160 80" || fail "peel-b$i is not on B"
done
((FAILURES == 0)) || e2e_finish sync_stress_e2e

# A program busy with its pop-up menu refuses the request (Busy): the script tries again, as any
# script would. A memo counts as made once --new has answered.
new_on() {  # side text
    local tries=100 out
    while ((tries-- > 0)); do
        if out=$("on_$1" "$KAMIBA" --new "$2" 2>&1); then
            echo "$2" >>"$WORK/made-$1"
            return 0
        fi
        grep -q "try again" <<<"$out" || break
        sleep 0.1
    done
    echo "$2: $out" >>"$WORK/refused"
}

# --- additions: each round makes a memo on A, on B, or on both at once, after a random pause.
additions() {
    local r kind
    for ((r = 0; r < ROUNDS; r++)); do
        kind=$((RANDOM % 10))
        if ((kind < 4)); then
            new_on a "new-a$r" &
            new_on b "new-b$r" &
            wait
        elif ((kind < 7)); then
            new_on a "new-a$r"
        else
            new_on b "new-b$r"
        fi
        sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
    done
}
additions &
ADDER=$!

# --- meanwhile, on each side, memos peeled off and moved through their windows.
drag() {  # from-x from-y to-x to-y
    xdotool mousemove "$1" "$2" sleep 0.2 mousedown 1 sleep 0.2 \
        mousemove $(($1 + 10)) $(($2 + 10)) sleep 0.1 mousemove "$3" "$4" sleep 0.2 mouseup 1
}
lacks_window() { ! has_window "$@"; }
# Peels off the memo at x y (its geometry given too) through its pop-up menu; a memo made from
# outside that comes up while the menu is open may take the keys, so the script tries again until
# the memo is gone from its own screen.
peel_on() {  # side pid x y geometry
    local try
    for try in 1 2 3; do
        APP_PID=$2 "on_$1" popup_choose "$3" "$4" はがす
        "on_$1" wait_for 5 lacks_window "$2" "$5" && return 0
        "on_$1" xdotool key Escape
    done
    fail "$5 was not peeled off on $1"
}
for i in 0 1 2; do
    y=$((50 + i * 120))
    peel_on a "$PID_A" 940 "$y" "900 $((20 + i * 120)) 160 80"
    peel_on b "$PID_B" 1140 "$y" "1100 $((20 + i * 120)) 160 80"
    sleep 1
    y=$((690 + i * 120))
    on_a drag 380 "$y" 80 "$y"
    on_b drag 140 "$y" 340 "$y"
    sleep 1
done
wait "$ADDER"

# --- settle: the files stop changing and are equal.
stable() {
    same_files || return 1
    local before
    before=$(md5sum <"$INI_A")
    sleep 3
    same_files && [ "$(md5sum <"$INI_A")" = "$before" ] && ! ls "$WORK"/a/memos/*sync-conflict* "$WORK"/b/memos/*sync-conflict* >/dev/null 2>&1
}
wait_for 90 stable || fail "the files did not settle alike"

text_of() { iconv -f CP932 -t UTF-8 "$1" | tr -d '\r'; }
cat "$WORK"/made-? >"$WORK/made"
made=$(sort -u "$WORK/made" | wc -l)
echo "sync_stress_e2e: $made memos made, $(cat "$WORK/refused" 2>/dev/null | wc -l) refused, $SECONDS s"
[ ! -s "$WORK/refused" ] || fail "--new was refused for: $(tr '\n' ' ' <"$WORK/refused")"
((made >= 300)) || fail "only $made memos were made"
for side in a b; do
    ini="$WORK/$side/memos/KAMIBA.INI"
    text_of "$ini" | awk -F'"' '{ print $4 }' | sort >"$WORK/texts-$side"
    lost=$(sort -u "$WORK/made" | comm -23 - <(sort -u "$WORK/texts-$side") | tr '\n' ' ')
    [ -z "$lost" ] || fail "$side's file lost $(wc -w <<<"$lost") memos: $lost"
    twice=$(uniq -d "$WORK/texts-$side" | tr '\n' ' ')
    [ -z "$twice" ] || fail "$side's file holds memos twice: $twice"
    back=$(grep '^peel-' "$WORK/texts-$side" | tr '\n' ' ')
    [ -z "$back" ] || fail "peeled-off memos came back in $side's file: $back"
    for i in 0 1 2; do
        text_of "$ini" | grep -q "^\"0000000000\",$((9900 + i * 1800)),$((5100 - 4500))," ||
            fail "move-a$i is not where A moved it in $side's file"
        text_of "$ini" | grep -q "^\"0000000000\",$((9900 + i * 1800)),$((1500 + 3000))," ||
            fail "move-b$i is not where B moved it in $side's file"
    done
    leftover=$(ls -A "$WORK/$side/memos" | grep -v -e '^KAMIBA.INI$' -e '^\.stfolder$' -e '^\.stversions$' || true)
    [ -z "$leftover" ] || fail "left in $side's folder: $leftover"
done
if ((FAILURES > 0)) && [ -n "${KAMIBA_E2E_KEEP:-}" ]; then
    cp -r "$WORK" "$KAMIBA_E2E_KEEP"
    echo "the test's folder is kept in $KAMIBA_E2E_KEEP"
fi
e2e_finish sync_stress_e2e
