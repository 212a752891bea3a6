"""Leaving the setup, and choosing the game: the real binary under Xvfb."""

import os
import re
import subprocess
import unittest

import qv_e2e

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "setup", "fixtures")

ADJECTIVE_MONSTER = re.compile(r'\nplayer_name {19}"[A-Z][A-Za-z-]+ [A-Z][A-Za-z-]+"\n')


def read_saved(session, name):
    """A saved configuration file's text, its lines ending in "\n"; on the
    Windows build the file must end its lines with CRLF, and only there."""
    with open(os.path.join(session.config_dir, name), "rb") as f:
        data = f.read()
    text = data.decode("utf-8")
    lines = text.count("\n")
    if qv_e2e.WINDOWS:
        assert text.count("\r\n") == lines, "%s: not every line ends in CRLF" % name
    else:
        assert "\r" not in text, "%s holds a carriage return" % name
    return qv_e2e.text_lines(text)


def fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return f.read()


def config_files(session):
    """The configuration files in the session's configuration folder."""
    if not os.path.isdir(session.config_dir):
        return []
    return sorted(n for n in os.listdir(session.config_dir) if n.endswith(".cfg"))


class QuitTest(qv_e2e.SessionTestCase):
    def test_yes_writes_both_files_with_the_defaults(self):
        session = self.open_session(args=["-game", "doom"])
        self.assert_title(session, "Quillvane Doom Setup ver 3.1.0")
        session.key("Escape", "Return")
        self.assert_exit(session, 0)

        self.assertEqual(config_files(session), ["default.cfg", "quillvane-doom.cfg"])
        self.assertEqual(read_saved(session, "default.cfg"), fixture("default.cfg"))
        extra = read_saved(session, "quillvane-doom.cfg")
        self.assertRegex(extra, ADJECTIVE_MONSTER)
        if qv_e2e.WINDOWS:
            # The per-user folder is the Wine prefix's application data.
            music = re.search(r'\nmusic_pack_path +"(.*)"\n', extra).group(1)
            self.assertRegex(music, r"^C:\\users\\[^\\]+\\AppData\\Roaming\\"
                             r"quillvane-doom\\music-packs$")
        else:
            music = os.path.join(session.config_dir, "music-packs")
        expected = fixture("quillvane-doom.cfg").replace("@MUSIC_PACK_DIR@", music)
        self.assertEqual(ADJECTIVE_MONSTER.sub('\nplayer_name                   "@PLAYER_NAME@"\n',
                                               extra), expected)

    def test_no_writes_nothing(self):
        session = self.open_session(args=["-game", "doom"])
        session.key("Escape", "Down", "Return")
        self.assert_exit(session, 0)
        self.assertEqual(config_files(session), [])

    def test_abort_returns_to_the_menu_and_keeps_running(self):
        session = self.open_session(args=["-game", "doom"])
        session.key("Escape", "Escape")
        self.assertIsNone(session.wait_exit(timeout=1))
        # Back on the main menu: Escape asks again, and Yes still saves.
        session.key("Escape", "Return")
        self.assert_exit(session, 0)
        self.assertEqual(config_files(session), ["default.cfg", "quillvane-doom.cfg"])


class WindowTest(qv_e2e.SessionTestCase):
    def test_the_window_has_the_icon_and_the_title(self):
        session = self.open_session(args=["-game", "strife"])
        self.assert_title(session, "Quillvane Strife Setup ver 3.1.0")
        out = subprocess.run(["xprop", "-id", session.window, "-f", "_NET_WM_ICON", "32c",
                              "_NET_WM_ICON"],
                             capture_output=True, text=True, check=True,
                             env={"DISPLAY": session.xvfb.display, "PATH": os.environ["PATH"]})
        # Width and height first, then 128 x 128 ARGB values.
        values = [int(v) for v in re.findall(r"-?\d+", out.stdout.split("=", 1)[1])]
        # Wine hands the window manager the icon at Windows' own icon size.
        size = values[0]
        if not qv_e2e.WINDOWS:
            self.assertEqual(size, 128)
        self.assertEqual(values[1], size)
        self.assertGreaterEqual(len(values), 2 + size * size)
        argb = [v & 0xFFFFFFFF for v in values[2:2 + size * size]]
        self.assertEqual(argb[0] >> 24, 0, "the corners are transparent")
        self.assertEqual(argb[size // 2 * size + size // 2] >> 24, 255, "the middle is opaque")

    def test_display_settings_are_edited_and_saved(self):
        session = self.open_session(args=["-game", "doom"])
        # "Configure Display": "Full screen" off, then the first size of the
        # corrected list, 320x240; Escape closes the window, Escape and Enter
        # save and leave.
        session.key("Return", "space", "Down", "space", "Escape", "Escape", "Return")
        self.assert_exit(session, 0)
        saved = read_saved(session, "quillvane-doom.cfg")
        read_saved(session, "default.cfg")
        self.assertIn("\nfullscreen                    0\n", saved)
        self.assertIn("\nwindow_width                  320\n", saved)
        self.assertIn("\nwindow_height                 240\n", saved)


class KeySequenceTest(qv_e2e.SessionTestCase):
    SEQUENCE = ["Down", "Right", "Up", "Left", "Down", "Right", "Up", "Left", "z", "x", "Return"]

    def read(self, session, name):
        return read_saved(session, name)

    def test_the_values_reach_the_files_when_saved(self):
        session = self.open_session(args=["-game", "doom"])
        # The sequence, its box closed, then Escape and "  Yes  ".
        session.key(*self.SEQUENCE, "Escape", "Escape", "Return")
        self.assert_exit(session, 0)
        main = self.read(session, "default.cfg")
        extra = self.read(session, "quillvane-doom.cfg")
        # Keys are stored as scan codes: w is 17, s 31.
        self.assertIn("\nkey_up                        17\n", main)
        self.assertIn("\nkey_down                      31\n", main)
        self.assertIn('\nsnd_dmxoption                 "-opl3 -reverse"\n', extra)
        self.assertIn("\nmouseb_prevweapon             4\n", extra)
        self.assertIn("\nnovert                        1\n", extra)
        self.assertIn("\npng_screenshots               1\n", extra)

    def test_leaving_without_saving_keeps_nothing(self):
        session = self.open_session(args=["-game", "doom"])
        session.key(*self.SEQUENCE, "Escape", "Escape", "Down", "Return")
        self.assert_exit(session, 0)
        self.assertEqual(config_files(session), [])


class VideoDriverSession(qv_e2e.Session):
    """A session whose environment may leave SDL_VIDEODRIVER unset."""

    def __init__(self, video_driver_env, **kwargs):
        super().__init__(**kwargs)
        self.video_driver_env = video_driver_env

    def env(self):
        env = super().env()
        if self.video_driver_env is None:
            del env["SDL_VIDEODRIVER"]
        else:
            env["SDL_VIDEODRIVER"] = self.video_driver_env
        return env


class NoDisplaySession(qv_e2e.Session):
    """A session started as from a text console: no display, no driver asked."""

    def env(self):
        env = super().env()
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
        return env


class VideoDriverTest(qv_e2e.SessionTestCase):
    @qv_e2e.linux_only("a Windows desktop session always has its display")
    def test_without_a_display_the_setup_says_so_and_ends(self):
        for args in (["-game", "doom"], []):
            with self.subTest(args=args):
                session = NoDisplaySession(args=args)
                self.addCleanup(session.close)
                session.start()
                # SDL's invisible fallback driver would otherwise wait for
                # keys for ever.
                _, err = self.assert_exit(session, 255)
                self.assertIn("Failed to initialize GUI\nNo display found", err)

    @qv_e2e.linux_only("a Windows desktop session always has its display")
    def test_without_a_display_a_fatal_error_is_only_written(self):
        # No box can be shown: the message on standard error is all, with no
        # complaint after it from a box's helper program that found no display.
        session = NoDisplaySession(args=["-game", "nosuch"])
        self.addCleanup(session.close)
        session.start()
        _, err = self.assert_exit(session, 255)
        self.assertEqual(err, "Invalid parameter - 'nosuch': -game takes one of doom, heretic, "
                              "hexen, strife\n\n")

    def start_with_driver_setting(self, video_driver_env):
        session = VideoDriverSession(video_driver_env, args=["-game", "doom"])
        self.addCleanup(session.close)
        os.makedirs(session.config_dir, exist_ok=True)
        with open(os.path.join(session.config_dir, "quillvane-doom.cfg"), "w") as f:
            f.write('video_driver                  "no-such-driver"\n')
        return session.start()

    def test_the_setting_reaches_sdl_when_the_environment_is_silent(self):
        session = self.start_with_driver_setting(None)
        _, err = self.assert_exit(session, 255)
        self.assertIn("Failed to initialize GUI", err)
        # The reason follows, so the user can see that the setting is at fault.
        self.assertIn("no-such-driver", err.split("Failed to initialize GUI", 1)[1])
        # And where the setting is, and the way around it.
        self.assertIn('The video driver "no-such-driver" was asked for by the video_driver '
                      "setting in %s; SDL_VIDEODRIVER set in the environment overrides it.\n"
                      % qv_e2e.native_path(os.path.join(session.config_dir, "quillvane-doom.cfg")),
                      err)

    def test_the_environment_wins(self):
        session = self.start_with_driver_setting(qv_e2e.VIDEO_DRIVER)
        self.assertIsNotNone(session.wait_window(), session.output())
        session.key("Escape", "Down", "Return")
        self.assert_exit(session, 0)


class SelectGameTest(qv_e2e.SessionTestCase):
    SEVERAL = ["doom2.wad", "heretic.wad", "hexen.wad"]

    def test_closing_without_a_choice_writes_nothing(self):
        session = self.open_session(iwads=self.SEVERAL)
        session.key("Escape")
        out, _ = self.assert_exit(session, 0)
        self.assertEqual(config_files(session), [])
        # The game was never chosen, so no configuration was even read.
        self.assertNotIn("saving config", out)

    def test_the_chosen_game_is_configured(self):
        session = self.open_session(iwads=self.SEVERAL)
        self.assert_title(session, "Quillvane Doom Setup ver 3.1.0")
        # Doom, Heretic, Hexen: the third button.
        session.key("Down", "Down", "Return")
        self.assert_title(session, "Quillvane Hexen Setup ver 3.1.0")
        session.key("Escape", "Return")
        self.assert_exit(session, 0)
        self.assertEqual(config_files(session), ["hexen.cfg", "quillvane-hexen.cfg"])

    def test_a_single_installed_game_is_configured_without_asking(self):
        session = self.open_session(iwads=["strife1.wad"])
        self.assert_title(session, "Quillvane Strife Setup ver 3.1.0")
        session.key("Escape", "Return")
        self.assert_exit(session, 0)
        self.assertEqual(config_files(session), ["quillvane-strife.cfg", "strife.cfg"])

    def test_the_window_lists_exactly_the_installed_games(self):
        # Doom, Hexen and Strife installed, Heretic not: Down walks through
        # exactly those three buttons, in table order, and stops on the last.
        iwads = ["doom2.wad", "hexen.wad", "strife1.wad"]
        for downs, game in ((0, "Doom"), (1, "Hexen"), (2, "Strife"), (3, "Strife")):
            with self.subTest(downs=downs):
                session = self.open_session(iwads=iwads)
                session.key(*["Down"] * downs, "Return")
                self.assert_title(session, "Quillvane %s Setup ver 3.1.0" % game)
                session.key("Escape", "Down", "Return")
                self.assert_exit(session, 0)
                session.close()

    def test_program_name_chooses_the_game(self):
        session = self.open_session(iwads=self.SEVERAL, program_name="quillvane-heretic-setup")
        self.assert_title(session, "Quillvane Heretic Setup ver 3.1.0")

    def test_the_links_made_by_the_build_choose_their_game(self):
        # Links on Linux; on Windows, where a link is no program, starters.
        folder = os.path.dirname(qv_e2e.BINARY)
        for game in ("Doom", "Heretic", "Hexen", "Strife"):
            with self.subTest(game=game):
                name = "quillvane-%s-setup" % game.lower()
                if qv_e2e.WINDOWS:
                    starter = os.path.join(folder, name + ".exe")
                    self.assertTrue(os.path.isfile(starter), starter)
                    session = self.open_session(iwads=self.SEVERAL, program_name=name)
                else:
                    link = os.path.join(folder, name)
                    self.assertTrue(os.path.islink(link), link)
                    session = self.open_session(iwads=self.SEVERAL, binary=link)
                self.assert_title(session, "Quillvane %s Setup ver 3.1.0" % game)
                session.close()


if __name__ == "__main__":
    unittest.main()
