#!/usr/bin/env bash
# scripts/run keeps the memos outside the build tree: it starts the program with KAMIBA_INI naming
# $XDG_CONFIG_HOME/kamiba/KAMIBA.INI (~/.config/... without it) unless KAMIBA_INI is set, and moves
# memos an earlier run kept in build/ along once. Runs a copy of the script against stand-ins for
# setup, cmake and the program.
# Usage: run_script_test.sh path/to/scripts/run
set -u
RUN=${1:?usage: $0 path/to/scripts/run}
WORK=$(mktemp -d /tmp/kamiba-run-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}

mkdir -p "$WORK/tree/scripts" "$WORK/tree/build" "$WORK/bin"
cp "$RUN" "$WORK/tree/scripts/run"
printf '#!/bin/sh\nexit 0\n' >"$WORK/tree/scripts/setup"
printf '#!/bin/sh\nexit 0\n' >"$WORK/bin/cmake"
# The program says which settings file it was given.
printf '#!/bin/sh\necho "$KAMIBA_INI"\n' >"$WORK/tree/build/kamiba"
chmod +x "$WORK/tree/scripts/run" "$WORK/tree/scripts/setup" "$WORK/bin/cmake" "$WORK/tree/build/kamiba"

run() {  # environment assignments for the run
    env -i PATH="$WORK/bin:/usr/bin:/bin" HOME="$WORK/home" DISPLAY=:99 "$@" bash "$WORK/tree/scripts/run" 2>/dev/null
}

# Memos of an earlier run in build/ go along to the configuration folder once.
printf 'old memos' >"$WORK/tree/build/KAMIBA.INI"
got=$(run)
[ "$got" = "$WORK/home/.config/kamiba/KAMIBA.INI" ] || fail "without XDG_CONFIG_HOME the program got '$got'"
[ "$(cat "$WORK/home/.config/kamiba/KAMIBA.INI" 2>/dev/null)" = "old memos" ] || fail "the memos of build/ were not copied"
[ -f "$WORK/tree/build/KAMIBA.INI" ] || fail "the memos of build/ were removed"
# A second run leaves the file the program has written since.
printf 'new memos' >"$WORK/home/.config/kamiba/KAMIBA.INI"
run >/dev/null
[ "$(cat "$WORK/home/.config/kamiba/KAMIBA.INI")" = "new memos" ] || fail "a second run overwrote the memos"

got=$(run XDG_CONFIG_HOME="$WORK/config")
[ "$got" = "$WORK/config/kamiba/KAMIBA.INI" ] || fail "with XDG_CONFIG_HOME the program got '$got'"
[ -d "$WORK/config/kamiba" ] || fail "the configuration folder was not made"
# A relative XDG_CONFIG_HOME is no configuration folder.
got=$(run XDG_CONFIG_HOME=relative)
[ "$got" = "$WORK/home/.config/kamiba/KAMIBA.INI" ] || fail "with a relative XDG_CONFIG_HOME the program got '$got'"
got=$(run KAMIBA_INI="$WORK/mine.ini")
[ "$got" = "$WORK/mine.ini" ] || fail "with KAMIBA_INI the program got '$got'"

if ((FAILURES > 0)); then exit 1; fi
echo "run_script_test: all steps passed"
