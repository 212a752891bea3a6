"""The Windows archive: made with CPack from the Windows build, it holds the
program, the per-game starters, the licence and the README, the programs
need no DLL that Windows lacks, and the unpacked program starts under Wine
(in Xvfb, through the end-to-end helper)."""

import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import qv_e2e

BUILD = os.environ.get("QV_BINARY_DIR", "")
VERSION = os.environ.get("QV_VERSION", "")
OBJDUMP = os.environ.get("QV_OBJDUMP", "")
GAMES = ("doom", "heretic", "hexen", "strife")
# What every Windows from 7 on has.
SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "imm32.dll", "iphlpapi.dll", "kernel32.dll",
               "msvcrt.dll", "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll",
               "user32.dll", "version.dll", "winmm.dll", "ws2_32.dll"}


class WindowsZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD or not qv_e2e.WINDOWS:
            raise unittest.SkipTest("QV_BINARY_DIR names no Windows build")
        cls.out = tempfile.mkdtemp(prefix="qv-zip-")
        result = subprocess.run(["cpack", "-G", "ZIP", "--config",
                                 os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.out],
                                cwd=BUILD, capture_output=True, timeout=240)
        zips = [n for n in os.listdir(cls.out) if n.endswith(".zip")]
        if result.returncode != 0 or len(zips) != 1:
            shutil.rmtree(cls.out, ignore_errors=True)
            raise AssertionError("cpack failed:\n%s%s" % (result.stdout.decode(),
                                                         result.stderr.decode()))
        cls.zip = os.path.join(cls.out, zips[0])
        cls.top = "quillvane-setup-%s-windows-x64" % VERSION
        with zipfile.ZipFile(cls.zip) as archive:
            cls.names = sorted(archive.namelist())
            archive.extractall(os.path.join(cls.out, "unpacked"))
        cls.folder = os.path.join(cls.out, "unpacked", cls.top)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def test_the_archive_holds_the_programs_and_their_papers(self):
        self.assertEqual(os.path.basename(self.zip), self.top + ".zip")
        files = ["quillvane-setup.exe", "LICENSE.txt", "README.txt"]
        files += ["quillvane-%s-setup.exe" % game for game in GAMES]
        self.assertEqual([n for n in self.names if not n.endswith("/")],
                         sorted("%s/%s" % (self.top, f) for f in files))
        for name in ("LICENSE.txt", "README.txt"):
            with open(os.path.join(self.folder, name), "rb") as f:
                text = f.read()
            # Lines end as Windows' own editors expect.
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name)
        with open(os.path.join(self.folder, "README.txt"), encoding="utf-8") as f:
            readme = f.read()
        self.assertIn("Quillvane Setup %s for Windows" % VERSION, readme)
        for game in GAMES:
            self.assertIn("quillvane-%s-setup.exe" % game, readme)

    def test_the_programs_are_desktop_programs_needing_only_system_dlls(self):
        if not OBJDUMP:
            self.skipTest("QV_OBJDUMP names no objdump for Windows programs")
        for name in ["quillvane-setup.exe"] + ["quillvane-%s-setup.exe" % g for g in GAMES]:
            with self.subTest(program=name):
                path = os.path.join(self.folder, name)
                headers = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True,
                                         check=True).stdout
                self.assertIn("(Windows GUI)", headers)
                dlls = {line.split(":", 1)[1].strip().lower() for line in headers.splitlines()
                        if line.strip().startswith("DLL Name:")}
                self.assertTrue(dlls, "no import table read")
                self.assertLessEqual(dlls, SYSTEM_DLLS)
                # Stripped: the debugging information stays in the build.
                sections = subprocess.run([OBJDUMP, "-h", path], capture_output=True, text=True,
                                          check=True).stdout
                self.assertNotIn(".debug_info", sections)

    def test_the_unpacked_program_and_a_starter_start(self):
        exe = os.path.join(self.folder, "quillvane-setup.exe")
        for program_name, title in ((None, "Doom"), ("quillvane-hexen-setup", "Hexen")):
            with self.subTest(program=program_name or "quillvane-setup"):
                args = ["-game", "doom"] if program_name is None else []
                session = qv_e2e.Session(args=args, binary=exe, program_name=program_name)
                self.addCleanup(session.close)
                session.start()
                self.assertIsNotNone(session.wait_window(), session.output())
                self.assertEqual(session.wait_title("Quillvane %s Setup ver %s" % (title, VERSION)),
                                 "Quillvane %s Setup ver %s" % (title, VERSION))
                # Leave without saving.
                session.key("Escape", "Down", "Return")
                self.assertEqual(session.wait_exit(), 0, session.output())
                session.close()


if __name__ == "__main__":
    unittest.main()
