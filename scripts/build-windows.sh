#!/bin/sh
# Cross-builds the whole program and every test suite for Windows with
# MinGW-w64, after SDL2, SDL2_net and SDL2_image built static from Debian's
# sources (windows_sdl.py, reused while nothing they are built from changes).
# Usage: scripts/build-windows.sh [build folder]   (default build-windows)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-windows}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

./scripts/install-deps.sh windows

sdl=$(python3 scripts/windows_sdl.py "$build")
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON \
    -DSDL2_DIR="$sdl/lib/cmake/SDL2" -DSDL2_net_DIR="$sdl/lib/cmake/SDL2_net" \
    -DSDL2_image_DIR="$sdl/lib/cmake/SDL2_image"
cmake --build "$build" -j "$jobs"
