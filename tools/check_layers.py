#!/usr/bin/env python3
"""Fails when a library under src/ includes a header of a library above it.

Libraries link one way only; an include against that direction means the
code is in the wrong folder, and the link order would soon break with it.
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
    return faults


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    faults = check(src)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
