// The game being configured: what the windows read about it.
#include "setup/core/mode.h"

#include <gtest/gtest.h>

#include <string>

#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "setup/setup_test_support.h"

namespace {

// The comparison is exact and case-sensitive. The result points at the entry the loop stopped on,
// or is null when no name matches.
const iwad_entry_t *Iwad(const std::string &file_name) {
    for (const iwad_entry_t &entry : IwadTable()) {
        if (file_name == entry.file_name) {
            return &entry;
        }
    }
    return nullptr;
}

// The skill names are the IWAD's game's (Chex Quest its own, Hexen's those
// of the class), whatever game is being configured; without an IWAD, the
// current game's.
TEST(GameSkills, NamesAreThoseOfTheIwadsGame) {
    struct Case {
        const char *iwad; // nullptr: none
        int current_mission;
        int hexen_class;
        const char *easiest;
        const char *hardest;
    };
    const Case cases[] = {
        {"doom.wad", MISSION_DOOM, 0, "I'm too young to die.", "NIGHTMARE!"},
        {"doom2.wad", MISSION_DOOM, 2, "I'm too young to die.", "NIGHTMARE!"},
        {"chex.wad", MISSION_DOOM, 0, "Easy does it", "SUPER SLIMEY!"},
        {"heretic.wad", MISSION_DOOM, 0, "Thou needeth a wet-nurse", "Black plague possesses thee"},
        {"hexen.wad", MISSION_HEXEN, 0, "Squire", "Titan"},
        {"hexen.wad", MISSION_HEXEN, 1, "Altar boy", "Pope"},
        {"hexen.wad", MISSION_DOOM, 2, "Apprentice", "Archimage"},
        {"strife1.wad", MISSION_STRIFE, 0, "Training", "Bloodbath"},
        {nullptr, MISSION_HERETIC, 0, "Thou needeth a wet-nurse", "Black plague possesses thee"},
        {nullptr, MISSION_HEXEN, 1, "Altar boy", "Pope"},
        {nullptr, MISSION_DOOM, 0, "I'm too young to die.", "NIGHTMARE!"},
    };
    // The loop overwrites this global on each pass, so its old value is put back when the test
    // ends.
    setup_test::ScopedRestore<int> mission{current_mission};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.iwad != nullptr ? c.iwad : "no IWAD") << ", mission "
                                        << c.current_mission << ", class " << c.hexen_class);
        current_mission = c.current_mission;
        const iwad_entry_t *iwad = c.iwad != nullptr ? Iwad(c.iwad) : nullptr;
        // A file name that is absent from the table would also give null, and the row would then
        // quietly test the fallback to the current game. This stops the test instead: for
        // "chex.wad" not found, the left side is true and the right side false.
        ASSERT_EQ(iwad == nullptr, c.iwad == nullptr);
        // The mission and the class are set even where they should not matter: "doom2.wad" with
        // class 2 still expects Doom's names, and "hexen.wad" under MISSION_DOOM expects
        // "Apprentice".
        const char **names = GameSkillLabels(iwad, c.hexen_class);
        EXPECT_STREQ(names[0], c.easiest);
        EXPECT_STREQ(names[kGameSkillCount - 1], c.hardest);
    }
}

} // namespace
