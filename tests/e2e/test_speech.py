"""The real binary spoken aloud under Xvfb, against the real services: a
speech-dispatcher of the session's own (on Linux started on demand by the
program in the session's runtime folder; for the Windows build under Wine,
started by the test on a port of 127.0.0.1 that SPEECHD_ADDRESS names; its
generic output module runs a command of ours that writes each message it is
asked to say as a line of a file), and on Linux the accessibility bus
launcher on a private session bus, whose screen-reader flag is turned on and
off while the program runs."""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import qv_e2e
import qv_peers

SPEECH_DISPATCHER = shutil.which("speech-dispatcher")
A11Y_LAUNCHER = next((path for path in ("/usr/libexec/at-spi-bus-launcher",
                                        "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                      if os.access(path, os.X_OK)), None)
TITLE = "Quillvane Doom Setup ver 3.1.0"
# "Save parameters and launch DOOM" in the main menu, from the top.
LAUNCH_ROW = 6

SPEECHD_CONF = """LogLevel 3
LogDir "%(log)s"
AudioOutputMethod "libao"
AddModule "written" "sd_generic" "written.conf"
DefaultModule written
"""
# One line per message: no splitting into sentences ('|' is in no text the
# program says), and the text as it came.
MODULE_CONF = """GenericExecuteSynth "printf '%%s\\\\n' \\'$DATA\\' >> '%(spoken)s'"
GenericDelimiters "|"
GenericMaxChunkLength 100000
AddVoice "en" "male1" "written"
GenericLanguage "en" "en" "utf-8"
"""

def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class SpeechDispatcher:
    """speech-dispatcher's configuration in a session's home, and the
    service run from it in the session's runtime folder: started on demand
    by the program (Linux), or by the test on a port of its own (Windows,
    which starts no service on demand)."""

    def __init__(self, session):
        self.session = session
        self.port = free_port() if qv_e2e.WINDOWS else None
        self.spoken = os.path.join(session.root, "spoken.txt")
        config = os.path.join(session.home, ".config", "speech-dispatcher")
        log = os.path.join(session.root, "speechd-log")
        os.makedirs(os.path.join(config, "modules"))
        os.makedirs(log)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF % {"log": log})
        with open(os.path.join(config, "modules", "written.conf"), "w") as f:
            f.write(MODULE_CONF % {"spoken": self.spoken})
        # Sound goes nowhere: libao's null driver.
        with open(os.path.join(session.home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        self.pid_file = os.path.join(session.runtime, "speech-dispatcher", "pid",
                                     "speech-dispatcher.pid")

    def env(self):
        """What the program passes on to a service it starts."""
        if self.port is None:
            return {}
        return {"SPEECHD_ADDRESS": "inet_socket:127.0.0.1:%d" % self.port}

    def lines(self):
        try:
            with open(self.spoken, "rb") as f:
                return [line.decode() for line in f.read().split(b"\n") if line]
        except FileNotFoundError:
            return []

    def wait_last(self, text, timeout=15):
        qv_e2e.wait_until(lambda: self.lines()[-1:] == [text], timeout)
        return (self.lines() or [None])[-1]

    def pid(self):
        try:
            with open(self.pid_file) as f:
                pid = int(f.read().strip() or 0)
            os.kill(pid, 0)
            return pid
        except (OSError, ValueError):
            return None

    def stop(self):
        pid = self.pid()
        if pid is None:
            return
        os.kill(pid, signal.SIGTERM)
        if not qv_e2e.wait_until(lambda: self.pid() is None, 10):
            os.kill(pid, signal.SIGKILL)

    def start(self):
        """As the program does it on Linux ("already running" is fine); on
        its port on Windows."""
        if self.port is None:
            command = [SPEECH_DISPATCHER, "--spawn"]
        else:
            command = [SPEECH_DISPATCHER, "--run-daemon", "--communication-method",
                       "inet_socket", "--port", str(self.port), "--timeout", "0"]
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.session.home,
               "XDG_CONFIG_HOME": os.path.join(self.session.home, ".config"),
               "XDG_CACHE_HOME": os.path.join(self.session.home, ".cache"),
               "XDG_RUNTIME_DIR": self.session.runtime}
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=30)
        if self.port is not None and not qv_e2e.wait_until(self.listening, 15):
            raise RuntimeError("speech-dispatcher did not listen on port %d" % self.port)

    def listening(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), 1):
                return True
        except OSError:
            return False


class SessionBus(qv_e2e.PrivateBus):
    """A session bus of the test's own, with the accessibility bus launcher
    on it (its settings in memory, not in any dconf database)."""

    def __init__(self, folder):
        self.launcher = None
        super().__init__(folder)

    def env(self, home):
        return dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=home,
                    DBUS_SESSION_BUS_ADDRESS=self.address, GSETTINGS_BACKEND="memory")

    def start_launcher(self, home):
        self.launcher = subprocess.Popen([A11Y_LAUNCHER], env=self.env(home),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not qv_e2e.wait_until(lambda: self.screen_reader(home) is not None, 15):
            raise RuntimeError("at-spi-bus-launcher did not answer on the bus")

    def dbus_send(self, home, *args):
        return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                               "/org/a11y/bus"] + list(args), env=self.env(home),
                              capture_output=True, text=True, timeout=30)

    def screen_reader(self, home):
        out = self.dbus_send(home, "org.freedesktop.DBus.Properties.Get",
                             "string:org.a11y.Status", "string:ScreenReaderEnabled")
        if out.returncode != 0:
            return None
        return "true" in out.stdout

    def set_screen_reader(self, home, enabled):
        out = self.dbus_send(home, "org.freedesktop.DBus.Properties.Set",
                             "string:org.a11y.Status", "string:ScreenReaderEnabled",
                             "variant:boolean:" + ("true" if enabled else "false"))
        if out.returncode != 0:
            raise RuntimeError("the launcher refused the flag: " + out.stderr)

    def stop(self):
        qv_e2e.stop_process(self.launcher)
        super().stop()


class SpeechSession(qv_e2e.Session):
    def __init__(self, extra_env=None, **kwargs):
        super().__init__(**kwargs)
        self.extra_env = extra_env or {}

    def env(self):
        env = super().env()
        env.update(self.extra_env)
        return env


def speech_warnings(err):
    return [line for line in err.splitlines() if line.startswith("Speech:")]


class SpeechTest(qv_e2e.SessionTestCase):
    def open_speaking(self, args, extra_env=None, start_service=False, settings=None,
                      engine=False):
        """`settings`: a folder whose configuration files the program finds
        as its own (those a run before saved). `engine`: the stand-in engine
        beside the program, recording what it is given in $HOME/engine."""
        binary = None
        if engine:
            if not qv_e2e.STAND_IN_ENGINE:
                self.skipTest("QV_STAND_IN_ENGINE names no stand-in engine")
            if not qv_e2e.WINDOWS:
                # The engine is looked for beside the program first; Windows
                # sessions run a copy of the program in a folder of their own.
                folder = tempfile.mkdtemp(prefix="qv-e2e-bin-")
                self.addCleanup(shutil.rmtree, folder, True)
                binary = os.path.join(folder, "quillvane-setup")
                shutil.copy2(qv_e2e.BINARY, binary)
                shutil.copy2(qv_e2e.STAND_IN_ENGINE, os.path.join(folder, "quillvane-doom"))
        session = SpeechSession(extra_env, args=args, binary=binary)
        self.addCleanup(session.close)
        if engine:
            if qv_e2e.WINDOWS:
                session.add_program(qv_e2e.STAND_IN_ENGINE, "quillvane-doom.exe")
            os.makedirs(os.path.join(session.home, "engine"))
            session.extra_env["QV_ENGINE_RECORD"] = qv_e2e.native_path(
                os.path.join(session.home, "engine"))
        if settings is not None:
            os.makedirs(session.config_dir, exist_ok=True)
            for name in os.listdir(settings):
                if name.endswith(".cfg"):
                    shutil.copy2(os.path.join(settings, name), session.config_dir)
        service = SpeechDispatcher(session)
        session.extra_env.update(service.env())
        # Stopped after the program, whoever started it.
        self.addCleanup(service.stop)
        if qv_e2e.WINDOWS or start_service:
            service.start()
        session.start()
        if session.wait_window() is None:
            out, err = session.output()
            self.fail("no window appeared\nstdout:\n%s\nstderr:\n%s" % (out, err))
        return session, service

    def hear(self, service, session, key, words, start=False, typed=False):
        """Presses `key` (types it, with `typed`) and waits for the words it
        brings: a line said after the key (so words said twice running are
        heard twice), the whole line or, with `start`, its beginning."""
        before = len(service.lines())
        if typed:
            session.type_text(key)
        else:
            session.key(key)
        matches = (lambda line: line.startswith(words)) if start else (lambda line: line == words)
        qv_e2e.wait_until(lambda: len(service.lines()) > before
                          and matches(service.lines()[-1]), 15)
        heard = service.lines()[before:]
        self.assertTrue(heard and matches(heard[-1]),
                        "after %s: expected %r, heard %r" % (key, words, heard))
        return heard[-1]

    def wait_heard(self, service, condition):
        qv_e2e.wait_until(lambda: condition((service.lines() or [""])[-1]), 15)
        return (service.lines() or [""])[-1]

    def erase_heard(self, service, session, text):
        """Erases a box's `text` from its end, a character at a time, each
        heard before the next (two erased in one turn are said together);
        the first character is said with the empty box after it."""
        for _ in text[1:]:
            before = len(service.lines())
            session.key("BackSpace")
            qv_e2e.wait_until(lambda: len(service.lines()) > before, 15)
        self.hear(service, session, "BackSpace", text[0] + ", blank")

    def hear_steps(self, service, session, steps):
        """(key, words) pairs; (key, words, True) for words heard by their
        beginning."""
        for key, words, *start in steps:
            self.hear(service, session, key, words, start=bool(start and start[0]))

    @unittest.skipIf(SPEECH_DISPATCHER is None, "speech-dispatcher is not installed")
    def test_speech_dispatcher_by_ear_and_after_a_restart(self):
        session, service = self.open_speaking(["-game", "doom", "-speech"])
        first = TITLE + ". Main Menu. Configure Display, button, 1 of 11"
        self.assertEqual(service.wait_last(first), first, "started on demand, it says the title")
        self.assertIsNotNone(service.pid(), "the service runs from the session's runtime folder")
        steps = [
            ("Down", "Configure Sound, button, 2 of 11"),
            ("Up", "Configure Display, button, 1 of 11"),
            ("Return", "Display Configuration. Full screen, check box, checked. Window size, "
                       "9 choices, unavailable while Full screen is checked"),
            ("space", "not checked. Window size, 9 choices, shown"),
            ("Down", "Window size. 320x240, radio button, not selected, 1 of 9"),
            ("F11", "Display Configuration. Window size. 320x240, radio button, not selected, "
                    "1 of 9. Another column with Right"),
            ("F12", "ESC, Close. A, Advanced. ENTER, Select. F1, Help."),
            ("Escape", "Main Menu. Configure Display, button, 1 of 11"),
        ]
        for key, words in steps:
            self.hear(service, session, key, words)
        heard = service.lines()
        self.assertEqual(heard, [first] + [words for _, words in steps], "each once, in order")

        # The service is stopped, and started again: speech comes back.
        service.stop()
        session.key("Down")  # lost: one warning
        service.start()
        back = None
        deadline = time.monotonic() + 20
        while back is None and time.monotonic() < deadline:
            session.key("Down")
            time.sleep(1)
            back = next((line for line in service.lines()[len(heard):]
                         if line.startswith("Speech is back. ")), None)
        self.assertIsNotNone(back, "speech came back: %r" % service.lines()[len(heard):])
        self.assertIn(", button, ", back)
        self.hear(service, session, "Escape", "Exiting setup. Save settings? Yes, button, 1 of 2")
        self.hear(service, session, "Down", "No, button, 2 of 2")
        session.key("Return")
        _, err = self.assert_exit(session, 0)
        warnings = speech_warnings(err)
        self.assertEqual(len(warnings), 2, err)
        self.assertIn("the connection to speech-dispatcher was lost", warnings[0])
        self.assertEqual(warnings[1], "Speech: speech is back.")
        lines = service.lines()
        repeats = [a for a, b in zip(lines, lines[1:]) if a == b]
        self.assertEqual(repeats, [], "nothing said twice: %r" % lines)

    @qv_e2e.linux_only("the accessibility bus is Linux's; Windows' screen-reader flag is the "
                       "system's own setting, which a test must not change")
    @unittest.skipIf(SPEECH_DISPATCHER is None or A11Y_LAUNCHER is None,
                     "speech-dispatcher or at-spi2-core is not installed")
    def test_screen_reader_turned_on_and_off_while_running(self):
        scratch = tempfile.mkdtemp(prefix="qv-a11y-")
        self.addCleanup(shutil.rmtree, scratch, True)
        bus = SessionBus(scratch)
        self.addCleanup(bus.stop)
        home = os.path.join(scratch, "home")
        os.makedirs(home)
        bus.start_launcher(home)
        self.assertFalse(bus.screen_reader(home))
        session, service = self.open_speaking(
            ["-game", "doom"], {"DBUS_SESSION_BUS_ADDRESS": bus.address})
        session.key("Down")
        time.sleep(1)
        self.assertEqual(service.lines(), [], "no screen reader: silent")
        self.assertIsNone(service.pid(), "and the service is not even started")

        bus.set_screen_reader(home, True)
        self.assertTrue(bus.screen_reader(home))
        # The first words after it: the next key's. The program hears of the
        # change and starts the service in its own time (slow on a loaded
        # machine), so keys go on until something is said.
        words = None
        deadline = time.monotonic() + qv_e2e.DEADLINE
        while time.monotonic() < deadline:
            for key, expected in (("Up", "Configure Display, button, 1 of 11"),
                                  ("Down", "Configure Sound, button, 2 of 11")):
                session.key(key)
                words = service.wait_last(expected, 5)
                if words == expected:
                    break
            if words is not None:
                break
        self.assertIn(words, ("Configure Display, button, 1 of 11",
                              "Configure Sound, button, 2 of 11"),
                      "the screen reader came on: speech started without -speech")
        self.hear(service, session, "Return",
                  "Display Configuration. Full screen, check box, checked. Window size, "
                  "9 choices, unavailable while Full screen is checked")

        bus.set_screen_reader(home, False)
        heard = service.lines()
        # Silence cannot be awaited: give the change a generous moment.
        time.sleep(3)
        session.key("Down")
        time.sleep(1.5)
        self.assertEqual(service.lines(), heard, "the screen reader went off: speech stopped")
        session.key("Escape", "Escape", "Down", "Return")
        _, err = self.assert_exit(session, 0)
        self.assertEqual(speech_warnings(err), [])

    @unittest.skipIf(SPEECH_DISPATCHER is None, "speech-dispatcher is not installed")
    def test_a_failed_launch_and_leaving_are_said_before_the_program_goes(self):
        # No engine beside the build's program, and none on PATH (so the
        # service, not found there either, is started by the test).
        session, service = self.open_speaking(["-game", "doom", "-speech", "-nogui"],
                                              {"PATH": "/nonexistent"}, start_service=True)
        first = TITLE + ". Main Menu. Configure Display, button, 1 of 11"
        self.assertEqual(service.wait_last(first), first)
        session.key(*["Down"] * LAUNCH_ROW, "Return")
        self.assert_exit(session, 1)
        # Handed over before the program ended; the service may write it
        # down a moment later.
        qv_e2e.wait_until(lambda: any(line.startswith("Failed to start the game. ")
                                      for line in service.lines()), 15)
        lines = service.lines()
        self.assertIn("Settings saved. Starting Doom.", lines)
        failed = [line for line in lines if line.startswith("Failed to start the game. ")]
        self.assertEqual(len(failed), 1, lines)
        self.assertIn("The game could not be started: quillvane-doom", failed[0])

        session, service = self.open_speaking(["-game", "doom", "-speech"])
        self.assertEqual(service.wait_last(first), first)
        self.hear(service, session, "Escape", "Exiting setup. Save settings? Yes, button, 1 of 2")
        self.hear(service, session, "Down", "No, button, 2 of 2")
        session.key("Return")
        self.assert_exit(session, 0)
        self.assertEqual(service.wait_last("Leaving setup without saving."),
                         "Leaving setup without saving.")

    @unittest.skipIf(SPEECH_DISPATCHER is None, "speech-dispatcher is not installed")
    def test_everyday_tasks_by_ear(self):
        # A setting changed and saved in the display window.
        session, service = self.open_speaking(["-game", "doom", "-speech"])
        first = TITLE + ". Main Menu. Configure Display, button, 1 of 11"
        self.assertEqual(service.wait_last(first), first)
        self.hear_steps(service, session, [
            ("Return", "Display Configuration. Full screen, check box, checked. Window size, "
                       "9 choices, unavailable while Full screen is checked"),
            ("space", "not checked. Window size, 9 choices, shown"),
            ("Escape", "Main Menu. Configure Display, button, 1 of 11"),
            ("Escape", "Exiting setup. Save settings? Yes, button, 1 of 2"),
        ])
        session.key("Return")
        self.assert_exit(session, 0)
        self.assertEqual(service.wait_last("Settings saved. Leaving setup."),
                         "Settings saved. Leaving setup.")
        saved = session.config_dir

        # Opened again on what was saved: a key bound, with its clash told, and
        # the player name typed; then left without saving.
        session, service = self.open_speaking(["-game", "doom", "-speech"], settings=saved)
        self.assertEqual(service.wait_last(first), first)
        self.hear_steps(service, session, [
            ("Return", "Display Configuration. Full screen, check box, not checked"),
            ("Escape", "Main Menu. Configure Display, button, 1 of 11"),
            ("Down", "Configure Sound, button, 2 of 11"),
            ("Down", "Configure Keyboard, button, 3 of 11"),
            ("Return", "Keyboard configuration. Movement. Move Forward, key, UP, 1 of 10. "
                       "Another column with Right"),
            ("Return", "Press the new key... Escape cancels. F11 and F12 stay speech keys."),
            ("F11", "Press the new key..."),
            ("F12", "ESC, Close."),
            ("w", "Move Forward, key, W, 1 of 10"),
            ("Down", "Move Backward, key, DOWN, 3 of 10"),
            ("Return", "Press the new key... Escape cancels. F11 and F12 stay speech keys."),
            ("w", "Move Backward, key, W, 3 of 10. W taken from Move Forward, now none."),
            ("F12", "ESC, Close. T, Test. ENTER, Select. F1, Help."),
            ("Escape", "Main Menu. Configure Keyboard, button, 3 of 11"),
        ])
        session.key(*["Down"] * 6)
        self.hear(service, session, "Down", "Multiplayer Configuration, button, 10 of 11")
        # The name is made up at the first start: heard, then erased to its start.
        # The window's own words, not the button's heard before Return.
        session.key("Return")
        opened = self.wait_heard(
            service, lambda words: words.startswith("Multiplayer Configuration. "))
        self.assertTrue(opened.startswith("Multiplayer Configuration. Player name, text, "),
                        opened)
        name = opened.split("Player name, text, ")[1]
        self.hear(service, session, "Return", "Editing, " + name)
        self.erase_heard(service, session, name)
        # A letter at a time, each heard before the next, as a listener types:
        # two letters read in one turn are said together.
        for letter in "zed":
            session.type_text(letter)
            self.assertEqual(service.wait_last(letter), letter)
        self.hear(service, session, "Return", "Done, zed")
        self.hear_steps(service, session, [
            ("Escape", "Main Menu. Multiplayer Configuration, button, 10 of 11"),
            ("Escape", "Exiting setup. Save settings? Yes, button, 1 of 2"),
            ("Down", "No, button, 2 of 2"),
        ])
        session.key("Return")
        self.assert_exit(session, 0)
        self.assertEqual(service.wait_last("Leaving setup without saving."),
                         "Leaving setup without saving.")

    @unittest.skipIf(SPEECH_DISPATCHER is None, "speech-dispatcher is not installed")
    def test_a_setting_in_each_window_the_browser_and_a_network_game_by_ear(self):
        # A master server listing one game server, both on this machine, and
        # the stand-in engine beside the program.
        peers = qv_peers.Servers([qv_peers.server_info("Over here", players=1)])
        self.addCleanup(peers.__exit__)
        session, service = self.open_speaking(
            ["-game", "doom", "-speech"], {"QUILLVANE_MASTER_SERVER": peers.master.address},
            engine=True)
        first = TITLE + ". Main Menu. Configure Display, button, 1 of 11"
        self.assertEqual(service.wait_last(first), first)
        # Unavailable while Full screen is on: the group is said with the
        # check box that governs it.
        unavailable = "Window size, 9 choices, unavailable while Full screen is checked"
        # Each choice of the music device tells what it leaves out.
        self.hear_steps(service, session, [
            # Sound: a check box, then the drop-down opened with its count.
            ("Down", "Configure Sound, button, 2 of 11"),
            ("Return", "Sound configuration. Sound effects. Digital sound effects, radio button, "
                       "selected, 3 of 3"),
            ("Down", "Pitch-shifted sounds, check box, not checked"),
            ("space", "checked"),
            ("Down", "Music. Disabled, radio button, not selected, 1 of 4.", True),
            ("Down", "OPL (Adlib/Soundblaster), radio button, selected, 2 of 4.", True),
            ("Down", "Chip type, list, OPL2"),
            ("Return", "Chip type, list, open, 2 items. OPL2, 1 of 2"),
            ("Down", "OPL3, 2 of 2"),
            ("Return", "Chip type, list, OPL3"),
            ("Escape", "Main Menu. Configure Sound, button, 2 of 11"),
            # Display: the group Full screen hides is found, then shown.
            ("Up", "Configure Display, button, 1 of 11"),
            ("Return", "Display Configuration. Full screen, check box, checked. " + unavailable),
            ("Down", "End of list"),
            ("F11", "Display Configuration. Full screen, check box, checked. " + unavailable),
            ("space", "not checked. Window size, 9 choices, shown"),
            ("Down", "Window size. 320x240, radio button, not selected, 1 of 9"),
            ("Down", "800x600, radio button, selected, 4 of 9"),
            ("Right", "960x720, radio button, not selected, 5 of 9"),
            ("space", "selected"),
            ("Escape", "Main Menu. Configure Display, button, 1 of 11"),
            # Keyboard: the second column announced, a mark said as a word.
            ("Down", "Configure Sound, button, 2 of 11"),
            ("Down", "Configure Keyboard, button, 3 of 11"),
            ("Return", "Keyboard configuration. Movement. Move Forward, key, UP, 1 of 10. "
                       "Another column with Right"),
            ("Right", "Strafe Left, key, comma, 2 of 10"),
            ("Return", "Press the new key... Escape cancels. F11 and F12 stay speech keys."),
            ("slash", "Strafe Left, key, slash, 2 of 10"),
            ("Escape", "Main Menu. Configure Keyboard, button, 3 of 11"),
            # Mouse: a check box, and the button prompt says how to leave it.
            ("Down", "Configure Mouse, button, 4 of 11"),
            ("Return", "Mouse configuration. Enable mouse, check box, checked, 1 of 4"),
            ("Down", "Allow vertical mouse movement, check box, checked, 2 of 4"),
            ("space", "not checked"),
            ("Down", "Grab mouse in windowed mode, check box, checked, 3 of 4"),
            ("Down", 'Double click acts as "use", check box, checked, 4 of 4'),
            ("Down", "Mouse motion. Speed, number, 5"),
            ("Down", "Acceleration, number, 2.0"),
            ("Down", "Acceleration threshold, number, 10"),
            ("Down", "Buttons. Fire/Attack, mouse button, LEFT, 1 of 2"),
            ("Return", "Press the new mouse button... Escape cancels."),
            ("F11", "Press the new mouse button..."),
            ("F12", "ESC, Close."),
            ("Escape", "Fire/Attack, mouse button, LEFT, 1 of 2"),
            ("Escape", "Main Menu. Configure Mouse, button, 4 of 11"),
            # Gamepad: with no controller, its analog settings.
            ("Down", "Configure Gamepad/Joystick, button, 5 of 11"),
            ("Return", "Gamepad/Joystick configuration. Controller, button, None set, 1 of 2"),
            ("Down", "Axes. Forward/backward, axis, AXIS #1, 1 of 3"),
            ("Down", "Turn left/right, axis, AXIS #0, 2 of 3"),
            ("Down", "Strafe left/right, axis, (none), 3 of 3"),
            ("Down", "Analog settings, button, 2 of 2"),
            ("Return", "Analog Settings. Use analog controls, check box, not checked"),
            ("space", "checked"),
            ("Escape", "Gamepad/Joystick configuration. Analog settings, button, 2 of 2"),
            ("Escape", "Main Menu. Configure Gamepad/Joystick, button, 5 of 11"),
        ])

        # Multiplayer Configuration: the player name erased to its start and
        # typed one character at a time until the box is full.
        for words in ("Compatibility, button, 6 of 11", "Save parameters and launch DOOM, "
                      "button, 7 of 11", "Start a Network Game, button, 8 of 11",
                      "Join a Network Game, button, 9 of 11",
                      "Multiplayer Configuration, button, 10 of 11"):
            self.hear(service, session, "Down", words)
        opened = self.hear(service, session, "Return",
                           "Multiplayer Configuration. Player name, text, ", start=True)
        name = opened.split("Player name, text, ")[1]
        self.hear(service, session, "Return", "Editing, " + name)
        self.erase_heard(service, session, name)
        # 25 characters, the box's size; marks and the blank said as words.
        typed = "zed, who plays by ear 2.0"
        spoken = {",": "comma", ".": "period", " ": "space"}
        for i, char in enumerate(typed):
            words = spoken.get(char, char) + (", full" if i == len(typed) - 1 else "")
            self.hear(service, session, char, words, typed=True)
        self.hear_steps(service, session, [
            # Nothing more goes in, and that is said.
            ("x", "Full"),
            # The cursor walked to the start and the end, said as it goes.
            ("Home", "Start"),
            ("Right", typed[1]),
            ("Left", typed[0]),
            ("Left", "Start"),
            ("End", "End"),
            ("Left", spoken.get(typed[-1], typed[-1])),
            ("Return", "Done, " + typed),
            ("Escape", "Main Menu. Multiplayer Configuration, button, 10 of 11"),
            # The browser: its title first, with the hints in words, then
            # what its search finds, queued after it rather than cutting it.
            ("Up", "Join a Network Game, button, 9 of 11"),
            ("Return", "Join multiplayer game. Game. Doom. Server. Connect to address, text, "
                       "empty"),
            ("Down", "Find server on Internet..., button, 1 of 3"),
        ])
        before = len(service.lines())
        session.key("Return")
        server = peers.servers[0].address
        # Its count may come with it or in words of its own after it.
        found = lambda: [words for words in service.lines()[before:]  # noqa: E731
                         if words.startswith(server + ", ")]
        qv_e2e.wait_until(found, 15)
        heard = service.lines()[before:]
        self.assertTrue(heard and heard[0].startswith(
            "Find Internet server. Enter, join. F2, favourite. Type to filter. F3, sort. "),
            heard)
        self.assertTrue(found() and found()[0].startswith(server + ", 1 of 4 players, Doom II, "),
                        heard)
        self.assertEqual([words for words in heard if words.startswith("Find Internet")],
                         heard[:1], "the title once, before all else")
        self.assertFalse([words for words in heard if "Querying 0 of 0" in words], heard)

        # A network game started with a skill and a level of its own, after
        # a look at the named slots of Add WADs.
        self.hear_steps(service, session, [
            ("Escape", "Join multiplayer game. Find server on Internet..., button, 1 of 3"),
            ("Escape", "Main Menu. Join a Network Game, button, 9 of 11"),
            ("Up", "Start a Network Game, button, 8 of 11"),
            ("Return", "Start multiplayer game. Game. Doom. Skill, list, Hurt me plenty."),
            ("Return", "Skill, list, open, 5 items. Hurt me plenty., 3 of 5"),
            ("Down", "Ultra-Violence., 4 of 5"),
            ("Return", "Skill, list, Ultra-Violence."),
            ("Down", "Level warp, button, E1M1, 1 of 2"),
            ("Return", "Select level. E1M1, button, 1 of 27. Another column with Right"),
            ("Right", "E2M1, button, 2 of 27"),
            ("Down", "E2M2, button, 5 of 27"),
            ("Return", "Start multiplayer game. Level warp, button, E2M2, 1 of 2"),
            ("w", "Add WADs. WAD 1 of 10, file, empty"),
            ("Down", "WAD 2 of 10, file, empty"),
            ("Down", "WAD 3 of 10, file, empty"),
            ("Escape", "Start multiplayer game. Level warp, button, E2M2, 1 of 2"),
        ])
        session.key("F10")
        self.assert_exit(session, 0)
        self.assertEqual(service.wait_last("Settings saved. Starting Doom."),
                         "Settings saved. Starting Doom.")
        with open(os.path.join(session.home, "engine", "response"), encoding="utf-8") as f:
            response = qv_e2e.text_lines(f.read()).split("\n")
        for line in ("-skill 4", "-warp 2 2", "-server"):
            self.assertIn(line, response)

        # Every change reached the saved files.
        saved = ""
        for name in ("default.cfg", "quillvane-doom.cfg"):
            with open(os.path.join(session.config_dir, name), encoding="utf-8") as f:
                saved += qv_e2e.text_lines(f.read())
        for variable, value in (("snd_pitchshift", "1"), ("snd_dmxoption", '"-opl3"'),
                                ("fullscreen", "0"), ("window_width", "960"),
                                ("window_height", "720"), ("key_strafeleft", "53"),
                                ("novert", "1"), ("use_analog", "1"),
                                ("player_name", '"%s"' % typed)):
            self.assertRegex(saved, r"(?m)^%s +%s$" % (variable, re.escape(value)))

    def test_no_service_gives_one_warning_and_the_program_goes_on(self):
        # A port nothing listens on.
        session = SpeechSession({"SPEECHD_ADDRESS": "inet_socket:127.0.0.1:%d" % free_port(),
                                 "QUILLVANE_SPEECH": "1"}, args=["-game", "doom"])
        self.addCleanup(session.close)
        session.start()
        self.assertIsNotNone(session.wait_window())
        session.key("Down", "Up", "Return", "space", "Escape", "Escape", "Down", "Return")
        _, err = self.assert_exit(session, 0)
        warnings = speech_warnings(err)
        self.assertEqual(len(warnings), 1, err)
        self.assertIn("speech-dispatcher could not be reached", warnings[0])


if __name__ == "__main__":
    unittest.main()
