#!/bin/sh
# Installs the Debian packages listed in debian-packages.txt that are missing;
# with an argument NAME, those of debian-packages-NAME.txt instead (for
# example `windows` for the cross-build).
# Non-interactive; goes through sudo when not run as root.
set -eu
here=$(dirname "$0")
list="$here/debian-packages.txt"
if [ $# -gt 0 ]; then
    list="$here/debian-packages-$1.txt"
fi
if [ ! -f "$list" ]; then
    echo "install-deps: no package list $list" >&2
    exit 1
fi
missing=""
for pkg in $(grep -v '^#' "$list"); do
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
    echo "Installing these packages needs root, and sudo is not installed." >&2
    echo "Run  su -c '$0${1:+ $1}'  here once, then this command again." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
