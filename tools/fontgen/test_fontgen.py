"""fontgen's input: a missing or malformed Unifont file ends with a message
saying what to do, never with a traceback."""

import os
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontgen  # noqa: E402


class LoadUnifontTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="qv-fontgen-")
        self.addCleanup(self.dir.cleanup)

    def file(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_reads_half_width_glyphs_and_skips_wide_ones(self):
        path = self.file("ok.hex", b"0041:" + b"00" * 15 + b"81\n" + b"4E00:" + b"00" * 32 + b"\n")
        glyphs = fontgen.load_unifont(path)
        self.assertEqual(list(glyphs), [0x41])
        self.assertEqual(glyphs[0x41][15], [1, 0, 0, 0, 0, 0, 0, 1])

    def test_bad_input_names_the_fault(self):
        missing = os.path.join(self.dir.name, "missing.hex")
        cases = [
            # (path, the default path, expected message part)
            (missing, missing, "install the Debian package unifont"),
            (missing, fontgen.UNIFONT_DEFAULT, "not found: check the --unifont path"),
            (self.file("bad.hex", b"0041:" + b"0g" * 16 + b"\n"), None, "bad.hex:1: not a Unifont"),
            (self.file("binary.hex", b"\xff\xfe\x00"), None, "cannot read"),
            (self.file("empty.hex", b""), None, "holds no Unifont glyphs"),
            (self.dir.name, None, "cannot read"),
        ]
        for path, default, expected in cases:
            with self.subTest(path=path, default=default):
                with mock.patch.object(fontgen, "UNIFONT_DEFAULT", default or fontgen.UNIFONT_DEFAULT):
                    with self.assertRaises(SystemExit) as caught:
                        fontgen.load_unifont(path)
                self.assertIn(expected, str(caught.exception.code))


if __name__ == "__main__":
    unittest.main()
