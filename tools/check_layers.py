#!/usr/bin/env python3
"""Fails when the code under src/ leaves its rooms:

- a library includes a header of a library above it (libraries link one
  way only; an include against that direction means the code is in the
  wrong folder, and the link order would soon break with it);
- the files of one library include one another in a circle (a file that
  both holds state others read and calls into all of them makes every one
  of them depend on every other); the circle is printed;
- an SDL header is included outside the toolkit's screen and input files,
  the platform room and the program's entry (widget and setup code draws
  through the toolkit and asks the platform);
- a D-Bus, COM or Win32 header is included outside src/platform (Win32 also
  in the program's entry, src/main): everything else reaches them through
  the platform's narrow headers;
- inside a library of rooms (the setup: one folder per thing players see),
  a file lies outside every room, or a room includes a room it may not use.

Each allowance beyond these rules is named below with its reason.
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

# The rooms of a library that has them, and the rooms each may include from
# (itself always). The core (start-up, main menu) opens every window; the
# windows' rooms do not know one another, but each may launch the game.
ROOMS = {
    "setup": {
        "core": {"controls", "network", "launching", "mods"},
        "controls": {"launching"},
        "network": {"launching"},
        "mods": {"launching"},
        "launching": set(),
    },
}
# The floor of a library's rooms: the headers of one room that rooms otherwise
# barred from it may read, and which rooms. A floor file includes nothing of
# the library but the floor, so it stays below every room that reads it.
ROOM_FLOOR = {
    "setup": {
        # The game being configured: what every window reads.
        "core/mode.h": {"controls", "network", "mods", "launching"},
        # The way out of a launch stops the speech session.
        "core/speech.h": {"launching"},
    },
}
# Known includes of one room's header by a file of a room that may not use
# it, each with its reason; a new one fails.
ROOM_ALLOWANCES = {
    "setup": {},
}

INCLUDE = re.compile(rb'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')
SYSTEM_INCLUDE = re.compile(rb'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
OWN_INCLUDE = re.compile(rb'^\s*#\s*include\s*"([A-Za-z0-9_]+)/([A-Za-z0-9_/]+)\.h"')

# D-Bus (sd-bus, libdbus, GDBus) and COM: src/platform only.
PLATFORM_ONLY = re.compile(r"^(systemd/sd-bus|dbus/|gio/|shobjidl|objbase|combaseapi|ole2|"
                           r"oleauto|sapi|sphelper)")
# Win32: src/platform, and src/main, where the programs' entries are.
WIN32_HEADER = re.compile(r"^(windows|winsock2|ws2tcpip|shlobj|shellapi|mmsystem|commdlg|"
                          r"winreg|wtypes|winuser|wingdi|knownfolders|processthreadsapi)\.h$",
                          re.I)
WIN32_FOLDERS = {"platform", "main"}
SDL_HEADER = re.compile(r"^SDL(_[A-Za-z0-9_]+)?\.h$")
# Where SDL may be included: whole folders, and files of other folders.
SDL_FOLDERS = {"platform", "main"}
SDL_FILES = {
    "tallowmere/tui_screen.cpp", "tallowmere/tui_screen.h",
    "tallowmere/tui_input.cpp", "tallowmere/tui_input.h",
}
# Known uses outside those places, each to move behind the toolkit or the
# platform in time; a new one fails.
SDL_ALLOWANCES = {
    # The UDP transport over SDL2_net, the network's one module.
    "net/net_sdl.h", "net/net_sdl.cpp",
    # The gamepad windows read SDL's joysticks and game controllers directly.
    "setup/controls/joystick.cpp", "setup/controls/joystick_widgets.h",
    # SDL_VIDEODRIVER read and written as SDL itself does.
    "setup/core/display.cpp",
    # The window icon drawn on a thread of its own, and SDL's error text.
    "setup/core/setup.cpp", "setup/core/setup_icon.cpp",
}

def library_files(path):
    """The .cpp and .h files of a library, as paths relative to its folder
    (rooms and all), in order."""
    found = []
    for top, dirs, names in os.walk(path):
        dirs.sort()
        for name in names:
            if name.endswith((".cpp", ".h")):
                found.append(os.path.relpath(os.path.join(top, name), path).replace(os.sep, "/"))
    return sorted(found)


def module_includes(path, folder):
    """The files (by module: the path in the library without its suffix) of
    the folder each of its files includes, itself left out."""
    edges = {}
    for name in library_files(path):
        base, ext = os.path.splitext(name)
        targets = edges.setdefault(base, set())
        with open(os.path.join(path, name), "rb") as f:
            for line in f:
                m = OWN_INCLUDE.match(line)
                if m and m.group(1).decode() == folder and m.group(2).decode() != base:
                    targets.add(m.group(2).decode())
    return edges


def circles(edges):
    """Every set of modules that include one another in a circle (the
    strongly connected components of more than one module), each as a
    sorted list, in order."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    found = []

    def visit(module):
        index[module] = low[module] = len(index)
        stack.append(module)
        on_stack.add(module)
        for target in sorted(edges.get(module, ())):
            if target not in edges:
                continue
            if target not in index:
                visit(target)
                low[module] = min(low[module], low[target])
            elif target in on_stack:
                low[module] = min(low[module], index[target])
        if low[module] == index[module]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == module:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for module in sorted(edges):
        if module not in index:
            visit(module)
    return sorted(found)


def loop_through(edges, members, start):
    """One loop inside the set of modules through `start`, first repeated last."""
    # Breadth-first from the start's targets back to the start.
    paths = {start: [start]}
    queue = [start]
    while queue:
        module = queue.pop(0)
        for target in sorted(edges.get(module, ())):
            if target not in members:
                continue
            if target == start:
                return paths[module] + [start]
            if target not in paths:
                paths[target] = paths[module] + [target]
                queue.append(target)
    return sorted(members)


def room_fault(folder, name, header):
    """Why the file `name` of a library of rooms may not include `header`
    (a path inside the same library), or None."""
    rooms = ROOMS[folder]
    floor = ROOM_FLOOR.get(folder, {})
    room = name.split("/")[0]
    target = header.split("/")[0]
    if "/" not in header or target not in rooms:
        return "%s is in no room of %s" % (header, folder)
    if os.path.splitext(name)[0] + ".h" in floor:
        if header in floor:
            return None
        return "the floor of %s's rooms (%s) must not include %s" % (folder, name, header)
    if target == room or target in rooms[room]:
        return None
    if room in floor.get(header, ()):
        return None
    if header in ROOM_ALLOWANCES.get(folder, {}).get(name, ()):
        return None
    return "%s/ must not include %s/ (%s)" % (room, target, header)


def check_file(path, folder, name, faults):
    allowed = ALLOWED[folder] | {folder}
    where = folder + "/" + name
    with open(os.path.join(path, name), "rb") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m and m.group(1).decode() in ALLOWED and m.group(1).decode() not in allowed:
                faults.append("%s/%s:%d: %s must not include %s/"
                              % (path, name, number, folder, m.group(1).decode()))
            m = OWN_INCLUDE.match(line)
            if m and m.group(1).decode() == folder and folder in ROOMS:
                fault = room_fault(folder, name, m.group(2).decode() + ".h")
                if fault:
                    faults.append("%s/%s:%d: %s" % (path, name, number, fault))
            m = SYSTEM_INCLUDE.match(line)
            if not m:
                continue
            header = m.group(1).decode(errors="replace")
            if folder != "platform" and PLATFORM_ONLY.match(header):
                faults.append("%s/%s:%d: only platform may include <%s>"
                              % (path, name, number, header))
            elif folder not in WIN32_FOLDERS and WIN32_HEADER.match(header):
                faults.append("%s/%s:%d: only platform may include <%s> (Win32)"
                              % (path, name, number, header))
            elif (SDL_HEADER.match(header) and folder not in SDL_FOLDERS
                  and where not in SDL_FILES and where not in SDL_ALLOWANCES):
                faults.append("%s/%s:%d: <%s> outside the toolkit's screen and input files, "
                              "the platform and the program's entry" % (path, name, number, header))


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
        for name in library_files(path):
            if folder in ROOMS and name.split("/")[0] not in ROOMS[folder]:
                faults.append("%s/%s: in no room of %s (%s): put it in the room of what "
                              "players see it in, or add one to %s"
                              % (path, name, folder, ", ".join(sorted(ROOMS[folder])),
                                 os.path.basename(__file__)))
                continue
            check_file(path, folder, name, faults)
        edges = module_includes(path, folder)
        for members in circles(edges):
            faults.append("%s: its files include one another in a circle: %s"
                          % (path, " -> ".join(loop_through(edges, set(members), min(members)))))
    return faults


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    faults = check(src)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
