"""The sound window of the real binary under Xvfb: settings saved on leaving,
and "Music Packs" handing the music-pack folder to the desktop's opener."""

import os
import stat
import unittest

import qv_e2e


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class SoundSettingsTest(qv_e2e.SessionTestCase):
    def test_changes_reach_the_right_files_on_yes(self):
        session = self.open_session(args=["-game", "doom"])
        session.key("Down", "Return")  # "Configure Sound"
        # The window opens on the device chosen, "Digital sound effects":
        # "Pitch-shifted sounds" below it on.
        session.key("Down", "space")
        # The chip type list below "OPL (Adlib/Soundblaster)": OPL3.
        session.key("Down", "Down", "Down", "Return", "Down", "Return")
        # "Native MIDI", then its Timidity file below the device list.
        session.key("Down", "Down", "space", "Down", "Down", "Return")
        self.assertTrue(session.wait_editing())
        session.xdotool("type", "--window", session.window, "/opt/timidity/eawpats.cfg")
        session.key("Return")
        # Close the window, leave and save.
        session.key("Escape", "Escape", "Return")
        self.assert_exit(session, 0)

        main = read(os.path.join(session.config_dir, "default.cfg"))
        extra = read(os.path.join(session.config_dir, "quillvane-doom.cfg"))
        self.assertIn("\nsnd_musicdevice               8\n", main)
        self.assertIn("\nsnd_sfxdevice                 3\n", main)
        self.assertIn("\nsnd_pitchshift                1\n", extra)
        self.assertIn('\nsnd_dmxoption                 "-opl3"\n', extra)
        self.assertIn('\ntimidity_cfg_path             "/opt/timidity/eawpats.cfg"\n', extra)
        self.assertIn('\nwinmm_midi_device             "Microsoft MIDI Mapper"\n', extra)


class OpenerSession(qv_e2e.Session):
    """A session whose PATH starts with a recording xdg-open."""

    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.bin = os.path.join(self.root, "bin")
        self.record = os.path.join(self.root, "opener-args")
        os.makedirs(self.bin)
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$#\" \"$@\" > '%s.tmp'\nmv '%s.tmp' '%s'\n"
                    % (self.record, self.record, self.record))
        os.chmod(opener, stat.S_IRWXU)

    def env(self):
        env = super().env()
        env["PATH"] = self.bin + os.pathsep + env["PATH"]
        return env


class MusicPacksTest(qv_e2e.SessionTestCase):
    @qv_e2e.linux_only("Windows opens folders with its own shell, not with xdg-open")
    def test_the_opener_gets_the_music_pack_folder(self):
        session = OpenerSession(args=["-game", "doom"])
        self.addCleanup(session.close)
        session.start()
        self.assertIsNotNone(session.wait_window(), session.output())
        session.key("Down", "Return", "m")
        # The opener moves its record into place once it is complete.
        self.assertTrue(session.wait_file(session.record), session.output())
        folder = os.path.join(session.config_dir, "music-packs")
        # The argument count, then the one argument.
        self.assertEqual(read(session.record), "1\n%s\n" % folder)
        self.assertTrue(os.path.isfile(os.path.join(folder, "README.txt")))
        # Still running: Escape closes the window, then leave without saving.
        session.key("Escape", "Escape", "Down", "Return")
        self.assert_exit(session, 0)


if __name__ == "__main__":
    unittest.main()
