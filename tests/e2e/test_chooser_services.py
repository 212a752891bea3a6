"""The desktop's real file choosers from the real binary: the XDG desktop
portal with its GTK backend, zenity and kdialog, each started by the test
on a private session bus and the session's own X server, and driven with
xdotool as a user would. What counts is what the user gets: the paths in
the game's response file (the stand-in engine records it) and the boxes."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import qv_e2e
import test_launch
import test_multiplayer

LIBEXEC = "/usr/libexec"
PORTAL = os.path.join(LIBEXEC, "xdg-desktop-portal")
PORTAL_GTK = os.path.join(LIBEXEC, "xdg-desktop-portal-gtk")
PERMISSION_STORE = os.path.join(LIBEXEC, "xdg-permission-store")
DIALOG_TITLE = "Select a WAD file"
# The files of the helpers' folder, the usable ones first, in the order the
# dialogs list them.
GAMES_FILES = ["-lead \u00e9t\u00e9.wad", "a b.wad", "new\nline.wad", 'quo"te.wad']
# How long a real dialog may take to appear (GTK and Qt start slowly on a
# loaded machine).
DIALOG_WAIT = 60


def missing(*programs):
    """The programs of the list that are not installed, or None."""
    gone = [p for p in programs if not (os.path.isabs(p) and os.access(p, os.X_OK))
            and not shutil.which(p)]
    return ", ".join(gone) if gone else None


class Services:
    """Programs the leg runs beside the setup, all stopped at its end."""

    def __init__(self, folder, env):
        self.folder = folder
        self.env = env
        self.procs = {}

    def start(self, name, command):
        log = open(os.path.join(self.folder, name + ".log"), "wb")
        self.procs[name] = (subprocess.Popen(command, env=self.env, stdout=log, stderr=log), log)

    def stop(self, name):
        proc, log = self.procs.pop(name)
        qv_e2e.stop_process(proc)
        log.close()

    def stop_all(self):
        for name in list(self.procs):
            self.stop(name)

    def bus_names(self):
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.ListNames"], env=self.env, capture_output=True, text=True)
        return out.stdout


class ChooserServicesTest(test_launch.EngineSessionTestCase):
    """Each leg is one scenario against one real chooser."""

    def leg_folder(self):
        folder = tempfile.mkdtemp(prefix="qv-e2e-svc-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def wads(self, folder):
        """Files a user would pick: a space, non-ASCII and a leading '-' in
        one name; a double quote, which the game's response file cannot
        carry, in the next; a plain one."""
        files = [os.path.join(folder, "My WADs", "-odd \u00e9t\u00e9.wad"),
                 os.path.join(folder, "My WADs", 'quo"ted.wad'),
                 os.path.join(folder, "plain", "level.wad")]
        for path in files:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"PWAD\0\0\0\0\0\0\0\0")
        return files

    def private_bin(self, folder, *programs):
        """A PATH of only these programs, so that no other chooser stands
        in for the one under test."""
        path = os.path.join(folder, "bin")
        os.makedirs(path)
        for program in programs:
            os.symlink(shutil.which(program), os.path.join(path, program))
        return path

    def open_setup(self, folder, bus, path):
        env = {"DBUS_SESSION_BUS_ADDRESS": bus.address, "PATH": path,
               # The GTK and Qt dialogs ask no accessibility bus or settings
               # service of the real desktop.
               "NO_AT_BRIDGE": "1", "GSETTINGS_BACKEND": "memory", "GTK_USE_PORTAL": "0",
               "QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "0"}
        self.add_engine()
        session = self.make_session(["-game", "doom"])
        base_env = session.env
        # The helpers are GTK and Qt programs: they find their icons and the
        # MIME database in the system's data folders, as on a desktop.
        session.env = lambda: {**base_env(), **env, "XDG_DATA_DIRS":
                               base_env()["XDG_DATA_DIRS"] + ":/usr/local/share:/usr/share"}
        session.start()
        self.assertIsNotNone(session.wait_window(), session.output())
        return session

    def x(self, session, *args, check=True, env=None):
        return subprocess.run(["xdotool", *args],
                              env={**qv_e2e.x_env(session.xvfb.display), **(env or {})},
                              capture_output=True, check=check).stdout.decode(errors="replace")

    def wait_dialog(self, session, title=DIALOG_TITLE, timeout=DIALOG_WAIT):
        """The chooser's window once it is shown (None if it never is). The
        setup's own picture meanwhile, its box that waits for the answer, is
        kept for back_to_setup."""
        def find():
            out = self.x(session, "search", "--onlyvisible", "--name", "^" + title,
                         check=False).split()
            return out[-1] if out else None
        dialog = qv_e2e.wait_until(find, timeout)
        if dialog:
            self.waiting = session.wait_image_settled()
        return dialog

    def wait_dialog_gone(self, session, title=DIALOG_TITLE):
        return qv_e2e.wait_until(lambda: not self.x(
            session, "search", "--onlyvisible", "--name", "^" + title,
            check=False).split(), DIALOG_WAIT)

    def dialog_keys(self, session, dialog, *keys):
        """Keys typed into the dialog through the X server's keyboard, as a
        user would (toolkits ignore sent events)."""
        self.x(session, "windowfocus", "--sync", dialog)
        for key in keys:
            self.x(session, "key", "--clearmodifiers", key)
            time.sleep(0.1)

    def dialog_type(self, session, dialog, text):
        self.x(session, "windowfocus", "--sync", dialog)
        # xdotool reads the text in the locale's encoding.
        self.x(session, "type", "--delay", "20", text, env={"LC_ALL": "C.UTF-8"})

    def shot(self, session, name, window):
        if os.environ.get("QV_SHOTS"):
            data = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True,
                                  env=qv_e2e.x_env(session.xvfb.display)).stdout
            if len(data) > 100 and data[47] == 32:
                qv_e2e.xwd_to_png(data, os.path.join(os.environ["QV_SHOTS"], name + ".png"))

    def confirm(self, session, dialog, key="Return", title=DIALOG_TITLE):
        """Presses `key` in the dialog until it closes: the first press may
        only take the completion that GTK offers for a typed name."""
        for _ in range(3):
            self.x(session, "windowfocus", "--sync", dialog, check=False)
            self.x(session, "key", "--clearmodifiers", key, check=False)
            if qv_e2e.wait_until(lambda: not self.x(
                    session, "search", "--onlyvisible", "--name", "^" + title,
                    check=False).split(), 3):
                return True
        return False

    def back_to_setup(self, session):
        """The setup's picture once the chooser's answer has reached it. The
        answer comes after the dialog has gone, later still on a loaded
        machine: until then the box that waits for it is shown, and a key
        meant for the window below would reach the box (Escape there gives
        the chooser up, and its answer is dropped)."""
        self.x(session, "windowfocus", "--sync", session.window, check=False)
        waiting = getattr(self, "waiting", None)
        if waiting is not None:
            self.assertTrue(session.wait_image_change(waiting),
                            "the setup still waits for the chooser's answer")
        return session.wait_image_settled()

    def open_add_wads(self, session):
        session.key(*["Down"] * test_multiplayer.START_ROW, "Return", "w")
        self.assertIsNotNone(session.wait_image_settled())

    def launch(self, session):
        session.key("Escape", "F10")
        self.assert_exit(session, 0)
        return self.recorded(session, "response")

    def merged(self, response):
        """The files after "-merge" in the response file, unquoted."""
        lines = response.splitlines()
        if "-merge" not in lines:
            return []
        files = []
        for line in lines[lines.index("-merge") + 1:]:
            if not line.startswith('"'):
                break
            files.append(line[1:-1])
        return files

    # ------------------------------------------------------------ the portal

    @qv_e2e.linux_only("the desktop portal on D-Bus is Linux's chooser")
    def test_the_gtk_portal(self):
        gone = missing(PORTAL, PORTAL_GTK, PERMISSION_STORE, "dbus-send")
        if gone:
            self.skipTest("not installed: " + gone)
        folder = self.leg_folder()
        files = self.wads(folder)
        bus = qv_e2e.PrivateBus(folder)
        self.addCleanup(bus.stop)
        session = self.open_setup(folder, bus, self.private_bin(folder))
        runtime = os.path.join(folder, "run")
        os.makedirs(runtime, mode=0o700)
        home = os.path.join(folder, "home")
        # No "Recent" view, where GTK takes a typed path for a search.
        os.makedirs(os.path.join(home, ".config", "gtk-3.0"))
        with open(os.path.join(home, ".config", "gtk-3.0", "settings.ini"), "w") as f:
            f.write("[Settings]\ngtk-recent-files-enabled=false\n")
        services = Services(folder, {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DBUS_SESSION_BUS_ADDRESS": bus.address, "DISPLAY": session.xvfb.display,
            "XDG_RUNTIME_DIR": runtime, "HOME": home, "XDG_CURRENT_DESKTOP": "GNOME",
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1", "GTK_USE_PORTAL": "0"})
        self.addCleanup(services.stop_all)
        services.start("permission-store", [PERMISSION_STORE])
        services.start("gtk", [PORTAL_GTK])
        self.assertTrue(qv_e2e.wait_until(
            lambda: "org.freedesktop.impl.portal.desktop.gtk" in services.bus_names(), 30))
        services.start("portal", [PORTAL])
        self.assertTrue(qv_e2e.wait_until(
            lambda: "org.freedesktop.portal.Desktop" in services.bus_names(), 30))

        # The sound window's Timidity file: "Native MIDI", then F4 on its
        # selector; the chosen file is saved with the settings.
        timidity = os.path.join(folder, "My WADs", "-my timidity \u00e9t\u00e9.cfg")
        with open(timidity, "w") as f:
            f.write("dir /usr/share/midi\n")
        session.key("Down")
        menu = session.wait_image_settled()
        session.key("Return")
        self.assertTrue(session.wait_image_change(menu))
        self.assertIsNotNone(session.wait_image_settled())
        session.key(*["Down"] * 8, "space", "Down", "Down")
        self.assertIsNotNone(session.wait_image_settled())
        # A second F4 while the chooser is open changes nothing.
        dialog = None
        for _ in range(2):
            session.key("F4")
            dialog = self.wait_dialog(session, "Select Timidity config file", DIALOG_WAIT / 2)
            if dialog:
                break
        self.assertIsNotNone(dialog, "the GTK dialog never showed:\n" + session.output()[1])
        self.dialog_keys(session, dialog, "ctrl+l")
        self.dialog_type(session, dialog, timidity)
        self.assertTrue(self.confirm(session, dialog, title="Select Timidity config file"))
        self.back_to_setup(session)
        session.key("Escape", "Up")

        self.open_add_wads(session)
        # Paths typed into the GTK dialog and confirmed land in the slots;
        # the one the game cannot be given is named in a box, and its slot
        # stays empty.
        for path in files:
            session.key("F4")
            dialog = self.wait_dialog(session)
            self.assertIsNotNone(dialog, "the GTK dialog never showed")
            self.dialog_keys(session, dialog, "ctrl+l")
            self.dialog_type(session, dialog, path)
            self.assertTrue(self.confirm(session, dialog))
            shown = self.back_to_setup(session)
            if '"' in path:
                self.shot(session, "refused", session.window)
                session.key("Escape")
                self.assertTrue(session.wait_image_settled() != shown, "no box")
            else:
                session.key("Down")

        # Escape, and the Cancel button, leave everything as it was, with
        # no box.
        before = session.wait_image_settled()
        self.shot(session, "before", session.window)
        for key in ("Escape", "alt+c"):
            session.key("F4")
            dialog = self.wait_dialog(session)
            self.assertIsNotNone(dialog)
            self.assertTrue(self.confirm(session, dialog, key))
            self.assertTrue(self.back_to_setup(session) == before, "changed by " + key)

        # A backend that never starts: the portal comes up without it, the
        # box says why, and the window goes on answering.
        services.stop("portal")
        services.stop("gtk")
        services.start("portal-alone", [PORTAL])
        self.assertTrue(qv_e2e.wait_until(
            lambda: "org.freedesktop.portal.Desktop" in services.bus_names(), 30))
        self.back_to_setup(session)
        # The first key after the dialog's program ends may be lost while
        # the X server hands the focus back; a second F4 while one is
        # pending is ignored.
        for _ in range(3):
            session.key("F4")
            if session.wait_image_change(before, 5):
                break
        box = session.wait_image_settled()
        self.shot(session, "gone", session.window)
        self.assertTrue(box != before, "no box")
        session.key("Escape")
        self.assertTrue(session.wait_image_settled() == before, "the box stayed")
        self.assertIn("desktop portal", session.output()[1])

        response = self.launch(session)
        self.assertEqual(self.merged(response), [files[0], files[2]], response)
        with open(os.path.join(session.config_dir, "quillvane-doom.cfg"), encoding="utf-8") as f:
            self.assertIn('timidity_cfg_path             "%s"' % timidity, f.read())



    # ------------------------------------------------------------ zenity and kdialog

    def helper_leg(self, program, select, refusals):
        """zenity or kdialog alone: no portal on the bus, nothing else on
        PATH. The slot holds a path typed relative to the setup's folder, in
        a folder whose name begins with '-'; `select` chooses files there,
        among them (with `refusals`) one whose name holds a line break and
        one with a double quote, which the game cannot be given: one box
        names both."""
        gone = missing(program)
        if gone:
            self.skipTest("not installed: " + gone)
        folder = self.leg_folder()
        bus = qv_e2e.PrivateBus(folder)
        self.addCleanup(bus.stop)
        session = self.open_setup(folder, bus, self.private_bin(folder, program))
        games = os.path.join(session.work, "-games")
        os.makedirs(games)
        for name in GAMES_FILES:
            with open(os.path.join(games, name), "wb") as f:
                f.write(b"PWAD\0\0\0\0\0\0\0\0")

        self.open_add_wads(session)
        session.key("Return")
        self.assertTrue(session.wait_editing())
        # "--": xdotool would read the text as its options.
        self.x(session, "type", "--window", session.window, "--", "-games/old.wad")
        session.key("Return")
        before = session.wait_image_settled()
        session.key("F4")
        dialog = self.wait_dialog(session)
        self.assertIsNotNone(dialog, "%s never showed its dialog:\n%s"
                             % (program, session.output()[1]))
        select(session, dialog)
        self.assertTrue(self.confirm(session, dialog))
        after = self.back_to_setup(session)
        self.shot(session, program + "-chosen", session.window)
        self.assertTrue(after != before, "nothing changed")
        if refusals:
            session.key("Escape")
            self.assertTrue(session.wait_image_settled() != after, "no box")

        response = self.launch(session)
        # The usable files, from the slot F4 was pressed in on; a line break
        # never splits a name into other files.
        self.assertEqual(sorted(self.merged(response)),
                         sorted(os.path.join(games, n) for n in GAMES_FILES[:2]), response)

    @qv_e2e.linux_only("zenity is a Linux chooser")
    def test_zenity(self):
        def select(session, dialog):
            self.dialog_keys(session, dialog, "ctrl+a")
        self.helper_leg("zenity", select, True)

    @qv_e2e.linux_only("kdialog is a Linux chooser")
    def test_kdialog(self):
        # Without a Plasma session kdialog shows Qt's own dialog, which
        # reads the choice back from its name field, where a line break
        # shows as a space and a double quote ends the name: such names
        # cannot be chosen in it at all, so only the first two rows are.
        def select(session, dialog):
            # The list is filled after the window shows (on a loaded
            # machine, long after): the clicks wait for both rows' names.
            def rows_drawn():
                dump = subprocess.run(["xwd", "-silent", "-id", dialog], capture_output=True,
                                      env=qv_e2e.x_env(session.xvfb.display))
                return dump.returncode == 0 and all(
                    len(set(qv_e2e.xwd_row(dump.stdout, y)[140:300])) > 1 for y in (73, 92))
            self.assertTrue(qv_e2e.wait_until(rows_drawn, DIALOG_WAIT), "the list stayed empty")
            self.x(session, "windowfocus", "--sync", dialog)
            self.x(session, "mousemove", "--window", dialog, "160", "73", "click", "1")
            self.x(session, "mousemove", "--window", dialog, "160", "92",
                   "keydown", "ctrl", "click", "1", "keyup", "ctrl")
        self.helper_leg("kdialog", select, False)


if __name__ == "__main__":
    unittest.main()
