"""The Windows SDL prefix script's reading of apt's source lists (the mirror
it fetches from must be one the machine already uses) and of a source
package's .dsc (the tarball's checksum comes from there)."""

import hashlib
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "scripts"))
import windows_sdl  # noqa: E402

# Any file that exists stands for a keyring.
KEYRING = os.path.abspath(__file__)


class MirrorTest(unittest.TestCase):
    def find(self, one_line="", parts=()):
        with tempfile.TemporaryDirectory() as root:
            list_file = os.path.join(root, "sources.list")
            with open(list_file, "w") as f:
                f.write(one_line)
            os.makedirs(os.path.join(root, "parts"))
            for name, text in parts:
                with open(os.path.join(root, "parts", name), "w") as f:
                    f.write(text)
            return windows_sdl.find_mirror(list_file, os.path.join(root, "parts"))

    def test_the_first_entry_for_the_suites_main_component_is_taken(self):
        cases = [
            ("one-line, with options",
             "# deb http://commented.example/debian bookworm main\n"
             "deb http://security.example/debian-security bookworm-security main\n"
             "deb [arch=amd64 signed-by=/nonexistent.gpg] http://mirror.example/debian/ "
             "bookworm main contrib\n", (), ("http://mirror.example/debian", "")),
            ("deb822, a disabled stanza and another suite first", "",
             [("a.sources", "Types: deb\nURIs: http://off.example/debian\nSuites: bookworm\n"
                            "Components: main\nEnabled: no\n\n"
                            "Types: deb\nURIs: http://other.example/debian\nSuites: trixie\n"
                            "Components: main\n"),
              ("b.sources", "Types: deb deb-src\nURIs: http://deb.example/debian\n"
                            "Suites: bookworm bookworm-updates\nComponents: main\n"
                            "Signed-By: %s\n" % KEYRING)],
             ("http://deb.example/debian", KEYRING)),
            ("a non-free component alone does not count",
             "deb http://nonfree.example/debian bookworm non-free\n", (), None),
            ("files of other kinds are not read", "",
             [("x.list.disabled", "deb http://disabled.example/debian bookworm main\n")], None),
        ]
        for name, one_line, parts, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.find(one_line, parts), expected)


class DscTest(unittest.TestCase):
    def test_the_version_and_the_sha256_sums_are_read(self):
        tarball = b"upstream sources"
        digest = hashlib.sha256(tarball).hexdigest()
        dsc = ("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n\n"
               "Format: 3.0 (quilt)\nSource: libsdl2-net\nVersion: 2.2.0+dfsg-2\n"
               "Checksums-Sha1:\n 0000 10 libsdl2-net_2.2.0+dfsg.orig.tar.xz\n"
               "Checksums-Sha256:\n %s %d libsdl2-net_2.2.0+dfsg.orig.tar.xz\n"
               " 1111 20 libsdl2-net_2.2.0+dfsg-2.debian.tar.xz\n"
               "Files:\n 2222 10 libsdl2-net_2.2.0+dfsg.orig.tar.xz\n\n"
               "-----BEGIN PGP SIGNATURE-----\nVersion: GnuPG v1\n" % (digest, len(tarball)))
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, "x.dsc")
            with open(path, "w") as f:
                f.write(dsc)
            version, sums = windows_sdl.parse_dsc(path)
            tar = os.path.join(root, "t")
            with open(tar, "wb") as f:
                f.write(tarball)
            self.assertEqual(windows_sdl.sha256_of(tar), digest)
        self.assertEqual(version, "2.2.0+dfsg-2")
        self.assertEqual(sums, {"libsdl2-net_2.2.0+dfsg.orig.tar.xz": digest,
                                "libsdl2-net_2.2.0+dfsg-2.debian.tar.xz": "1111"})


if __name__ == "__main__":
    unittest.main()
