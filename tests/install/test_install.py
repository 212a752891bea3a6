"""The install step into a temporary DESTDIR: the files it puts down, the
desktop's validators on them, and the installed program configuring a game
under Xvfb with a private HOME."""

import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import qv_e2e  # noqa: E402

BUILD = os.environ.get("QV_BINARY_DIR", "")
VERSION = os.environ.get("QV_VERSION", "")
PREFIX = "/usr/local"
GAMES = {"doom": "Doom", "heretic": "Heretic", "hexen": "Hexen", "strife": "Strife"}
# The words a menu search finds each entry by, beside the common ones.
KEYWORDS = {"doom": ["doom", "freedoom", "chex", "hacx"], "heretic": ["heretic"],
            "hexen": ["hexen"], "strife": ["strife"]}
ICON = "share/icons/hicolor/128x128/apps/quillvane-setup.png"
MAN_PAGE = "share/man/man6/quillvane-setup.6.gz"
METAINFO = "share/metainfo/org.quillvane.Setup.metainfo.xml"

# Every file the install puts down, relative to the prefix; links map to their target.
LINKS = {"bin/quillvane-%s-setup" % g: "quillvane-setup" for g in GAMES}
LINKS.update({"share/man/man6/quillvane-%s-setup.6.gz" % g: "quillvane-setup.6.gz"
              for g in GAMES})
DESKTOP = {g: "share/applications/org.quillvane.%sSetup.desktop" % t for g, t in GAMES.items()}
FILES = ["bin/quillvane-setup", ICON, MAN_PAGE, METAINFO,
         "share/doc/quillvane-setup/copyright", "share/doc/quillvane-setup/changelog.gz",
         *DESKTOP.values()]
EXPECTED = sorted(FILES + list(LINKS))

# Tools read in plain ASCII, whatever the user's locale.
PLAIN_ENV = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "MANWIDTH": "80"}


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=120, **kwargs)


def installed_tree(root):
    """Files and links under root, relative to it, with each link's target."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = (os.readlink(path) if os.path.islink(path)
                                                 else None)
    return found


def manual_text(path):
    """The manual page as man renders it, and what man warned about."""
    result = run(["man", "--warnings", "-l", path], env=PLAIN_ENV)
    text = re.sub(r".\x08", "", result.stdout.decode("ascii", errors="replace"))
    return result.returncode, text, result.stderr.decode("ascii", errors="replace")


def section(text, name):
    """The body of one section of a rendered manual page."""
    match = re.search(r"^%s\n(.*?)(?=^[A-Z][A-Z ]+\n)" % re.escape(name), text, re.M | re.S)
    return match.group(1) if match else ""


def option_names(lines):
    return {name for line in lines for name in re.findall(r"(?<![\w-])(--?[a-z]+|@file)", line)}


class InstallTest(qv_e2e.SessionTestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD:
            raise unittest.SkipTest("QV_BINARY_DIR names no build")
        cls.stage = tempfile.mkdtemp(prefix="qv-install-")
        result = run(["cmake", "--install", BUILD, "--prefix", PREFIX],
                     env=dict(os.environ, DESTDIR=cls.stage))
        if result.returncode != 0:
            shutil.rmtree(cls.stage, ignore_errors=True)
            raise AssertionError("install failed:\n%s%s" % (result.stdout.decode(),
                                                           result.stderr.decode()))
        with open(os.path.join(BUILD, "install_manifest.txt"), encoding="utf-8") as f:
            cls.manifest = sorted(f.read().split())
        cls.root = cls.stage + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.stage, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_the_declared_files_are_installed_by_the_usual_layout(self):
        self.assertEqual(self.manifest, [PREFIX + "/" + p for p in EXPECTED])
        tree = installed_tree(self.stage)
        self.assertEqual(sorted(tree), [PREFIX.lstrip("/") + "/" + p for p in EXPECTED])
        for name, target in LINKS.items():
            with self.subTest(link=name):
                self.assertEqual(tree[PREFIX.lstrip("/") + "/" + name], target)
        self.assertTrue(os.access(self.path("bin/quillvane-setup"), os.X_OK))

    def test_the_installed_program_answers_version_and_help(self):
        version = run([self.path("bin/quillvane-setup"), "-version"], env=PLAIN_ENV)
        self.assertEqual((version.returncode, version.stdout),
                         (0, ("Quillvane Setup %s\n" % VERSION).encode()))
        for flag in ("--help", "-help"):
            with self.subTest(flag=flag):
                usage = run([self.path("bin/quillvane-doom-setup"), flag], env=PLAIN_ENV)
                self.assertEqual((usage.returncode, usage.stderr), (0, b""))
                self.assertTrue(usage.stdout.startswith(b"Usage: quillvane-setup "))

    def test_desktop_entries_validate_and_start_their_game(self):
        bin_dir = self.path("bin")
        for game, title in GAMES.items():
            with self.subTest(game=game):
                desktop = self.path(DESKTOP[game])
                result = run(["desktop-file-validate", desktop], env=PLAIN_ENV)
                report = result.stdout.decode() + result.stderr.decode()
                # Not even a hint: with two main categories, menus list the
                # entry twice.
                self.assertEqual((result.returncode, report), (0, ""))

                entry = configparser.ConfigParser(interpolation=None)
                entry.optionxform = str
                entry.read(desktop, encoding="utf-8")
                fields = entry["Desktop Entry"]
                self.assertEqual(fields["Exec"], "quillvane-setup -game " + game)
                self.assertEqual(fields["Terminal"], "false")
                self.assertEqual(fields["Categories"], "Game;")
                self.assertEqual(fields["Keywords"].split(";"),
                                 KEYWORDS[game] + ["setup", "configuration", "options",
                                                   "controls", "multiplayer", ""])
                self.assertIn(title, fields["Name"])
                self.assertIn(title, fields["Comment"])
                self.assertTrue(os.path.isfile(
                    self.path("share/icons/hicolor/128x128/apps/%s.png" % fields["Icon"])))

                # Started as the menu starts it: the command looked up in PATH.
                command = fields["Exec"].split()
                session = self.open_session(binary=shutil.which(command[0], path=bin_dir),
                                            program_name=command[0], args=command[1:])
                self.assert_title(session, "Quillvane %s Setup ver %s" % (title, VERSION))
                session.close()

    def test_the_metainfo_validates_and_names_the_menu_entries(self):
        result = run(["appstreamcli", "validate", "--no-net", "--strict", self.path(METAINFO)],
                     env=PLAIN_ENV)
        self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())
        component = ElementTree.parse(self.path(METAINFO)).getroot()
        launchables = sorted(e.text for e in component.iter("launchable"))
        self.assertEqual(launchables, sorted(os.path.basename(p) for p in DESKTOP.values()))
        self.assertEqual([r.get("version") for r in component.iter("release")][:1], [VERSION])

    def test_the_manual_page_renders_cleanly_and_matches_the_usage(self):
        code, text, warnings = manual_text(self.path(MAN_PAGE))
        self.assertEqual((code, warnings), (0, ""))
        for link in (p for p in LINKS if p.endswith(".6.gz")):
            with self.subTest(link=link):
                self.assertEqual(manual_text(self.path(link))[1], text)

        usage = run([self.path("bin/quillvane-setup"), "--help"], env=PLAIN_ENV).stdout.decode()
        synopsis, _, options = usage.partition("\n\n")
        self.assertEqual(" ".join(synopsis.replace("Usage:", "", 1).split()),
                         " ".join(section(text, "SYNOPSIS").split()))
        usage_options = [re.split(r"\s{2,}", line.strip())[0] for line in options.splitlines()
                         if re.match(r"  [-@]", line)]
        manual_options = [line.strip() for line in section(text, "OPTIONS").splitlines()
                          if re.match(r" {7}[-@]", line)]
        self.assertEqual(option_names(usage_options), option_names(manual_options))
        self.assertEqual(option_names(manual_options), {
            "-game", "-config", "-extraconfig", "-savedir", "-cdrom", "-port", "-preset", "-nogui",
            "-speech",
            "@file", "-response", "-version", "--version", "-help", "--help"})
        for part in ("ENVIRONMENT", "FILES", "DROPPED FILES"):
            self.assertTrue(section(text, part), part)
        # Every status the program ends with, a game that could not start too.
        statuses = " ".join(section(text, "EXIT STATUS").split())
        for status in ("0 when", "1 when a response file does not exist, or when the game "
                       "could not be started", "255 after a fatal error"):
            self.assertIn(status, statuses)

    def test_the_installed_doom_link_configures_doom(self):
        session = self.open_session(binary=self.path("bin/quillvane-doom-setup"))
        self.assert_title(session, "Quillvane Doom Setup ver %s" % VERSION)
        # The menu's icon is the picture the window shows.
        self.assertEqual(qv_e2e.read_png(self.path(ICON)),
                         qv_e2e.window_icon(session.xvfb.display, session.window))
        session.key("Escape", "Return")
        self.assert_exit(session, 0)
        self.assertEqual(sorted(os.listdir(session.config_dir)),
                         ["default.cfg", "music-packs", "quillvane-doom.cfg"])

    def test_the_windows_icon_is_the_same_picture(self):
        # The cross-build cannot draw it, so it is kept made: made again
        # from the menu's icon, it must come out the same, byte for byte.
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        made = os.path.join(self.stage, "quillvane-setup.ico")
        subprocess.run([sys.executable, os.path.join(source, "tools", "make_ico.py"),
                        self.path(ICON), made], check=True)
        with open(made, "rb") as f, \
                open(os.path.join(source, "dist", "windows", "quillvane-setup.ico"), "rb") as kept:
            self.assertEqual(f.read(), kept.read(),
                             "run tools/make_ico.py on the icon to bring the kept one up to date")


if __name__ == "__main__":
    unittest.main()
