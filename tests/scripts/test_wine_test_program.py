"""The test suites' runner under Wine: a program that Wine ended before it
wrote anything is said as such and started once more; any other end, with
or without output, is the test's own and is handed back as it is. A Python
program stands in for Wine here, as the runner only runs the command it is
given."""

import os
import subprocess
import sys
import tempfile
import unittest

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "wine-test-program.sh")

# Run as `python3 FAKE STATE STEPS`: each start takes the next of its steps
# ("silent N": no output, status N; "say N": a line on standard output,
# "warn N": one on standard error, then status N).
FAKE = """
import sys
state, steps = sys.argv[1], sys.argv[2].split(",")
with open(state, "a+") as f:
    f.seek(0)
    n = len(f.read())
    f.write("x")
kind, status = steps[min(n, len(steps) - 1)].split()
if kind == "say":
    print("Running main()")
elif kind == "warn":
    print("a word from Wine", file=sys.stderr)
sys.exit(int(status))
"""


class WineTestProgramTest(unittest.TestCase):
    def run_steps(self, steps):
        with tempfile.TemporaryDirectory() as folder:
            fake = os.path.join(folder, "fake_wine.py")
            with open(fake, "w") as f:
                f.write(FAKE)
            state = os.path.join(folder, "state")
            log = os.path.join(folder, "starts.log")
            env = {**os.environ, "QV_WINE_START_LOG": log, "TMPDIR": folder}
            result = subprocess.run(["sh", RUNNER, sys.executable, fake, state, steps],
                                    capture_output=True, text=True, env=env, timeout=60)
            starts = len(open(state).read()) if os.path.exists(state) else 0
            logged = open(log).read() if os.path.exists(log) else ""
            left = sorted(n for n in os.listdir(folder) if n.startswith("qv-wine-test"))
            return result, starts, logged, left

    def test_what_a_started_program_does_is_handed_back_as_it_is(self):
        for steps, status, out, err in (("say 0", 0, "Running main()\n", ""),
                                        ("say 3", 3, "Running main()\n", ""),
                                        ("warn 4", 4, "", "a word from Wine\n"),
                                        ("silent 0", 0, "", "")):
            with self.subTest(steps=steps):
                result, starts, logged, left = self.run_steps(steps)
                self.assertEqual((result.returncode, starts, logged, left), (status, 1, "", []))
                # Each stream stays apart: the test list is read from one.
                self.assertEqual((result.stdout, result.stderr), (out, err))

    def test_a_program_wine_did_not_start_is_said_and_started_once_more(self):
        result, starts, logged, _ = self.run_steps("silent 5,say 0")
        self.assertEqual((result.returncode, starts), (0, 2))
        self.assertEqual(result.stdout, "Running main()\n")
        self.assertIn("with status 5 before it wrote anything (start 1 of 2)", result.stderr)
        self.assertEqual(logged.count("\n"), 1)

        result, starts, logged, left = self.run_steps("silent 5,silent 7,say 0")
        self.assertEqual((result.returncode, starts, left), (7, 2, []))
        self.assertIn("(start 2 of 2)", result.stderr)
        self.assertEqual(logged.count("\n"), 2)


if __name__ == "__main__":
    unittest.main()
