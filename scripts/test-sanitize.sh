#!/bin/sh
# The whole test suite, end-to-end tests included, on a build with
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer. Any
# report fails the run.
set -eu
cd "$(dirname "$0")/.."
build=${SANITIZE_BUILD_DIR:-build-sanitize}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON \
    -DQV_SANITIZE=address,undefined -DQV_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"

# GCC's run-time library must come first among the loaded libraries unless
# told otherwise; the end-to-end runs preload a library (below).
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt

# Mesa unloads its GL driver when SDL closes the display, before the leak
# check at exit: the driver's live allocations would then show up as leaks
# of an unnamed library. Preloading it into the program under test keeps it
# mapped, so LeakSanitizer still sees what points at them.
preload=""
for driver in /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so; do
    if [ -f "$driver" ]; then
        preload=$driver
        break
    fi
done

cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 900 -E '^(e2e|install)_'
QV_E2E_PRELOAD=$preload ctest --output-on-failure -j "$jobs" --timeout 900 -R '^(e2e|install)_'
