"""The Windows archive: made with CPack from the Windows build, it holds the
program, the per-game starters, the licence and the README, the programs
need no DLL that Windows lacks, and the unpacked program starts under Wine
(in Xvfb, through the end-to-end helper)."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

import pe_resources
import qv_e2e

BUILD = os.environ.get("QV_BINARY_DIR", "")
VERSION = os.environ.get("QV_VERSION", "")
OBJDUMP = os.environ.get("QV_OBJDUMP", "")
GAMES = ("doom", "heretic", "hexen", "strife")
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ICON = os.path.join(SOURCE, "dist", "windows", "quillvane-setup.ico")
# Windows 7, 8, 8.1, and 10 with 11.
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
DESCRIPTIONS = {"quillvane-setup": "Quillvane Setup", "quillvane-doom-setup": "Quillvane Doom Setup",
                "quillvane-heretic-setup": "Quillvane Heretic Setup",
                "quillvane-hexen-setup": "Quillvane Hexen Setup",
                "quillvane-strife-setup": "Quillvane Strife Setup"}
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

    def test_every_program_carries_the_icon_version_and_manifest(self):
        with open(ICON, "rb") as f:
            icon = f.read()
        (count,) = struct.unpack_from("<H", icon, 4)
        icon_images = set()
        for i in range(count):
            size, offset = struct.unpack_from("<II", icon, 6 + 16 * i + 8)
            icon_images.add(icon[offset:offset + size])
        version = tuple(int(part) for part in VERSION.split(".")) + (0,)
        for name, description in DESCRIPTIONS.items():
            with self.subTest(program=name):
                found = pe_resources.resources(os.path.join(self.folder, name + ".exe"))
                # The program's picture, at every size the icon file has.
                groups = pe_resources.of_type(found, pe_resources.RT_GROUP_ICON)
                self.assertEqual(len(groups), 1)
                self.assertEqual(pe_resources.group_icon_sizes(next(iter(groups.values()))),
                                 [16, 32, 64, 128])
                self.assertEqual(set(pe_resources.of_type(found, pe_resources.RT_ICON).values()),
                                 icon_images)
                # The version Explorer shows, from the one the build has.
                (info,) = pe_resources.of_type(found, pe_resources.RT_VERSION).values()
                self.assertEqual(pe_resources.fixed_version(info), version)
                strings = pe_resources.version_strings(info)
                self.assertEqual((strings["ProductName"], strings["ProductVersion"],
                                  strings["FileVersion"], strings["FileDescription"],
                                  strings["OriginalFilename"]),
                                 ("Quillvane Setup", VERSION, VERSION, description, name + ".exe"))
                self.assertIn("The Quillvane developers", strings["LegalCopyright"])
                # The manifest the loader reads: resource 1.
                manifest = pe_resources.of_type(found, pe_resources.RT_MANIFEST)
                self.assertEqual(list(manifest), [1])
                root = ElementTree.fromstring(manifest[1])
                by_tag = {}
                for element in root.iter():
                    by_tag.setdefault(element.tag.split("}")[-1], []).append(element)
                self.assertEqual(by_tag["requestedExecutionLevel"][0].get("level"), "asInvoker")
                self.assertEqual({e.get("Id") for e in by_tag["supportedOS"]}, SUPPORTED_OS)
                self.assertEqual(by_tag["dpiAwareness"][0].text, "PerMonitorV2")
                self.assertEqual(by_tag["dpiAware"][0].text, "true/pm")
                self.assertEqual(by_tag["activeCodePage"][0].text, "UTF-8")
                self.assertEqual(by_tag["longPathAware"][0].text, "true")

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
