// The launch settings and the game parameters they become, line for line
// in the order the engine expects.
#include "setup/launch.h"

#include <cstdio>
#include <string>

#include "gamedata/game_mode.h"
#include "setup/mode.h"

// Holds the one set of launch choices and turns it into text lines for the game, one string per
// response-file line. LaunchGameList fills the list of games on first use and keeps it here,
// beside the titles made from it. StartGameParameters and JoinGameParameters only read the
// settings and build a fresh list on each call, sharing the helpers for extra parameters, game
// file, class and WADs.
launch_settings_t launch_settings;

namespace {

// The stand-in entries when the game has no IWAD installed, so the windows
// still offer the game's usual file.
const iwad_entry_t kFallbackDoom = {"doom.wad", MISSION_DOOM, MODE_REGISTERED, "Doom"};
const iwad_entry_t kFallbackHeretic = {"heretic.wad", MISSION_HERETIC, MODE_RETAIL, "Heretic"};
const iwad_entry_t kFallbackHexen = {"hexen.wad", MISSION_HEXEN, MODE_COMMERCIAL, "Hexen"};
const iwad_entry_t kFallbackStrife = {"strife1.wad", MISSION_STRIFE, MODE_COMMERCIAL, "Strife"};

const iwad_entry_t *FallbackGame() {
    switch (current_mission) {
    case MISSION_HERETIC:
        return &kFallbackHeretic;
    case MISSION_HEXEN:
        return &kFallbackHexen;
    case MISSION_STRIFE:
        return &kFallbackStrife;
    // Any other mission gets the Doom entry, so the result is never null.
    default:
        return &kFallbackDoom;
    }
}

bool HasText(const tui_string_t &text) {
    // An unset string and an empty one both count as nothing entered.
    return text && !text->empty();
}

void AddExtraParameters(std::vector<std::string> &parameters) {
    for (const tui_string_t &parameter : launch_settings.extra_parameters) {
        if (HasText(parameter)) {
            // As typed: one box may hold an option and its value.
            parameters.push_back(*parameter);
        }
    }
}

void AddGameFile(std::vector<std::string> &parameters) {
    // With no file chosen no -iwad line is written.
    if (launch_settings.game_file) {
        parameters.push_back("-iwad " + *launch_settings.game_file);
    }
}

// The response file carries no escapes: a quote or line break in a WAD's
// path would cut it short and turn the rest into other parameters.
bool CanPassWad(const std::string &path) {
    return path.find_first_of("\"\n") == std::string::npos;
}

void AddExtraWads(std::vector<std::string> &parameters) {
    // Set once -merge has been written. It goes in just before the first WAD that is accepted, so
    // a list of blank or refused entries adds nothing at all.
    bool merge = false;
    for (const tui_string_t &wad : launch_settings.extra_wads) {
        if (!HasText(wad)) {
            continue;
        }
        if (!CanPassWad(*wad)) {
            std::fprintf(stderr,
                         "Warning: the WAD file '%s' cannot be passed to the game "
                         "(a double quote or line break in its path); left out.\n",
                         wad->c_str());
            continue;
        }
        if (!merge) {
            parameters.emplace_back("-merge");
            merge = true;
        }
        // The quotes keep a path with spaces together as one argument.
        parameters.push_back("\"" + *wad + "\"");
    }
}

void AddClass(std::vector<std::string> &parameters) {
    if (current_mission == MISSION_HEXEN) {
        parameters.push_back("-class " + std::to_string(launch_settings.character_class));
    }
}

} // namespace

void ResetLaunchSettings() {
    // The cached games and titles live in this object too, so a reference obtained earlier from
    // LaunchGameList sees its contents replaced.
    launch_settings = launch_settings_t{};
}

const std::vector<const iwad_entry_t *> &LaunchGameList() {
    launch_settings_t &s = launch_settings;
    // The search is made only while the list is empty; later calls return the same vector.
    if (s.games.empty()) {
        s.games = GetGameIWADs();
        if (s.games.empty()) {
            // Guarantees at least one entry for callers that pick from the list.
            s.games.push_back(FallbackGame());
        }
        // Rebuilt together with the games, so that title i belongs to game i.
        s.game_titles.clear();
        for (const iwad_entry_t *game : s.games) {
            s.game_titles.push_back(game->title);
        }
    }
    return s.games;
}

std::vector<std::string> StartGameParameters(bool server) {
    const launch_settings_t &s = launch_settings;
    std::vector<std::string> parameters;
    AddExtraParameters(parameters);
    AddGameFile(parameters);
    // The setting counts from 0 and the parameter from 1: a skill of 2 is written as "-skill 3".
    parameters.push_back("-skill " + std::to_string(s.skill + 1));
    AddClass(parameters);
    if (s.no_monsters) {
        parameters.emplace_back("-nomonsters");
    }
    if (s.fast_monsters) {
        parameters.emplace_back("-fast");
    }
    if (s.respawn_monsters) {
        parameters.emplace_back("-respawn");
    }
    // Type 0 names episode and map, so episode 2, map 5 gives "-warp 2 5"; other types give the
    // map alone, "-warp 5".
    if (s.warp_type == 0) {
        parameters.push_back("-warp " + std::to_string(s.warp_episode) + " " +
                             std::to_string(s.warp_map));
    } else {
        parameters.push_back("-warp " + std::to_string(s.warp_map));
    }
    if (server) {
        parameters.emplace_back("-server");
        parameters.push_back("-port " + std::to_string(s.udp_port));
        // A game_type of 1 wins over strife_game_type, which is looked at only otherwise: types 0
        // and 1 together give -altdeath.
        if (s.game_type == 1) {
            parameters.emplace_back("-deathmatch");
        } else if (s.game_type == 2 || s.strife_game_type != 0) {
            parameters.emplace_back("-altdeath");
        }
        // Zero means no limit, and no -timer line is written.
        if (s.time_limit > 0) {
            parameters.push_back("-timer " + std::to_string(s.time_limit));
        }
        if (s.private_server) {
            parameters.emplace_back("-privateserver");
        }
    }
    // Comes last so that the WAD paths directly follow -merge with no other option after them.
    AddExtraWads(parameters);
    return parameters;
}

std::vector<std::string> JoinGameParameters() {
    std::vector<std::string> parameters;
    parameters.push_back("-connect " + launch_settings.connect_address.value_or(""));
    // Here the class precedes the extra parameters and the game file, unlike in
    // StartGameParameters; the WADs still close the list.
    AddClass(parameters);
    AddExtraParameters(parameters);
    AddGameFile(parameters);
    AddExtraWads(parameters);
    return parameters;
}
