"""Command-line behaviour of the real binary that needs no window."""

import os
import subprocess
import tempfile
import unittest

import qv_e2e


class VersionTest(unittest.TestCase):
    def run_setup(self, *args):
        with tempfile.TemporaryDirectory() as home:
            env = {"PATH": os.environ["PATH"], "HOME": home, "XDG_DATA_HOME": home,
                   "SDL_VIDEODRIVER": "offscreen", **qv_e2e.wine_env()}
            result = subprocess.run(qv_e2e.command(*args), cwd=home, env=env,
                                    capture_output=True, text=True, timeout=qv_e2e.DEADLINE)
            # The Windows C runtime writes its text streams with CRLF.
            result.stdout = qv_e2e.text_lines(result.stdout)
            result.stderr = qv_e2e.text_lines(result.stderr)
            return result

    def test_version_flags_print_the_version_and_exit_zero(self):
        for args in (["-VERSION"], ["x", "--version"]):
            with self.subTest(args=args):
                result = self.run_setup(*args)
                self.assertEqual(result.returncode, 0)
                # The setup's name, not the engine's.
                self.assertEqual(result.stdout, "Quillvane Setup 3.1.0\n")

    def test_help_flags_print_the_usage_and_exit_zero(self):
        for args in (["--help"], ["-HELP"], ["-game", "doom", "-help"]):
            with self.subTest(args=args):
                result = self.run_setup(*args)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertTrue(result.stdout.startswith("Usage: quillvane-setup "), result.stdout)
                self.assertIn("\n  -extraconfig file ", result.stdout)

    def test_missing_response_file_exits_with_status_one(self):
        for args, message in (
                (["@does-not-exist.rsp"], "does-not-exist.rsp: No such file or directory"),
                (["@"], "No file name was given.")):
            with self.subTest(args=args):
                result = self.run_setup("-nogui", *args)
                self.assertEqual(result.returncode, 1)
                # Named, with the reason, on a line of its own on standard error.
                self.assertTrue(result.stderr.endswith(
                    "\nNo such response file! " + message + "\n\n"), result.stderr)
                self.assertEqual(result.stdout, "")

    def test_bad_parameters_are_refused_with_what_would_do(self):
        cases = (
            (["-game", "Hexe"], "Invalid parameter - 'Hexe': -game takes one of doom, heretic, "
                                "hexen, strife\n"),
            (["-game", "doom", "-port", "99999"],
             "Invalid parameter - '-port 99999': UDP ports are numbered from 1 to 65535\n"),
            (["-game", "doom", "-port", "0"],
             "Invalid parameter - '-port 0': UDP ports are numbered from 1 to 65535\n"),
            (["-game"], "Invalid parameter - '-game' is given without its value: it takes a "
                        "game: one of doom, heretic, hexen, strife\n"),
            (["-game", "doom", "-port"], "Invalid parameter - '-port' is given without its "
                                         "value: it takes a UDP port from 1 to 65535\n"),
            (["-game", "doom", "-config"], "Invalid parameter - '-config' is given without its "
                                           "value: it takes a file name\n"),
        )
        for args, message in cases:
            with self.subTest(args=args):
                result = self.run_setup("-nogui", *args)
                self.assertEqual(result.returncode, 255)
                self.assertTrue(result.stderr.startswith(message), result.stderr)


if __name__ == "__main__":
    unittest.main()
