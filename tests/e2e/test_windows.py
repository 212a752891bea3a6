"""The Windows program as a Windows user starts it: through PATH from another
folder, under a name in capitals, asking for --help from a console. Under
Wine, in Xvfb."""

import glob
import os
import re
import shutil
import subprocess
import unittest

import qv_e2e
import test_launch

# Main menu rows from the top: Display, Sound, Keyboard, Mouse, Gamepad,
# Compatibility, launch.
LAUNCH_ROW = 6

VERSION = os.environ.get("QV_VERSION", "3.1.0")


@qv_e2e.windows_only("Windows programs, names and folders")
class WindowsStartTest(qv_e2e.SessionTestCase):
    def start_by_command(self, session, command):
        """Starts the session with `command` (run under Wine) instead of the
        program itself, from the session's working folder."""
        session.xvfb = qv_e2e.Xvfb()
        session.stdout = open(os.path.join(session.root, "stdout.txt"), "wb")
        session.stderr = open(os.path.join(session.root, "stderr.txt"), "wb")
        env = session.env()
        # Wine adds WINEPATH to the Windows PATH of the programs it runs.
        env["WINEPATH"] = qv_e2e.native_path(session.program_dir)
        session.proc = subprocess.Popen(qv_e2e.RUNNER + command, cwd=session.work, env=env,
                                        stdout=session.stdout, stderr=session.stderr)
        self.assertIsNotNone(session.wait_window(), session.output())

    def test_started_through_path_from_another_folder_it_saves_beside_itself(self):
        session = qv_e2e.Session()
        self.addCleanup(session.close)
        session.add_program(os.path.join(session.source_dir, "quillvane-hexen-setup.exe"))
        # As typed in a console standing in another folder: a name alone.
        self.start_by_command(session, ["cmd", "/c", "quillvane-hexen-setup"])
        self.assert_title(session, "Quillvane Hexen Setup ver %s" % VERSION)
        session.key("Escape", "Return")
        saved = os.path.join(session.program_dir, "hexen.cfg")
        self.assertTrue(qv_e2e.wait_file(saved), session.output())
        self.assertTrue(qv_e2e.wait_file(os.path.join(session.program_dir,
                                                      "quillvane-hexen.cfg")))
        self.assertFalse(os.path.exists(os.path.join(session.work, "hexen.cfg")))

    def test_a_starter_named_in_capitals_picks_its_game(self):
        session = qv_e2e.Session()
        self.addCleanup(session.close)
        session.binary = session.add_program(
            os.path.join(session.source_dir, "quillvane-hexen-setup.exe"),
            "QUILLVANE-HEXEN-SETUP.EXE")
        session.start()
        self.assertIsNotNone(session.wait_window(), session.output())
        self.assert_title(session, "Quillvane Hexen Setup ver %s" % VERSION)
        session.key("Escape", "Down", "Return")
        self.assert_exit(session, 0)

    def test_help_from_a_console_names_the_windows_files_and_folders(self):
        session = qv_e2e.Session()
        self.addCleanup(session.close)
        env = {"PATH": os.environ["PATH"], **qv_e2e.wine_env(),
               "WINEPATH": qv_e2e.native_path(session.program_dir)}
        result = subprocess.run(qv_e2e.RUNNER + ["cmd", "/c", "quillvane-setup", "--help"],
                                cwd=session.work, env=env, capture_output=True,
                                timeout=qv_e2e.DEADLINE)
        text = qv_e2e.text_lines(result.stdout.decode("utf-8", errors="replace"))
        self.assertEqual(result.returncode, 0, text)
        self.assertTrue(text.startswith("Usage: quillvane-setup "), text)
        for named in ("quillvane-setup.exe", "%APPDATA%\\Quillvane\\GAME", "README.txt",
                      "quillvane-doom.exe"):
            self.assertIn(named, text)
        self.assertNotIn("manual page", text)


@qv_e2e.windows_only("Windows' own display density")
class DensityTest(qv_e2e.SessionTestCase):
    def private_prefix(self, dpi):
        """A Wine prefix of the test's own whose desktop gives programs
        `dpi`: the run's prefix is shared by tests running meanwhile."""
        prefix = qv_e2e.tempfile.mkdtemp(prefix="qv-e2e-prefix-")
        env = {"PATH": os.environ["PATH"], **qv_e2e.wine_env(), "WINEPREFIX": prefix}
        self.addCleanup(shutil.rmtree, prefix, True)
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=env, capture_output=True)
        subprocess.run(["wineboot", "-i"], env=env, capture_output=True, check=True,
                       timeout=qv_e2e.DEADLINE)
        subprocess.run(qv_e2e.RUNNER + ["reg", "add", "HKCU\\Control Panel\\Desktop", "/v",
                                        "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                       env=env, capture_output=True, check=True, timeout=qv_e2e.DEADLINE)
        return prefix

    def test_on_a_150_percent_screen_the_window_opens_with_the_large_font(self):
        # The program says it knows the screen's density (its manifest), so
        # Windows tells it the real one instead of a make-believe 96.
        prefix = self.private_prefix(144)
        session = qv_e2e.Session(args=["-game", "doom"], font=None)
        self.addCleanup(session.close)
        base_env = session.env
        session.env = lambda: {**base_env(), "WINEPREFIX": prefix}
        session.start()
        self.assertIsNotNone(session.wait_window(), session.output())
        self.assert_title(session, "Quillvane Doom Setup ver 3.1.0")
        out = subprocess.run(["xwininfo", "-id", session.window], capture_output=True,
                             check=True, env=qv_e2e.x_env(session.xvfb.display)).stdout.decode()
        size = tuple(int(re.search(r"%s: (\d+)" % name, out).group(1))
                     for name in ("Width", "Height"))
        self.assertEqual(size, (1280, 800))
        session.key("Escape", "Down", "Return")
        self.assert_exit(session, 0)


@qv_e2e.windows_only("the per-user folder of a program installed where users may not write")
class PerUserSettingsTest(test_launch.EngineSessionTestCase):
    def user_folder(self, game):
        """The Unix path of %APPDATA%\\Quillvane\\<game> in the run's Wine
        prefix, once the program has made it (else None)."""
        prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
        found = glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming",
                                       "Quillvane", game))
        return found[0] if found else None

    def test_with_its_folder_unwritable_it_saves_in_the_users_folder_and_tells_the_game(self):
        self.assertIsNone(self.user_folder("hexen"), "left by an earlier test")
        session = self.make_session(["-game", "hexen"])
        session.add_program(qv_e2e.STAND_IN_ENGINE, "quillvane-hexen.exe")
        qv_e2e.make_read_only(self, session.program_dir)
        self.addCleanup(lambda: self.user_folder("hexen") and
                        shutil.rmtree(self.user_folder("hexen")))
        session.start()
        self.assertIsNotNone(session.wait_window(), session.output())
        # The box that names the folder is on top of the main menu: Escape
        # closes it (without it, Escape would open the quit question and
        # the keys below would leave without starting the game).
        session.key("Escape", *["Down"] * LAUNCH_ROW, "Return")
        self.assert_exit(session, 0)

        folder = self.user_folder("hexen")
        self.assertIsNotNone(folder, session.output())
        for name in ("hexen.cfg", "quillvane-hexen.cfg"):
            self.assertTrue(os.path.exists(os.path.join(folder, name)), name)
            self.assertFalse(os.path.exists(os.path.join(session.program_dir, name)), name)
        windows_folder = "C:\\users\\%s\\AppData\\Roaming\\Quillvane\\hexen" % (
            folder.split(os.sep)[-5])
        response = self.recorded(session, "response").splitlines()
        self.assertEqual(response[-2:], ["-game", "hexen"])
        # The paths as the program names them; Wine's drive letters ignore case.
        self.assertEqual([line.lower() for line in response[:-2]],
                         [('-config "%s\\hexen.cfg"' % windows_folder).lower(),
                          ('-extraconfig "%s\\quillvane-hexen.cfg"' % windows_folder).lower()])


if __name__ == "__main__":
    unittest.main()
