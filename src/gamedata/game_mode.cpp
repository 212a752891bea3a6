// Level ranges per mission and mode.
#include "gamedata/game_mode.h"

namespace {

// Decides which episodes and maps exist for a mission and mode by looking the pair up in a fixed
// table, after testing two Heretic exceptions that the table cannot express. The episode count is
// not stored for callers: it is found by probing the same validity test, so both answers always
// agree. No state is kept, and a pair without a row has no levels.
struct level_range_t {
    int mission;
    int mode;
    int episodes;
    int maps;
};

// Searched in order; the first row with the mission and mode decides.
constexpr level_range_t kLevelTable[] = {
    {MISSION_CHEX, MODE_RETAIL, 1, 5},          {MISSION_DOOM, MODE_SHAREWARE, 1, 9},
    {MISSION_DOOM, MODE_REGISTERED, 3, 9},      {MISSION_DOOM, MODE_RETAIL, 4, 9},
    {MISSION_DOOM2, MODE_COMMERCIAL, 1, 32},    {MISSION_TNT, MODE_COMMERCIAL, 1, 32},
    {MISSION_PLUTONIA, MODE_COMMERCIAL, 1, 32}, {MISSION_HACX, MODE_COMMERCIAL, 1, 32},
    {MISSION_HERETIC, MODE_SHAREWARE, 1, 9},    {MISSION_HERETIC, MODE_REGISTERED, 3, 9},
    {MISSION_HERETIC, MODE_RETAIL, 5, 9},       {MISSION_HEXEN, MODE_COMMERCIAL, 1, 60},
    {MISSION_STRIFE, MODE_COMMERCIAL, 1, 34},
};

// Heretic's later releases added levels beyond the regular episodes:
// registered has E4M1 only, retail has E6M1 to E6M3.
constexpr int kHereticRegisteredExtraEpisode = 4;
constexpr int kHereticRegisteredExtraMaps = 1;
constexpr int kHereticRetailExtraEpisode = 6;
constexpr int kHereticRetailExtraMaps = 3;

} // namespace

bool MissionUsesEpisodes(int mission) {
    return mission == MISSION_DOOM || mission == MISSION_CHEX || mission == MISSION_HERETIC;
}

bool IsValidLevel(int mission, int mode, int episode, int map) {
    // These tests must come before the table: its Heretic retail row stops at episode 5 and would
    // reject E6M2, which is accepted here, while E6M4 is refused.
    if (mission == MISSION_HERETIC) {
        if (mode == MODE_RETAIL && episode == kHereticRetailExtraEpisode) {
            return map >= 1 && map <= kHereticRetailExtraMaps;
        }
        if (mode == MODE_REGISTERED && episode == kHereticRegisteredExtraEpisode) {
            return map >= 1 && map <= kHereticRegisteredExtraMaps;
        }
    }

    for (const level_range_t &row : kLevelTable) {
        if (row.mission == mission && row.mode == mode) {
            return episode >= 1 && episode <= row.episodes && map >= 1 && map <= row.maps;
        }
    }
    return false;
}

int EpisodeCount(int mission, int mode) {
    int count = 0;
    // Probing map 1 lets the extra Heretic episodes count: retail passes 1 to 5 by the table and 6
    // by the exception, then fails at 7, giving 6.
    while (IsValidLevel(mission, mode, count + 1, 1)) {
        ++count;
    }
    return count;
}
