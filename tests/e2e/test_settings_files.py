"""The configuration files as users leave them: hand edits, DOS line ends and
options that point at odd places. The real binary under Xvfb."""

import os
import unittest

import qv_e2e


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def setting(text, name):
    """The value written for `name` in a saved file, or None."""
    for line in text.split(b"\n"):
        if line.startswith(name.encode() + b" "):
            return line[len(name) + 1:].strip(b" \r").decode()
    return None


class SettingsFilesTest(qv_e2e.SessionTestCase):
    def save_and_quit(self, session):
        # Escape opens the quit confirmation; Enter presses "  Yes  ".
        session.key("Escape", "Return")
        return self.assert_exit(session, 0)

    def test_one_file_named_for_both_is_refused_and_kept(self):
        session = qv_e2e.Session(args=["-game", "doom", "-nogui"])
        self.addCleanup(session.close)
        same = os.path.join(session.work, "same.cfg")
        original = b"mouse_sensitivity 7\nsfx_volume 3\n"
        write_bytes(same, original)
        session.args += ["-config", same, "-extraconfig", "./same.cfg"]
        session.start()
        self.assertEqual(session.wait_exit(), 255, session.output())
        _, err = session.output()
        self.assertIn("are the same file", err)
        self.assertEqual(read_bytes(same), original)

    def test_a_name_alone_on_its_line_loses_no_other_setting(self):
        session = qv_e2e.Session(args=["-game", "doom"])
        self.addCleanup(session.close)
        extra = os.path.join(session.config_dir, "quillvane-doom.cfg")
        write_bytes(extra, b"aspect_ratio_correct\nsmooth_pixel_scaling 0\n")
        session.start()
        self.assertIsNotNone(session.wait_window(), session.output())
        self.save_and_quit(session)
        saved = read_bytes(extra)
        self.assertEqual(setting(saved, "smooth_pixel_scaling"), "0")
        self.assertEqual(setting(saved, "aspect_ratio_correct"), "1")

    def test_a_file_with_crlf_line_ends_reads_back_unchanged(self):
        # Texts at the reader's 99-character limit, as the Windows build
        # writes them: too long for quotes, so bare; one just fits in quotes.
        macro = '"Hi!" ' + "x" * 93
        path = "C:/Games/" + "p" * 84 + ".cfg"
        self.assertEqual((len(macro), len('"%s"' % path)), (99, 99))
        session = qv_e2e.Session(args=["-game", "doom"])
        self.addCleanup(session.close)
        main = os.path.join(session.config_dir, "default.cfg")
        extra = os.path.join(session.config_dir, "quillvane-doom.cfg")
        write_bytes(main, b"sfx_volume 3\r\nchatmacro0 " + macro.encode() + b"\r\n")
        write_bytes(extra, b'timidity_cfg_path "' + path.encode() + b'"\r\n')
        session.start()
        self.assertIsNotNone(session.wait_window(), session.output())
        self.save_and_quit(session)
        self.assertEqual(setting(read_bytes(main), "chatmacro0"), macro)
        self.assertEqual(setting(read_bytes(main), "sfx_volume"), "3")
        self.assertEqual(setting(read_bytes(extra), "timidity_cfg_path"), '"%s"' % path)


if __name__ == "__main__":
    unittest.main()
