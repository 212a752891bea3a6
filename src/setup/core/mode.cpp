// The game being configured: the table, the choice, and what the windows read.
#include "setup/core/mode.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "base/i_system.h"
#include "base/m_argv.h"
#include "base/m_misc.h"
#include "config/m_config.h"
#include "platform/platform.h"
#include "qv_version.h"

// Settles which game is being configured and keeps the choice in file-level variables that the
// getters read. SelectGame tries the command line and the program's name first, then searches for
// installed IWADs, and either hands the candidates to the chooser or takes one itself. SetGame and
// SelectGame both store a choice through UseGame, so the mission, title, executable, IWAD list and
// configuration file names change together. The table's order matters: names are matched and
// choices offered in it, and its first entry is used when no game is installed.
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

int current_mission = MISSION_DOOM;

bool CurrentGameIn(int missions) {
    return (MissionBit(current_mission) & missions) != 0;
}

namespace {

// "Doom" here also serves as the placeholder that GetSetupTitle replaces, so the word must stay in
// the text.
constexpr const char *kSetupTitleTemplate = "Quillvane Doom Setup ver " QV_VERSION;

const char *game_title = "Doom";
// Owns the text behind the pointer GetGameExecutable returns; choosing another game can make an
// older pointer invalid.
std::string game_executable = std::string("quillvane-doom") + PLAT_EXE_SUFFIX;
std::vector<const iwad_entry_t *> game_iwads;

// While this is null, SelectGame takes the first installed game without asking.
game_chooser_t game_chooser = nullptr;

constexpr const char *kChexFile = "chex.wad";

const char *doom_skills[kGameSkillCount] = {"I'm too young to die.", "Hey, not too rough.",
                                            "Hurt me plenty.", "Ultra-Violence.", "NIGHTMARE!"};
const char *chex_skills[kGameSkillCount] = {"Easy does it", "Not so sticky", "Gobs of goo",
                                            "Extreme ooze", "SUPER SLIMEY!"};
const char *heretic_skills[kGameSkillCount] = {"Thou needeth a wet-nurse", "Yellowbellies-R-us",
                                               "Bringest them oneth", "Thou art a smite-meister",
                                               "Black plague possesses thee"};
const char *fighter_skills[kGameSkillCount] = {"Squire", "Knight", "Warrior", "Berserker", "Titan"};
const char *cleric_skills[kGameSkillCount] = {"Altar boy", "Acolyte", "Priest", "Cardinal", "Pope"};
const char *mage_skills[kGameSkillCount] = {"Apprentice", "Enchanter", "Sorceror", "Warlock",
                                            "Archimage"};
const char *strife_skills[kGameSkillCount] = {"Training", "Rookie", "Veteran", "Elite",
                                              "Bloodbath"};

// SetGame with the game's installed IWADs already searched for.
void UseGame(const game_entry_t *game, std::vector<const iwad_entry_t *> iwads) {
    // The vector object stays the same, so a reference from GetGameIWADs remains usable, but it
    // then shows the new game's list.
    game_iwads = std::move(iwads);
    current_mission = game->mission;
    game_executable = M_StringJoin({game->executable, PLAT_EXE_SUFFIX});
    game_title = game->title;
    M_SetConfigFilenames(game->config_file, game->extra_config_file, game->name);
}

} // namespace

void SetGame(const game_entry_t *game) {
    UseGame(game, ListInstalledIwads(game->mask));
}

void SetGameChooser(game_chooser_t chooser) {
    game_chooser = chooser;
}

const game_entry_t *GameFromCommandLine() {
    // The 1 asks for a following value, which the read of myargv[p + 1] relies on.
    int p = M_FindParmWithValues("-game", 1);
    if (p > 0) {
        const std::string &value = myargv[p + 1];
        std::string names;
        for (const game_entry_t &game : game_table) {
            // "-game Doom" is as plain as "-game doom".
            if (M_StringCaseEqual(value, game.name)) {
                return &game;
            }
            // When nothing matches, the list has grown to "doom, heretic, hexen, strife" for the
            // error message.
            names += names.empty() ? "" : ", ";
            names += game.name;
        }
        I_Error("Invalid parameter - '%s': -game takes one of %s", value.c_str(), names.c_str());
    }

    if (myargv.empty()) {
        return nullptr;
    }
    // Matched as the system matches file names: QUILLVANE-HEXEN-SETUP.EXE is
    // the Hexen starter on Windows, while on Linux the case is part of the name.
    const std::string_view program = M_FileNamePart(myargv[0].c_str());
    for (const game_entry_t &game : game_table) {
        const std::string_view name = game.name;
        // Tries the name at each position: "hexen" is found at 10 in "quillvane-hexen-setup". The
        // bound is a sum because sizes are unsigned; program.size() - name.size() would wrap round
        // for a program name shorter than the game's.
        for (size_t at = 0; at + name.size() <= program.size(); ++at) {
            const std::string_view part = program.substr(at, name.size());
            if (PLAT_FILE_NAMES_IGNORE_CASE ? M_StringCaseEqual(part, name) : part == name) {
                return &game;
            }
        }
    }
    return nullptr;
}

void SelectGame(void (*continuation)()) {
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
            // Tested before the push_back below, so it holds just for the first game found, whose
            // search result is kept to save a second search.
            if (installed.empty()) {
                first_iwads = std::move(iwads);
            }
            installed.push_back(&game);
        }
    }

    // With two or more games the user chooses; the chooser then runs the
    // continuation, or nothing at all when it is closed without a choice.
    if (installed.size() >= 2 && game_chooser != nullptr) {
        // Nothing has been stored yet: until the user chooses, the getters still give the values
        // from before this call.
        game_chooser(installed, continuation);
        return;
    }
    // The search just made stands: the first installed game's IWADs, or none.
    UseGame(installed.empty() ? &game_table[0] : installed[0], std::move(first_iwads));
    continuation();
}

const char *GetGameTitle() {
    return game_title;
}

std::string GetSetupTitle() {
    return M_StringReplace(kSetupTitleTemplate, "Doom", game_title);
}

const char *GetGameExecutable() {
    return game_executable.c_str();
}

const std::vector<const iwad_entry_t *> &GetGameIWADs() {
    return game_iwads;
}

// The comparison is case-sensitive and the entry must not be null; GameSkillLabels checks for null
// before calling.
bool IsChexQuestIwad(const iwad_entry_t *game) {
    return std::strcmp(game->file_name, kChexFile) == 0;
}

const char **GameSkillLabels(const iwad_entry_t *game, int hexen_class) {
    // Tested before the mission, which would otherwise decide the labels.
    if (game != nullptr && IsChexQuestIwad(game)) {
        return chex_skills;
    }
    switch (game != nullptr ? static_cast<int>(game->mission) : current_mission) {
    case MISSION_HEXEN:
        switch (hexen_class) {
        case 0:
            return fighter_skills;
        case 1:
            return cleric_skills;
        // Any class other than 0 or 1, even one out of range, gets the mage's names.
        default:
            return mage_skills;
        }
    case MISSION_STRIFE:
        return strife_skills;
    case MISSION_HERETIC:
        return heretic_skills;
    default:
        return doom_skills;
    }
}
