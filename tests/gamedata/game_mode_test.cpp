/*
 * Pins down which combinations of mission, mode, episode and map count as a level, how many
 * episodes a mission has in a mode, and which missions use episodes at all. The first two tests
 * walk tables of expected answers, the third compares against a condition written out in the loop,
 * and the last fixes the numeric values of the mission masks. The tests share no state and can run
 * in any order.
 */
#include "gamedata/game_mode.h"

#include <gtest/gtest.h>

namespace {

// Mission and mode are plain ints so that a row can also hold numbers such as 9 or -1, which must
// be rejected.
struct level_case_t {
    int mission;
    int mode;
    int episode;
    int map;
    bool valid;
};

TEST(GameModeTest, LevelValidity) {
    // Many rows sit in pairs on either side of a limit. Registered Doom accepts episode 3 map 9
    // and refuses episode 4 map 1, while retail Heretic's episode 6 ends at map 3. Missions
    // without episodes take episode 1 only, so Doom 2 refuses episode 2 map 1.
    const level_case_t cases[] = {
        {MISSION_DOOM, MODE_SHAREWARE, 1, 9, true},
        {MISSION_DOOM, MODE_SHAREWARE, 2, 1, false},
        {MISSION_DOOM, MODE_REGISTERED, 3, 9, true},
        {MISSION_DOOM, MODE_REGISTERED, 4, 1, false},
        {MISSION_DOOM, MODE_RETAIL, 4, 9, true},
        {MISSION_DOOM, MODE_RETAIL, 4, 10, false},
        {MISSION_HERETIC, MODE_RETAIL, 5, 9, true},
        {MISSION_HERETIC, MODE_RETAIL, 6, 3, true},
        {MISSION_HERETIC, MODE_RETAIL, 6, 4, false},
        {MISSION_HERETIC, MODE_RETAIL, 6, 0, false},
        {MISSION_HERETIC, MODE_RETAIL, 7, 1, false},
        {MISSION_HERETIC, MODE_REGISTERED, 4, 1, true},
        {MISSION_HERETIC, MODE_REGISTERED, 4, 2, false},
        {MISSION_HERETIC, MODE_REGISTERED, 3, 9, true},
        {MISSION_HERETIC, MODE_SHAREWARE, 1, 9, true},
        {MISSION_HERETIC, MODE_SHAREWARE, 2, 1, false},
        // The extra Heretic levels belong to their own editions only.
        {MISSION_HERETIC, MODE_SHAREWARE, 6, 1, false},
        {MISSION_CHEX, MODE_RETAIL, 1, 5, true},
        {MISSION_CHEX, MODE_RETAIL, 1, 6, false},
        {MISSION_DOOM2, MODE_COMMERCIAL, 1, 32, true},
        {MISSION_DOOM2, MODE_COMMERCIAL, 1, 33, false},
        {MISSION_DOOM2, MODE_COMMERCIAL, 2, 1, false},
        {MISSION_TNT, MODE_COMMERCIAL, 1, 32, true},
        {MISSION_PLUTONIA, MODE_COMMERCIAL, 1, 32, true},
        {MISSION_HACX, MODE_COMMERCIAL, 1, 32, true},
        {MISSION_HEXEN, MODE_COMMERCIAL, 1, 60, true},
        {MISSION_HEXEN, MODE_COMMERCIAL, 1, 61, false},
        {MISSION_STRIFE, MODE_COMMERCIAL, 1, 34, true},
        {MISSION_STRIFE, MODE_COMMERCIAL, 1, 35, false},
        {MISSION_DOOM2, MODE_RETAIL, 1, 1, false},
        {MISSION_DOOM, MODE_RETAIL, 0, 1, false},
        {MISSION_DOOM, MODE_RETAIL, 1, 0, false},
        {MISSION_DOOM, MODE_RETAIL, -1, 1, false},
        {MISSION_DOOM, MODE_UNDETERMINED, 1, 1, false},
        {9, MODE_COMMERCIAL, 1, 1, false},
        {-1, MODE_COMMERCIAL, 1, 1, false},
    };
    for (const level_case_t &c : cases) {
        EXPECT_EQ(IsValidLevel(c.mission, c.mode, c.episode, c.map), c.valid)
            << "mission " << c.mission << " mode " << c.mode << " E" << c.episode << "M" << c.map;
    }
}

TEST(GameModeTest, EpisodeCounts) {
    // A mode that does not fit the mission gives 0, as with Doom 2 in retail mode. Registered
    // Heretic counts 4 because its fourth episode exists, although the level table accepts only
    // map 1 there.
    const struct {
        int mission;
        int mode;
        int episodes;
    } cases[] = {
        {MISSION_DOOM, MODE_SHAREWARE, 1},     {MISSION_DOOM, MODE_REGISTERED, 3},
        {MISSION_DOOM, MODE_RETAIL, 4},        {MISSION_HERETIC, MODE_SHAREWARE, 1},
        {MISSION_HERETIC, MODE_REGISTERED, 4}, {MISSION_HERETIC, MODE_RETAIL, 6},
        {MISSION_CHEX, MODE_RETAIL, 1},        {MISSION_DOOM2, MODE_COMMERCIAL, 1},
        {MISSION_HEXEN, MODE_COMMERCIAL, 1},   {MISSION_DOOM2, MODE_RETAIL, 0},
        {MISSION_STRIFE, MODE_SHAREWARE, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EpisodeCount(c.mission, c.mode), c.episodes)
            << "mission " << c.mission << " mode " << c.mode;
    }
}

TEST(GameModeTest, EpisodicMissions) {
    // The range runs past both ends, so numbers such as -1 and 9 must also come out as not
    // episodic.
    for (int mission = -1; mission <= 10; ++mission) {
        bool episodic =
            mission == MISSION_DOOM || mission == MISSION_CHEX || mission == MISSION_HERETIC;
        EXPECT_EQ(MissionUsesEpisodes(mission), episodic) << "mission " << mission;
    }
}

TEST(GameModeTest, MissionMasks) {
    // 63 is the six lowest bits (1 + 2 + 4 + 8 + 16 + 32), and the other masks are the next three
    // single bits, so no two masks overlap.
    EXPECT_EQ(kDoomMissionMask, 63);
    EXPECT_EQ(kHereticMissionMask, 64);
    EXPECT_EQ(kHexenMissionMask, 128);
    EXPECT_EQ(kStrifeMissionMask, 256);
    // Shifting by a negative count is undefined in C++, so -1 must give 0, a value that matches no
    // mask.
    EXPECT_EQ(MissionBit(-1), 0);
}

} // namespace
