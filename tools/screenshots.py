#!/usr/bin/env python3
"""Takes the README's screenshots of the real setup window under Xvfb.

Usage: tools/screenshots.py [BINARY] [OUTPUT_DIR]
(defaults: build/quillvane-setup and docs/screenshots/). Each picture comes
from a fresh session with a private home, so no settings of the user's show.
"""

import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import qv_e2e  # noqa: E402
import qv_peers  # noqa: E402

# The IWADs of three games, so that "Select game" has a choice to offer.
SEVERAL_GAMES = ["doom2.wad", "heretic.wad", "hexen.wad"]


def take(binary, out_dir, name, args, iwads, keys, env=None, settle=0, files=None):
    path = os.path.join(out_dir, name)
    session = qv_e2e.Session(args=args, iwads=iwads, binary=binary)
    if env:
        base_env = session.env
        session.env = lambda: {**base_env(), **env}
    # Files of the setup's own beside its configuration, as a player's would be.
    for file_name, text in (files or {}).items():
        os.makedirs(session.config_dir, exist_ok=True)
        with open(os.path.join(session.config_dir, file_name), "w", encoding="ascii") as f:
            f.write(text)
    with session:
        if session.wait_window() is None:
            out, err = session.output()
            raise SystemExit("no window for %s:\n%s%s" % (name, out, err))
        # The pointer rests outside the window, so no hover highlight shows.
        session.xdotool("mousemove", "1270", "1010")
        if keys:
            session.key(*keys, delay=0.25)
        else:
            session.key("shift", delay=0.25)  # one event, so the window redraws
        time.sleep(settle)
        session.screenshot(path)
    print(path)


def take_browser(binary, out_dir):
    """"Find server on Internet..." with a master server listing game servers
    on this machine, one of them a favourite of the player's."""
    with qv_peers.Servers([qv_peers.server_info("Friday night deathmatch", players=3),
                           qv_peers.server_info("Co-op through MAP01-MAP10", players=1),
                           qv_peers.server_info("Fresh server, come along"),
                           qv_peers.server_info("Our clan server, all welcome", players=2,
                                                limit=8),
                           qv_peers.server_info("Serpent Riders co-op", players=2, mode=3,
                                                mission=6),
                           qv_peers.server_info("Late night TNT", players=4, mission=2)]) as peers:
        favourite = "favourite %s\n" % peers.servers[3].address
        # Join a Network Game, then the Internet search under the address.
        take(binary, out_dir, "server-browser.png", ["-game", "doom"], ["doom2.wad"],
             ["Down"] * 8 + ["Return", "Down", "Return"],
             env={"QUILLVANE_MASTER_SERVER": peers.master.address}, settle=1.5,
             files={"quillvane-setup-servers.txt": favourite})


def take_gamepad(binary, out_dir):
    """The gamepad window with a controller chosen. SDL's virtual controllers
    exist only inside the process that attaches them, so this picture comes
    from the window test that plugs one in and chooses it (drawn by the same
    toolkit, off screen)."""
    tests = os.path.join(os.path.dirname(binary), "tests", "setup", "setup_tests")
    env = dict(os.environ, TH_SCREENSHOT_DIR=os.path.abspath(out_dir))
    subprocess.run([tests, "--gtest_filter=GamepadWindow.LayoutInGamepadMode"], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    print(os.path.join(out_dir, "gamepad.png"))


def main():
    binary = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(
        ROOT, "build", "quillvane-setup")
    out_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "screenshots")
    os.makedirs(out_dir, exist_ok=True)
    take(binary, out_dir, "select-game.png", [], SEVERAL_GAMES, [])
    take(binary, out_dir, "main-menu.png", ["-game", "doom"], [], [])
    take(binary, out_dir, "quit-confirmation.png", ["-game", "doom"], [], ["Escape"])
    # "Configure Display" with "Full screen" switched off, so the sizes show.
    take(binary, out_dir, "display.png", ["-game", "doom"], [], ["Return", "space"])
    # "Start a Network Game", and Heretic's level grid from "Level Warp" (F2).
    take(binary, out_dir, "multiplayer-start.png", ["-game", "doom"], ["doom2.wad"],
         ["Down"] * 7 + ["Return"])
    take(binary, out_dir, "level-warp.png", ["-game", "heretic"], ["heretic.wad"],
         ["F2", "Down", "Return"])
    take_browser(binary, out_dir)
    # "Configure Sound" with "Native MIDI" chosen (eight rows down), so its
    # device list and Timidity file show.
    take(binary, out_dir, "sound.png", ["-game", "doom"], [],
         ["Down", "Return"] + ["Down"] * 8 + ["space"])
    # "Configure Keyboard" of Hexen, whose list of movement keys has "Jump".
    take(binary, out_dir, "keyboard.png", ["-game", "hexen"], [], ["Down", "Down", "Return"])
    # Its "Other keys..." button: down to "More controls...", then right.
    take(binary, out_dir, "other-keys.png", ["-game", "hexen"], [],
         ["Down", "Down", "Return"] + ["Down"] * 6 + ["Right", "Return"])
    take(binary, out_dir, "mouse.png", ["-game", "doom"], [], ["Down"] * 3 + ["Return"])
    take_gamepad(binary, out_dir)


if __name__ == "__main__":
    main()
