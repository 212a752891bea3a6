// Game missions and modes, and which episodes and maps exist in each.
// The numbers are fixed: they are shared with the IWAD table, the level
// selection and the server information that game servers send.
#pragma once

#include <cstdint>

enum game_mission_t : int32_t {
    MISSION_DOOM = 0,     // Doom (episodic; also Freedoom: Phase 1)
    MISSION_DOOM2 = 1,    // Doom II (also Freedoom: Phase 2 and FreeDM)
    MISSION_TNT = 2,      // Final Doom: TNT: Evilution
    MISSION_PLUTONIA = 3, // Final Doom: Plutonia Experiment
    MISSION_CHEX = 4,     // Chex Quest
    MISSION_HACX = 5,     // Hacx
    MISSION_HERETIC = 6,
    MISSION_HEXEN = 7,
    MISSION_STRIFE = 8,
};

enum game_mode_t : int32_t {
    MODE_SHAREWARE = 0,
    MODE_REGISTERED = 1,
    MODE_COMMERCIAL = 2, // one episode of numbered maps
    MODE_RETAIL = 3,
    MODE_UNDETERMINED = 4, // a server that has not learned its game yet
};

// A set of missions: bit n stands for mission n.
constexpr int MissionBit(int mission) {
    return mission >= 0 && mission < 31 ? 1 << mission : 0;
}

// The masks the game selection offers: the Doom family (missions 0 to 5),
// then one each for Heretic, Hexen and Strife.
constexpr int kDoomMissionMask = 0x3f;
constexpr int kHereticMissionMask = MissionBit(MISSION_HERETIC);
constexpr int kHexenMissionMask = MissionBit(MISSION_HEXEN);
constexpr int kStrifeMissionMask = MissionBit(MISSION_STRIFE);

// True for missions whose levels are named by episode and map (ExMy);
// false for map-numbered ones (MAPxx), including unknown values.
bool MissionUsesEpisodes(int mission);

// True when the level exists; map-numbered missions pass episode 1.
bool IsValidLevel(int mission, int mode, int episode, int map);

// The largest n such that episodes 1 to n all have a map 1; 0 when none.
int EpisodeCount(int mission, int mode);
