#!/usr/bin/env bash
# The core's layer rule and the rooms of the Qt layer reject every wrong edge: one small tree per row,
# each with one include, run through the same checks that every build runs. A row names itself when
# it fails.
# Usage: layer_check_test.sh path/to/cmake path/to/check_core_layers.cmake path/to/check_qt_rooms.cmake
set -u
USAGE="usage: $0 cmake check_core_layers.cmake check_qt_rooms.cmake"
CMAKE=${1:?$USAGE}
CHECK=${2:?$USAGE}
ROOMS_CHECK=${3:?$USAGE}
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
    "folder's private header from its folder|store/a.cpp|#include \"store/record_fields.h\"|pass"
    "folder's private header from a higher layer|model/a.cpp|#include \"store/value_syntax.h\"|fail"
)

# run_rows what tree lines command...: each row of the array `rows` as one file (the include on its
# second line) in a fresh tree, checked by the command; with lines=lines a rejected include must be
# named by its file and line.
run_rows() {
    local what=$1 tree=$2 lines=$3
    shift 3
    for row in "${rows[@]}"; do
        IFS='|' read -r name file line want <<<"$row"
        rm -rf "$tree"
        mkdir -p "$tree/$(dirname "$file")"
        printf '// one include\n%s\n' "$line" >"$tree/$file"
        if "$@" >"$WORK/out" 2>&1; then got=pass; else got=fail; fi
        if [ "$got" != "$want" ]; then
            echo "FAIL: $name: the $what said $got, expected $want" >&2
            cat "$WORK/out" >&2
            FAILURES=$((FAILURES + 1))
        elif [ "$got" = fail ] && [ "$lines" = lines ] && ! tr -s '\n ' '  ' <"$WORK/out" | grep -qF "$file:2: $line"; then
            # (CMake wraps its messages: the words are compared across the breaks)
            echo "FAIL: $name: the message names no file and line ($file:2)" >&2
            cat "$WORK/out" >&2
            FAILURES=$((FAILURES + 1))
        fi
    done
    ROWS_RUN=$((ROWS_RUN + ${#rows[@]}))
}
ROWS_RUN=0
run_rows "core's layer check" "$WORK/core" no "$CMAKE" -DCORE_DIR="$WORK/core" -P "$CHECK"

# The rooms of the Qt layer: row name, file under src/qt/, the include it holds (on its second line),
# expected result. Qt's headers are stand-ins, one for each module the rows name.
qt="$WORK/qt-headers"
mkdir -p "$qt/QtCore" "$qt/QtGui" "$qt/QtWidgets" "$qt/QtDBus"
touch "$qt/QtCore/QString" "$qt/QtGui/QImage" "$qt/QtWidgets/QWidget" "$qt/QtDBus/QDBusConnection"
rows=(
    "picture room's own folder|pictures/a.cpp|#include \"qt/pictures/b.h\"|pass"
    "picture room sees a value folder of the core|pictures/a.cpp|#include \"common/bytes.h\"|pass"
    "picture room sees Qt Gui and Core|pictures/a.h|#include <QImage>|pass"
    "picture room sees Qt Gui by its module's path|pictures/a.h|#include <QtGui/QImage>|pass"
    "picture room sees a system header|pictures/a.cpp|#include <fontconfig/fontconfig.h>|pass"
    "picture room sees another Qt file|pictures/a.cpp|#include \"qt/windows/memo_widget.h\"|fail"
    "picture room sees a widget header|pictures/a.cpp|#include <QWidget>|fail"
    "picture room sees widgets by the module's path|pictures/a.h|#include <QtWidgets/QWidget>|fail"
    "picture room sees the core's program|pictures/a.cpp|#include \"model/program.h\"|fail"
    "picture room sees the platform|pictures/a.cpp|#include \"platform/platform.h\"|fail"
    "picture room by a dot dot path|pictures/a.cpp|#include \"../memo_window.h\"|fail"
    "picture room by a name without its folder|pictures/a.cpp|#include \"wmf_play.h\"|fail"
    "events room sees the core's handlers|events/a.cpp|#include \"app/handlers.h\"|pass"
    "events room sees a Qt header|events/a.h|#include <QString>|fail"
    "desktop room sees the events|desktop/a.h|#include \"qt/events/event_sink.h\"|pass"
    "desktop room sees a memo window|desktop/a.cpp|#include \"qt/windows/memo_window.h\"|fail"
    "desktop room sees a widget header|desktop/a.cpp|#include <QWidget>|fail"
    "windows room sees the desktop|windows/a.cpp|#include \"qt/desktop/fonts.h\"|pass"
    "windows room sees the pictures|windows/a.h|#include \"qt/pictures/pictures.h\"|pass"
    "windows room sees the tray|windows/a.cpp|#include \"qt/reach/tray.h\"|fail"
    "windows room sees the wiring|windows/a.cpp|#include \"qt/wiring/qt_platform.h\"|fail"
    "windows room sees the session bus|windows/a.h|#include <QDBusConnection>|fail"
    "reach room sees the session bus|reach/a.h|#include <QDBusConnection>|pass"
    "reach room sees the wiring|reach/a.cpp|#include \"qt/wiring/gui_main.h\"|fail"
    "wiring room sees every room|wiring/a.cpp|#include \"qt/reach/tray.h\"|pass"
    "wiring room sees a feature of the core|wiring/a.cpp|#include \"macro/b.h\"|fail"
)

run_rows "rooms check" "$WORK/qt" lines "$CMAKE" -DQT_LAYER_DIR="$WORK/qt" -DQT_HEADERS="$qt" -P "$ROOMS_CHECK"

# A file in no room is refused, whatever it includes.
rows=(
    "file in a room|wiring/a.cpp|#include <string>|pass"
    "file beside the rooms|a.cpp|#include <string>|fail"
    "file in a folder without a row|extra/a.cpp|#include <string>|fail"
)
run_rows "rooms check" "$WORK/qt" no "$CMAKE" -DQT_LAYER_DIR="$WORK/qt" -DQT_HEADERS="$qt" -P "$ROOMS_CHECK"
# A build that asks for a room without a row is refused, not passed unchecked.
rm -rf "$WORK/qt"
mkdir -p "$WORK/qt/wiring"
printf '// one include\n#include <string>\n' >"$WORK/qt/wiring/a.cpp"
"$CMAKE" -DQT_LAYER_DIR="$WORK/qt" -DQT_HEADERS="$qt" -DROOM=nosuch -P "$ROOMS_CHECK" >"$WORK/out" 2>&1
if ! tr -s '\n ' '  ' <"$WORK/out" | grep -qF "has no room nosuch"; then
    echo "FAIL: room without a row: the rooms check did not refuse it" >&2
    cat "$WORK/out" >&2
    FAILURES=$((FAILURES + 1))
fi

[ "$FAILURES" -eq 0 ] && echo "all $ROWS_RUN rows hold"
exit "$FAILURES"
