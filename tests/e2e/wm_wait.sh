# Sourced by the e2e tests and the benchmarks that run a window manager; safe under set -euo pipefail.

# Waits until the window manager on DISPLAY frames new windows. Its check window is not enough:
# openbox leaves a window mapped in the last moments of its own start-up unframed until its next
# event comes, so a probe window is mapped, and the root window touched while it waits, until the
# manager has framed it.
e2e_wait_for_wm() {
    local tries=100
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        ((tries-- > 0)) || return 1
        sleep 0.1
    done
    xev -name kamiba-wm-probe -geometry 8x8+0+0 >/dev/null 2>&1 &
    local probe=$! framed=1
    tries=100
    while ((tries-- > 0)); do
        local parent
        parent=$(xwininfo -name kamiba-wm-probe -tree 2>/dev/null | grep '^  Parent window id:' || true)
        if [ -n "$parent" ] && [[ $parent != *"(the root window)"* ]]; then
            framed=0
            break
        fi
        xprop -root -f _KAMIBA_E2E_WAKE 32c -set _KAMIBA_E2E_WAKE "$tries" 2>/dev/null || true
        sleep 0.1
    done
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    xprop -root -remove _KAMIBA_E2E_WAKE 2>/dev/null || true
    return "$framed"
}
