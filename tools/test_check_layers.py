"""The layer check itself: it must fire on an upward include, on a circle of
modules inside src/setup and on a D-Bus or COM header outside src/platform,
and stay quiet on a tree that has none of them."""

import os
import tempfile
import unittest

import check_layers


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


class CheckLayersTest(unittest.TestCase):
    def faults(self, files):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            return check_layers.check(root)

    def test_a_tree_in_order_passes(self):
        self.assertEqual(self.faults({
            "base/m_misc.h": "#pragma once\n",
            "setup/mode.h": '#include "base/m_misc.h"\n',
            "setup/mode.cpp": '#include "setup/mode.h"\n',
            "setup/keyboard.cpp": '#include "setup/keyboard.h"\n#include "setup/mode.h"\n',
            "setup/keyboard.h": "#pragma once\n",
            "setup/startup.cpp": '#include "setup/keyboard.h"\n#include "setup/mode.h"\n',
        }), [])

    def test_an_upward_include_fails(self):
        faults = self.faults({"base/m_misc.cpp": '#include "setup/mode.h"\n',
                              "setup/mode.h": "#pragma once\n"})
        self.assertEqual(len(faults), 1)
        self.assertIn("m_misc.cpp:1: base must not include setup/", faults[0])

    def test_a_circle_of_setup_modules_fails_and_is_named(self):
        faults = self.faults({
            "setup/mode.cpp": '#include "setup/mode.h"\n#include "setup/keyboard.h"\n',
            "setup/mode.h": "#pragma once\n",
            "setup/keyboard.cpp": '#include "setup/display.h"\n',
            "setup/display.h": '#include "setup/mode.h"\n',
        })
        self.assertEqual(len(faults), 1)
        self.assertIn("circle: display -> mode -> keyboard -> display", faults[0])

    def test_the_session_bus_and_com_stay_in_platform(self):
        faults = self.faults({
            "platform/platform_filechooser.cpp": "#include <systemd/sd-bus.h>\n#include <shobjidl.h>\n",
            "tallowmere/tui_fileselect.cpp": "#include <systemd/sd-bus.h>\n",
            "setup/sound.cpp": "#include <cstdio>\n#include <shobjidl.h>\n",
        })
        self.assertEqual(len(faults), 2, faults)
        self.assertIn("sound.cpp:2: only platform may include <shobjidl.h>", faults[0])
        self.assertIn("tui_fileselect.cpp:1: only platform may include <systemd/sd-bus.h>",
                      faults[1])


if __name__ == "__main__":
    unittest.main()
