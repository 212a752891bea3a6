#!/usr/bin/env python3
"""Fails when a library under src/ includes a header of a library above it,
or when the modules of one library include one another in a circle.

System interfaces that differ between platforms (the session bus, COM) are
included by src/platform alone: everything else reaches them through its
narrow headers.

Libraries link one way only; an include against that direction means the
code is in the wrong folder, and the link order would soon break with it.
Inside a library the same holds for its modules (foo.h with foo.cpp): a
module that both holds state others read and calls into all of them makes
every one of them depend on every other.
"""

import os
import re
import sys

# Each folder and the folders it may include from (itself always).
ALLOWED = {
    "platform": set(),
    "base": {"platform"},
    "config": {"base", "platform"},
    "gamedata": {"base", "platform"},
    "net": {"base", "platform"},
    "tallowmere": {"platform"},
    "setup": {"base", "config", "gamedata", "net", "tallowmere", "platform"},
    "main": {"setup", "base", "config", "gamedata", "net", "tallowmere", "platform"},
}

INCLUDE = re.compile(rb'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')
SYSTEM_INCLUDE = re.compile(rb'^\s*#\s*include\s*<([^>]+)>')
# System headers only src/platform may include: D-Bus (sd-bus, libdbus,
# GDBus) and COM.
PLATFORM_ONLY = re.compile(r"^(systemd/sd-bus|dbus/|gio/|shobjidl|objbase|combaseapi|ole2)")
# The folders whose modules are kept free of include circles.
CIRCLE_FREE = {"setup", "tallowmere"}

OWN_INCLUDE = re.compile(rb'^\s*#\s*include\s*"([A-Za-z0-9_]+)/([A-Za-z0-9_]+)\.h"')


def module_includes(path, folder):
    """The modules of the folder each of its modules includes (itself left out)."""
    edges = {}
    for name in sorted(os.listdir(path)):
        base, ext = os.path.splitext(name)
        if ext not in (".cpp", ".h"):
            continue
        targets = edges.setdefault(base, set())
        with open(os.path.join(path, name), "rb") as f:
            for line in f:
                m = OWN_INCLUDE.match(line)
                if m and m.group(1).decode() == folder and m.group(2).decode() != base:
                    targets.add(m.group(2).decode())
    return edges


def find_circle(edges):
    """One circle of includes as a list of modules (first repeated last), or None."""
    state = {}  # module -> 1 while on the path, 2 when done
    path = []

    def visit(module):
        state[module] = 1
        path.append(module)
        for target in sorted(edges.get(module, ())):
            if state.get(target) == 1:
                return path[path.index(target):] + [target]
            if target not in state:
                circle = visit(target)
                if circle:
                    return circle
        path.pop()
        state[module] = 2
        return None

    for module in sorted(edges):
        if module not in state:
            circle = visit(module)
            if circle:
                return circle
    return None


def check(src):
    faults = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in ALLOWED:
            faults.append("%s: a folder with no place in the layers (add it to %s)"
                          % (path, os.path.basename(__file__)))
            continue
        allowed = ALLOWED[folder] | {folder}
        for name in sorted(os.listdir(path)):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(path, name), "rb") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and m.group(1).decode() in ALLOWED and m.group(1).decode() not in allowed:
                        faults.append("%s/%s:%d: %s must not include %s/"
                                      % (path, name, number, folder, m.group(1).decode()))
                    m = SYSTEM_INCLUDE.match(line)
                    if (m and folder != "platform"
                            and PLATFORM_ONLY.match(m.group(1).decode(errors="replace"))):
                        faults.append("%s/%s:%d: only platform may include <%s>"
                                      % (path, name, number, m.group(1).decode()))
        circle = find_circle(module_includes(path, folder)) if folder in CIRCLE_FREE else None
        if circle:
            faults.append("%s: its modules include one another in a circle: %s"
                          % (path, " -> ".join(circle)))
    return faults


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    faults = check(src)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
