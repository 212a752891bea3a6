"""Launching the game from the main menu, with the stand-in engine beside
the binary (the engine is looked for in the folder of the running
executable first, so the binary is copied next to it) or on PATH."""

import os
import re
import shutil
import unittest

import qv_e2e

# Main menu rows from the top: Display, Sound, Keyboard, Mouse, Gamepad,
# Compatibility, launch.
COMPATIBILITY_ROW = 5
LAUNCH_ROW = 6


class EngineSessionTestCase(qv_e2e.SessionTestCase):
    """Sessions of a copy of the binary, with the stand-in engine beside it
    as quillvane-doom when add_engine was called. The engine records its
    arguments and its response file in $HOME/engine and exits with the
    status (or, on Linux, the "signal") that `engine_exit` holds."""

    # What runs the setup (a subclass may show it elsewhere than on X).
    session_class = qv_e2e.Session

    def setUp(self):
        if not qv_e2e.STAND_IN_ENGINE:
            self.skipTest("QV_STAND_IN_ENGINE names no stand-in engine")
        self.with_engine = False
        self.engine_folder = None
        self.engine_exit = None
        if not qv_e2e.WINDOWS:
            # Windows sessions copy the exe into a folder of their own.
            self.folder = qv_e2e.tempfile.mkdtemp(prefix="qv-e2e-bin-")
            self.addCleanup(shutil.rmtree, self.folder, True)
            self.binary = os.path.join(self.folder, "quillvane-setup")
            shutil.copy2(qv_e2e.BINARY, self.binary)

    def add_engine(self, folder=None):
        """The engine beside the setup, or in `folder` (Linux)."""
        self.with_engine = True
        self.engine_folder = folder

    def setup_folder(self, session):
        """The setup's folder, as the setup names it."""
        if qv_e2e.WINDOWS:
            return qv_e2e.native_path(session.program_dir)
        return self.folder

    def engine_path(self, session):
        """Where the setup looks for the engine first, as it names it."""
        if qv_e2e.WINDOWS:
            return self.setup_folder(session) + "\\quillvane-doom.exe"
        return os.path.join(self.folder, "quillvane-doom")

    def make_session(self, args):
        session = self.session_class(args=args, binary=None if qv_e2e.WINDOWS else self.binary)
        self.addCleanup(session.close)
        record = os.path.join(session.home, "engine")
        os.makedirs(record)
        if self.with_engine:
            if qv_e2e.WINDOWS:
                session.add_program(qv_e2e.STAND_IN_ENGINE, "quillvane-doom.exe")
            elif self.engine_folder:
                shutil.copy2(qv_e2e.STAND_IN_ENGINE,
                             os.path.join(self.engine_folder, "quillvane-doom"))
            else:
                shutil.copy2(qv_e2e.STAND_IN_ENGINE, self.engine_path(session))
        engine_env = {"QV_ENGINE_RECORD": qv_e2e.native_path(record)}
        if self.engine_exit is not None:
            engine_env["QV_ENGINE_EXIT"] = self.engine_exit
        base_env = session.env
        session.env = lambda: {**base_env(), **engine_env}
        return session

    def open_session(self, args):
        session = self.make_session(args)
        session.start()
        if session.wait_window() is None:
            self.fail("no window appeared\n%s\n%s" % session.output())
        return session

    def recorded(self, session, name):
        """What the engine recorded as `name`, its lines ending in "\\n"."""
        path = os.path.join(session.home, "engine", name)
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8", newline="") as f:
            return qv_e2e.text_lines(f.read())

    def recorded_at(self, session, name):
        return os.stat(os.path.join(session.home, "engine", name)).st_mtime_ns


class LaunchTest(EngineSessionTestCase):
    def test_launch_saves_first_and_passes_the_setups_arguments(self):
        self.add_engine()
        wad = "/srv/my wads/extra level.wad"
        session = self.open_session(["-game", "doom", "-nomusic", "-file", wad])
        # Change a setting first: "Vanilla savegame limit" in "Compatibility".
        session.key(*["Down"] * COMPATIBILITY_ROW, "Return", "Return", "Escape")
        session.key(*["Down"] * (LAUNCH_ROW - COMPATIBILITY_ROW), "Return")
        self.assert_exit(session, 0)

        self.assertEqual(self.recorded(session, "argc"), "1\n")
        argument = self.recorded(session, "arg0")
        if qv_e2e.WINDOWS:
            # In the TEMP folder Wine gives the program.
            self.assertRegex(argument, r"^@[A-Z]:\\[^/]*\\quillvan[^\\/]*\.rsp$")
        else:
            self.assertRegex(argument,
                             r"^@" + re.escape(session.tmp) + r"/quillvan[^/]*\.rsp$")
        self.assertEqual(self.recorded(session, "response"),
                         '-game\ndoom\n-nomusic\n-file\n"%s"\n' % wad)
        # The response file is gone once the game has ended.
        self.assertFalse(os.path.exists(qv_e2e.unix_path(argument[1:])))

        # Both files were written before the game started, with the change.
        started = self.recorded_at(session, "program")
        for name in ("default.cfg", "quillvane-doom.cfg"):
            self.assertLessEqual(os.stat(os.path.join(session.config_dir, name)).st_mtime_ns,
                                 started, name)
        with open(os.path.join(session.config_dir, "quillvane-doom.cfg"), newline="") as f:
            extra = f.read()
        self.assertIn(qv_e2e.LINE_END + "vanilla_savegame_limit        0" + qv_e2e.LINE_END,
                      extra)

    @qv_e2e.linux_only("Windows looks for the engine beside the setup only")
    def test_an_engine_not_beside_the_setup_is_found_on_path(self):
        # As a package installs them: the setup in one folder, the engine in
        # another (/usr/games) that is on PATH.
        games = qv_e2e.tempfile.mkdtemp(prefix="qv-e2e-games-")
        self.addCleanup(shutil.rmtree, games, True)
        self.add_engine(folder=games)
        path = os.environ.get("PATH", "/usr/bin:/bin")
        os.environ["PATH"] = games + os.pathsep + path
        self.addCleanup(os.environ.__setitem__, "PATH", path)
        session = self.open_session(["-game", "doom"])
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        self.assert_exit(session, 0)
        self.assertEqual(self.recorded(session, "response"), "-game\ndoom\n")

    def test_the_games_exit_status_does_not_matter(self):
        self.add_engine()
        self.engine_exit = "3"
        session = self.open_session(["-game", "doom"])
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        self.assert_exit(session, 0)
        self.assertEqual(self.recorded(session, "response"), "-game\ndoom\n")

    @qv_e2e.linux_only("a Windows process is not ended by a signal")
    def test_a_game_that_crashes_was_still_started(self):
        # Records that it ran, then is killed.
        self.add_engine()
        self.engine_exit = "signal"
        session = self.open_session(["-game", "doom"])
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        _, err = self.assert_exit(session, 0)
        self.assertEqual(self.recorded(session, "response"), "-game\ndoom\n")
        self.assertIn("%s: the game ended with signal 9" % self.engine_path(session), err)
        self.assertNotIn("Failed to run the game", err)

    def test_a_missing_engine_is_reported_and_exits_with_one(self):
        session = self.open_session(["-game", "doom", "-nogui"])
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        _, err = self.assert_exit(session, 1)
        if qv_e2e.WINDOWS:
            self.assertIn("quillvane-doom.exe was not found beside the setup, in %s"
                          % self.setup_folder(session), err)
        else:
            self.assertIn("quillvane-doom was not found beside the setup, in %s,\n"
                          "nor in a folder of PATH: " % self.folder, err)
        # The settings were still saved before the attempt.
        self.assertTrue(os.path.exists(os.path.join(session.config_dir, "default.cfg")))

    def test_a_missing_engine_is_also_shown_in_a_message_box(self):
        session = self.open_session(["-game", "doom"])
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        box = session.wait_window_named("Failed to start the game")
        self.assertIsNotNone(box, session.output())
        # The setup waits for the user to read it.
        self.assertIsNone(session.wait_exit(timeout=1))
        session.xdotool("key", "--window", box, "Return")
        _, err = self.assert_exit(session, 1)
        self.assertIn("Failed to run the game: %s was not found beside the setup, in %s"
                      % ("quillvane-doom.exe" if qv_e2e.WINDOWS else "quillvane-doom",
                         self.setup_folder(session)), err)

    @qv_e2e.linux_only("Wine sets TEMP itself, so a session cannot take its folder away")
    def test_a_response_file_that_cannot_be_made_ends_the_setup(self):
        self.add_engine()
        session = self.open_session(["-game", "doom", "-nogui"])
        shutil.rmtree(session.tmp)
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        _, err = self.assert_exit(session, 255)
        self.assertIn("Error opening response file\n%s: No such file or directory" % session.tmp,
                      err)
        self.assertIsNone(self.recorded(session, "argc"), "the engine ran")


if __name__ == "__main__":
    unittest.main()
