#!/bin/sh
# The Windows side of the test run: cross-builds the whole program and every
# test suite with MinGW-w64 (build-windows.sh), and runs them under Wine in a
# private, temporary Wine prefix; the end-to-end suite and the check of the
# Windows archive among them.
# Usage: scripts/test-windows.sh [build folder [ctest options]]
#   (make test-windows); for example  scripts/test-windows.sh build-windows -R e2e_
set -eu
# Root passes every permission check, so the tests that need a folder the
# program may not write to (Program Files as a user sees it) make it a
# read-only mount instead: in a mount namespace of the run's own, which ends
# with it and which Wine's server, started below, shares.
if [ "$(id -u)" = 0 ] && [ -z "${QV_PRIVATE_MOUNTS:-}" ] &&
    unshare -m --propagation private true 2>/dev/null; then
    export QV_PRIVATE_MOUNTS=1
    exec unshare -m --propagation private sh "$0" "$@"
fi
cd "$(dirname "$0")/.."
build=${1:-build-windows}
if [ $# -gt 0 ]; then shift; fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

./scripts/build-windows.sh "$build"

# The prefix and the folder of Wine's server socket (made under TMPDIR and
# never removed by Wine) both live in one folder that goes at the end.
run=$(mktemp -d "${TMPDIR:-/tmp}/qv-wine.XXXXXX")
mkdir "$run/prefix" "$run/tmp"
export WINEPREFIX="$run/prefix" TMPDIR="$run/tmp" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names files on disk in the locale's character set: without a UTF-8
# locale the tests' names outside ASCII cannot be made.
case "$(locale charmap 2>/dev/null)" in
UTF-8) ;;
*) export LC_ALL=C.UTF-8 ;;
esac
# No test may open a window (a fatal-error box would wait for a click).
unset DISPLAY WAYLAND_DISPLAY
# Only this prefix's server is stopped; other Wine users are left alone.
cleanup() {
    status=$?
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    # Wine's last processes may still write into the prefix for a moment
    # after the server has gone; the run's result is the tests', not this.
    for _ in 1 2 3 4 5; do
        rm -rf "$run" 2>/dev/null && break
        sleep 1
    done
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The first boot of a new prefix: said when it fails, and tried once more,
# so that a run never ends here without a word.
boot_log="$run/wineboot.log"
if ! wineboot -i >"$boot_log" 2>&1; then
    echo "test-windows: wineboot failed (status $?); trying once more" >&2
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if ! wineboot -i >"$boot_log" 2>&1; then
        cat "$boot_log" >&2
        echo "test-windows: wineboot could not make the Wine prefix $WINEPREFIX" >&2
        exit 1
    fi
fi
wineserver -w || echo "test-windows: wineserver -w ended with status $?" >&2
# One server for the whole run: each test otherwise pays for starting Wine.
# The warm-up has its streams closed so that Wine's service processes hold
# no pipe of ours; it only warms, so its status does not matter.
wineserver -p || echo "test-windows: no persistent wineserver (status $?); each test starts one" >&2
wine cmd /c exit 0 </dev/null >/dev/null 2>&1 || true

# A test program Wine did not start is started once more
# (wine-test-program.sh); the run tells of each such start at its end, when
# the test then passed too.
export QV_WINE_START_LOG="$run/wine-starts.log"

cd "$build"
# The benchmark (label bench) runs only when asked for (make bench-windows):
# timed among the parallel tests its figure would mean little.
status=0
case " $* " in
*" -L "*) ctest --output-on-failure -j "$jobs" --timeout 300 "$@" || status=$? ;;
*) ctest --output-on-failure -j "$jobs" --timeout 300 -LE bench "$@" || status=$? ;;
esac
if [ -s "$QV_WINE_START_LOG" ]; then
    echo "test-windows: Wine did not start these test programs at first:" >&2
    cat "$QV_WINE_START_LOG" >&2
fi
exit "$status"
