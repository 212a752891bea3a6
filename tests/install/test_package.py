"""The Debian package: built with CPack into a temporary folder, it holds the
files the install step puts down, under /usr, depends on the shared libraries
the program links, and lintian finds no error in it."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from test_install import BUILD, EXPECTED, LINKS, PLAIN_ENV, VERSION


def run(args, extra_env=None, **kwargs):
    env = dict(PLAIN_ENV, **(extra_env or {}))
    return subprocess.run(args, capture_output=True, timeout=240, env=env, **kwargs)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD:
            raise unittest.SkipTest("QV_BINARY_DIR names no build")
        cls.out = tempfile.mkdtemp(prefix="qv-package-")
        result = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                      "-B", cls.out], cwd=BUILD)
        packages = [n for n in os.listdir(cls.out) if n.endswith(".deb")]
        if result.returncode != 0 or len(packages) != 1:
            shutil.rmtree(cls.out, ignore_errors=True)
            raise AssertionError("cpack failed:\n%s%s" % (result.stdout.decode(),
                                                         result.stderr.decode()))
        cls.deb = os.path.join(cls.out, packages[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.decode().strip()

    def test_the_package_holds_the_installed_files_under_usr(self):
        self.assertEqual(os.path.basename(self.deb), "quillvane-setup_%s_%s.deb" % (
            VERSION, run(["dpkg", "--print-architecture"]).stdout.decode().strip()))
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.decode().splitlines()
        entries = {}
        for line in listing:
            # "perms owner size date time ./path[ -> target]"
            path = line.split(None, 5)[5]
            path, _, target = path.partition(" -> ")
            if not line.startswith("d"):
                entries[path[len("./usr/"):]] = target or None
        self.assertEqual(sorted(entries), EXPECTED)
        for name, target in LINKS.items():
            self.assertEqual(entries[name], target, name)

    def test_the_package_depends_on_the_libraries_the_program_links(self):
        depends = self.field("Depends")
        for library in ("libc6", "libsdl2-2.0-0", "libstdc++6", "libsystemd0"):
            self.assertRegex(depends, r"(^|, )%s( \(>= [^)]+\))?(,|$)" % re.escape(library))
        # The speech service itself is the player's choice.
        self.assertIn("speech-dispatcher", self.field("Suggests"))
        self.assertEqual(self.field("Package"), "quillvane-setup")
        self.assertEqual(self.field("Version"), VERSION)

    def test_lintian_finds_no_error(self):
        # lintian leaves scratch files in its TMPDIR: keep them in our folder.
        scratch = os.path.join(self.out, "lintian-tmp")
        os.mkdir(scratch)
        result = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", self.deb],
                     extra_env={"TMPDIR": scratch, "HOME": scratch})
        report = result.stdout.decode() + result.stderr.decode()
        self.assertEqual(result.returncode, 0, report)
        self.assertNotRegex(report, r"(?m)^E: ", report)
        # Warnings are allowed but shown in the test's log.
        print("\nlintian:", report.strip() or "no tags", flush=True)


if __name__ == "__main__":
    unittest.main()
