"""Starting a network game and joining one from the real binary, with the
stand-in engine beside it (as in test_launch)."""

import os
import unittest

import qv_e2e
import qv_peers
import test_launch

# Main menu rows from the top: the six windows, the launch, then (after an
# empty line) the network games.
START_ROW = 7
JOIN_ROW = 8


class MultiplayerTest(test_launch.EngineSessionTestCase):
    def open_with_engine(self, env=None):
        self.add_engine()
        session = self.make_session(["-game", "doom"])
        if env:
            base_env = session.env
            session.env = lambda: {**base_env(), **env}
        session.start()
        self.assertIsNotNone(session.wait_window(), session.output())
        return session

    def test_start_a_server_with_the_defaults(self):
        session = self.open_with_engine()
        session.key(*["Down"] * START_ROW, "Return")
        session.key("F10")
        self.assert_exit(session, 0)
        self.assertEqual(self.recorded(session, "response"),
                         "-iwad doom.wad\n-skill 3\n-warp 1 1\n-server\n-port 2342\n"
                         "-game\ndoom\n")
        # The settings were saved before the game started.
        self.assertLessEqual(
            os.stat(os.path.join(session.config_dir, "default.cfg")).st_mtime_ns,
            self.recorded_at(session, "program"))

    def test_start_a_server_at_episode_two_map_five(self):
        session = self.open_with_engine()
        session.key(*["Down"] * START_ROW, "Return")
        # From the skill (the game has no choice here) to the level warp
        # button; in the level grid the episodes are the columns and the
        # maps the rows, from E1M1.
        session.key("Down", "Return")
        session.key("Right", "Down", "Down", "Down", "Down", "Return")
        session.key("F10")
        self.assert_exit(session, 0)
        self.assertEqual(self.recorded(session, "response"),
                         "-iwad doom.wad\n-skill 3\n-warp 2 5\n-server\n-port 2342\n"
                         "-game\ndoom\n")

    def test_join_a_server_by_its_address(self):
        session = self.open_with_engine()
        session.key(*["Down"] * JOIN_ROW, "Return")
        # The address box is selected: Enter edits it.
        session.key("Return")
        self.assertTrue(session.wait_editing())
        session.type_text("127.0.0.1:2400")
        session.key("Return", "F10")
        self.assert_exit(session, 0)
        self.assertEqual(self.recorded(session, "response"),
                         "-connect 127.0.0.1:2400\n-iwad doom.wad\n-game\ndoom\n")


    def test_join_a_server_found_on_the_internet(self):
        # A master server listing one game server, both on this machine; the
        # browser's first row is chosen with Enter once it is shown.
        with qv_peers.Servers([qv_peers.server_info("Over here", players=0)],
                              hold_master=True, hold_servers=True) as peers:
            session = self.open_with_engine(env={"QUILLVANE_MASTER_SERVER": peers.master.address})
            session.key(*["Down"] * JOIN_ROW, "Return")
            session.key("Down", "Return")  # "Find server on Internet..."
            # The search asks again only after a later turn of the main loop
            # than the one that drew the browser: from then on the browser
            # is on screen, empty until the master answers.
            self.assertTrue(peers.master.wait_requests(2, qv_e2e.DEADLINE), session.output())
            peers.master.release()
            # The master's list changes the status line before the server
            # answers, so the row is waited for the same way: once the server
            # is asked again, the window shows the list without its answer.
            self.assertTrue(peers.servers[0].wait_requests(2, qv_e2e.DEADLINE), session.output())
            listed = session.window_image()
            peers.servers[0].release()
            self.assertTrue(session.wait_image_change(listed), session.output())
            session.key("Return", "F10")  # its address, then Connect
            self.assert_exit(session, 0)
            self.assertEqual(self.recorded(session, "response"),
                             "-connect %s\n-iwad doom.wad\n-game\ndoom\n"
                             % peers.servers[0].address)
            # The server joined heads the recent list, in the setup's own file.
            with open(os.path.join(session.config_dir, "quillvane-setup-servers.txt"),
                      encoding="ascii") as f:
                self.assertIn("\nrecent %s\n" % peers.servers[0].address, f.read())


if __name__ == "__main__":
    unittest.main()
