"""The desktop's file chooser from the real binary: F4 in "Add WADs" asks a
stand-in portal on a private session bus, and the file it answers with is
passed to the game (the stand-in engine, as in test_launch)."""

import os
import shutil
import subprocess
import tempfile
import unittest

import qv_e2e
import test_launch
import test_multiplayer

FAKE_PORTAL = os.path.join(os.environ.get("QV_BINARY_DIR", ""), "tests", "platform",
                           "qv_fake_portal")

class FakePortal:
    def __init__(self, bus, record, mode, *uris):
        self.record = record
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
        self.proc = subprocess.Popen([FAKE_PORTAL, record, mode, *uris], env=env,
                                     stdout=subprocess.PIPE)
        if self.proc.stdout.readline().strip() != b"ready":
            self.stop()
            raise RuntimeError("the stand-in portal did not start")

    def lines(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return f.read().splitlines()

    def answer(self):
        open(self.record + ".go", "w").close()

    def stop(self):
        qv_e2e.stop_process(self.proc)
        self.proc.stdout.close()


class ChooserTest(test_launch.EngineSessionTestCase):
    open_with_engine = test_multiplayer.MultiplayerTest.open_with_engine

    @qv_e2e.linux_only("the desktop portal on D-Bus is Linux's chooser; Windows shows its "
                       "own dialog (platform_tests' WindowsChooserTest)")
    def test_f4_in_add_wads_passes_the_chosen_file_to_the_game(self):
        folder = tempfile.mkdtemp(prefix="qv-e2e-bus-")
        self.addCleanup(shutil.rmtree, folder, True)
        wad = os.path.join(folder, "My WADs", "extra level.wad")
        os.makedirs(os.path.dirname(wad))
        open(wad, "wb").close()
        bus = qv_e2e.PrivateBus(folder)
        self.addCleanup(bus.stop)
        portal = FakePortal(bus, os.path.join(folder, "portal.txt"), "later",
                            "file://" + wad.replace(" ", "%20"))
        self.addCleanup(portal.stop)

        session = self.open_with_engine(env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
        session.key(*["Down"] * test_multiplayer.START_ROW, "Return", "w")
        # Each picture is taken once the keys before it have been handled:
        # an Escape that reached the waiting box instead of "Add WADs" would
        # give the chooser up and leave the setup in that window.
        add_wads = session.wait_image_settled()
        self.assertIsNotNone(add_wads)
        session.key("F4")
        # The chooser is open and the setup goes on drawing: it shows that
        # it waits.
        self.assertTrue(qv_e2e.wait_until(lambda: "answered" in portal.lines()), portal.lines())
        self.assertTrue(session.wait_image_change(add_wads))
        waiting = session.wait_image_settled()
        self.assertIsNotNone(waiting)
        portal.answer()
        self.assertTrue(session.wait_image_change(waiting))
        self.assertIsNotNone(session.wait_image_settled())
        session.key("Escape", "F10")
        self.assert_exit(session, 0)

        lines = portal.lines()
        self.assertIn("title=Select a WAD file", lines)
        self.assertIn("multiple=1", lines)
        # The setup's own window is the chooser's parent.
        self.assertIn("parent=x11:%x" % int(session.window), lines)
        self.assertEqual(self.recorded(session, "response"),
                         '-iwad doom.wad\n-skill 3\n-warp 1 1\n-server\n-port 2342\n'
                         '-merge\n"%s"\n-game\ndoom\n' % wad)


if __name__ == "__main__":
    unittest.main()
