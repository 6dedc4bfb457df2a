#!/usr/bin/env bash
# The version and the releases agree wherever they are written: project() in CMake, `kamiba --version`,
# debian/changelog and the AppStream releases (one release per changelog entry, same version, same
# day, newest first); the licence's copyright line is the one debian/copyright gives.
set -u
SOURCE=${1:?usage: $0 source-dir project-version path/to/kamiba}
VERSION=${2:?usage: $0 source-dir project-version path/to/kamiba}
KAMIBA=${3:?usage: $0 source-dir project-version path/to/kamiba}
FAILURES=0
fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}
command -v dpkg-parsechangelog >/dev/null || { echo "dpkg-parsechangelog is missing (dpkg-dev)" >&2; exit 1; }

changelog_version=$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Version) || fail "debian/changelog does not parse"
[ "$changelog_version" = "$VERSION" ] ||
    fail "debian/changelog is at $changelog_version, the build at $VERSION"

printed=$("$KAMIBA" --version | awk 'NR == 1 {print $1 " " $2}')
[ "$printed" = "kamiba $VERSION" ] || fail "kamiba --version says '$printed', not 'kamiba $VERSION'"

# Each changelog entry as "version date", newest first, and each AppStream release the same way.
entries=$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" --format rfc822 --all |
    awk -F': ' '$1 == "Version" {v = $2} $1 == "Date" {print v "\t" $2}' |
    while IFS=$'\t' read -r v d; do echo "$v $(date -u -d "$d" +%F)"; done)
releases=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$SOURCE/data/kamiba.metainfo.xml")
[ -n "$entries" ] || fail "debian/changelog has no entries"
[ "$entries" = "$releases" ] || fail "the AppStream releases are not the changelog's entries:
$(diff <(echo "$entries") <(echo "$releases"))"

notice=$(sed -n 's/^Copyright (c) //p' "$SOURCE/LICENSE")
[ "$notice" = "2026-2027 the かみば developers" ] || fail "LICENSE gives the copyright as '$notice'"
grep -qxF "Copyright: $notice" "$SOURCE/debian/copyright" || fail "debian/copyright does not give '$notice'"

if [ "$FAILURES" -eq 0 ]; then
    echo "package metadata: all checks passed"
    exit 0
fi
exit 1
