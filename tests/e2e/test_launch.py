"""Launching the game from the main menu, with a recording engine beside the
binary (the engine is looked for in the folder of the running executable
first, so the binary is copied next to it) or on PATH."""

import os
import re
import shutil
import stat
import unittest

import qv_e2e

# Records its arguments, the response file, and the configuration files as
# they were when it started; exits with the status in $HOME/engine-exit.
ENGINE = r"""#!/bin/sh
out="$HOME/engine"
mkdir -p "$out"
printf '%s\n' "$#" > "$out/argc"
i=0
for a in "$@"; do printf '%s' "$a" > "$out/arg$i"; i=$((i+1)); done
case "$1" in
  @*) cp "${1#@}" "$out/response" ;;
esac
for f in "$XDG_DATA_HOME"/quillvane-doom/*.cfg; do
  [ -f "$f" ] && cp "$f" "$out/"
done
exit "$(cat "$HOME/engine-exit" 2>/dev/null || echo 0)"
"""

# Main menu rows from the top: Display, Sound, Keyboard, Mouse, Gamepad,
# Compatibility, launch.
COMPATIBILITY_ROW = 5
LAUNCH_ROW = 6


class LaunchTest(qv_e2e.SessionTestCase):
    def setUp(self):
        self.folder = qv_e2e.tempfile.mkdtemp(prefix="qv-e2e-bin-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.binary = os.path.join(self.folder, "quillvane-setup")
        shutil.copy2(qv_e2e.BINARY, self.binary)

    def add_engine(self, script=ENGINE, folder=None):
        path = os.path.join(folder or self.folder, "quillvane-doom")
        with open(path, "w") as f:
            f.write(script)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)

    def open_session(self, args):
        return super().open_session(args=args, binary=self.binary)

    def recorded(self, session, name):
        path = os.path.join(session.home, "engine", name)
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            return f.read()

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
        self.assertRegex(argument, r"^@" + re.escape(session.tmp) + r"/quillvan[^/]*\.rsp$")
        self.assertEqual(self.recorded(session, "response"),
                         '-game\ndoom\n-nomusic\n-file\n"%s"\n' % wad)
        # The response file is gone once the game has ended.
        self.assertFalse(os.path.exists(argument[1:]))

        # Both files were written before the game started, with the change.
        extra = self.recorded(session, "quillvane-doom.cfg")
        self.assertIsNotNone(self.recorded(session, "default.cfg"))
        self.assertIsNotNone(extra)
        self.assertIn("\nvanilla_savegame_limit        0\n", extra)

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
        session = self.open_session(["-game", "doom"])
        with open(os.path.join(session.home, "engine-exit"), "w") as f:
            f.write("3")
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        self.assert_exit(session, 0)
        self.assertEqual(self.recorded(session, "response"), "-game\ndoom\n")

    def test_a_game_that_crashes_was_still_started(self):
        # Records that it ran, then dies on a segmentation fault.
        self.add_engine('#!/bin/sh\ntouch "$HOME/engine-ran"\nkill -SEGV $$\n')
        session = self.open_session(["-game", "doom"])
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        _, err = self.assert_exit(session, 0)
        self.assertTrue(os.path.exists(os.path.join(session.home, "engine-ran")))
        self.assertIn("%s: the game ended with signal 11" % os.path.join(self.folder,
                                                                         "quillvane-doom"), err)
        self.assertNotIn("Failed to run the game", err)

    def test_a_missing_engine_is_reported_and_exits_with_one(self):
        session = self.open_session(["-game", "doom", "-nogui"])
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        _, err = self.assert_exit(session, 1)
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
        self.assertIn("Failed to run the game: quillvane-doom was not found beside the setup, "
                      "in %s" % self.folder, err)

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
