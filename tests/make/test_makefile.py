"""What `make run` and `make test` build, read from make's dry run."""

import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("QV_SOURCE_DIR", "")
MAKE = os.environ.get("QV_MAKE", "make")


def planned_commands(target, build_dir, *variables):
    """The commands `make TARGET` would run, one a line, none of them run."""
    result = subprocess.run([MAKE, "-n", "-s", "-C", SOURCE, target, "BUILD_DIR=" + build_dir,
                             "JOBS=3", *variables],
                            capture_output=True, text=True, timeout=30,
                            env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"})
    if result.returncode != 0:
        raise AssertionError("make -n %s failed:\n%s" % (target, result.stderr))
    return [line.strip() for line in result.stdout.splitlines()]


def package_list(name):
    """The packages a list in scripts/ names."""
    with open(os.path.join(SOURCE, "scripts", name)) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


class EntryPointsTest(unittest.TestCase):
    def setUp(self):
        if not SOURCE:
            self.skipTest("QV_SOURCE_DIR names no source tree")
        # Never made: the dry run only names it.
        self.build = os.path.join(tempfile.gettempdir(), "qv-make-dry-run", "build")

    def build_commands(self, commands):
        return [c for c in commands if c.startswith("cmake --build")]

    def test_run_builds_the_program_alone_and_starts_it(self):
        commands = planned_commands("run", self.build, "ARGS=-game hexen")
        self.assertEqual(self.build_commands(commands),
                         ["cmake --build %s -j 3 --target quillvane-setup" % self.build])
        self.assertEqual(commands[-1], "%s/quillvane-setup -game hexen" % self.build)

    def test_test_builds_everything_before_running_the_suite(self):
        commands = planned_commands("test", self.build)
        self.assertEqual(self.build_commands(commands), ["cmake --build %s -j 3" % self.build])
        self.assertIn("ctest", " ".join(commands))
        # The last word is what was skipped, and why.
        self.assertIn("test_summary.py", commands[-2] + commands[-1])

    def test_run_installs_only_what_building_and_running_need(self):
        self.assertIn("./scripts/install-deps.sh run", planned_commands("run", self.build))
        self.assertIn("./scripts/install-deps.sh run test", planned_commands("test", self.build))
        for package in ("libgtest-dev", "clang", "lintian", "libbenchmark-dev"):
            self.assertNotIn(package, package_list("debian-packages-run.txt"))
        # No game data or engine in any list: the tests have stand-ins.
        for name in os.listdir(os.path.join(SOURCE, "scripts")):
            if name.startswith("debian-packages"):
                self.assertNotIn("freedoom", package_list(name), name)


if __name__ == "__main__":
    unittest.main()
