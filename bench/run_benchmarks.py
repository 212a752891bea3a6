#!/usr/bin/env python3
"""Every benchmark of the setup in one run, each figure beside its floor.

  run_benchmarks.py --build BUILD_DIR [--only NAME ...] [--runs N]

In-process figures come from the Google Benchmark programs of bench/ (their
medians, read from their JSON output). Whole-process figures run the real
binary in a private Xvfb, with bench/sdl_probe.c preloaded to note frames,
event waits and datagrams with the monotonic clock:

  startup  exec to the first presented frame of the main menu, against a
           minimal SDL program (sdl_floor) that opens the same window
  idle     wake-ups per second on the idle main menu, on the server list once
           its search has ended (3 servers behind a master on 127.0.0.1) and
           while a text box's cursor blinks, from the kernel's scheduler
           statistics
  blink    processor time while a text box's cursor blinks, against sdl_floor
           blinking one cursor-sized rectangle through one streaming texture
  memory   peak resident size with the keyboard windows opened, against
           sdl_floor standing with its window open
  search   200 and 4,096 servers behind a master on 127.0.0.1: time until
           the browser lists them all, against N x 10 ms (the gap between
           queries) plus the master's round trip, and the setup's processor
           time as a share of that time
  flood    the 200-server search again while 100,000 foreign datagrams a
           second pour onto the setup's socket from 127.0.0.1: whether the
           master's list and every answer still get through, and how long

The last lines are one table: figure, value, floor, ratio, goal.
"""

import argparse
import json
import os
import selectors
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import qv_e2e  # noqa: E402  (the project's Xvfb and X helpers)

# The query protocol, as the servers and the master speak it.
MASTER_LIST_REQUEST = 2
MASTER_LIST = 3
SERVER_QUERY = 13
SERVER_INFO = 14
QUERY_GAP_MS = 10
SERVER_COUNTS = (200, 4096)
FLOOD_RATE = 100000  # datagrams a second
FLOOD_SERVERS = 200


class Figure:
    def __init__(self, name, value, floor, unit, goal, kind="ratio", note=""):
        self.name, self.value, self.floor, self.unit = name, value, floor, unit
        self.goal, self.kind, self.note = goal, kind, note

    def ratio(self):
        if self.floor is None or not self.floor:
            return None
        return self.value / self.floor

    def met(self):
        if self.value is None:
            return False
        measured = self.ratio() if self.kind == "ratio" else self.value
        return measured is not None and measured <= self.goal + 1e-9


figures = []


def log(text=""):
    print(text, flush=True)


def spread(values):
    """The median and the range around it, as text."""
    if not values:
        return "no runs"
    return "median %.1f, min %.1f, max %.1f over %d runs" % (
        statistics.median(values), min(values), max(values), len(values))


# ------------------------------------------------------ Google Benchmark


def run_gbench(build, program, pairs):
    """Runs one benchmark program; pairs: (figure, measured, floor, goal)."""
    path = os.path.join(build, "bench", program)
    if not os.access(path, os.X_OK):
        log("%s: not built (is Google Benchmark installed?)" % program)
        return
    with tempfile.TemporaryDirectory(prefix="qv-bench-") as tmp:
        out = os.path.join(tmp, "out.json")
        # Repetitions of the pairs interleaved: a busy moment of the machine
        # (shared with other work) then weighs on a figure and its floor alike.
        subprocess.run([path, "--benchmark_out=" + out, "--benchmark_out_format=json",
                        "--benchmark_enable_random_interleaving=true"], check=False)
        try:
            with open(out, encoding="utf-8") as f:
                runs = json.load(f)["benchmarks"]
        except (OSError, ValueError, KeyError):
            log("%s: no results" % program)
            return
    medians = {}
    for run in runs:
        if run.get("aggregate_name") == "median":
            # "BM_Load/doom/min_time:0.200/repeats:9/manual_time" is BM_Load/doom.
            name = "/".join(part for part in run["run_name"].split("/")
                            if ":" not in part and part != "manual_time")
            medians[name] = run["real_time"]
            if "floor" in run:  # a floor timed in the same iterations, in seconds
                medians[name + ":floor"] = run["floor"] * 1e6
    for name, measured, floor, goal in pairs:
        if measured in medians and floor in medians:
            figures.append(Figure(name, medians[measured], medians[floor], "us", goal))


# ------------------------------------------------------ processes under X


class Probe:
    """The event log sdl_probe writes for one process."""

    def __init__(self, path):
        self.path = path

    def events(self, kind=None):
        try:
            with open(self.path, encoding="ascii") as f:
                lines = f.read().splitlines()
        except OSError:
            return []
        out = []
        for line in lines:
            parts = line.split()
            if parts and (kind is None or parts[0] == kind):
                out.append([parts[0]] + [int(p) for p in parts[1:]])
        return out

    def wait_for(self, kind, count=1, timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.events(kind)
            if len(found) >= count:
                return found
            time.sleep(0.02)
        return None


def task_stats(pid):
    """(time on a processor in ns, context switches) summed over all threads."""
    run_ns = switches = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return None
    for tid in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                run_ns += int(f.read().split()[0])
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except (OSError, ValueError, IndexError):
            continue  # a thread that ended meanwhile
    return run_ns, switches


def peak_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


class World:
    """A private X server, home and configuration folder for the runs."""

    def __init__(self, build):
        self.build = build = os.path.abspath(build)
        self.setup = os.path.join(build, "quillvane-setup")
        self.floor = os.path.join(build, "bench", "sdl_floor")
        self.probe_lib = os.path.join(build, "bench", "libsdl_probe.so")
        self.root = tempfile.mkdtemp(prefix="qv-bench-")
        self.home = os.path.join(self.root, "home")
        self.data_home = os.path.join(self.home, ".local", "share")
        for d in (self.data_home, os.path.join(self.root, "share"), os.path.join(self.root, "tmp")):
            os.makedirs(d, exist_ok=True)
        self.xvfb = qv_e2e.Xvfb()
        self.count = 0

    def close(self):
        self.xvfb.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def env(self, probe_log, extra=None):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_DATA_DIRS": os.path.join(self.root, "share"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "TMPDIR": os.path.join(self.root, "tmp"),
            "DISPLAY": self.xvfb.display,
            "SDL_VIDEODRIVER": "x11",
            "SDL_AUDIODRIVER": "dummy",
            "TALLOWMERE_FONT": "normal",
            "LD_PRELOAD": self.probe_lib,
            "QV_PROBE_LOG": probe_log,
        }
        env.update(extra or {})
        return env

    def start(self, argv, extra_env=None):
        """Starts a process; returns (process, probe, time just before exec)."""
        self.count += 1
        probe = Probe(os.path.join(self.root, "probe-%d.log" % self.count))
        env = self.env(probe.path, extra_env)
        started = time.monotonic_ns()
        proc = subprocess.Popen(argv, env=env, cwd=self.root, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        return proc, probe, started

    def start_setup(self, extra_env=None):
        return self.start([self.setup, "-game", "doom"], extra_env)

    def window_of(self, pid, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                 env=qv_e2e.x_env(self.xvfb.display), capture_output=True,
                                 text=True).stdout.split()
            if out:
                return out[-1]
            time.sleep(0.05)
        return None

    def keys(self, window, *names, delay=0.3):
        for name in names:
            subprocess.run(["xdotool", "key", "--window", window, name],
                           env=qv_e2e.x_env(self.xvfb.display), check=False)
            time.sleep(delay)

    def screenshot(self, window, png):
        dump = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True,
                              env=qv_e2e.x_env(self.xvfb.display)).stdout
        if dump:
            qv_e2e.xwd_to_png(dump, png)


def stop(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()


def write_config_files(world):
    """Both configuration files of Doom, as the setup saves them."""
    proc, probe, _ = world.start_setup()
    window = world.window_of(proc.pid)
    if window is None or probe.wait_for("present") is None:
        stop(proc)
        raise RuntimeError("the setup showed no window")
    time.sleep(0.3)
    world.keys(window, "Escape", "Return")  # Quit, then "  Yes  " saves
    try:
        proc.wait(15)
    except subprocess.TimeoutExpired:
        stop(proc)
    folder = os.path.join(world.data_home, "quillvane-doom")
    present = [n for n in ("default.cfg", "quillvane-doom.cfg")
               if os.path.exists(os.path.join(folder, n))]
    if len(present) != 2:
        raise RuntimeError("the setup saved %s, not both files" % present)


def bench_startup(world, runs):
    """Exec to the first presented frame, the setup and the floor in turn."""
    setup_ms, floor_ms = [], []
    for _ in range(runs):
        for argv, times in (([world.setup, "-game", "doom"], setup_ms),
                            ([world.floor, "640", "400"], floor_ms)):
            proc, probe, started = world.start(argv, {"QV_PROBE_EXIT_AFTER_PRESENT": "1"})
            try:
                proc.wait(30)
            except subprocess.TimeoutExpired:
                stop(proc)
            shown = probe.events("present")
            if shown:
                times.append((shown[0][1] - started) / 1e6)
    log("start-up, setup: %s ms" % spread(setup_ms))
    log("start-up, floor: %s ms" % spread(floor_ms))
    if setup_ms and floor_ms:
        figures.append(Figure("start-up to first frame", statistics.median(setup_ms),
                              statistics.median(floor_ms), "ms", 1.1))


def sample_rate(pid, seconds):
    before = task_stats(pid)
    time.sleep(seconds)
    after = task_stats(pid)
    return (after[1] - before[1]) / seconds


def settle(pid, timeout=10.0):
    """Waits (bounded) for a second without a context switch: on a loaded
    machine the renderer's threads may still be finishing their start."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and sample_rate(pid, 1.0) > 0:
        pass


def bench_idle(world, seconds=5.0):
    proc, probe, _ = world.start_setup({"QV_PROBE_WAITS": "1"})
    try:
        window = world.window_of(proc.pid)
        if window is None or probe.wait_for("present") is None:
            log("idle: the setup showed no window")
            return
        settle(proc.pid)
        menu_rate = sample_rate(proc.pid, seconds)
        figures.append(Figure("idle main menu: wake-ups/s", menu_rate, None, "/s", 0.0,
                              kind="absolute"))

        # "Join a Network Game", whose address box is selected: Enter edits it.
        world.keys(window, *(["Down"] * 8), "Return", "Return")
        time.sleep(1.0)
        start_ns = time.monotonic_ns()
        total_rate = sample_rate(proc.pid, seconds)
        end_ns = time.monotonic_ns()
        waits = [w for w in probe.events("wait") if start_ns <= w[1] <= end_ns]
        frames = [p for p in probe.events("present") if start_ns <= p[1] <= end_ns]
        woken = sum(w[3] for w in waits) / seconds
        if not frames:
            log("idle: no frame while the cursor should blink; the text box did not open")
            return
        log("idle, blinking cursor: %.1f wake-ups/s in the event wait, %.1f frames/s; "
            "%.1f context switches/s in all threads, the renderer's included"
            % (woken, len(frames) / seconds, total_rate))
        figures.append(Figure("cursor blinking: wake-ups/s", woken, None, "/s", 4.0,
                              kind="absolute",
                              note="%.1f switches/s with the frames' own" % total_rate))
    finally:
        stop(proc)


def bench_idle_list(world, seconds=5.0, count=3):
    """Wake-ups per second of the server list once its search has ended."""
    farm = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--farm", str(count), "0"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    master_port = int(farm.stdout.readline().split()[0])
    proc, probe, _ = world.start_setup({"QUILLVANE_MASTER_SERVER": "127.0.0.1:%d" % master_port,
                                        "QV_PROBE_WAITS": "1"})
    try:
        window = world.window_of(proc.pid)
        if window is None or probe.wait_for("present") is None:
            log("idle list: the setup showed no window")
            return
        # "Join a Network Game", then "Find server on Internet...".
        world.keys(window, *(["Down"] * 8), "Return", "Down", "Return")
        deadline = time.monotonic() + 30
        servers = set()
        while len(servers) < count and time.monotonic() < deadline:
            time.sleep(0.1)
            servers = {r[2] for r in probe.events("recv") if r[2] != master_port}
        if len(servers) < count:
            log("idle list: %d of %d servers answered" % (len(servers), count))
            return
        time.sleep(1.0)  # the search ends with the last answer; its last frame
        settle(proc.pid)
        start_ns = time.monotonic_ns()
        rate = sample_rate(proc.pid, seconds)
        end_ns = time.monotonic_ns()
        woken = sum(w[3] for w in probe.events("wait") if start_ns <= w[1] <= end_ns) / seconds
        log("idle server list: %.1f context switches/s, %.1f wake-ups/s in the event wait"
            % (rate, woken))
        figures.append(Figure("idle server list: wake-ups/s", rate, None, "/s", 0.0,
                              kind="absolute", note="%.1f/s in the event wait" % woken))
    finally:
        stop(proc)
        farm.stdin.close()
        farm.wait()
def blink_cpu_ms_per_s(proc, probe, seconds):
    """Processor time of a process in ms per second of wall time, and its
    frames per second, over `seconds` once it has settled."""
    time.sleep(1.0)
    start_ns = time.monotonic_ns()
    before = task_stats(proc.pid)
    time.sleep(seconds)
    after = task_stats(proc.pid)
    end_ns = time.monotonic_ns()
    frames = [p for p in probe.events("present") if start_ns <= p[1] <= end_ns]
    wall_s = (end_ns - start_ns) / 1e9
    return (after[0] - before[0]) / 1e6 / wall_s, len(frames) / wall_s


def bench_blink(world, runs=3, seconds=5.0):
    """A cursor blinking in the address box of "Join a Network Game", against
    the floor program blinking one rectangle; runs of the two interleaved."""
    setup_ms, floor_ms, setup_fps, floor_fps = [], [], [], []
    for _ in range(runs):
        proc, probe, _ = world.start_setup()
        try:
            window = world.window_of(proc.pid)
            if window is None or probe.wait_for("present") is None:
                log("blink: the setup showed no window")
                return
            settle(proc.pid)
            world.keys(window, *(["Down"] * 8), "Return", "Return")
            ms, fps = blink_cpu_ms_per_s(proc, probe, seconds)
            if fps < 1.0:
                log("blink: no frames while the cursor should blink; the text box did not open")
                return
            setup_ms.append(ms)
            setup_fps.append(fps)
        finally:
            stop(proc)
        proc, probe, _ = world.start([world.floor, "640", "400", "blink"])
        try:
            if probe.wait_for("present") is None:
                log("blink: the floor showed no window")
                return
            ms, fps = blink_cpu_ms_per_s(proc, probe, seconds)
            floor_ms.append(ms)
            floor_fps.append(fps)
        finally:
            stop(proc)
    log("cursor blinking, setup: %s ms of processor a second, %.1f frames/s"
        % (spread(setup_ms), statistics.median(setup_fps)))
    log("cursor blinking, floor: %s ms of processor a second, %.1f frames/s"
        % (spread(floor_ms), statistics.median(floor_fps)))
    figures.append(Figure("cursor blinking: processor", statistics.median(setup_ms),
                          statistics.median(floor_ms), "ms/s", 1.3))


def bench_memory(world, runs=3):
    setup_kb, floor_kb = [], []
    for _ in range(runs):
        proc, probe, _ = world.start_setup()
        try:
            window = world.window_of(proc.pid)
            if window is not None and probe.wait_for("present") is not None:
                # "Configure Keyboard", then "More controls..." (five rows
                # down) and, after closing it, "Other keys..." beside it.
                world.keys(window, "Down", "Down", "Return")
                world.keys(window, *(["Down"] * 5), "Return", delay=0.6)
                shots = os.environ.get("QV_BENCH_SHOTS")
                if shots:
                    world.screenshot(window, os.path.join(shots, "extra-keys.png"))
                world.keys(window, "Escape", "Right", "Return", delay=0.6)
                if shots:
                    world.screenshot(window, os.path.join(shots, "other-keys.png"))
                time.sleep(0.5)
                setup_kb.append(peak_rss_kb(proc.pid))
        finally:
            stop(proc)
        proc, probe, _ = world.start([world.floor, "640", "400", "wait"])
        try:
            if probe.wait_for("present") is not None:
                time.sleep(1.0)
                floor_kb.append(peak_rss_kb(proc.pid))
        finally:
            stop(proc)
    log("peak resident size, setup: %s kB" % spread(setup_kb))
    log("peak resident size, floor: %s kB" % spread(floor_kb))
    if setup_kb and floor_kb:
        figures.append(Figure("peak memory, keyboard windows", statistics.median(setup_kb) / 1024,
                              statistics.median(floor_kb) / 1024, "MB", 1.1))


# ------------------------------------------------------ server search


def farm_main(count, flood_rate=0):
    """A master and `count` servers on 127.0.0.1; prints the master's port
    and, with a flood, the port it comes from; answers until its standard
    input closes. The flood starts once the master has been asked (so the
    setup's address is known) and runs in a process of its own."""
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = min(hard, count + 64) if hard != resource.RLIM_INFINITY else count + 64
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))
    sel = selectors.DefaultSelector()

    def udp():
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind(("127.0.0.1", 0))
        s.setblocking(False)
        return s

    master = udp()
    flood_socket = udp()
    servers = [udp() for _ in range(count)]
    addresses = [b"127.0.0.1:%d\0" % s.getsockname()[1] for s in servers]
    lists, current = [], struct.pack(">H", MASTER_LIST)
    for a in addresses:
        if len(current) + len(a) > 1400:
            lists.append(current)
            current = struct.pack(">H", MASTER_LIST)
        current += a
    lists.append(current)
    info = (struct.pack(">H", SERVER_INFO) + b"3.1.0\0" + bytes([0, 0, 4, 2, 1]) +
            b"A benchmark server\0" + bytes([1]) + b"QUILLVANE_DOOM_0\0")
    sel.register(master, selectors.EVENT_READ, "master")
    for s in servers:
        sel.register(s, selectors.EVENT_READ, "server")
    sel.register(sys.stdin, selectors.EVENT_READ, "stdin")
    print(master.getsockname()[1], flood_socket.getsockname()[1], flush=True)
    flooder = None
    try:
        while True:
            for key, _ in sel.select():
                if key.data == "stdin":
                    if not sys.stdin.readline():
                        return
                    continue
                try:
                    data, sender = key.fileobj.recvfrom(2048)
                except BlockingIOError:
                    continue
                if len(data) < 2:
                    continue
                (kind,) = struct.unpack(">H", data[:2])
                if key.data == "master" and kind == MASTER_LIST_REQUEST:
                    if flood_rate and flooder is None:
                        flooder = subprocess.Popen(
                            [sys.executable, os.path.abspath(__file__), "--flood", sender[0],
                             str(sender[1]), str(flood_rate)], pass_fds=[flood_socket.fileno()],
                            env={**os.environ, "QV_FLOOD_FD": str(flood_socket.fileno())})
                    for datagram in lists:
                        key.fileobj.sendto(datagram, sender)
                elif key.data == "server" and kind == SERVER_QUERY:
                    key.fileobj.sendto(info, sender)
    finally:
        if flooder is not None:
            flooder.kill()
            flooder.wait()


def flood_main(host, port, rate):
    """Sends `rate` datagrams a second to host:port until killed: foreign
    server replies and bytes of no known message, as a hostile peer would."""
    s = socket.socket(fileno=int(os.environ["QV_FLOOD_FD"]))
    junk = [struct.pack(">H", SERVER_INFO) + b"3.1.0\0" + bytes([0, 1, 4, 2, 1]) +
            b"Flood\0" + bytes([1]) + b"QUILLVANE_DOOM_0\0", struct.pack(">H", 0x7777),
            b"\x00"]
    per_ms = max(1, rate // 1000)
    start = time.monotonic()
    sent = 0
    while True:
        for i in range(per_ms):
            try:
                s.sendto(junk[i % 3], (host, port))
            except OSError:
                pass  # a full buffer: the flood goes on
        sent += per_ms
        ahead = sent / rate - (time.monotonic() - start)
        if ahead > 0:
            time.sleep(ahead)


def run_search(world, count, flood_rate=0):
    """One search of `count` servers; a dict of what was measured, or None."""
    farm = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--farm", str(count),
                             str(flood_rate)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    master_port, flood_port = (int(p) for p in farm.stdout.readline().split())
    env = {"QUILLVANE_MASTER_SERVER": "127.0.0.1:%d" % master_port}
    if flood_rate:
        env["QV_PROBE_QUIET_PORT"] = str(flood_port)
    proc, probe, _ = world.start_setup(env)
    try:
        window = world.window_of(proc.pid)
        if window is None or probe.wait_for("present") is None:
            log("search: the setup showed no window")
            return None
        # "Join a Network Game", then "Find server on Internet...".
        world.keys(window, *(["Down"] * 8), "Return", "Down")
        before = task_stats(proc.pid)
        pressed_ns = time.monotonic_ns()
        world.keys(window, "Return", delay=0)
        done_ns, servers = None, set()
        deadline = time.monotonic() + 30 + count * QUERY_GAP_MS * 3 / 1000
        while done_ns is None and time.monotonic() < deadline:
            time.sleep(0.1)
            servers = set()
            last_reply = None
            for event in probe.events("recv"):
                if event[2] != master_port and event[2] not in servers:
                    servers.add(event[2])
                    last_reply = event[1]
            # The row is added in the very step that reads the reply.
            if len(servers) >= count:
                done_ns = last_reply
        after = task_stats(proc.pid)
        seen_ns = time.monotonic_ns()
        quiet = probe.events("quiet")
        result = {"servers": len(servers), "flood_read": quiet[-1][2] if quiet else 0}
        if done_ns is None:
            log("search: %d of %d servers listed in time%s"
                % (len(servers), count, " under the flood" if flood_rate else ""))
            return result
        sends = probe.events("send")
        to_master = [s[1] for s in sends if s[2] == master_port]
        from_master = [r[1] for r in probe.events("recv") if r[2] == master_port]
        if not to_master or not from_master:
            return result
        start = to_master[0]
        queries = [s[1] for s in sends if s[2] != master_port]
        result.update({
            "listed_ms": (done_ns - start) / 1e6,
            "bound_ms": count * QUERY_GAP_MS + (from_master[0] - start) / 1e6,
            "share": 100.0 * (after[0] - before[0]) / (seen_ns - pressed_ns),
            "gaps": [(b - a) / 1e6 for a, b in zip(queries, queries[1:])],
        })
        return result
    finally:
        stop(proc)
        farm.stdin.close()
        farm.wait()


def bench_search(world, runs, counts=SERVER_COUNTS):
    for count in counts:
        # The long list takes most of a minute a run.
        results = [run_search(world, count) for _ in range(runs if count <= 200 else 1)]
        results = [r for r in results if r and "listed_ms" in r]
        listed = [r["listed_ms"] for r in results]
        bound = [r["bound_ms"] for r in results]
        shares = [r["share"] for r in results]
        gaps = [g for r in results for g in r["gaps"]]
        log("search, all %d listed: %s ms" % (count, spread(listed)))
        log("search, %d bound: %s ms" % (count, spread(bound)))
        if gaps:
            log("search, %d: gap between queries median %.2f ms, min %.2f ms, max %.2f ms"
                % (count, statistics.median(gaps), min(gaps), max(gaps)))
        log("search, %d: processor time %s %% of wall time" % (count, spread(shares)))
        if listed:
            figures.append(Figure("search: %d servers listed" % count, statistics.median(listed),
                                  statistics.median(bound), "ms", 1.05))
            figures.append(Figure("search: %d, processor share" % count,
                                  statistics.median(shares), None, "%", 10.0, kind="absolute"))


def bench_flood(world):
    result = run_search(world, FLOOD_SERVERS, FLOOD_RATE)
    if result is None:
        return
    log("flood: %d of %d servers listed under %d datagrams/s; the setup read %d flood datagrams"
        % (result["servers"], FLOOD_SERVERS, FLOOD_RATE, result["flood_read"]))
    if "listed_ms" in result:
        log("flood: all listed in %.0f ms (bound without a flood %.0f ms), processor time %.1f %%"
            % (result["listed_ms"], result["bound_ms"], result["share"]))
    # What matters under a flood is that the answers get through: the master's
    # list and every server's reply, retries allowed.
    figures.append(Figure("flood: servers not listed", FLOOD_SERVERS - result["servers"], None,
                          "", 0, kind="absolute",
                          note="%d datagrams/s%s" % (FLOOD_RATE, ", all listed in %.0f ms"
                                                     % result["listed_ms"]
                                                     if "listed_ms" in result else "")))


# ------------------------------------------------------ summary


def machine_load():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "unknown"


def print_summary():
    log()
    log("%-34s %12s %12s %8s  %s" % ("figure", "value", "floor", "ratio", "goal"))
    for f in figures:
        value = "%.2f %s" % (f.value, f.unit) if f.value is not None else "-"
        floor = "%.2f %s" % (f.floor, f.unit) if f.floor is not None else "-"
        ratio = "%.2f" % f.ratio() if f.ratio() is not None else "-"
        goal = ("ratio <= %.2f" % f.goal) if f.kind == "ratio" else ("<= %g %s" % (f.goal, f.unit))
        verdict = "met" if f.met() else "MISSED"
        log("%-34s %12s %12s %8s  %s, %s%s" % (f.name, value, floor, ratio, goal, verdict,
                                             ("  (" + f.note + ")") if f.note else ""))
    log("load average %s on %d processors" % (machine_load(), os.cpu_count() or 0))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--farm":
        farm_main(int(sys.argv[2]), int(sys.argv[3]))
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "--flood":
        flood_main(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=15, help="start-up runs of each program")
    parser.add_argument("--search-runs", type=int, default=3)
    parser.add_argument("--search-servers", type=int, nargs="*", default=list(SERVER_COUNTS),
                        help="how many servers each search lists (200 and 4096)")
    parser.add_argument("--only", nargs="*", default=None,
                        help="frame, config, startup, idle, blink, memory, search, flood")
    args = parser.parse_args()
    wanted = set(args.only or ["frame", "config", "startup", "idle", "blink", "memory", "search",
                               "flood"])
    log("load average %s on %d processors" % (machine_load(), os.cpu_count() or 0))

    if "frame" in wanted:
        run_gbench(args.build, "tui_screen_bench", [
            ("frame, normal font", "BM_UpdateScreen/normal", "BM_PresentFloor/normal", 1.2),
            ("frame, large font", "BM_UpdateScreen/large", "BM_PresentFloor/large", 1.2),
            ("frame, desktop with Other keys", "BM_DrawDesktop/other_keys",
             "BM_PresentFloor/normal", 1.2),
        ])
    if "config" in wanted:
        run_gbench(args.build, "config_bench", [
            ("config %s %s" % (what.lower(), game), "BM_%s/%s" % (what, game),
             "BM_%s/%s:floor" % (what, game), 2.0)
            for game in ("doom", "heretic", "hexen", "strife") for what in ("Load", "Save")
        ])
    process_benches = wanted & {"startup", "idle", "blink", "memory", "search", "flood"}
    if process_benches:
        missing = [t for t in ("Xvfb", "xdotool", "xwd") if shutil.which(t) is None]
        if missing:
            log("whole-process benchmarks skipped: %s not installed" % ", ".join(missing))
        else:
            world = World(args.build)
            try:
                write_config_files(world)
                if "startup" in wanted:
                    bench_startup(world, args.runs)
                if "idle" in wanted:
                    bench_idle(world)
                    bench_idle_list(world)
                if "blink" in wanted:
                    bench_blink(world)
                if "memory" in wanted:
                    bench_memory(world)
                if "search" in wanted:
                    bench_search(world, args.search_runs, args.search_servers)
                if "flood" in wanted:
                    bench_flood(world)
            finally:
                world.close()
    print_summary()
    return 0


if __name__ == "__main__":
    sys.exit(main())
