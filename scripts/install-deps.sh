#!/bin/sh
# Installs the Debian packages of the named lists that are missing: `run`
# (debian-packages-run.txt: building and running), `test`
# (debian-packages.txt: the suite), `windows` (debian-packages-windows.txt:
# the cross-build). With no name, `run` and `test`.
# Non-interactive; goes through sudo when not run as root.
set -eu
here=$(dirname "$0")
[ $# -gt 0 ] || set -- run test
lists=""
for name in "$@"; do
    case $name in
    test) list="$here/debian-packages.txt" ;;
    *) list="$here/debian-packages-$name.txt" ;;
    esac
    if [ ! -f "$list" ]; then
        echo "install-deps: no package list $list" >&2
        exit 1
    fi
    lists="$lists $list"
done
missing=""
# shellcheck disable=SC2086
for pkg in $(cat $lists | grep -v '^#'); do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    # Debian leaves sudo out when the installer was given a root password.
    # The same command as the README's.
    case "$*" in
    windows) target=deps-windows ;;
    *) target=deps ;;
    esac
    echo "Installing these packages needs root, and sudo is not installed." >&2
    echo "Run  su -c 'make $target'  here once, then this command again." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
