#!/usr/bin/env bash
# The core's layer rule rejects every wrong edge: one small tree per row, each with one include, run
# through the same check that every build runs. A row names itself when it fails.
# Usage: layer_check_test.sh path/to/cmake path/to/check_core_layers.cmake
set -u
CMAKE=${1:?usage: $0 cmake check_core_layers.cmake}
CHECK=${2:?usage: $0 cmake check_core_layers.cmake}
WORK=$(mktemp -d /tmp/kamiba-layers.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FAILURES=0

# row name, file in the tree, the include it holds, expected result (pass or fail)
rows=(
    "own folder|model/a.cpp|#include \"model/b.h\"|pass"
    "lower layer|placement/a.cpp|#include \"model/b.h\"|pass"
    "higher layer|model/a.cpp|#include \"app/b.h\"|fail"
    "dot dot path|model/a.cpp|#include \"../app/b.h\"|fail"
    "dot dot to a lower layer|app/a.cpp|#include \"../common/b.h\"|fail"
    "later feature|macro/a.cpp|#include \"about/b.h\"|fail"
    "earlier feature|appearance/a.cpp|#include \"calendar/b.h\"|pass"
    "Qt header|common/a.cpp|#include <QString>|fail"
    "folder outside the layers|extra/a.cpp|#include <string>|fail"
    "pure piece sees the model|macro/macro_language.cpp|#include \"model/b.h\"|fail"
    "pure piece sees a value layer|macro/macro_language.cpp|#include \"store/b.h\"|pass"
)

for row in "${rows[@]}"; do
    IFS='|' read -r name file line want <<<"$row"
    tree="$WORK/core"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$line" >"$tree/$file"
    if "$CMAKE" -DCORE_DIR="$tree" -P "$CHECK" >"$WORK/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "FAIL: $name: the check said $got, expected $want" >&2
        cat "$WORK/out" >&2
        FAILURES=$((FAILURES + 1))
    fi
done

[ "$FAILURES" -eq 0 ] && echo "all ${#rows[@]} rows hold"
exit "$FAILURES"
