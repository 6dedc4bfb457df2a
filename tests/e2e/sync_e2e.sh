#!/usr/bin/env bash
# One set of memos on two computers through a folder that Syncthing keeps alike: two Syncthing
# instances on this host (static 127.0.0.1 addresses, nothing announced, no relays, no NAT), each
# with its own folder, and the program on two X servers, one per folder. A memo moved on A shows
# moved on B's screen; then a memo moved on B keeps A's move in both files; no conflict copy is left.
# Usage: sync_e2e.sh path/to/kamiba [openbox]
source "$(dirname "$0")/lib.sh"
WM=${2:-}
if ! command -v syncthing >/dev/null; then
    echo "sync_e2e: SKIPPED: syncthing is not installed (scripts/setup installs it)"
    exit 77
fi

# --- two X servers: A's is the one lib.sh starts, B's is started the same way.
e2e_start_x
[ "$WM" = openbox ] && e2e_start_wm
DISPLAY_A=$DISPLAY
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$WORK/display-b" >"$WORK/xvfb-b.log" 2>&1 &
PIDS+=($!)
wait_for 10 test -s "$WORK/display-b" || { echo "the second Xvfb did not start" >&2; exit 1; }
DISPLAY_B=":$(head -n 1 "$WORK/display-b")"
wait_for 10 env DISPLAY="$DISPLAY_B" xdpyinfo || { echo "Xvfb does not answer on $DISPLAY_B" >&2; exit 1; }
if [ "$WM" = openbox ]; then
    DISPLAY=$DISPLAY_B HOME="$WORK" openbox --sm-disable >"$WORK/openbox-b.log" 2>&1 &
    PIDS+=($!)
    wait_for 10 env DISPLAY="$DISPLAY_B" bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        { echo "openbox did not start on B" >&2; exit 1; }
fi

# --- ports nothing listens on yet
free_port() {
    local p
    while :; do
        p=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && continue
        grep -qx "$p" "$WORK/ports" 2>/dev/null && continue
        echo "$p" >>"$WORK/ports"
        echo "$p"
        return
    done
}

# --- two Syncthing instances, each with a private home and configuration
for side in a b; do
    mkdir -p "$WORK/$side/home" "$WORK/$side/memos/.stfolder"
    HOME="$WORK/$side/home" syncthing generate --home="$WORK/$side/config" --no-default-folder >/dev/null 2>&1 ||
        { fail "syncthing generate failed for $side"; e2e_finish sync_e2e; }
done
id_a=$(HOME="$WORK/a/home" syncthing --home="$WORK/a/config" --device-id)
id_b=$(HOME="$WORK/b/home" syncthing --home="$WORK/b/config" --device-id)
port_a=$(free_port)
port_b=$(free_port)
gui_a=$(free_port)
gui_b=$(free_port)

write_config() {  # side own-port gui-port
    local side=$1 port=$2 gui=$3
    cat >"$WORK/$side/config/config.xml" <<XML
<configuration version="36">
    <folder id="memos" label="memos" path="$WORK/$side/memos" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <device id="$id_a"></device>
        <device id="$id_b"></device>
        <minDiskFree unit="%">0</minDiskFree>
    </folder>
    <device id="$id_a" name="a" compression="metadata" introducer="false">
        <address>tcp://127.0.0.1:$port_a</address>
    </device>
    <device id="$id_b" name="b" compression="metadata" introducer="false">
        <address>tcp://127.0.0.1:$port_b</address>
    </device>
    <gui enabled="true" tls="false">
        <address>127.0.0.1:$gui</address>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:$port</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <urSeen>3</urSeen>
        <startBrowser>false</startBrowser>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <crashReportingEnabled>false</crashReportingEnabled>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
    </options>
</configuration>
XML
}
write_config a "$port_a" "$gui_a"
write_config b "$port_b" "$gui_b"

# The memos start on A only; B gets them from A.
INI_A="$WORK/a/memos/KAMIBA.INI"
INI_B="$WORK/b/memos/KAMIBA.INI"
{ record 0000000000 1500 1500 3000 1500 memo1; record 0000000000 1500 7500 3000 1500 memo2; } >"$INI_A"

for side in a b; do
    HOME="$WORK/$side/home" STNOUPGRADE=1 STNODEFAULTFOLDER=1 \
        syncthing serve --home="$WORK/$side/config" --no-browser --no-restart --no-upgrade \
        >"$WORK/syncthing-$side.log" 2>&1 &
    PIDS+=($!)
done
connected() { grep -q "Established secure connection" "$WORK/syncthing-a.log" && grep -q "Established secure connection" "$WORK/syncthing-b.log"; }
wait_for 30 connected || { fail "the two Syncthing instances did not connect"; tail -20 "$WORK"/syncthing-*.log >&2; e2e_finish sync_e2e; }
same_files() { cmp -s "$INI_A" "$INI_B"; }
wait_for 30 same_files || { fail "B never got the memos from A"; tail -20 "$WORK"/syncthing-*.log >&2; e2e_finish sync_e2e; }

# --- the program on both
start_on() {  # display ini name
    DISPLAY=$1 KAMIBA_INI=$2 start_kamiba
    eval "$3=\$APP_PID"
}
start_on "$DISPLAY_A" "$INI_A" PID_A
start_on "$DISPLAY_B" "$INI_B" PID_B
on_a() { DISPLAY=$DISPLAY_A "$@"; }
on_b() { DISPLAY=$DISPLAY_B "$@"; }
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

# --- nothing left beside the files: no conflict copy, no lock file.
wait_for 10 same_files || fail "the two files never became alike"
for side in a b; do
    leftover=$(ls -A "$WORK/$side/memos" | grep -v -e '^KAMIBA.INI$' -e '^\.stfolder$' -e '^\.stversions$' || true)
    [ -z "$leftover" ] || fail "left in $side's folder: $leftover"
done

e2e_finish sync_e2e
