#!/usr/bin/env bash
# The built package as a user gets it: installed with apt (which pulls in what it depends on), the
# installed /usr/bin/kamiba run end to end under Xvfb, its desktop entry, metadata and manual page
# checked, then purged, after which nothing of it is left outside the user's own settings.
# It installs into the system, so it runs only as root, and skips (saying why) where it would touch a
# kamiba that is there already.
set -u
[ $# -eq 1 ] || { echo "usage: $0 dist/kamiba_<version>_<arch>.deb" >&2; exit 2; }
DEB=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
[ -f "$DEB" ] || { echo "no package at $1" >&2; exit 1; }

skip() {
    echo "package install check skipped: $*"
    exit 0
}
[ "$(id -u)" -eq 0 ] || skip "it installs the package into the system and needs root (CI runs it as root)"
command -v Xvfb >/dev/null && command -v dbus-run-session >/dev/null ||
    { echo "Xvfb and dbus-run-session are needed (scripts/setup installs them)" >&2; exit 1; }

# One check at a time on a machine: two would install and purge under each other.
mkdir -p /run/lock
exec 9>/run/lock/kamiba-package-check.lock
flock 9
status=$(dpkg-query -W -f='${db:Status-Abbrev}' kamiba 2>/dev/null)
case "$status" in
    "" | "un "*) ;;
    *) skip "a kamiba package is on this system already (dpkg status '$status'); the check would replace and purge it" ;;
esac
other=$(command -v kamiba || true)
[ -z "$other" ] && [ ! -e /usr/bin/kamiba ] ||
    skip "a kamiba of no package is here already (${other:-/usr/bin/kamiba}); the check could not tell it from the package's"

WORK=$(mktemp -d /tmp/kamiba-package-check.XXXXXX)
FAILURES=0
fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}
installed=
purge() {
    apt-get -o DPkg::Lock::Timeout=600 purge -y kamiba >"$WORK/purge.log" 2>&1 ||
        { cat "$WORK/purge.log" >&2; fail "apt-get purge failed"; }
    installed=
}
cleanup() {
    [ -z "$installed" ] || purge
    rm -rf "$WORK"
}
trap cleanup EXIT

# Whatever bears the program's name in the system's folders, before and after.
system_names() {
    find /usr /etc /var /opt -xdev -iname '*kamiba*' 2>/dev/null | LC_ALL=C sort
}
system_names >"$WORK/before"

export DEBIAN_FRONTEND=noninteractive
installed=yes
if ! apt-get -o DPkg::Lock::Timeout=600 install -y "$DEB" >"$WORK/install.log" 2>&1; then
    cat "$WORK/install.log" >&2
    echo "FAIL: apt-get install $DEB failed" >&2
    exit 1
fi
dpkg-query -L kamiba | LC_ALL=C sort >"$WORK/files"

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ -f "/usr/lib/$multiarch/kamiba/kamiba_gui.so" ] || fail "no windows module in /usr/lib/$multiarch/kamiba/"
[ "$(command -v kamiba)" = /usr/bin/kamiba ] || fail "kamiba on the PATH is $(command -v kamiba), not /usr/bin/kamiba"

version=$(dpkg-deb -f "$DEB" Version)
printed=$(/usr/bin/kamiba --version | awk 'NR == 1 {print $1 " " $2}')
[ "$printed" = "kamiba $version" ] || fail "kamiba --version says '$printed' in package $version"

desktop-file-validate /usr/share/applications/kamiba.desktop || fail "the installed desktop entry is not valid"
grep -qxF 'Name[ja]=かみば' /usr/share/applications/kamiba.desktop || fail "the desktop entry does not name かみば"
if ! appstreamcli validate --pedantic --no-net /usr/share/metainfo/org.kamiba.kamiba.metainfo.xml \
    >"$WORK/appstream.log" 2>&1 || grep -qE '^ *[EWIP]: ' "$WORK/appstream.log"; then
    fail "the installed AppStream metadata is not valid: $(cat "$WORK/appstream.log")"
fi
# Software centres read the installed metadata through AppStream's pool.
LC_ALL=C.UTF-8 appstreamcli get org.kamiba.kamiba >"$WORK/component.txt" 2>&1 &&
    grep -qxF 'Name: かみば' "$WORK/component.txt" || fail "AppStream does not list かみば: $(cat "$WORK/component.txt")"

[ "$(man -w kamiba 2>&1)" = /usr/share/man/man1/kamiba.1.gz ] || fail "man finds $(man -w kamiba 2>&1)"
# At a width other than 80 man keeps no formatted copy in /var/cache/man, which would outlive the purge.
MANWIDTH=100 MANPAGER=cat man --warnings kamiba >"$WORK/man.txt" 2>"$WORK/man.err" || fail "man kamiba failed"
grep -q 'kamiba - sticky memos on the desktop' "$WORK/man.txt" || fail "man kamiba shows no NAME line"
grep -q "kamiba $version" "$WORK/man.txt" || fail "man kamiba does not show version $version"
[ ! -s "$WORK/man.err" ] || fail "man kamiba warns: $(cat "$WORK/man.err")"

dbus-run-session -- bash "$HERE/installed_e2e.sh" /usr/bin/kamiba || fail "the installed program failed end to end"

purge
status=$(dpkg-query -W -f='${db:Status-Abbrev}' kamiba 2>/dev/null)
case "$status" in
    "" | "un "*) ;;
    *) fail "after the purge dpkg still has kamiba as '$status'" ;;
esac
while IFS= read -r path; do
    [ "$path" = /. ] && continue
    # Folders the package shares with others (/usr/bin) stay; its own files and folders go.
    [ -d "$path" ] && [ ! -L "$path" ] && [ -n "$(dpkg-query -S "$path" 2>/dev/null)" ] && continue
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "the purge left $path"
done <"$WORK/files"
! appstreamcli get org.kamiba.kamiba >/dev/null 2>&1 || fail "AppStream still lists kamiba after the purge"
system_names >"$WORK/after"
diff "$WORK/before" "$WORK/after" >"$WORK/names.diff" || fail "the purge left these behind:
$(cat "$WORK/names.diff")"

if [ "$FAILURES" -eq 0 ]; then
    echo "installed package: all checks passed"
    exit 0
fi
exit 1
