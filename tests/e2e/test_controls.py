"""The keyboard and mouse windows of the real binary under Xvfb: bindings
saved on leaving, and the keyboard window's Test action."""

import os
import unittest

import qv_e2e
import test_launch

# Main menu rows from the top: Display, Sound, Keyboard, Mouse.
KEYBOARD_ROW = 2


def read(path):
    """A saved file's text, its lines ending in "\\n"."""
    with open(path, encoding="utf-8", newline="") as f:
        return qv_e2e.text_lines(f.read())


class BindingsTest(qv_e2e.SessionTestCase):
    def test_a_key_and_a_mouse_button_reach_their_files(self):
        session = self.open_session(args=["-game", "doom"])
        # "Move Forward" is selected first: Enter, then the key w.
        session.key(*["Down"] * KEYBOARD_ROW, "Return", "Return", "w", "Escape")
        # "Configure Mouse", down to the "Use" button, Enter, and a right
        # click anywhere (Doom's "Strafe On" holds the right button so far).
        session.key("Down", "Return", *["Down"] * 8, "Return")
        session.xdotool("mousemove", "--window", session.window, "20", "20")
        session.xdotool("click", "3")
        # Both windows closed, then "  Yes  ".
        session.key("Escape", "Escape", "Return")
        self.assert_exit(session, 0)

        main = read(os.path.join(session.config_dir, "default.cfg"))
        extra = read(os.path.join(session.config_dir, "quillvane-doom.cfg"))
        # Keys are stored as scan codes: w is 17.
        self.assertIn("\nkey_up                        17\n", main)
        self.assertIn("\nmouseb_use                    1\n", extra)
        self.assertIn("\nmouseb_strafe                 -1\n", main)


class ControlTestTest(test_launch.EngineSessionTestCase):
    def test_the_keyboard_windows_test_runs_the_game_and_comes_back(self):
        self.add_engine()
        session = self.open_session(["-game", "doom"])
        # An unsaved change first ("Move Forward" on w), then Test.
        session.key(*["Down"] * KEYBOARD_ROW, "Return", "Return", "w", "t")
        # The engine records the main file the response file names as main.cfg,
        # after the response file.
        record = os.path.join(session.home, "engine")
        self.assertTrue(session.wait_file(os.path.join(record, "main.cfg")), session.output())
        self.assertTrue(session.wait_children_ended())
        response = self.recorded(session, "response")
        self.assertTrue(response.startswith("-testcontrols\n-config \""), response)
        self.assertIn("\nkey_up                        17\n", self.recorded(session, "main.cfg"))

        # Back in the keyboard window once the game has ended: Escape closes
        # it, Escape and Enter leave saving; nothing was saved before.
        self.assertIsNone(session.proc.poll())
        self.assertTrue(session.window_exists())
        self.assertFalse(os.path.exists(os.path.join(session.config_dir, "default.cfg")))
        session.key("Escape", "Escape", "Return")
        self.assert_exit(session, 0)
        self.assertIn("\nkey_up                        17\n",
                      read(os.path.join(session.config_dir, "default.cfg")))


if __name__ == "__main__":
    unittest.main()
