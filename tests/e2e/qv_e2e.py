"""Drives the real quillvane-setup binary in a private Xvfb server with xdotool.

Every session gets its own temporary HOME, XDG folders, TMPDIR and working
folder, so nothing of the user's own settings or IWADs is seen or touched.

The Windows build's quillvane-setup.exe runs the same way under the program
QV_SETUP_RUNNER names (wine); each session then runs its own copy of the
exe, in a folder of its own, because that is where the exe keeps its
configuration.
"""

import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.environ.get("QV_SETUP_BINARY", "")
# What the binary runs under, as a command prefix (the Windows build: wine).
RUNNER = shlex.split(os.environ.get("QV_SETUP_RUNNER", ""))
# The Windows build: configuration beside the exe, lines ending in CRLF.
WINDOWS = BINARY.lower().endswith(".exe")
LINE_END = "\r\n" if WINDOWS else "\n"
# SDL's video driver for the X server of a session (Wine draws on X itself).
VIDEO_DRIVER = "windows" if WINDOWS else "x11"
# Wine's own settings pass through to the program (the prefix of the run).
WINE_VARIABLES = ("WINEPREFIX", "WINESERVER", "WINELOADER", "WINEDEBUG", "WINEDLLOVERRIDES",
                  "WINEARCH")


def linux_only(reason):
    """Skips a test on the Windows build, saying why it means nothing there."""
    return unittest.skipIf(WINDOWS, "Linux only: " + reason)


def windows_only(reason):
    return unittest.skipUnless(WINDOWS, "Windows only: " + reason)


# The stand-in game engine the build makes (tests/platform/engine).
STAND_IN_ENGINE = os.environ.get("QV_STAND_IN_ENGINE", "")


def unix_path(path):
    """A path the program under test gave (on Windows: C: is the Wine
    prefix's drive_c, Z: the Unix root) as a path here."""
    if not WINDOWS or not re.match(r"^[A-Za-z]:\\", path):
        return path
    rest = path[3:].replace("\\", "/")
    if path[0] in "Zz":
        return "/" + rest
    prefix = os.environ.get("WINEPREFIX", os.path.join(os.path.expanduser("~"), ".wine"))
    return os.path.join(prefix, "drive_" + path[0].lower(), rest)


def command(*args):
    """The command line that runs the binary under test with `args`."""
    return RUNNER + [BINARY, *args]


def wine_env():
    """The Wine settings of the run, for a program run outside a session."""
    return {name: os.environ[name] for name in WINE_VARIABLES if name in os.environ}


def native_path(path):
    """A path as the program under test sees and writes it: on the Windows
    build, Wine's drive Z: for the Unix root, with backslashes."""
    if not WINDOWS:
        return path
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def text_lines(text):
    """A saved file's text with the Windows build's CRLF read as "\\n"; any
    other carriage return stays, so a stray one still shows."""
    return text.replace("\r\n", "\n") if WINDOWS else text

def make_read_only(test, folder):
    """Makes `folder` refuse new files until the test ends, or until the
    function returned is called. As root, who passes every permission
    check, that takes a read-only mount, made only in a mount namespace of
    the run's own (QV_PRIVATE_MOUNTS, which test-windows.sh sets up); the
    test is skipped without one."""
    if os.geteuid() != 0:
        mode = os.stat(folder).st_mode
        os.chmod(folder, 0o555)
        undo = lambda: os.chmod(folder, mode)  # noqa: E731
    else:
        if os.environ.get("QV_PRIVATE_MOUNTS") != "1":
            test.skipTest("root writes anywhere, and this run has no mount namespace of its "
                          "own for a read-only folder")
        subprocess.run(["mount", "--bind", folder, folder], check=True)
        undo = lambda: subprocess.run(["umount", "-l", folder], check=False,  # noqa: E731
                                      capture_output=True)
        test.addCleanup(undo)
        subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)
        return undo
    test.addCleanup(undo)
    return undo


# How long a wait for the program may take before the test calls it a hang.
# Generous: on a loaded machine a start or a save can take many seconds, and
# a wait ends as soon as its condition holds.
DEADLINE = 90
# The pause between two looks at a condition.
POLL = 0.05


def _png_file():
    """The PNG module the tools share (tools/png_file.py), looked for only
    when a picture is read or written, so the rest works without tools/."""
    tools = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
    if tools not in sys.path:
        sys.path.append(tools)
    import png_file
    return png_file


def write_png(path, width, height, rgb_rows):
    """Writes 8-bit RGB rows (bytes objects) as a PNG."""
    _png_file().write_png(path, width, height, rgb_rows)


def read_png(path):
    """Reads an 8-bit RGBA, non-interlaced PNG: (width, height, pixels), the
    pixels a list of (red, green, blue, alpha) tuples, row by row."""
    width, height, rows = _png_file().read_png_rgba(path)
    return width, height, [tuple(row[i:i + 4]) for row in rows for i in range(0, len(row), 4)]


def window_icon(display, window):
    """The icon a window shows (_NET_WM_ICON): (width, height, pixels), the
    pixels (red, green, blue, alpha) tuples as read_png gives them."""
    out = subprocess.run(["xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"],
                         capture_output=True, check=True,
                         env={"DISPLAY": display, "PATH": os.environ["PATH"]}).stdout
    values = [int(v) & 0xFFFFFFFF for v in re.findall(rb"-?\d+", out.split(b"=", 1)[1])]
    width, height = values[:2]
    argb = values[2:2 + width * height]
    return width, height, [(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF, v >> 24) for v in argb]


def xwd_row(xwd_bytes, y):
    """Row `y` of a 32-bit TrueColor XWD dump as pixel values (masks
    unapplied: enough to tell colours apart), [] outside the picture."""
    fields = struct.unpack(">25I", xwd_bytes[:100])
    width, height, byte_order, bytes_per_line = fields[4], fields[5], fields[7], fields[12]
    if fields[11] != 32 or not 0 <= y < height:
        return []
    start = fields[0] + fields[19] * 12 + y * bytes_per_line
    return list(struct.unpack_from(("<" if byte_order == 0 else ">") + "%dI" % width,
                                   xwd_bytes, start))


def xwd_to_png(xwd_bytes, png_path):
    """Converts a 24/32-bit TrueColor XWD dump (as xwd writes) into a PNG."""
    fields = struct.unpack(">25I", xwd_bytes[:100])
    header_size = fields[0]
    width, height = fields[4], fields[5]
    byte_order = fields[7]
    bits_per_pixel = fields[11]
    bytes_per_line = fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if bits_per_pixel != 32:
        raise ValueError("only 32 bits per pixel dumps are supported")
    offset = header_size + ncolors * 12
    fmt = "<I" if byte_order == 0 else ">I"

    def shift(mask):
        s = 0
        while mask and not (mask >> s) & 1:
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = xwd_bytes[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
        out = bytearray(width * 3)
        for x in range(width):
            (p,) = struct.unpack_from(fmt, line, x * 4)
            out[x * 3] = (p & red_mask) >> rs
            out[x * 3 + 1] = (p & green_mask) >> gs
            out[x * 3 + 2] = (p & blue_mask) >> bs
        rows.append(bytes(out))
    write_png(png_path, width, height, rows)


def x_env(display):
    """The environment of the X tools: the display and nothing of the
    caller's locale."""
    return {"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}


def window_ids(display):
    """Every window below the root, in stacking order (parents first), as
    decimal ids like xdotool's."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True,
                         env=x_env(display)).stdout
    return [str(int(m, 16)) for m in re.findall(rb"^\s+(0x[0-9a-fA-F]+)\s", out, re.M)]


def window_name(display, window):
    """The title of `window` as bytes: _NET_WM_NAME, else WM_NAME, else None.

    The properties are read as raw bytes because Xlib's text conversion (what
    xdotool's name search uses) depends on the locale and the locale data
    installed, and quietly matches nothing where they are missing."""
    out = subprocess.run(["xprop", "-id", window, "-notype",
                          "8x", "_NET_WM_NAME", "8x", "WM_NAME"],
                         capture_output=True, env=x_env(display)).stdout
    names = {}
    for line in out.splitlines():
        m = re.match(rb"^(_NET_WM_NAME|WM_NAME) = (.*)$", line)
        if m:
            values = [v for v in m.group(2).split(b",") if v.strip()]
            names[m.group(1)] = bytes(int(v, 16) for v in values)
    return names.get(b"_NET_WM_NAME", names.get(b"WM_NAME"))


def window_viewable(display, window):
    """True if `window` is mapped and all its parents too, False if it is
    not, None if there is no such window."""
    out = subprocess.run(["xwininfo", "-id", window], capture_output=True,
                         env=x_env(display))
    if out.returncode != 0:
        return None
    return b"Map State: IsViewable" in out.stdout


def session_processes(marker):
    """The ids of the running processes whose environment holds `marker`:
    everything a session started, also what Wine starts on its own (a
    Windows child is not a Unix child of its parent there)."""
    wanted = marker.encode() + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read()
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read()
        except OSError:
            continue
        if wanted in environ and stat[stat.rindex(b")") + 2:].split()[0] != b"Z":
            found.append(int(entry))
    return found


def running_children(pid):
    """The ids of the processes `pid` started that have not ended yet
    (an ended one not yet collected counts as ended)."""
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The name in brackets may hold spaces; the state and parent follow it.
        fields = stat[stat.rindex(b")") + 2:].split()
        if int(fields[1]) == pid and fields[0] != b"Z":
            children.append(int(entry))
    return children


def program_path(pid):
    """The program file process `pid` runs, as a Unix path ("" if unknown).
    Wine shows a Windows program's path as its command line (Z:\\tmp\\x.exe
    for /tmp/x.exe)."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            first = f.read().split(b"\0")[0].decode(errors="replace")
    except OSError:
        return ""
    if re.match(r"^[A-Za-z]:\\", first):
        first = first[2:].replace("\\", "/") if first[0] in "Zz" else ""
    return first


def wait_until(condition, timeout=DEADLINE, alive=None):
    """Calls `condition` until it gives a true value or the deadline passes;
    returns its last value. With `alive` (a session's program running), the
    wait ends as soon as that is false: what it awaits cannot come any more,
    and a failing test then fails at once rather than at the deadline."""
    deadline = time.monotonic() + timeout
    value = condition()
    while not value and time.monotonic() < deadline:
        if alive is not None and not alive():
            # One last look: it may have come as the program ended.
            return condition()
        time.sleep(POLL)
        value = condition()
    return value


def wait_file(path, timeout=DEADLINE, alive=None):
    """True once `path` exists, False at the deadline (or, with `alive`, once
    the program has ended without it)."""
    return wait_until(lambda: os.path.exists(path), timeout, alive)


def stop_process(proc, timeout=10):
    """Ends a process the test started, if it still runs: asked first, then
    killed when it does not end within `timeout` seconds."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Xvfb:
    """A private X server on a display number it picks itself."""

    def __init__(self, screen="1280x1024x24", dpi=None):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen,
             *(["-dpi", str(dpi)] if dpi else []), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        data = b""
        deadline = time.monotonic() + 20
        while not data.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            data += chunk
        os.close(read_fd)
        if not data.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + data.decode().strip()

    def stop(self):
        stop_process(self.proc, 5)


# A session bus for the test's own programs alone: anyone on it may own any
# name and send anything, and it starts no services of the system's.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class PrivateBus:
    """A session bus of the test's own (BUS_CONFIG), its configuration and
    socket in `folder`, so that an installed service never answers in the
    place of the one the test starts."""

    def __init__(self, folder):
        # Socket paths are short; a long TMPDIR would not fit.
        socket_dir = folder if len(folder) < 60 else "/tmp"
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG % socket_dir)
        self.proc = subprocess.Popen(
            ["dbus-daemon", "--nofork", "--config-file=" + config, "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = self.proc.stdout.readline().decode().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("dbus-daemon gave no address")

    def stop(self):
        stop_process(self.proc)
        self.proc.stdout.close()


class SessionTestCase(unittest.TestCase):
    """Test cases that run sessions of the setup and check how they end."""

    def open_session(self, **kwargs):
        session = Session(**kwargs)
        self.addCleanup(session.close)
        session.start()
        if session.wait_window() is None:
            out, err = session.output()
            self.fail("no window appeared\nstdout:\n%s\nstderr:\n%s" % (out, err))
        return session

    def assert_title(self, session, expected):
        self.assertEqual(session.wait_title(expected), expected)

    def assert_exit(self, session, status):
        code = session.wait_exit()
        out, err = session.output()
        self.assertEqual(code, status, "stdout:\n%s\nstderr:\n%s" % (out, err))
        return out, err


class Session:
    """One run of the setup program with a private home and X server."""

    def __init__(self, args=(), iwads=(), binary=None, program_name=None,
                 screen="1280x1024x24", dpi=None, resources=None, font="normal"):
        """`screen` and `dpi` are the X server's; `resources` is X resource
        text loaded with xrdb before the program starts, as a desktop
        session does; `font` is TALLOWMERE_FONT (None leaves the choice to
        the program)."""
        self.root = tempfile.mkdtemp(prefix="qv-e2e-")
        self.home = os.path.join(self.root, "home")
        self.data_home = os.path.join(self.home, ".local", "share")
        self.data_dirs = os.path.join(self.root, "share")
        self.work = os.path.join(self.root, "work")
        self.tmp = os.path.join(self.root, "tmp")
        # Sockets live in the runtime folder, and a socket's path is limited
        # to about 100 bytes: under a long TMPDIR the folder is a private one
        # of its own under /tmp instead.
        self.runtime = os.path.join(self.root, "run")
        if len(self.runtime) > 40:
            self.runtime = tempfile.mkdtemp(prefix="qv-run-", dir="/tmp")
        for d in (self.home, self.data_home, self.data_dirs, self.work, self.tmp):
            os.makedirs(d, exist_ok=True)
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        # Where each build looks for installed IWADs: the system's data
        # folders on Linux, the current folder on Windows.
        wad_dir = self.work if WINDOWS else os.path.join(self.data_dirs, "games", "doom")
        os.makedirs(wad_dir, exist_ok=True)
        for name in iwads:
            with open(os.path.join(wad_dir, name), "wb") as f:
                f.write(b"IWAD\0\0\0\0\0\0\0\0")
        self.binary = binary or BINARY
        self.args = list(args)
        self.program_name = program_name
        self.screen = screen
        self.dpi = dpi
        self.resources = resources
        self.font = font
        self.xvfb = None
        self.proc = None
        self.window = None
        # Every process of the session carries this in its environment.
        self.marker = "QV_E2E_SESSION=" + self.root
        # The per-game starters of the Windows build are beside its exe.
        self.source_dir = os.path.dirname(self.binary)
        if WINDOWS:
            self.program_dir = os.path.join(self.root, "program")
            os.makedirs(self.program_dir)
            self.binary = self.add_program(self.binary)

    def add_program(self, path, name=None):
        """Windows: puts a program into the session's program folder (as
        `name`, else under its own name) and returns its path there."""
        target = os.path.join(self.program_dir, name or os.path.basename(path))
        try:
            os.link(path, target)
        except OSError:
            shutil.copy2(path, target)
        return target

    @property
    def config_dir(self):
        if WINDOWS:
            return self.program_dir
        return os.path.join(self.data_home, "quillvane-doom")

    def env(self):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_DATA_DIRS": self.data_dirs,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            # Without these, libraries (Mesa's shader cache) write to the
            # real home they take from the passwd entry.
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
            "XDG_RUNTIME_DIR": self.runtime,
            "TMPDIR": self.tmp,
            "DISPLAY": self.xvfb.display,
            "SDL_VIDEODRIVER": VIDEO_DRIVER,
            "SDL_AUDIODRIVER": "dummy",
        }
        if self.font is not None:
            env["TALLOWMERE_FONT"] = self.font
        # The caller's locale and a sanitizer build's options reach the
        # binary under test, so the suite can run it under either locale.
        for name in ("LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES",
                     "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        # A library the sanitizer run keeps loaded in the program (and
        # only there, not in the X tools).
        if os.environ.get("QV_E2E_PRELOAD"):
            env["LD_PRELOAD"] = os.environ["QV_E2E_PRELOAD"]
        for name in WINE_VARIABLES:
            if name in os.environ:
                env[name] = os.environ[name]
        name, _, value = self.marker.partition("=")
        env[name] = value
        return env

    def start(self):
        self.xvfb = Xvfb(self.screen, self.dpi)
        if self.resources is not None:
            # No C preprocessor: the text is loaded as it is.
            subprocess.run(["xrdb", "-nocpp", "-load", "-"], input=self.resources.encode(),
                           check=True, env=x_env(self.xvfb.display))
        self.stdout = open(os.path.join(self.root, "stdout.txt"), "wb")
        self.stderr = open(os.path.join(self.root, "stderr.txt"), "wb")
        if WINDOWS:
            # A name of the program's own is a program of its own there: the
            # build's per-game starter, put beside the exe.
            program = self.binary
            if self.program_name:
                starter = os.path.join(self.source_dir, self.program_name + ".exe")
                program = self.add_program(starter)
            command, executable = RUNNER + [program] + self.args, None
        else:
            command = [self.program_name or self.binary] + self.args
            executable = self.binary
        self.proc = subprocess.Popen(command, executable=executable,
                                     cwd=self.work, env=self.env(),
                                     stdout=self.stdout, stderr=self.stderr)
        return self

    def own_windows(self):
        """The session's visible windows, top first. On Linux those of the
        program's process; under Wine every one on the session's own display
        (a program that a starter ran has a process id of its own)."""
        if not WINDOWS:
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                                 env=x_env(self.xvfb.display), capture_output=True, text=True)
            return list(reversed(out.stdout.split()))
        return [w for w in reversed(window_ids(self.xvfb.display))
                if window_viewable(self.xvfb.display, w)]

    def wait_window(self, timeout=DEADLINE):
        """The program's visible window once it has its title, or None if
        the program ends first. The title is set last before the main loop
        starts (after the icon), so keys sent from then on are read."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return None
            for window in self.own_windows():
                if window_name(self.xvfb.display, window):
                    self.window = window
                    return window
            time.sleep(POLL)
        return None

    def wait_title(self, expected, timeout=DEADLINE):
        """The window's title once it is `expected`, or the last one read
        when the deadline passes: a key that changes the game renames the
        window when the program gets to it, not when the key is sent."""
        titles = []

        def look():
            # Under Wine the first named window may be one of Wine's own that
            # goes away (its console, a prefix update): then look again.
            if WINDOWS and self.window and not window_viewable(self.xvfb.display, self.window):
                self.window = next((w for w in self.own_windows()
                                    if window_name(self.xvfb.display, w)), self.window)
            titles.append(self.title())
            return titles[-1] == expected

        wait_until(look, timeout, self.running)
        return titles[-1]

    def wait_window_named(self, name, timeout=DEADLINE):
        """The id of a visible window titled exactly `name`, whoever made it
        (a message box may carry no process id), or None."""
        wanted = name.encode("utf-8")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.running():
            for window in reversed(window_ids(self.xvfb.display)):
                # Viewable means it has asked for its input, so keys sent
                # to it from now on wait in its queue.
                if (window_name(self.xvfb.display, window) == wanted
                        and window_viewable(self.xvfb.display, window)):
                    return window
            time.sleep(POLL)
        return None

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True,
                       env=x_env(self.xvfb.display))

    def key(self, *names, delay=0):
        """Sends each key to the window. The X server queues them in order
        for the program, which reads them when it gets to them, so no pause
        is needed between them (`delay` is for pictures taken by hand)."""
        for name in names:
            try:
                self.xdotool("key", "--window", self.window, name)
            except subprocess.CalledProcessError:
                # A key that closes the window (leaving the setup, or handing
                # over to the game) can do so between its press and its
                # release; only a window still there makes the failed send
                # an error.
                if self.window_exists():
                    raise
                return
            if delay:
                time.sleep(delay)

    def type_text(self, text):
        """Types `text` into the window as a user would. Under Wine, a
        character that xdotool types with a Shift it holds by itself arrives
        without it (":" as ";"), so there Shift is pressed as a key."""
        if not WINDOWS:
            self.xdotool("type", "--window", self.window, text)
            return
        shifted = {":": "semicolon"}
        for char in text:
            if char in shifted:
                self.xdotool("keydown", "--window", self.window, "Shift_L",
                             "key", "--window", self.window, shifted[char],
                             "keyup", "--window", self.window, "Shift_L")
            else:
                self.xdotool("type", "--window", self.window, char)

    def window_image(self):
        """The window's pixels as xwd dumps them (bytes), to compare."""
        dump = subprocess.run(["xwd", "-silent", "-id", self.window],
                              capture_output=True, env=x_env(self.xvfb.display))
        if dump.returncode != 0:
            # Say what became of the window, which a bare exit status hides.
            state = {None: "gone", True: "viewable", False: "not viewable"}[
                window_viewable(self.xvfb.display, self.window)]
            raise AssertionError("xwd could not read window %s (%s; the program %s): %s\n%s"
                                 % (self.window, state,
                                    "runs" if self.running() else "ended with status %s"
                                    % self.proc.poll(),
                                    dump.stderr.decode(errors="replace").strip(),
                                    self.output()))
        return dump.stdout

    def wait_image_change(self, before, timeout=DEADLINE):
        """True once the window shows something other than `before`."""
        return wait_until(lambda: self.window_image() != before, timeout, self.running)

    def wait_image_settled(self, quiet=0.5, timeout=DEADLINE):
        """The window's picture once it has stayed the same for `quiet`
        seconds (None if it never does): keys sent are queued, not handled,
        so a picture taken at once may still show the state before them."""
        deadline = time.monotonic() + timeout
        image = self.window_image()
        since = time.monotonic()
        while time.monotonic() < deadline and self.running():
            time.sleep(0.05)
            now = self.window_image()
            if now != image:
                image, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return image
        return None

    def wait_editing(self, timeout=DEADLINE):
        """True once a text box is being edited: its cursor blinks, so the
        window goes back to a picture it showed a change ago. Typing before
        that would reach the program before it reads typed text, and be
        lost. (Keys already sent only move the window forward.)"""
        deadline = time.monotonic() + timeout
        seen = [self.window_image()]
        while time.monotonic() < deadline and self.running():
            image = self.window_image()
            if image != seen[-1]:
                if len(seen) >= 2 and image == seen[-2]:
                    return True
                seen.append(image)
            time.sleep(POLL)
        return False

    def programs_running(self):
        """Windows: the processes of the session that run a program from its
        program folder (not Wine's own helpers, which a program may start
        with the session's environment and which serve other sessions too)."""
        folder = os.path.realpath(self.program_dir) + "/"
        return [p for p in session_processes(self.marker)
                if os.path.realpath(program_path(p) or "/").startswith(folder)]

    def wait_children_ended(self, timeout=DEADLINE):
        """True once the program has no running child process (a game it
        started has ended), False at the deadline."""
        if WINDOWS:
            setup = os.path.realpath(self.binary)
            # The starter running the setup, if any, is the session's own process.
            return wait_until(lambda: all(p == self.proc.pid or
                                          os.path.realpath(program_path(p)) == setup
                                          for p in self.programs_running()), timeout)
        return wait_until(lambda: not running_children(self.proc.pid), timeout)

    def running(self):
        """Whether the session's program has not ended yet."""
        return self.proc is not None and self.proc.poll() is None

    def wait_file(self, path, timeout=DEADLINE):
        """True once `path` exists; False at the deadline, or at once when the
        program ends without it."""
        return wait_file(path, timeout, self.running)

    def window_exists(self):
        return window_viewable(self.xvfb.display, self.window) is not None

    def title(self):
        name = window_name(self.xvfb.display, self.window)
        return "" if name is None else name.decode("utf-8", errors="replace")

    def screenshot(self, png_path):
        xwd_to_png(self.window_image(), png_path)

    def wait_exit(self, timeout=DEADLINE):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self):
        self.stdout.flush()
        self.stderr.flush()
        with open(os.path.join(self.root, "stdout.txt"), "rb") as f:
            out = f.read().decode(errors="replace")
        with open(os.path.join(self.root, "stderr.txt"), "rb") as f:
            err = f.read().decode(errors="replace")
        # The Windows C runtime writes its text streams with CRLF.
        return text_lines(out), text_lines(err)

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        # What the program started (under Wine also the program a starter
        # ran) ends with the session.
        for pid in self.programs_running() if WINDOWS else session_processes(self.marker):
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        if self.xvfb:
            self.xvfb.stop()
        for f in (getattr(self, "stdout", None), getattr(self, "stderr", None)):
            if f:
                f.close()
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.runtime, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()
