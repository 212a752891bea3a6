"""The layer check itself: it must fire on an upward include, on a circle of
files inside any library, on an SDL header outside its places, on a
D-Bus, COM or Win32 header outside src/platform and on a setup room using one
it may not, and stay quiet on a tree that has none of them."""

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
            "setup/core/mode.h": '#include "base/m_misc.h"\n',
            "setup/core/mode.cpp": '#include "setup/core/mode.h"\n',
            "setup/controls/keyboard.cpp": '#include "setup/controls/keyboard.h"\n#include "setup/core/mode.h"\n',
            "setup/controls/keyboard.h": "#pragma once\n",
            "setup/core/startup.cpp": '#include "setup/controls/keyboard.h"\n#include "setup/core/mode.h"\n',
        }), [])

    def test_an_upward_include_fails(self):
        faults = self.faults({"base/m_misc.cpp": '#include "setup/core/mode.h"\n',
                              "setup/core/mode.h": "#pragma once\n"})
        self.assertEqual(len(faults), 1)
        self.assertIn("m_misc.cpp:1: base must not include setup/", faults[0])

    def test_a_circle_of_files_fails_in_any_library_and_is_named(self):
        faults = self.faults({
            # Inside one room of the setup: the files' paths in the library name them.
            "setup/controls/mouse.cpp": '#include "setup/controls/mouse.h"\n'
                                        '#include "setup/controls/keyboard.h"\n',
            "setup/controls/mouse.h": "#pragma once\n",
            "setup/controls/keyboard.cpp": '#include "setup/controls/binding_widget.h"\n',
            "setup/controls/binding_widget.h": '#include "setup/controls/mouse.h"\n',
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
                      "controls/binding_widget -> controls/mouse -> controls/keyboard -> "
                      "controls/binding_widget", faults[1])

    def test_the_setup_rooms_use_only_the_rooms_below_them(self):
        faults = self.faults({
            # The core opens every window; the windows launch the game and
            # read the game being configured.
            "setup/core/mainmenu.cpp": '#include "setup/controls/keyboard.h"\n'
                                       '#include "setup/network/multiplayer.h"\n'
                                       '#include "setup/mods/presets.h"\n',
            "setup/core/mode.h": '#include "gamedata/iwad.h"\n',
            "setup/core/mode.cpp": '#include "setup/core/mode.h"\n#include "setup/core/speech.h"\n',
            "setup/core/speech.h": "#pragma once\n",
            "setup/controls/keyboard.h": "#pragma once\n",
            "setup/controls/keyboard.cpp": '#include "setup/core/mode.h"\n'
                                           '#include "setup/launching/execute_window.h"\n',
            "setup/network/multiplayer.h": "#pragma once\n",
            "setup/mods/presets.h": '#include "setup/launching/execute.h"\n',
            "setup/launching/execute.h": "#pragma once\n",
            "setup/launching/execute_window.h": '#include "setup/core/speech.h"\n',
            # Faults: a window's room using another, launching what launches
            # it, the floor reaching up, a file in no room.
            "setup/network/browser.cpp": '#include "setup/controls/keyboard.h"\n',
            "setup/launching/execute.cpp": '#include "setup/network/launch.h"\n',
            "setup/mods/presets.cpp": '#include "setup/core/speech.h"\n',
            "setup/core/speech.cpp": '#include "setup/core/startup.h"\n',
            "setup/stray.cpp": '#include "setup/core/mode.h"\n',
            "setup/extras/extra.h": "#pragma once\n",
        })
        self.assertEqual(len(faults), 6, faults)
        self.assertIn("core/speech.cpp:1: the floor of setup's rooms (core/speech.cpp) must not "
                      "include core/startup.h", faults[0])
        self.assertIn("extras/extra.h: in no room of setup", faults[1])
        self.assertIn("launching/execute.cpp:1: launching/ must not include network/", faults[2])
        self.assertIn("mods/presets.cpp:1: mods/ must not include core/ (core/speech.h)",
                      faults[3])
        self.assertIn("network/browser.cpp:1: network/ must not include controls/", faults[4])
        self.assertIn("setup/stray.cpp: in no room of setup", faults[5])

    def test_sdl_stays_in_the_screen_input_platform_and_entry(self):
        faults = self.faults({
            "tallowmere/tui_screen.cpp": "#include <SDL.h>\n",
            "tallowmere/tui_input.h": "#include <SDL_keycode.h>\n",
            "platform/platform_system.cpp": "#include <SDL.h>\n",
            "main/i_main.cpp": "#include <SDL.h>\n",
            "tallowmere/tui_widgets.cpp": "#include <cstdio>\n#include <SDL.h>\n",
            "setup/core/sound.cpp": '#include "SDL_mixer.h"\n',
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
            "setup/core/sound.cpp": "#include <cstdio>\n#include <shobjidl.h>\n",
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
