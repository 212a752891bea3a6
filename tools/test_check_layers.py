"""The layer check itself: it must fire on an upward include, on a circle of
files inside any library, on an SDL header outside its places and on a
D-Bus, COM or Win32 header outside src/platform, and stay quiet on a tree
that has none of them."""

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

    def test_a_circle_of_files_fails_in_any_library_and_is_named(self):
        faults = self.faults({
            "setup/mode.cpp": '#include "setup/mode.h"\n#include "setup/keyboard.h"\n',
            "setup/mode.h": "#pragma once\n",
            "setup/keyboard.cpp": '#include "setup/display.h"\n',
            "setup/display.h": '#include "setup/mode.h"\n',
            # The lowest room's circle of errors, command line and files.
            "base/i_system.cpp": '#include "base/m_argv.h"\n',
            "base/m_argv.h": "#pragma once\n",
            "base/m_argv.cpp": '#include "base/m_misc.h"\n',
            "base/m_misc.cpp": '#include "base/i_system.h"\n',
        })
        self.assertEqual(len(faults), 2, faults)
        self.assertIn("base: its files include one another in a circle: "
                      "i_system -> m_argv -> m_misc -> i_system", faults[0])
        self.assertIn("setup: its files include one another in a circle: "
                      "display -> mode -> keyboard -> display", faults[1])

    def test_sdl_stays_in_the_screen_input_platform_and_entry(self):
        faults = self.faults({
            "tallowmere/tui_screen.cpp": "#include <SDL.h>\n",
            "tallowmere/tui_input.h": "#include <SDL_keycode.h>\n",
            "platform/platform_system.cpp": "#include <SDL.h>\n",
            "main/i_main.cpp": "#include <SDL.h>\n",
            "tallowmere/tui_widgets.cpp": "#include <cstdio>\n#include <SDL.h>\n",
            "setup/sound.cpp": '#include "SDL_mixer.h"\n',
            "config/m_config.cpp": "#include <SDL_stdinc.h>\n",
        })
        self.assertEqual(len(faults), 3, faults)
        self.assertIn("m_config.cpp:1: <SDL_stdinc.h> outside", faults[0])
        self.assertIn("sound.cpp:1: <SDL_mixer.h> outside", faults[1])
        self.assertIn("tui_widgets.cpp:2: <SDL.h> outside", faults[2])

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

    def test_win32_stays_in_platform_and_the_entry(self):
        faults = self.faults({
            "platform/platform_process.cpp": "#include <windows.h>\n",
            "main/game_starter_win32.cpp": "#include <windows.h>\n",
            "gamedata/iwad.cpp": "#if defined(_WIN32)\n#include <Windows.h>\n#endif\n",
        })
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("iwad.cpp:2: only platform may include <Windows.h> (Win32)", faults[0])


if __name__ == "__main__":
    unittest.main()
