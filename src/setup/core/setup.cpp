// The setup program's start-up: chooses the game, prepares its settings and
// runs the text-mode UI until the user leaves.
#include "setup/core/setup.h"

#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "config/m_config.h"
#include "setup/core/display.h"
#include "setup/core/mainmenu.h"
#include "setup/core/mode.h"
#include "setup/core/setup_icon.h"
#include "setup/core/speech.h"
#include "setup/core/startup.h"
#include "setup/mods/presets_launch.h"
#include "tallowmere/tallowmere.h"

namespace {

// Palette colour 1, the windows' background: a deep navy instead of the
// standard text-mode blue.
constexpr int kWindowBlueR = 4, kWindowBlueG = 20, kWindowBlueB = 64;

} // namespace

void RunSetup() {
    // A preset launched from a desktop shortcut: no window at all.
    if (PresetCommandGiven()) {
        std::exit(RunPresetCommand());
    }

    SetGameChooser(OpenGameSelectWindow);
    SetMainMenuOpener(OpenMainMenu);

    // With the game chosen at once this binds, loads and opens the main
    // menu before the toolkit starts; otherwise "Select game" waits for it.
    SelectGame(StartSetupForGame);

    const bool driver_from_settings = ApplyVideoDriverSetting();

    // The icon takes a few milliseconds to draw; it is drawn while SDL opens
    // the window, so the first frame does not wait for it.
    SDL_Thread *icon_drawing = SDL_CreateThread(
        [](void *) {
            SetupIconPixels();
            return 0;
        },
        "setup icon", nullptr);
    const int started = TUI_Init();
    SDL_WaitThread(icon_drawing, nullptr); // no thread (null): the icon is drawn when set

    if (!started) {
        std::fprintf(stderr, "Failed to initialize GUI\n");
        // SDL's reason: a bad video_driver setting, for one, shows up here.
        const char *reason = SDL_GetError();
        if (reason != nullptr && reason[0] != '\0') {
            std::fprintf(stderr, "%s\n", reason);
        }
        if (driver_from_settings) {
            // Without the file to mend or the way around it, a bad setting
            // would keep the setup from ever starting again.
            std::fprintf(stderr,
                         "The video driver \"%s\" was asked for by the video_driver setting in "
                         "%s; SDL_VIDEODRIVER set in the environment overrides it.\n",
                         video_driver->c_str(), M_GetExtraConfigPath().c_str());
        }
        // The windows made before the start go with the program.
        TUI_CloseAllWindows();
        std::exit(-1);
    }

    // Before the title, so that it is the first thing said.
    StartSetupSpeech();
    TUI_SetPaletteColor(1, kWindowBlueR, kWindowBlueG, kWindowBlueB);
    SetSetupWindowIcon(TUI_GetSDLWindow());
    TUI_SetDesktopTitle(GetSetupTitle().c_str());

    TUI_RunMainLoop();
    StopSetupSpeech();
    TUI_Shutdown();
}
