#!/bin/sh
# Runs one Windows test program under Wine for CTest (the test suites'
# emulator in the cross-build) and hands back its status.
# A GoogleTest program writes its first line as it starts. One that ends
# with a failing status before writing anything was not started by Wine
# (seen once in hundreds of runs on a loaded machine, with no word at all):
# that is said on standard error with Wine's status and the program is
# started once more; a second such start fails the test with the same words.
# Each such start is also noted in QV_WINE_START_LOG, when set, so that the
# run can tell of it when the test then passed.
# Usage: wine-test-program.sh WINE PROGRAM [ARGUMENTS...]
set -u
wine=$1
shift
out=$(mktemp "${TMPDIR:-/tmp}/qv-wine-test.XXXXXX") || exit 1
trap 'rm -f "$out" "$out.err" "$out.status"' EXIT
trap 'exit 130' INT TERM
status=0
for attempt in 1 2; do
    # Each stream passed on as it comes (a test that hangs still shows how
    # far it got) and kept apart (the test list is read from standard
    # output alone), with a copy of each to see whether anything came.
    { { "$wine" "$@"; echo $? >"$out.status"; } 2>&1 1>&3 3>&- |
        tee "$out.err" >&2 3>&-; } 3>&1 | tee "$out"
    status=$(cat "$out.status" 2>/dev/null || echo 1)
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$out.err" ]; then
        exit "$status"
    fi
    message="wine-test-program: Wine ended $1 with status $status before it wrote anything (start $attempt of 2)"
    echo "$message" >&2
    if [ -n "${QV_WINE_START_LOG:-}" ]; then
        echo "$message: $*" >>"$QV_WINE_START_LOG"
    fi
done
exit "$status"
