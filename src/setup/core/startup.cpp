// The start-up of the chosen game: every variable bound in the order its
// files expect, both files loaded, the main menu opened.
#include "setup/core/startup.h"

#include <string>

#include "base/m_misc.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "platform/platform.h"
#include "setup/controls/joystick.h"
#include "setup/controls/keyboard.h"
#include "setup/controls/mouse.h"
#include "setup/core/compatibility.h"
#include "setup/core/display.h"
#include "setup/core/mode.h"
#include "setup/core/sound.h"
#include "setup/network/multiplayer.h"

// Prepares the setup for one game, with current_mission deciding which variables take part.
// StartSetupForGame binds globals by address, fills in defaults, loads the configuration and then
// calls the installed menu opener. Binding comes before loading, so loaded values land in these
// variables and replace the defaults.
int detaillevel = 0;
int show_messages = 1;
int screen_size = 9;
config_string_t savedir;
config_string_t back_flat = std::string("F_PAVE01");
config_string_t nickname;
int comport = 0;

namespace {

constexpr int kStrifeScreenSize = 10;

void (*main_menu_opener)() = nullptr;

// The extra variables each game keeps besides the window settings.
void BindGameVariables() {
    switch (current_mission) {
    case MISSION_DOOM:
        M_BindInt("detaillevel", &detaillevel);
        M_BindInt("show_messages", &show_messages);
        break;
    case MISSION_HEXEN:
        M_BindString("savedir", &savedir);
        M_BindInt("messageson", &show_messages);
        // A default for the load to replace. An empty answer falls back to the relative folder
        // hexndata plus the platform's separator, such as "hexndata/" on Linux.
        savedir = M_SaveGameDirFor("hexen.wad");
        if (savedir->empty()) {
            savedir = std::string("hexndata") + DIR_SEPARATOR_S;
        }
        break;
    case MISSION_STRIFE:
        // Replaces the initial 9 before the load, so Strife without a stored screensize starts
        // from 10.
        screen_size = kStrifeScreenSize;
        M_BindString("back_flat", &back_flat);
        M_BindString("nickname", &nickname);
        M_BindInt("screensize", &screen_size);
        M_BindInt("comport", &comport);
        break;
    default:
        break;
    }

    // Strife is left out because it binds the same variable as screensize above.
    if (current_mission == MISSION_DOOM || current_mission == MISSION_HERETIC ||
        current_mission == MISSION_HEXEN) {
        M_BindInt("screenblocks", &screen_size);
    }
}

} // namespace

void SetMainMenuOpener(void (*opener)()) {
    main_menu_opener = opener;
}

void BindAllVariables() {
    CTL_RegisterCore();
    CTL_RegisterWeapons();
    CTL_RegisterAutomap();
    CTL_RegisterMenu();

    // Hexen passes this test and the next, so it gets the shared group first and then its own.
    if (current_mission == MISSION_HERETIC || current_mission == MISSION_HEXEN) {
        CTL_RegisterHereticHexen();
    }
    if (current_mission == MISSION_HEXEN) {
        CTL_RegisterHexen();
    }
    if (current_mission == MISSION_STRIFE) {
        CTL_RegisterStrife();
    }

    BindCompatibilitySettings();
    BindDisplaySettings();
    BindGamepadSettings();
    BindKeyboardSettings();
    BindMouseSettings();
    BindSoundSettings();

    BindGameVariables();

    BindMultiplayerVariables();
}

void StartSetupForGame() {
    // The desktop title (GetSetupTitle) is set by the main menu's opener,
    // which needs the toolkit.
    M_ChooseConfigDir();
    // Needs current_mission already set, since the bindings branch on it.
    BindAllVariables();
    SetDefaultChatMacros();
    SetDefaultPlayerName();
    M_LoadConfig();
    M_SetMusicPackDir();
    // Without an earlier SetMainMenuOpener call the settings are still loaded, but no menu opens.
    if (main_menu_opener != nullptr) {
        main_menu_opener();
    }
}
