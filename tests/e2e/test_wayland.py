"""The real program on a real Wayland compositor: weston, nested in the
session's Xvfb through its X11 backend (which gives it a seat: the keyboard
and pointer of its X window), with SDL's Wayland video driver and no X
display for the program. Keys sent to weston's X window reach the program
through weston's seat (its keyboard focus is the program's window, which
the desktop shell activates); the pictures come from weston's output."""

import array
import os
import shutil
import struct
import subprocess
import sys
import unittest

import qv_e2e
import test_launch

# Main menu rows from the top: Display first, the launch seventh.
LAUNCH_ROW = 6
# The setup's dark blue (palette colour 1 as it sets it), which fills its
# desktop and windows: a picture holding enough of it shows the program.
SETUP_BLUE = (4, 20, 64)
# The desktop alone, at 640 x 400, is over a third of this.
SHOWN_PIXELS = 20000
WESTON_W, WESTON_H = 1024, 768


def colour_count(xwd_bytes, rgb):
    """How many pixels of a 32-bit TrueColor xwd dump have the colour."""
    fields = struct.unpack(">25I", xwd_bytes[:100])
    header_size, width, height, byte_order = fields[0], fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line, ncolors = fields[11], fields[12], fields[19]
    masks = fields[14:17]
    if bits_per_pixel != 32 or bytes_per_line != width * 4:
        raise ValueError("only packed 32 bits per pixel dumps are read")
    pixels = array.array("I", xwd_bytes[header_size + ncolors * 12:][:width * height * 4])
    if (byte_order == 0) != (sys.byteorder == "little"):
        pixels.byteswap()
    value = 0
    for channel, mask in zip(rgb, masks):
        shift = (mask & -mask).bit_length() - 1
        value |= channel << shift
    unused = 0xFFFFFFFF & ~(masks[0] | masks[1] | masks[2])
    return pixels.count(value) + (pixels.count(value | unused) if unused else 0)


def weston_missing():
    if qv_e2e.WINDOWS:
        return "Linux only: Wayland is a Linux desktop's"
    if shutil.which("weston") is None:
        return "weston is not installed (scripts/debian-packages.txt lists it)"
    return None


class WaylandSession(qv_e2e.Session):
    """A session whose program draws on weston inside the session's Xvfb."""

    socket = "wayland-qv"

    def start(self):
        self.xvfb = qv_e2e.Xvfb(self.screen, self.dpi)
        self.weston_log = os.path.join(self.root, "weston.log")
        # Without key repeat: a release that a busy machine delivers late
        # would otherwise repeat the key (the client repeats it on Wayland).
        config = os.path.join(self.root, "weston.ini")
        with open(config, "w") as f:
            f.write("[keyboard]\nrepeat-rate=0\n")
        with open(self.weston_log, "wb") as log:
            self.weston = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--use-pixman", "--config=" + config,
                 "--shell=desktop-shell.so", "--socket=" + self.socket,
                 "--width=%d" % WESTON_W, "--height=%d" % WESTON_H],
                env={**qv_e2e.x_env(self.xvfb.display), "XDG_RUNTIME_DIR": self.runtime,
                     "HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, ".config")},
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        socket_path = os.path.join(self.runtime, self.socket)
        self.window = qv_e2e.wait_until(
            lambda: os.path.exists(socket_path) and self.weston.poll() is None
            and self.weston_window(), 20)
        if not self.window:
            raise RuntimeError("weston did not start:\n" + self.weston_output())
        self.stdout = open(os.path.join(self.root, "stdout.txt"), "wb")
        self.stderr = open(os.path.join(self.root, "stderr.txt"), "wb")
        self.proc = subprocess.Popen([self.binary] + self.args, cwd=self.work, env=self.env(),
                                     stdout=self.stdout, stderr=self.stderr)
        return self

    def env(self):
        env = super().env()
        # Nothing to fall back on: the program shows on Wayland or not at all.
        del env["DISPLAY"]
        env.update({"SDL_VIDEODRIVER": "wayland", "WAYLAND_DISPLAY": self.socket})
        # Under the sanitizers: SDL's Wayland driver, libwayland and libdecor
        # keep allocations to the end that they never free, reported through
        # frames the leak check cannot name. Memory errors are still caught
        # here, and leaks in every leg on X.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        return env

    def weston_window(self):
        for window in qv_e2e.window_ids(self.xvfb.display):
            name = qv_e2e.window_name(self.xvfb.display, window) or b""
            if name.startswith(b"Weston Compositor") and qv_e2e.window_viewable(
                    self.xvfb.display, window):
                return window
        return None

    def weston_output(self):
        with open(self.weston_log, "rb") as f:
            return f.read().decode(errors="replace")

    def blue_pixels(self):
        """How many pixels of weston's output show the setup's blue."""
        return colour_count(self.window_image(), SETUP_BLUE)

    def close(self):
        qv_e2e.stop_process(getattr(self, "weston", None), 5)
        super().close()


@unittest.skipIf(weston_missing(), weston_missing() or "")
class WaylandTest(test_launch.EngineSessionTestCase):
    session_class = WaylandSession

    def test_the_program_runs_on_weston_saves_and_launches(self):
        self.add_engine()
        session = self.make_session(["-game", "doom"])
        session.start()
        shown = qv_e2e.wait_until(lambda: session.proc.poll() is not None
                                  or session.blue_pixels() > SHOWN_PIXELS)
        out, err = session.output()
        self.assertIsNone(session.proc.poll(), "the program ended\n%s\n%s" % (out, err))
        self.assertTrue(shown, "no window on weston's output\n%s\n%s\n%s"
                        % (out, err, session.weston_output()))

        # "Configure Display": turn "Full screen" off, which shows the window
        # sizes below it, and close the window again.
        menu = session.window_image()
        session.key("Return")
        self.assertTrue(session.wait_image_change(menu), "the display window did not open")
        display = session.wait_image_settled()
        session.key("Return")
        self.assertTrue(session.wait_image_change(display), "Full screen did not change")
        changed = session.wait_image_settled()
        session.key("Escape")
        self.assertTrue(session.wait_image_change(changed), "the display window did not close")
        # "Save parameters and launch DOOM" saves, then starts the engine.
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        self.assert_exit(session, 0)

        self.assertEqual(self.recorded(session, "response"), "-game\ndoom\n")
        with open(os.path.join(session.config_dir, "quillvane-doom.cfg")) as f:
            saved = f.read()
        self.assertRegex(saved, r"(?m)^fullscreen +0$")


if __name__ == "__main__":
    unittest.main()
