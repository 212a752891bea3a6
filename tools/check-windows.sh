#!/bin/sh
# Syntax check of the Windows code paths with the MinGW-w64 cross compiler.
# Usage: tools/check-windows.sh [--all]   (run by hand; not part of `make test`)
#
# Nothing here links or runs: every source file under src/ with a _WIN32
# branch (and every header with one, through a one-line unit of its own) is
# compiled with -fsyntax-only and the project's warning flags, as an MSVC-free
# Windows build would see it. --all checks every source file under src/.
# The Windows calls are spelled with their A/W suffixes, so UNICODE is left
# undefined. SDL's Windows headers are not installed: Debian's SDL2 headers
# are copied to a temporary folder with a small Windows SDL_config.h.
# Exits 0 with a message when the cross compiler is missing, 1 on any error
# or warning.
set -eu

CXX=${QV_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
if ! command -v "$CXX" >/dev/null 2>&1; then
    echo "check-windows: $CXX not found, skipping (apt-get install g++-mingw-w64-x86-64)"
    exit 0
fi

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

SDL_SOURCE=/usr/include/SDL2
if [ ! -f "$SDL_SOURCE/SDL.h" ]; then
    echo "check-windows: $SDL_SOURCE/SDL.h not found (libsdl2-dev, libsdl2-net-dev)" >&2
    exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qv-check-windows.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

mkdir -p "$WORK/sdl" "$WORK/logs" "$WORK/units"
cp "$SDL_SOURCE"/*.h "$WORK/sdl/"
# Debian's SDL_config.h points at a Linux build's settings; a Windows one
# needs only the C library headers MinGW provides.
cat >"$WORK/sdl/SDL_config.h" <<'EOF'
#ifndef SDL_config_h_
#define SDL_config_h_
#include "SDL_platform.h"
#define SIZEOF_VOIDP 8
#define HAVE_LIBC 1
#define STDC_HEADERS 1
#define HAVE_CTYPE_H 1
#define HAVE_FLOAT_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_LIMITS_H 1
#define HAVE_MALLOC_H 1
#define HAVE_MATH_H 1
#define HAVE_STDARG_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDIO_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_WCHAR_H 1
#endif
EOF

if [ "${1:-}" = "--all" ]; then
    SOURCES=$(find src -name '*.cpp' | sort)
    HEADERS=$(find src -name '*.h' | sort)
else
    SOURCES=$(grep -rl --include='*.cpp' '_WIN32' src | sort)
    HEADERS=$(grep -rl --include='*.h' '_WIN32' src | sort)
fi

# Headers go through a unit of their own so that they are checked as C++
# and as an includer sees them.
: >"$WORK/list"
for header in $HEADERS; do
    unit="$WORK/units/$(echo "$header" | tr '/.' '__').cpp"
    printf '#include "%s"\n' "${header#src/}" >"$unit"
    printf '%s %s\n' "$header" "$unit" >>"$WORK/list"
done
for source in $SOURCES; do
    printf '%s %s\n' "$source" "$source" >>"$WORK/list"
done

export CXX ROOT WORK
# shellcheck disable=SC2016
xargs -P "$(nproc 2>/dev/null || echo 4)" -L 1 sh -c '
    log="$WORK/logs/$(echo "$0" | tr "/." "__").log"
    "$CXX" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow \
        -I"$ROOT/src" -I"$WORK/sdl" "$1" >"$log" 2>&1 ||
        echo "($CXX exited with status $?)" >>"$log"
' <"$WORK/list"

failed=0
checked=0
while read -r name _; do
    checked=$((checked + 1))
    log="$WORK/logs/$(echo "$name" | tr '/.' '__').log"
    if [ -s "$log" ]; then
        echo "=== $name"
        cat "$log"
        failed=$((failed + 1))
    fi
done <"$WORK/list"

if [ "$failed" -ne 0 ]; then
    echo "check-windows: $failed of $checked files have errors or warnings"
    exit 1
fi
echo "check-windows: $checked files clean"
