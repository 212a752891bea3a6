// The multiplayer settings bound at start-up. The multiplayer windows join
// this module.
#include "setup/multiplayer.h"

#include <cstdlib>
#include <ctime>
#include <iterator>

#include "base/m_misc.h"
#include "config/m_controls.h"
#include "gamedata/game_mode.h"
#include "setup/mode.h"

config_string_t player_name;
// Both settings are bound by address, so they live at namespace scope and stay valid after
// BindMultiplayerVariables() returns.
config_string_t chat_macros[kNumChatMacros];

namespace {

// Entry n is the fallback for chatmacro n, so the order matters. A shorter list would still
// compile but leave null pointers, which SetDefaultChatMacros() must not turn into a std::string.
constexpr const char *kDefaultChatMacros[kNumChatMacros] = {
    "No",        "I'm ready to kick butt!", "I'm OK.",    "I'm not looking too good!", "Help!",
    "You suck!", "Next time, scumbag...",   "Come here!", "I'll take care of it.",     "Yes",
};

constexpr const char *kNameAdjectives[] = {
    "Grumpy",        "Ecstatic",  "Surly",     "Prepared",  "Crafty",     "Alert",
    "Sluggish",      "Testy",     "Reluctant", "Languid",   "Passive",    "Pacifist",
    "Aggressive",    "Hostile",   "Bubbly",    "Giggly",    "Laughing",   "Crying",
    "Frowning",      "Torpid",    "Lethargic", "Manic",     "Patient",    "Protective",
    "Philosophical", "Enquiring", "Debating",  "Furious",   "Laid-Back",  "Easy-Going",
    "Cromulent",     "Excitable", "Tired",     "Exhausted", "Ruminating", "Redundant",
    "Sporty",        "Ginger",    "Scary",     "Posh",      "Baby",
};

constexpr const char *kNameMonsters[] = {
    "Frad",        "Cacodemon", "Arch-Vile", "Cyberdemon", "Imp",   "Demon",     "Mancubus",
    "Arachnotron", "Baron",     "Knight",    "Revenant",   "Ettin", "Maulotaur", "Centaur",
    "Afrit",       "Serpent",   "Disciple",  "Gargoyle",   "Golem", "Lich",      "Sentinel",
    "Acolyte",     "Templar",   "Reaver",    "Spectre",
};

// Adding or removing a name stops the build until the count here is changed too. The sizes also
// decide which name a given random number picks.
static_assert(std::size(kNameAdjectives) == 41);
static_assert(std::size(kNameMonsters) == 25);

// Position is the player index: in Doom player 0 gets 'g' and player 3 gets 'r'.
constexpr int kDoomMessageKeys[] = {'g', 'i', 'b', 'r'};
constexpr int kHereticMessageKeys[] = {'g', 'y', 'r', 'b'};
constexpr int kHexenMessageKeys[] = {'b', 'r', 'y', 'g', 'j', 'w', 'h', 'p'};

// N comes from the array itself, so the number of keys registered and the number of defaults
// written cannot differ.
template <size_t N> void RegisterMessageKeys(const int (&keys)[N]) {
    CTL_RegisterMessageKeys(static_cast<int>(N));
    for (size_t i = 0; i < N; ++i) {
        multi_msg_player_keys[i] = keys[i];
    }
}

} // namespace

void BindMultiplayerVariables() {
    M_BindString("player_name", &player_name);
    for (int i = 0; i < kNumChatMacros; ++i) {
        char name[32];
        M_FormatString(name, sizeof(name), "chatmacro%i", i);
        M_BindString(name, &chat_macros[i]);
    }

    // current_mission must already be set when this runs, since it picks the key set.
    switch (current_mission) {
    case MISSION_DOOM:
        RegisterMessageKeys(kDoomMessageKeys);
        break;
    case MISSION_HERETIC:
        RegisterMessageKeys(kHereticMessageKeys);
        break;
    case MISSION_HEXEN:
        RegisterMessageKeys(kHexenMessageKeys);
        break;
    default:
        // Strife has no message keys.
        break;
    }
}

void SetDefaultChatMacros() {
    for (int i = 0; i < kNumChatMacros; ++i) {
        // Only gaps are filled, so a macro that has a value survives and a repeated call changes
        // nothing.
        if (!chat_macros[i]) {
            chat_macros[i] = std::string(kDefaultChatMacros[i]);
        }
    }
}

void SetDefaultPlayerName() {
    if (!player_name) {
        player_name = RandomPlayerName();
    }
}

std::string RandomPlayerName() {
    // The seed has a resolution of one second, so calls within the same second give the same name.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The remainder keeps the index inside the table: a draw of 100 gives 100 % 41 = 18,
    // "Frowning". A second draw of 57 gives 57 % 25 = 7, "Arachnotron".
    const char *adjective = kNameAdjectives[std::rand() % std::size(kNameAdjectives)];
    const char *monster = kNameMonsters[std::rand() % std::size(kNameMonsters)];
    return M_StringJoin({adjective, " ", monster});
}
