#!/usr/bin/env python3
"""Start-up of the Windows program under Wine against a minimal MinGW SDL
program (sdl_floor.exe, the same window opened the same way), in one run:
from the start of the process to its window on the screen, both started
alternately in one private Xvfb, in the Wine prefix the caller set up.

  windows_startup.py --build BUILD_DIR [--runs N]

Run by `make bench-windows` (through test-windows.sh, which makes the
prefix); both programs stripped (QV_STRIP), as they are shipped. The setup starts as a first start does: no settings files, IWADs
in its folder, so the whole search runs before its window appears. Prints
each median and the ratio against the goal of 1.2; it measures, it does not
judge (the figure varies with the machine's load)."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import qv_e2e  # noqa: E402

GOAL = 1.2
WINDOW = ("640", "400")  # the normal font's window, as the setup opens it here


def time_to_window(command, display, env, marker_root):
    """Seconds from starting `command` to a viewable window on `display`;
    the programs it started are ended afterwards."""
    marker = "QV_BENCH_RUN=" + marker_root
    env = dict(env, QV_BENCH_RUN=marker_root)
    before = set(qv_e2e.window_ids(display))
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, cwd=marker_root, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    seen = None
    deadline = start + 60
    while seen is None and time.monotonic() < deadline:
        for window in qv_e2e.window_ids(display):
            if window not in before and qv_e2e.window_viewable(display, window):
                seen = time.monotonic() - start
                break
        else:
            time.sleep(0.005)
    proc.kill()
    proc.wait()
    for pid in qv_e2e.session_processes(marker):
        if qv_e2e.program_path(pid).startswith(marker_root):
            try:
                os.kill(pid, 9)
            except OSError:
                pass
    qv_e2e.wait_until(lambda: not [w for w in qv_e2e.window_ids(display)
                                   if w not in before and qv_e2e.window_viewable(display, w)],
                      timeout=10)
    return seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    setup = os.path.join(build, "quillvane-setup.exe")
    floor = os.path.join(build, "bench", "sdl_floor.exe")
    for program in (setup, floor):
        if not os.path.exists(program):
            print("windows_startup: %s is not built" % program)
            return 1

    root = tempfile.mkdtemp(prefix="qv-bench-windows-")
    xvfb = qv_e2e.Xvfb()
    try:
        folder = os.path.join(root, "program")
        os.makedirs(folder)
        # Timed as shipped: stripped, as the archive and the installer have
        # them (the build's copy carries its debugging information, several
        # times the program's size, which Wine maps at every start).
        for program in (setup, floor):
            shutil.copy2(program, folder)
            if os.environ.get("QV_STRIP"):
                subprocess.run([os.environ["QV_STRIP"], os.path.join(folder,
                                                                     os.path.basename(program))],
                               check=True)
        for name in ("doom2.wad", "heretic.wad"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"IWAD\0\0\0\0\0\0\0\0")
        env = {"PATH": os.environ["PATH"], "DISPLAY": xvfb.display,
               "SDL_VIDEODRIVER": "windows", "SDL_AUDIODRIVER": "dummy",
               "TALLOWMERE_FONT": "normal", **qv_e2e.wine_env()}
        commands = {
            "setup": qv_e2e.RUNNER + [os.path.join(folder, "quillvane-setup.exe"), "-game",
                                      "doom"],
            "floor": qv_e2e.RUNNER + [os.path.join(folder, "sdl_floor.exe"), *WINDOW, "wait"],
        }
        times = {name: [] for name in commands}
        # One of each in turn, after a run of each to warm Wine's caches.
        for run in range(args.runs + 1):
            for name, command in commands.items():
                for leftover in ("default.cfg", "quillvane-doom.cfg"):
                    path = os.path.join(folder, leftover)
                    if os.path.exists(path):
                        os.remove(path)
                seconds = time_to_window(command, xvfb.display, env, folder)
                if seconds is None:
                    print("windows_startup: %s showed no window" % name)
                    return 1
                if run > 0:
                    times[name].append(seconds * 1000)
        setup_ms = statistics.median(times["setup"])
        floor_ms = statistics.median(times["floor"])
        for name in commands:
            values = times[name]
            print("%-6s start to window: median %.1f ms, min %.1f, max %.1f over %d runs"
                  % (name, statistics.median(values), min(values), max(values), len(values)))
        ratio = setup_ms / floor_ms
        print("startup under Wine: %.1f ms against %.1f ms: ratio %.2f (goal %.1f) %s"
              % (setup_ms, floor_ms, ratio, GOAL, "met" if ratio <= GOAL else "NOT met"))
        return 0
    finally:
        xvfb.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
