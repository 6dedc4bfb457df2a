#!/usr/bin/env bash
# The install tree: `cmake --install` of the build into a temporary prefix holds the binary, the desktop
# entry (valid), the icons, the manual page, the AppStream metadata (valid) and nothing else; the
# installed binary switches its autostart entry on and off.
set -u
BUILD=${1:?usage: $0 path/to/build}
WORK=$(mktemp -d /tmp/kamiba-install.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}

command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is missing (desktop-file-utils)" >&2; exit 1; }
command -v appstreamcli >/dev/null || { echo "appstreamcli is missing (appstream)" >&2; exit 1; }
# The library folder of this build: lib by default, lib/<triplet> in the Debian package's build.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$BUILD/CMakeCache.txt")

PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log" >&2; exit 1; }

expected="bin/kamiba
${libdir:-lib}/kamiba/kamiba_gui.so
share/applications/kamiba.desktop
share/icons/hicolor/128x128/apps/kamiba.png
share/icons/hicolor/16x16/apps/kamiba.png
share/icons/hicolor/256x256/apps/kamiba.png
share/icons/hicolor/32x32/apps/kamiba.png
share/icons/hicolor/48x48/apps/kamiba.png
share/icons/hicolor/64x64/apps/kamiba.png
share/icons/hicolor/scalable/apps/kamiba.svg
share/man/man1/kamiba.1
share/metainfo/org.kamiba.kamiba.metainfo.xml"
actual=$(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "install tree differs:
$(diff <(echo "$expected") <(echo "$actual"))"

[ -x "$PREFIX/bin/kamiba" ] || fail "the binary is not executable"
entry="$PREFIX/share/applications/kamiba.desktop"
desktop-file-validate "$entry" || fail "the installed desktop entry is not valid"
for line in 'Name[ja]=かみば' 'Comment[ja]=画面にメモが貼れます。' 'Exec=kamiba' 'Icon=kamiba' 'Categories=Utility;' \
    'StartupNotify=false'; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
grep -q '^Name=' "$entry" && grep -q '^Comment=' "$entry" || fail "the desktop entry lacks an English name or comment"

# The metadata and the desktop entry it launches, checked together as a software centre reads them;
# not even a pedantic hint is let through.
if ! appstreamcli validate-tree --pedantic --no-net "$PREFIX" >"$WORK/appstream.log" 2>&1 ||
    grep -qE '^ *[EWIP]: ' "$WORK/appstream.log"; then
    fail "the AppStream metadata is not valid: $(cat "$WORK/appstream.log")"
fi
metainfo="$PREFIX/share/metainfo/org.kamiba.kamiba.metainfo.xml"
grep -qF '<launchable type="desktop-id">kamiba.desktop</launchable>' "$metainfo" ||
    fail "the AppStream metadata does not launch kamiba.desktop"

# Each PNG is drawn at its own size from the SVG.
for size in 16 32 48 64 128 256; do
    png="$PREFIX/share/icons/hicolor/${size}x${size}/apps/kamiba.png"
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims, not ${size}x${size}"
done

man="$PREFIX/share/man/man1/kamiba.1"
grep -q '^\.TH KAMIBA 1' "$man" || fail "the manual page has no title line"
version=$("$PREFIX/bin/kamiba" --version | awk 'NR == 1 {print $2}')
grep -q "^\.TH KAMIBA 1 .*\"kamiba $version\"" "$man" || fail "the manual page does not carry the version $version"
for word in KAMIBA_INI XDG_CONFIG_HOME '\\-\\-autostart' '/drop' '/right' '/left' '/exit' 'kamiba/KAMIBA.INI' 'Wayland'; do
    grep -q -- "$word" "$man" || fail "the manual page does not mention $word"
done
if command -v groff >/dev/null; then
    groff -man -Tutf8 -ww -z "$man" 2>"$WORK/groff.log" && [ ! -s "$WORK/groff.log" ] ||
        fail "groff warns on the manual page: $(cat "$WORK/groff.log")"
fi

# Autostart with the installed binary: written with the switches, valid, removed; one line each time.
CONFIG="$WORK/config"
autostart="$CONFIG/autostart/kamiba.desktop"
out=$(XDG_CONFIG_HOME="$CONFIG" "$PREFIX/bin/kamiba" --autostart on /right 2>&1) || fail "autostart on failed: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "autostart on said more than one line: $out"
[ -f "$autostart" ] || fail "no autostart entry at $autostart"
desktop-file-validate "$autostart" || fail "the autostart entry is not valid"
grep -qxF "Exec=$PREFIX/bin/kamiba /right" "$autostart" || fail "autostart Exec line: $(grep '^Exec' "$autostart")"
diff <(grep -v '^Exec=' "$entry") <(grep -v '^Exec=' "$autostart") >/dev/null ||
    fail "the autostart entry is not the desktop entry with another command"
out=$(XDG_CONFIG_HOME="$CONFIG" "$PREFIX/bin/kamiba" --autostart off 2>&1) || fail "autostart off failed: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "autostart off said more than one line: $out"
[ ! -e "$autostart" ] || fail "autostart off left $autostart"
XDG_CONFIG_HOME="$CONFIG" "$PREFIX/bin/kamiba" --autostart maybe >/dev/null 2>&1
[ $? -eq 2 ] || fail "a wrong autostart value is not a usage error"

if [ "$FAILURES" -eq 0 ]; then
    echo "install tree: all checks passed"
    exit 0
fi
exit 1
