"""The Windows installer under Wine: made with wixl from the Windows build,
it installs per machine into Program Files without a question (/qn), puts a
Start menu entry per game that starts that game's setup, registers itself in
Apps & features, and uninstalls what it installed, leaving the settings the
user saved. In the run's own Wine prefix, in Xvfb."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

import qv_e2e

BUILD = os.environ.get("QV_BINARY_DIR", "")
VERSION = os.environ.get("QV_VERSION", "")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
GAMES = {"doom": "Doom", "heretic": "Heretic", "hexen": "Hexen", "strife": "Strife"}
PROGRAMS = ["quillvane-setup.exe"] + ["quillvane-%s-setup.exe" % game for game in GAMES]


def wine(*args, check=True):
    env = {"PATH": os.environ["PATH"], **qv_e2e.wine_env()}
    return subprocess.run(qv_e2e.RUNNER + list(args), env=env, capture_output=True,
                          timeout=240, check=check)


def prefix_path(*parts):
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
    return os.path.join(prefix, "drive_c", *parts)


def start_menu(pattern):
    """The entries of the Start menu's Quillvane folder: the one every user
    sees, as Windows puts a per-machine package's, or, as Wine's installer
    has it, the user's own."""
    found = []
    for folder in (("ProgramData",), ("users", "*", "AppData", "Roaming")):
        found += glob.glob(prefix_path(*folder, "Microsoft", "Windows", "Start Menu", "Programs",
                                       "Quillvane", pattern))
    return found


class WindowsInstallerTest(qv_e2e.SessionTestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD or not qv_e2e.WINDOWS:
            raise unittest.SkipTest("QV_BINARY_DIR names no Windows build")
        if not shutil.which("wixl"):
            raise unittest.SkipTest("wixl (Debian's msitools) is not installed")
        cls.out = tempfile.mkdtemp(prefix="qv-msi-")
        stage = os.path.join(cls.out, "stage")
        # As the package-msi target makes it, in a folder of the test's own.
        steps = [["cmake", "--install", BUILD, "--prefix", stage, "--strip"],
                 ["cmake", "-E", "copy", os.path.join(SOURCE, "dist", "windows",
                                                      "quillvane-setup.ico"), stage],
                 ["wixl", "--arch", "x64", "-D", "Stage=stage", "-o", "quillvane-setup.msi",
                  os.path.join(BUILD, "dist-windows", "quillvane-setup.wxs")]]
        for step in steps:
            result = subprocess.run(step, cwd=cls.out, capture_output=True, timeout=240)
            if result.returncode != 0:
                shutil.rmtree(cls.out, ignore_errors=True)
                raise AssertionError("%s failed:\n%s%s" % (step[0], result.stdout.decode(),
                                                          result.stderr.decode()))
        cls.msi = qv_e2e.native_path(os.path.join(cls.out, "quillvane-setup.msi"))
        cls.folder = prefix_path("Program Files", "Quillvane Setup")

    @classmethod
    def tearDownClass(cls):
        wine("msiexec", "/x", cls.msi, "/qn", check=False)
        shutil.rmtree(cls.out, ignore_errors=True)

    def start_shortcut(self, link):
        """A session that starts the program through a Start menu entry, as
        a click on it does."""
        session = qv_e2e.Session()
        self.addCleanup(session.close)
        session.xvfb = qv_e2e.Xvfb()
        session.stdout = open(os.path.join(session.root, "stdout.txt"), "wb")
        session.stderr = open(os.path.join(session.root, "stderr.txt"), "wb")
        # The shell opens the entry and is done; the programs run on.
        session.proc = subprocess.Popen(qv_e2e.RUNNER + ["start", link],
                                        cwd=session.work, env=session.env(),
                                        stdout=session.stdout, stderr=session.stderr)
        self.addCleanup(self.end_installed_programs, session)

        def titled_window():
            for window in session.own_windows():
                if qv_e2e.window_name(session.xvfb.display, window):
                    session.window = window
                    return window
            return None

        self.assertIsNotNone(qv_e2e.wait_until(titled_window), session.output())
        return session

    def installed_programs(self, session):
        """The session's processes that run a program from Program Files."""
        folder = os.path.realpath(self.folder).lower() + "/"
        found = []
        for pid in qv_e2e.session_processes(session.marker):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    first = f.read().split(b"\0")[0].decode(errors="replace")
            except OSError:
                continue
            # Wine shows a Windows program's command line: C: is the prefix's.
            if os.path.realpath(qv_e2e.unix_path(first)).lower().startswith(folder):
                found.append(pid)
        return found

    def end_installed_programs(self, session):
        for pid in self.installed_programs(session):
            try:
                os.kill(pid, 9)
            except OSError:
                pass

    def holders(self, name):
        """The prefix's processes (wineserver too) that still map the
        installed file or hold it open: Wine then refuses to delete it, and
        the installer leaves its removal for the next restart."""
        path = os.path.realpath(os.path.join(self.folder, name))
        prefix = ("WINEPREFIX=" + os.environ.get("WINEPREFIX", "")).encode()
        holders = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if prefix not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/maps" % pid) as f:
                    held = path in f.read()
                fds = "/proc/%s/fd" % pid
                for fd in os.listdir(fds) if not held else []:
                    try:
                        if os.readlink(os.path.join(fds, fd)) == path:
                            held = True
                            break
                    except OSError:
                        continue
                if held:
                    with open("/proc/%s/cmdline" % pid, "rb") as f:
                        holders.append(f.read().replace(b"\0", b" ").decode(errors="replace"))
            except OSError:
                continue
        return holders

    def why_left(self, name):
        """What may keep an uninstalled file: a removal the installer left
        for the next restart, and the processes that still hold it."""
        pending = wine("reg", "query",
                       "HKLM\\System\\CurrentControlSet\\Control\\Session Manager", "/v",
                       "PendingFileRenameOperations", check=False).stdout.decode(errors="replace")
        return "left for a restart: %s\nstill held by: %s" % (
            pending.strip() or "nothing", self.holders(name) or "no process")

    def test_install_start_each_game_from_the_menu_and_uninstall(self):
        self.assertFalse(os.path.exists(self.folder), "installed before the test")
        result = wine("msiexec", "/i", self.msi, "/qn", check=False)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        for name in PROGRAMS + ["README.txt", "LICENSE.txt"]:
            self.assertTrue(os.path.isfile(os.path.join(self.folder, name)), name)

        # Apps & features lists it, with its version.
        listed = wine("reg", "query",
                      "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "/s",
                      check=False).stdout.decode(errors="replace")
        self.assertIn("Quillvane Setup", listed)
        self.assertIn(VERSION, listed)

        links = sorted(start_menu("*.lnk"))
        self.assertEqual([os.path.basename(link) for link in links],
                         sorted("Quillvane %s Setup.lnk" % title for title in GAMES.values()))
        menu = "C:\\" + os.path.relpath(os.path.dirname(links[0]), prefix_path()).replace(
            "/", "\\") + "\\"
        for game, title in GAMES.items():
            with self.subTest(game=game):
                undo = None
                if game == "strife":
                    # Program Files as a user sees it: the user's own folder.
                    undo = qv_e2e.make_read_only(self, self.folder)
                session = self.start_shortcut(menu + "Quillvane %s Setup.lnk" % title)
                self.assert_title(session, "Quillvane %s Setup ver %s" % (title, VERSION))
                # Seen running, so that its end below is seen too.
                self.assertTrue(self.installed_programs(session))
                if game == "hexen":
                    # Saved where it may write: beside the program, here.
                    session.key("Escape", "Return")
                elif game == "strife":
                    # The box that names the folder first, then leave saving.
                    session.key("Escape", "Escape", "Return")
                else:
                    session.key("Escape", "Down", "Return")
                self.assertTrue(qv_e2e.wait_until(lambda: not self.installed_programs(session)),
                                session.output())
                if undo:
                    undo()
                session.close()
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "hexen.cfg")))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "strife.cfg")))

        # A program seen ended can still be held by Wine for a moment on a
        # busy machine (its image mapped until the server has caught up):
        # the uninstall waits for that, as a user's would not start while
        # the program is still closing.
        qv_e2e.wait_until(lambda: not any(self.holders(name) for name in PROGRAMS), 60)
        result = wine("msiexec", "/x", self.msi, "/qn", check=False)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        # On a busy machine the last removals can land after msiexec has
        # answered: they are given a generous while, not more.
        files = [os.path.join(self.folder, name) for name in PROGRAMS + ["README.txt", "LICENSE.txt"]]
        qv_e2e.wait_until(lambda: not any(os.path.exists(f) for f in files), 60)
        for name in PROGRAMS + ["README.txt", "LICENSE.txt"]:
            self.assertFalse(os.path.exists(os.path.join(self.folder, name)),
                             "%s left installed\n%s" % (name, self.why_left(name)))
        self.assertEqual(start_menu("*"), [])
        # What the user saved stays, beside the program and in their folder.
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "hexen.cfg")))
        saved = glob.glob(prefix_path("users", "*", "AppData", "Roaming", "Quillvane", "strife",
                                      "strife.cfg"))
        self.assertEqual(len(saved), 1)
        shutil.rmtree(os.path.dirname(saved[0]))
        shutil.rmtree(self.folder)


if __name__ == "__main__":
    unittest.main()
