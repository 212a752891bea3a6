// The game being configured: the table of the four games, choosing one (from
// -game, from the program's own name, or by asking), and what the windows
// read about it. It sits below every window; the start-up that binds their
// settings is startup.h, above them.
#pragma once

#include <string>
#include <vector>

#include "gamedata/iwad.h"

struct game_entry_t {
    const char *title;
    int mission;             // game_mission_t number
    int mask;                // bit n: IWADs of mission n count for this game
    const char *name;        // -game value, also looked for in the program's name
    const char *config_file; // main configuration file
    const char *extra_config_file;
    const char *executable; // engine executable, without any ".exe"
};

// Doom, Heretic, Hexen and Strife, in the order choices are made.
extern const game_entry_t game_table[4];

// 0 (Doom) until a game is set.
extern int current_mission;

// True when the current game is among `missions`, a set of MissionBit values
// (gamedata/game_mode.h): what decides which rows a window shows.
bool CurrentGameIn(int missions);

// The sets the windows' tables name, for the rows each game shows.
constexpr int kDoomGames = kDoomMissionMask; // Doom and the games built on its IWADs
constexpr int kHereticGames = kHereticMissionMask;
constexpr int kHexenGames = kHexenMissionMask;
constexpr int kStrifeGames = kStrifeMissionMask;
constexpr int kRavenGames = kHereticGames | kHexenGames;  // flying, artifacts
constexpr int kNotDoomGames = kRavenGames | kStrifeGames; // looking up and down, inventory
constexpr int kJumpGames = kHexenGames | kStrifeGames;
constexpr int kAllGames = kDoomGames | kNotDoomGames;

// Makes the entry the current game: its IWAD list, mission, executable and
// title, and hands its two file names to the configuration store.
void SetGame(const game_entry_t *game);

// Asks the user to choose one of the installed games (two or more, in table
// order): the "Select game" window. It calls SetGame and the continuation
// when a game is chosen, or nothing when the user closes it. Installed by the
// windows; without one SelectGame configures the first installed game.
using game_chooser_t = void (*)(const std::vector<const game_entry_t *> &installed,
                                void (*continuation)());
void SetGameChooser(game_chooser_t chooser);

// Chooses the game and runs the continuation now, or later from the chooser.
// An unknown -game value is the fatal error "Invalid parameter - '%s'".
void SelectGame(void (*continuation)());

// The entry the -game parameter or the program's name picks, or null when
// neither does; an unknown -game value is the fatal error as above.
const game_entry_t *GameFromCommandLine();

// "Doom" until a game is set.
const char *GetGameTitle();
// "Quillvane Doom Setup ver 3.1.0" with Doom replaced by the game's title:
// the desktop and window title.
std::string GetSetupTitle();
// The engine's file name: "quillvane-doom" on Linux, "quillvane-doom.exe" on
// Windows (and the siblings for the other games).
const char *GetGameExecutable();
// The installed IWADs of the current game, in table order.
const std::vector<const iwad_entry_t *> &GetGameIWADs();

// Chex Quest runs on Doom's engine with names and levels of its own.
bool IsChexQuestIwad(const iwad_entry_t *game);

// The skills of a game, easiest first: the engine's -skill 1 to 5.
constexpr int kGameSkillCount = 5;
// The game's names for its skills, as the engine's menu shows them: Chex
// Quest's own, and in Hexen those of the character class (0 Fighter,
// 1 Cleric, 2 Mage). The game is the IWAD's mission; null: the current game.
const char **GameSkillLabels(const iwad_entry_t *game, int hexen_class);
