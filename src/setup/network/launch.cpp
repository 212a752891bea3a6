// The launch settings and the game parameters they become, line for line
// in the order the engine expects.
#include "setup/network/launch.h"

#include <algorithm>
#include <string>

#include "base/m_argv.h"
#include "gamedata/game_mode.h"
#include "setup/core/mode.h"
#include "setup/network/saved_servers.h"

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
    default:
        return &kFallbackDoom;
    }
}

bool HasText(const tui_string_t &text) {
    return text && !text->empty();
}

using lines_t = std::vector<launch_line_t>;

void AddExtraParameters(lines_t &lines) {
    for (const tui_string_t &parameter : launch_settings.extra_parameters) {
        if (HasText(parameter)) {
            // As typed: one box may hold an option and its value, so any
            // text the game's reader takes will do.
            lines.push_back(UserLaunchLine(*parameter, nullptr, "The extra parameter", *parameter,
                                           "Mend it under \"Add extra parameters...\"."));
        }
    }
}

void AddGameFile(lines_t &lines) {
    if (launch_settings.game_file) {
        lines.push_back(FixedLaunchLine("-iwad " + *launch_settings.game_file));
    }
}

void AddExtraWads(lines_t &lines) {
    bool merge = false;
    for (const tui_string_t &wad : launch_settings.extra_wads) {
        if (!HasText(wad)) {
            continue;
        }
        if (!merge) {
            lines.push_back(FixedLaunchLine("-merge"));
            merge = true;
        }
        lines.push_back(ExtraWadLine(*wad));
    }
}

void AddClass(lines_t &lines) {
    if (current_mission == MISSION_HEXEN) {
        lines.push_back(
            FixedLaunchLine("-class " + std::to_string(launch_settings.character_class)));
    }
}

} // namespace

launch_line_t ExtraWadLine(const std::string &path) {
    // Quoted whatever it holds; a quote or a line break in the path would
    // cut it short and turn the rest into other parameters.
    const std::vector<std::string> arguments = {path};
    return UserLaunchLine("\"" + path + "\"", &arguments, "The WAD file", path,
                          "Rename it, or take it out of \"Add WADs\".");
}

void ResetLaunchSettings() {
    launch_settings = launch_settings_t{};
}

const std::vector<const iwad_entry_t *> &LaunchGameList() {
    launch_settings_t &s = launch_settings;
    if (s.games.empty()) {
        s.games = GetGameIWADs();
        if (s.games.empty()) {
            s.games.push_back(FallbackGame());
        }
        s.game_titles.clear();
        for (const iwad_entry_t *game : s.games) {
            s.game_titles.push_back(game->title);
        }
    }
    return s.games;
}

std::string ConnectAddress() {
    return TrimmedServerAddress(launch_settings.connect_address.value_or(""));
}

std::vector<launch_line_t> StartGameParameters(bool server) {
    const launch_settings_t &s = launch_settings;
    lines_t lines;
    const auto add = [&lines](std::string text) {
        lines.push_back(FixedLaunchLine(std::move(text)));
    };
    AddExtraParameters(lines);
    AddGameFile(lines);
    add("-skill " + std::to_string(s.skill + 1));
    AddClass(lines);
    if (s.no_monsters) {
        add("-nomonsters");
    }
    if (s.fast_monsters) {
        add("-fast");
    }
    if (s.respawn_monsters) {
        add("-respawn");
    }
    if (s.warp_type == 0) {
        add("-warp " + std::to_string(s.warp_episode) + " " + std::to_string(s.warp_map));
    } else {
        add("-warp " + std::to_string(s.warp_map));
    }
    if (server) {
        add("-server");
        add("-port " + std::to_string(s.udp_port));
        if (s.game_type == 1) {
            add("-deathmatch");
        } else if (s.game_type == 2 || s.strife_game_type != 0) {
            add("-altdeath");
        }
        if (s.time_limit > 0) {
            add("-timer " + std::to_string(s.time_limit));
        }
        if (s.private_server) {
            add("-privateserver");
        }
    }
    AddExtraWads(lines);
    return lines;
}

std::vector<launch_line_t> JoinGameParameters() {
    lines_t lines;
    const std::string address = ConnectAddress();
    // One argument: quoted should it hold white space, for the game to judge.
    const std::vector<std::string> arguments = {"-connect", address};
    launch_line_t connect =
        UserLaunchLine("-connect " + ResponseFileArgument(address).value_or(address), &arguments,
                       "The server address", address, "Mend it in \"Connect to address\".");
    // The rule the browser keeps servers by: the game would only fail to
    // find such a server after the setup has gone.
    if (connect.problem == nullptr && !SavedServerAddressValid(address)) {
        connect.problem = "it is not a server address (a name or an IPv4 address, "
                          "and after a ':' a port from 1 to 65535)";
    }
    lines.push_back(std::move(connect));
    AddClass(lines);
    AddExtraParameters(lines);
    AddGameFile(lines);
    AddExtraWads(lines);
    return lines;
}
