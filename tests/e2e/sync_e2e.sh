#!/usr/bin/env bash
# One set of memos on two computers through a folder that Syncthing keeps alike (sync_lib.sh: two
# Syncthing instances on this host and the program on two X servers, one per folder). A memo moved on
# A shows moved on B's screen; then a memo moved on B keeps A's move in both files; no conflict copy
# is left.
# Usage: sync_e2e.sh path/to/kamiba [openbox]
source "$(dirname "$0")/lib.sh"
WM=${2:-}
source "$(dirname "$0")/sync_lib.sh"

# The memos start on A only; B gets them from A.
{ record 0000000000 1500 1500 3000 1500 memo1; record 0000000000 1500 7500 3000 1500 memo2; } >"$INI_A"

sync_start_engines
wait_for 30 same_files || { fail "B never got the memos from A"; tail -20 "$WORK"/syncthing-*.log >&2; e2e_finish sync_e2e; }

# --- the program on both
sync_start_programs
wait_for 15 on_a has_window "$PID_A" "100 100 200 100" || fail "memo1 did not appear on A"
wait_for 15 on_b has_window "$PID_B" "100 100 200 100" || fail "memo1 did not appear on B"
wait_for 5 on_b has_window "$PID_B" "500 100 200 100" || fail "memo2 did not appear on B"
((FAILURES == 0)) || e2e_finish sync_e2e

drag() {  # display from-x from-y to-x to-y
    DISPLAY=$1 xdotool mousemove "$2" "$3" sleep 0.2 mousedown 1 sleep 0.2 \
        mousemove $(($2 + 10)) $(($3 + 10)) sleep 0.1 mousemove "$4" "$5" sleep 0.2 mouseup 1
}
text_of() { iconv -f CP932 -t UTF-8 "$1"; }
holds() { text_of "$1" | grep -qF "$2"; }

# --- 1. memo1 moved on A by 100 pixels right and down: B's file and B's screen follow.
drag "$DISPLAY_A" 160 130 260 230
moved1=$(record 0000000000 3000 3000 3000 1500 memo1 | iconv -f CP932 -t UTF-8 | tr -d '\r\n')
wait_for 5 holds "$INI_A" "$moved1" || fail "A did not save its move"
wait_for 15 holds "$INI_B" "$moved1" || fail "A's move did not reach B's file"
wait_for 5 on_b has_window "$PID_B" "200 200 200 100" || fail "memo1 is not shown moved on B"
on_b has_window "$PID_B" "500 100 200 100" || fail "memo2 moved on B by itself"

# --- 2. memo2 moved on B: both moves end up in both files.
drag "$DISPLAY_B" 560 130 660 330
moved2=$(record 0000000000 4500 9000 3000 1500 memo2 | iconv -f CP932 -t UTF-8 | tr -d '\r\n')
both_in() { holds "$1" "$moved1" && holds "$1" "$moved2"; }
wait_for 5 both_in "$INI_B" || fail "B's file lost a move: $(text_of "$INI_B")"
wait_for 15 both_in "$INI_A" || fail "A's file does not hold both moves: $(text_of "$INI_A")"
wait_for 5 on_a has_window "$PID_A" "600 300 200 100" || fail "memo2 is not shown moved on A"
on_a has_window "$PID_A" "200 200 200 100" || fail "memo1 is no longer where A put it"
sleep 2
both_in "$INI_A" && both_in "$INI_B" || fail "a move was lost later: A $(text_of "$INI_A") B $(text_of "$INI_B")"
[ "$(text_of "$INI_A" | grep -c memo)" -eq 2 ] || fail "A's file does not hold two memos"

# --- 3. a conflict copy on A holding both memos as they were and a new one: only the new memo is
# added, once, in both files, and the copy leaves the shared folder for A's state folder.
COPY="$WORK/a/memos/KAMIBA.sync-conflict-20270104-101500-ABCDEFG.INI"
{ record 0000000000 1500 1500 3000 1500 memo1; record 0000000000 1500 7500 3000 1500 memo2
  record 0000000000 9000 1500 3000 1500 memo3; } >"$WORK/copy"
mv "$WORK/copy" "$COPY"
merged_in() { [ "$(text_of "$1" | grep -c '"memo3"')" -eq 1 ] && [ "$(text_of "$1" | grep -c memo)" -eq 3 ]; }
wait_for 15 merged_in "$INI_A" || fail "the copy was not merged on A: $(text_of "$INI_A")"
wait_for 15 merged_in "$INI_B" || fail "the merged memo did not reach B: $(text_of "$INI_B")"
wait_for 5 on_b has_window "$PID_B" "100 600 200 100" || fail "memo3 is not shown on B"
holds "$INI_A" "$moved1" && holds "$INI_A" "$moved2" || fail "the copy undid a move: $(text_of "$INI_A")"
wait_for 10 bash -c "ls '$WORK'/a/state/kamiba/merged/ '$WORK'/b/state/kamiba/merged/ 2>/dev/null | grep -q sync-conflict" ||
    fail "the merged copy is in no state folder"

# --- nothing left beside the files: no conflict copy, no lock file.
wait_for 10 same_files || fail "the two files never became alike"
leftover() { ls -A "$WORK/$1/memos" | grep -v -e '^KAMIBA.INI$' -e '^\.stfolder$' -e '^\.stversions$'; }
for side in a b; do
    # A merged copy goes from the other folder as the engine passes its removal on.
    wait_for 15 eval "! leftover $side" || fail "left in $side's folder: $(leftover "$side")"
done

e2e_finish sync_e2e
