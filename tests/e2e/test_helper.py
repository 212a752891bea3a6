"""The end-to-end helper itself: windows are found by their titles' bytes,
whatever the locale of the machine running the suite, and a wait for what a
program that has ended can no longer bring ends at once."""

import os
import subprocess
import time
import unittest

import qv_e2e


class WindowTitleTest(qv_e2e.SessionTestCase):
    def set_property(self, session, name, fmt, value):
        subprocess.run(["xprop", "-id", session.window, "-f", name, fmt, "-set", name, value],
                       check=True, env=qv_e2e.x_env(session.xvfb.display))

    def test_a_title_that_is_not_ascii_is_found_and_read(self):
        session = self.open_session(args=["-game", "doom"])
        title = "Quillvane D\u00f6\u00f6m Setup \u2603"
        self.set_property(session, "_NET_WM_NAME", "8u", title)
        self.assertEqual(session.wait_window_named(title), session.window)
        self.assertEqual(session.title(), title)
        # Only the whole title matches.
        self.assertIsNone(session.wait_window_named("Quillvane", timeout=0.5))

    def test_wm_name_stands_in_for_a_missing_net_wm_name(self):
        session = self.open_session(args=["-game", "doom"])
        subprocess.run(["xprop", "-id", session.window, "-remove", "_NET_WM_NAME"], check=True,
                       env=qv_e2e.x_env(session.xvfb.display))
        self.set_property(session, "WM_NAME", "8s", "Plain title")
        self.assertEqual(session.title(), "Plain title")
        self.assertEqual(session.wait_window_named("Plain title"), session.window)


class WaitTest(qv_e2e.SessionTestCase):
    def test_waits_end_when_the_program_has_ended(self):
        session = self.open_session(args=["-game", "doom"])
        session.key("Escape", "Down", "Return")  # leave without saving
        self.assert_exit(session, 0)
        started = time.monotonic()
        self.assertEqual(session.wait_title("Never shown"), "")
        self.assertIsNone(session.wait_window_named("Never shown"))
        self.assertFalse(session.wait_file(os.path.join(session.home, "never-written")))
        # Far less than the deadline each would otherwise wait out.
        self.assertLess(time.monotonic() - started, 10)


if __name__ == "__main__":
    unittest.main()
