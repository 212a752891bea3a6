"""Mod presets with the real binary: made, edited, reordered and launched
from "Play with mods...", the window back after the game, and the -preset
command, with the stand-in engine recording its response file."""

import os
import shutil
import tempfile
import unittest
import uuid

import qv_e2e
import test_launch

# Main menu rows from the top: the seven of the settings and the launch, the
# three network games, then "Play with mods...".
PRESETS_ROW = 10
PRESETS_FILE = "quillvane-setup-presets.txt"


def typed(text):
    """Text as it reads after the paths in it were typed into the window:
    under Wine, xdotool's capitals arrive in lower case (the file system
    there ignores case, so the paths still lead to the files)."""
    return text.lower() if qv_e2e.WINDOWS else text


class PresetsTest(test_launch.EngineSessionTestCase):
    def setUp(self):
        super().setUp()
        # Lower-case letters and digits only: under Wine, xdotool types a
        # character it needs Shift for without it ("_" as "-").
        self.wads = os.path.join(tempfile.gettempdir(), "qv-e2e-wads-" + uuid.uuid4().hex)
        os.makedirs(self.wads)
        self.addCleanup(shutil.rmtree, self.wads, True)
        for name in ("a.wad", "b.wad", "c.wad"):
            with open(os.path.join(self.wads, name), "wb") as f:
                f.write(b"PWAD\0\0\0\0\0\0\0\0")

    def wad(self, name):
        """A WAD's path as the program sees it."""
        return qv_e2e.native_path(os.path.join(self.wads, name))

    def presets_text(self, session):
        with open(os.path.join(session.config_dir, PRESETS_FILE), encoding="utf-8",
                  newline="") as f:
            return qv_e2e.text_lines(f.read())

    def write_presets(self, session, text):
        os.makedirs(session.config_dir, exist_ok=True)
        with open(os.path.join(session.config_dir, PRESETS_FILE), "w", encoding="utf-8") as f:
            f.write(text)

    def type_line(self, session, text):
        """Enter, the text once the box is being edited, Enter."""
        session.key("Return")
        self.assertTrue(session.wait_editing())
        session.type_text(text)
        session.key("Return")

    def wait_presets(self, session, *parts):
        """Waits until the presets file holds each of `parts` (the window
        saves after every change), so the next keys meet the state the test
        means; fails with the file's text at the deadline."""
        def holds():
            try:
                text = typed(self.presets_text(session))
            except OSError:
                return False
            return all(typed(part) in text for part in parts)
        if not qv_e2e.wait_until(holds):
            try:
                text = self.presets_text(session)
            except OSError as error:
                text = str(error)
            self.fail("the presets file never held %r:\n%s\n%s" % (parts, text, session.output()))

    def test_a_preset_is_made_edited_reordered_launched_and_the_window_comes_back(self):
        self.add_engine()
        session = self.open_session(["-game", "doom"])
        session.key(*["Down"] * PRESETS_ROW, "Return")
        # N: the name is typed at once; Enter opens the editor.
        self.assertIsNotNone(session.wait_image_settled())
        session.key("n")
        self.assertTrue(session.wait_editing())
        session.type_text("Sigil")
        session.key("Return")
        self.wait_presets(session, "[Sigil]\n")
        # No IWAD is installed, so the IWAD box is followed by the files and
        # "Add a file"; a file added is selected.
        self.assertIsNotNone(session.wait_image_settled())
        for name in ("a.wad", "b.wad", "c.wad"):
            session.key("Down")
            self.type_line(session, self.wad(name))
            self.wait_presets(session, "wad %s\n" % self.wad(name))
            self.assertIsNotNone(session.wait_image_settled())
        # c.wad up one place, then a.wad (the first) switched off.
        session.key("u")
        self.wait_presets(session, "wad %s\nwad %s\n" % (self.wad("c.wad"), self.wad("b.wad")))
        self.assertIsNotNone(session.wait_image_settled())
        session.key("Up", "space")
        self.wait_presets(session, "off %s\n" % self.wad("a.wad"))
        self.assertIsNotNone(session.wait_image_settled())
        # Back to the list, and Enter launches the preset.
        session.key("Escape")
        self.assertIsNotNone(session.wait_image_settled())
        session.key("Return")
        response = os.path.join(session.home, "engine", "response")
        self.assertTrue(qv_e2e.wait_file(response), session.output())
        self.assertTrue(session.wait_children_ended())
        self.assertEqual(typed(self.recorded(session, "response")),
                         typed('-merge\n"%s"\n"%s"\n-game\ndoom\n' % (self.wad("c.wad"),
                                                                       self.wad("b.wad"))))
        # The setup is still there, in the list: Escape closes it, and the
        # main menu's Escape asks whether to save.
        self.assertIsNotNone(session.wait_image_settled())
        self.assertTrue(session.window_exists())
        session.key("Escape", "Escape", "Return")
        self.assert_exit(session, 0)

        text = typed(self.presets_text(session))
        self.assertIn(typed("[Sigil]\ngame doom\noff %s\nwad %s\nwad %s\nlast\n"
                            % (self.wad("a.wad"), self.wad("c.wad"), self.wad("b.wad"))), text)
        # Saved before the game started, as "Save parameters and launch" saves.
        self.assertTrue(os.path.exists(os.path.join(session.config_dir, "default.cfg")))

    def test_the_preset_command_launches_at_once_or_refuses(self):
        self.add_engine()
        self.engine_exit = "5"
        presets = ("# mine\n[Sigil co-op]\nwad %s\nskill 4\nwarp 1 5\nnomonsters\n"
                   "parameters -timer 10 -avg\n[Gone]\nwad %s\n"
                   % (self.wad("a.wad"), self.wad("gone.wad")))
        cases = [
            (["-preset", "sigil co-op"], 5, None),
            (["-preset", "Sigil"], 1, "The Doom presets are:\n  Sigil co-op\n  Gone\n"),
            (["-preset", "Gone"], 1, "this file is missing:\n  %s\n" % self.wad("gone.wad")),
        ]
        for args, status, said in cases:
            with self.subTest(args=args):
                session = self.make_session(["-game", "doom", "-nogui", *args])
                self.write_presets(session, presets)
                session.start()
                out, err = self.assert_exit(session, status)
                if said is None:
                    self.assertEqual(self.recorded(session, "response"),
                                     '-merge\n"%s"\n-skill 4\n-warp 1 5\n-nomonsters\n'
                                     '-timer 10 -avg\n-game\ndoom\n-nogui\n' % self.wad("a.wad"))
                    self.assertIn("\nlast\n", self.presets_text(session))
                    self.assertIn("# mine\n", self.presets_text(session))
                else:
                    self.assertIn(said, err)
                    self.assertIsNone(self.recorded(session, "program"))


if __name__ == "__main__":
    unittest.main()
