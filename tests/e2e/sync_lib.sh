#!/usr/bin/env bash
# Two computers sharing one folder through Syncthing, on this host: two X servers, two Syncthing
# instances (static 127.0.0.1 addresses, nothing announced, no relays, no NAT), each with its own
# folder ($WORK/a/memos, $WORK/b/memos). Source after lib.sh; then write the first files, call
# sync_start_engines and sync_start_programs. Optional: WM=openbox.
if ! command -v syncthing >/dev/null; then
    echo "$(basename "$0" .sh): SKIPPED: syncthing is not installed (scripts/setup installs it)"
    exit 77
fi
WM=${WM:-}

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
    DISPLAY=$DISPLAY_B e2e_wait_for_wm || { echo "openbox did not start on B" >&2; exit 1; }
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
        { fail "syncthing generate failed for $side"; e2e_finish "$(basename "$0" .sh)"; }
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

INI_A="$WORK/a/memos/KAMIBA.INI"
INI_B="$WORK/b/memos/KAMIBA.INI"

sync_start_engines() {
    local side
    for side in a b; do
        HOME="$WORK/$side/home" STNOUPGRADE=1 STNODEFAULTFOLDER=1 \
            syncthing serve --home="$WORK/$side/config" --no-browser --no-restart --no-upgrade \
            >"$WORK/syncthing-$side.log" 2>&1 &
        PIDS+=($!)
    done
    # Generous: on a loaded machine (two cores, a sanitizer build) Syncthing takes long to start; a pair
    # that connects at once passes as fast.
    wait_for 90 sync_connected || {
        fail "the two Syncthing instances did not connect"
        tail -n 20 "$WORK"/syncthing-*.log >&2
        e2e_finish "$(basename "$0" .sh)"
    }
}
sync_connected() { grep -q "Established secure connection" "$WORK/syncthing-a.log" && grep -q "Established secure connection" "$WORK/syncthing-b.log"; }
same_files() { cmp -s "$INI_A" "$INI_B"; }

# Each computer has its own display, settings file and state folder.
on_a() { DISPLAY=$DISPLAY_A KAMIBA_INI=$INI_A XDG_STATE_HOME="$WORK/a/state" "$@"; }
on_b() { DISPLAY=$DISPLAY_B KAMIBA_INI=$INI_B XDG_STATE_HOME="$WORK/b/state" "$@"; }
sync_start_programs() {
    on_a start_kamiba
    PID_A=$APP_PID
    on_b start_kamiba
    PID_B=$APP_PID
}
