// The launch settings that the start and join windows and the server
// browser fill in, and the game parameters they become.
#pragma once

#include <string>
#include <vector>

#include "gamedata/iwad.h"
#include "setup/launching/execute.h"
#include "tallowmere/tallowmere.h"

constexpr int kNumExtraParameters = 10;
constexpr int kNumExtraWads = 10;
constexpr int kDefaultUdpPort = 2342;
// The ports the "UDP port" box keeps to, as -port on the command line does.
constexpr int kMinUdpPort = 1;
constexpr int kMaxUdpPort = 65535;

// What the start and join windows (and the server browser) have chosen. Kept
// while the setup runs, across openings of the windows; never saved.
struct launch_settings_t {
    // The installed IWADs of the game (or one stand-in entry when none is),
    // read when a game selector is first built (so empty until then).
    std::vector<const iwad_entry_t *> games;
    std::vector<const char *> game_titles; // the selector's labels
    int game_index = 0;
    tui_string_t game_file;  // an IWAD file name; none until a selector is built
    int skill = 2;           // 0 to 4
    int character_class = 0; // Hexen: 0 Fighter, 1 Cleric, 2 Mage
    int warp_type = 1;       // 0 episode and map, 1 map only
    int warp_episode = 1;
    int warp_map = 1;
    int game_type = 0;        // 0 co-operative, 1 deathmatch, 2 deathmatch 2.0
    int strife_game_type = 0; // 0 normal deathmatch, 1 items respawn
    int time_limit = 0;       // minutes; 0 none
    int respawn_monsters = 0;
    int fast_monsters = 0;
    int no_monsters = 0;
    int private_server = 0;
    int udp_port = kDefaultUdpPort;
    tui_string_t extra_parameters[kNumExtraParameters];
    tui_string_t extra_wads[kNumExtraWads];
    tui_string_t connect_address;
};

extern launch_settings_t launch_settings;

// Back to the values of a fresh start (the game list is read again). For
// tests, which change the game between cases.
void ResetLaunchSettings();

// The game list, read on first use; never empty.
const std::vector<const iwad_entry_t *> &LaunchGameList();

// The game's parameters in the order the engine expects: for a start (as a
// server, or alone at the chosen level) and for a join. A line made from
// what the user typed or chose that the response file cannot carry comes
// with its problem set, for the launch to refuse.
std::vector<launch_line_t> StartGameParameters(bool server);
std::vector<launch_line_t> JoinGameParameters();

// The line of one extra WAD file (quoted), with the refusal's texts; its
// problem is set when the response file cannot carry the path.
launch_line_t ExtraWadLine(const std::string &path);

// The connect address without the white space around it; empty when none.
std::string ConnectAddress();
