"""The font the window opens with on an X screen: the density the desktop
sets for applications (the Xft.dpi resource), else the screen's size."""

import re
import subprocess
import unittest

import qv_e2e

LARGE = (1280, 800)
NORMAL = (640, 400)


def window_size(session):
    out = subprocess.run(["xwininfo", "-id", session.window], capture_output=True, check=True,
                         env=qv_e2e.x_env(session.xvfb.display)).stdout
    return (int(re.search(rb"Width: (\d+)", out).group(1)),
            int(re.search(rb"Height: (\d+)", out).group(1)))


@qv_e2e.linux_only("X resources reach only a program that draws through X; Windows asks GDI")
class FontFromTheDesktopTest(qv_e2e.SessionTestCase):
    @qv_e2e.linux_only("Windows takes the density from its own display settings, not from X")
    def test_the_window_follows_the_desktops_density(self):
        # SDL finds no density on any of these screens, whatever -dpi says.
        cases = [
            # The desktop scales by 2, on a screen of any size.
            ("1920x1080x24", 192, "Xft.dpi:\t192\n", LARGE),
            ("3840x2160x24", 192, "Xft.antialias:\t1\nXft.dpi:\t192\n", LARGE),
            # It asks for no scaling: the normal font, however large the screen.
            ("3840x2160x24", 192, "Xft.dpi:\t96\n", NORMAL),
            # Nothing known: the screen's size decides.
            ("3840x2160x24", 192, None, LARGE),
            ("2560x1600x24", None, None, LARGE),
            ("1920x1080x24", 192, None, NORMAL),
            # A value that is no density is passed over, and said so.
            ("1920x1080x24", None, "Xft.dpi:\tbig\n", NORMAL),
        ]
        for screen, dpi, resources, size in cases:
            with self.subTest(screen=screen, resources=resources):
                session = self.open_session(args=["-game", "doom"], screen=screen, dpi=dpi,
                                            resources=resources, font=None)
                self.assert_title(session, "Quillvane Doom Setup ver 3.1.0")
                self.assertEqual(window_size(session), size)
                session.key("Escape", "Down", "Return")
                _, err = self.assert_exit(session, 0)
                if resources is not None and "big" in resources:
                    self.assertIn('The X resource Xft.dpi holds "big"', err)
                session.close()


if __name__ == "__main__":
    unittest.main()
