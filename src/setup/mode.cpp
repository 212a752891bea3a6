// The game being configured and the start-up that prepares its settings.
#include "setup/mode.h"

#include <cstring>
#include <utility>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "platform/platform.h"
#include "setup/compatibility.h"
#include "setup/display.h"
#include "setup/joystick.h"
#include "setup/keyboard.h"
#include "setup/mouse.h"
#include "setup/multiplayer.h"
#include "setup/sound.h"

#if defined(_WIN32)
#define QV_EXE_SUFFIX ".exe"
#else
#define QV_EXE_SUFFIX ""
#endif

// The order counts: SelectGame lists the installed games in it, takes entry 0 when none is
// installed, and GameFromCommandLine returns the first match. The lower-case name is at once the
// value of -game, the text sought in the program's name and the word a preset's "game" line takes.
const game_entry_t game_table[4] = {
    {"Doom", MISSION_DOOM, kDoomMissionMask, "doom", "default.cfg", "quillvane-doom.cfg",
     "quillvane-doom"},
    {"Heretic", MISSION_HERETIC, kHereticMissionMask, "heretic", "heretic.cfg",
     "quillvane-heretic.cfg", "quillvane-heretic"},
    {"Hexen", MISSION_HEXEN, kHexenMissionMask, "hexen", "hexen.cfg", "quillvane-hexen.cfg",
     "quillvane-hexen"},
    {"Strife", MISSION_STRIFE, kStrifeMissionMask, "strife", "strife.cfg", "quillvane-strife.cfg",
     "quillvane-strife"},
};

// BindAllVariables decides by this mission which controls and variables to bind, so SetGame or
// SelectGame has to settle it before StartSetupForGame runs.
int current_mission = MISSION_DOOM;

bool CurrentGameIn(int missions) {
    return (MissionBit(current_mission) & missions) != 0;
}

int detaillevel = 0;
int show_messages = 1;
int screen_size = 9;
config_string_t savedir;
config_string_t back_flat = std::string("F_PAVE01");
config_string_t nickname;
int comport = 0;

namespace {

constexpr const char *kSetupTitleTemplate = "Quillvane Doom Setup ver 3.1.0";
constexpr int kStrifeScreenSize = 10;

const char *game_title = "Doom";
std::string game_executable = std::string("quillvane-doom") + QV_EXE_SUFFIX;
std::vector<const iwad_entry_t *> game_iwads;

game_chooser_t game_chooser = nullptr;
void (*main_menu_opener)() = nullptr;

// The extra variables each game keeps besides the window settings.
void BindGameVariables() {
    // The variables are bound by address and under each game's own names: show_messages is
    // "show_messages" for Doom but "messageson" for Hexen.
    switch (current_mission) {
    case MISSION_DOOM:
        M_BindInt("detaillevel", &detaillevel);
        M_BindInt("show_messages", &show_messages);
        break;
    case MISSION_HEXEN:
        M_BindString("savedir", &savedir);
        M_BindInt("messageson", &show_messages);
        // Set before M_LoadConfig runs, so this is only the default that a saved "savedir"
        // replaces. An empty answer falls back to the folder "hexndata" with a separator at its
        // end.
        savedir = M_SaveGameDirFor("hexen.wad");
        if (savedir->empty()) {
            savedir = std::string("hexndata") + DIR_SEPARATOR_S;
        }
        break;
    case MISSION_STRIFE:
        // Strife starts from 10 instead of the 9 above; this too must come before the settings are
        // loaded, or it would overwrite the user's value.
        screen_size = kStrifeScreenSize;
        M_BindString("back_flat", &back_flat);
        M_BindString("nickname", &nickname);
        M_BindInt("screensize", &screen_size);
        M_BindInt("comport", &comport);
        break;
    default:
        break;
    }

    // These three games keep screen_size as "screenblocks", while Strife has bound the same
    // variable as "screensize" above.
    if (current_mission == MISSION_DOOM || current_mission == MISSION_HERETIC ||
        current_mission == MISSION_HEXEN) {
        M_BindInt("screenblocks", &screen_size);
    }
}

// SetGame with the game's installed IWADs already searched for.
void UseGame(const game_entry_t *game, std::vector<const iwad_entry_t *> iwads) {
    // The IWADs, mission, executable, title and configuration file names change together here, so
    // that the getters below and M_LoadConfig agree on one game.
    game_iwads = std::move(iwads);
    current_mission = game->mission;
    game_executable = M_StringJoin({game->executable, QV_EXE_SUFFIX});
    game_title = game->title;
    M_SetConfigFilenames(game->config_file, game->extra_config_file);
}

} // namespace

void SetGame(const game_entry_t *game) {
    UseGame(game, ListInstalledIwads(game->mask));
}

void SetGameChooser(game_chooser_t chooser) {
    game_chooser = chooser;
}

void SetMainMenuOpener(void (*opener)()) {
    main_menu_opener = opener;
}

const game_entry_t *GameFromCommandLine() {
    int p = M_FindParmWithValues("-game", 1);
    if (p > 0) {
        // The position found has at least one value after it, so p + 1 is within myargv. The value
        // must equal a table name exactly, letter case included; an unknown one is an error and
        // does not fall back to the program's name.
        const std::string &value = myargv[p + 1];
        for (const game_entry_t &game : game_table) {
            if (value == game.name) {
                return &game;
            }
        }
        I_Error("Invalid parameter - '%s'", value.c_str());
    }

    if (myargv.empty()) {
        return nullptr;
    }
    // Without -game the program's own name decides, by a substring of its last path part: a copy
    // called "hexen-setup" configures Hexen. Folder names do not count.
    const char *program = M_FileNamePart(myargv[0].c_str());
    for (const game_entry_t &game : game_table) {
        if (std::strstr(program, game.name) != nullptr) {
            return &game;
        }
    }
    return nullptr;
}

void SelectGame(void (*continuation)()) {
    // A game named by -game or by the program's name is taken even if no IWAD of it is installed;
    // the search below is then skipped.
    if (const game_entry_t *game = GameFromCommandLine()) {
        SetGame(game);
        continuation();
        return;
    }

    std::vector<const game_entry_t *> installed;
    std::vector<const iwad_entry_t *> first_iwads;
    for (const game_entry_t &game : game_table) {
        std::vector<const iwad_entry_t *> iwads = ListInstalledIwads(game.mask);
        if (!iwads.empty()) {
            // Only the first installed game's IWADs are kept, since that is the game used when
            // there is no choice to make. A list passed to the chooser makes them unneeded.
            if (installed.empty()) {
                first_iwads = std::move(iwads);
            }
            installed.push_back(&game);
        }
    }

    // With two or more games the user chooses; the chooser then runs the
    // continuation, or nothing at all when it is closed without a choice.
    if (installed.size() >= 2 && game_chooser != nullptr) {
        game_chooser(installed, continuation);
        return;
    }
    // The search just made stands: the first installed game's IWADs, or none.
    UseGame(installed.empty() ? &game_table[0] : installed[0], std::move(first_iwads));
    continuation();
}

void BindAllVariables() {
    CTL_RegisterCore();
    CTL_RegisterWeapons();
    CTL_RegisterAutomap();
    CTL_RegisterMenu();

    // Hexen gets two sets: the controls it shares with Heretic here and its own below.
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
    // Binding comes before M_LoadConfig because loading fills the bound variables, and the default
    // macros and player name come before it too, so that saved values win over them.
    BindAllVariables();
    SetDefaultChatMacros();
    SetDefaultPlayerName();
    M_LoadConfig();
    M_SetMusicPackDir();
    if (main_menu_opener != nullptr) {
        main_menu_opener();
    }
}

const char *GetGameTitle() {
    return game_title;
}

std::string GetSetupTitle() {
    // The template's "Doom" is exchanged for the current title, so with Hexen selected the word
    // "Hexen" stands in its place.
    return M_StringReplace(kSetupTitleTemplate, "Doom", game_title);
}

// The pointer is into game_executable and stops being valid when another SetGame replaces that
// string.
const char *GetGameExecutable() {
    return game_executable.c_str();
}

// A reference to the list itself, not a copy: the next SetGame changes what the caller sees
// through it.
const std::vector<const iwad_entry_t *> &GetGameIWADs() {
    return game_iwads;
}
