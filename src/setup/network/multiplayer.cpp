// The multiplayer settings bound at start-up, the start, warp and join
// windows with the game parameters they launch, and the player name and chat
// macro window.
//
// Index: bound settings; start window state; game selector; level
// selection; extra parameters and WADs; launching; windows.
#include "setup/network/multiplayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <optional>

#include "base/m_misc.h"
#include "config/m_controls.h"
#include "gamedata/game_mode.h"
#include "setup/core/mode.h"
#include "setup/launching/execute_window.h"
#include "setup/network/browser.h"
#include "setup/network/launch.h"
#include "setup/network/saved_servers.h"

// Holds the player name and chat macros as globals tied to the configuration, then builds windows
// whose widgets are handed pointers into launch_settings. The widgets edit those settings in
// place, so nothing is gathered up when a window closes: Start or Connect turns the settings as
// they stand into parameter lines and passes them to LaunchGameWithParameters. In the start and
// warp windows a change of game or class also has to reach the skill labels and the warp button,
// which is what start_window keeps pointers for. Those pointers are set while the window is built
// and cleared when it closes, and RefreshForGame must run after they are set.
config_string_t player_name;
config_string_t chat_macros[kNumChatMacros];

namespace {

// Entry n is the default for macro n, so "No" belongs to macro 0, which the configuration window
// shows in its last row. The list has to fill the array: a missing entry would be a null pointer,
// and SetDefaultChatMacros builds a std::string from each one.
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

// The counts catch a lost comma: two neighbouring string literals would silently join into one
// entry and the table would still compile. 41 adjectives and 25 monsters give 1025 possible names.
static_assert(std::size(kNameAdjectives) == 41);
static_assert(std::size(kNameMonsters) == 25);

// The order matters as much as the letters, since the key at position i goes to
// multi_msg_player_keys[i]. Doom and Heretic share three letters but not their places.
constexpr int kDoomMessageKeys[] = {'g', 'i', 'b', 'r'};
constexpr int kHereticMessageKeys[] = {'g', 'y', 'r', 'b'};
constexpr int kHexenMessageKeys[] = {'b', 'r', 'y', 'g', 'j', 'w', 'h', 'p'};

// N is deduced from the array passed in, so the count registered and the number of keys written
// always agree: 4 for Doom and Heretic, 8 for Hexen. multi_msg_player_keys must have room for the
// longest table.
template <size_t N> void RegisterMessageKeys(const int (&keys)[N]) {
    CTL_RegisterMessageKeys(static_cast<int>(N));
    for (size_t i = 0; i < N; ++i) {
        multi_msg_player_keys[i] = keys[i];
    }
}

} // namespace

// Binding hands out the addresses of the globals, not their values. The message keys are picked
// from current_mission at the moment of the call, so the mission must be settled first; a later
// change of mission does not alter them.
void BindMultiplayerVariables() {
    M_BindString("player_name", &player_name);
    for (int i = 0; i < kNumChatMacros; ++i) {
        char name[32];
        M_FormatString(name, sizeof(name), "chatmacro%i", i);
        M_BindString(name, &chat_macros[i]);
    }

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
        // The test is for a macro that has no value at all. One that holds empty text counts as
        // set and stays empty, so a silenced macro does not get its default back.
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
    // Seeding here means the function needs no earlier srand call, but it also restarts the
    // sequence for other users of std::rand. The name follows from the clock: the same second
    // gives the same name. Draws that land on 0 and 4 give "Grumpy Imp".
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const char *adjective = kNameAdjectives[std::rand() % std::size(kNameAdjectives)];
    const char *monster = kNameMonsters[std::rand() % std::size(kNameMonsters)];
    return M_StringJoin({adjective, " ", monster});
}

namespace {

constexpr const char *kStartHelpPage = "setup-multi-start";
constexpr const char *kWarpHelpPage = "setup-level-warp";
constexpr const char *kJoinHelpPage = "setup-multi-join";
constexpr const char *kConfigHelpPage = "setup-multi-config";

// Room for the warp button's label with its terminator: "MAP60", the highest map the grid can
// offer, takes 6 bytes.
constexpr int kWarpLabelBytes = 10;
constexpr int kMapsPerEpisode = 9;
// The two grid numbers belong together: 60 cells in 6 columns make 10 rows, and the step of 10
// between columns in OpenLevelSelectWindow relies on that. 60 is also the highest map LevelOffered
// accepts for a map-numbered game.
constexpr int kMapGridColumns = 6;
constexpr int kMapGridCells = 60;
constexpr int kChexMaps = 5; // the levels a Chex Quest warp offers: E1M1 to E1M5

// In these three lists the position of an entry is the number stored in launch_settings, so
// reordering them changes what the game is told. "Mage" is sent as -class 2, "Deathmatch" is game
// type 1 and becomes -deathmatch, and both "Deathmatch 2.0" and Strife's "Items respawn" become
// -altdeath.
const char *character_classes[] = {"Fighter", "Cleric", "Mage"};
const char *game_types[] = {"Co-operative", "Deathmatch", "Deathmatch 2.0"};
const char *strife_game_types[] = {"Normal deathmatch", "Items respawn"};

// Passed to the file selector without a length, so the closing nullptr is what marks the end.
const char *wad_extensions[] = {"wad", "lmp", "deh", nullptr};

const iwad_entry_t *CurrentGameEntry() {
    const std::vector<const iwad_entry_t *> &games = LaunchGameList();
    // An index outside the list is put back to 0 in the settings themselves, not just for this
    // call, so a drop-down bound to game_index sees the same choice. Entry 0 can be relied on
    // because LaunchGameList never returns an empty list.
    if (launch_settings.game_index < 0 ||
        launch_settings.game_index >= static_cast<int>(games.size())) {
        launch_settings.game_index = 0;
    }
    return games[static_cast<size_t>(launch_settings.game_index)];
}

// ---------------------------------------------------------------- start window state

// The widgets a game or class change refreshes; only one start (or warp)
// window is open at a time, and these go with it.
struct start_window_t {
    tui_dropdown_t *skill = nullptr;
    tui_button_t *warp = nullptr;
};
start_window_t start_window;

// Runs on the window's "closed" signal. With both pointers null again, UpdateWarpButton and
// UpdateSkillLabels do nothing instead of touching widgets of a window that has gone.
void ForgetStartWindow(tui_widget_t *, void *) {
    start_window = start_window_t{};
}

void UpdateWarpButton() {
    if (start_window.warp == nullptr) {
        return;
    }
    char label[kWarpLabelBytes];
    // Episode 2, map 3 reads "E2M3"; map 7 of a map-numbered game reads "MAP07".
    if (launch_settings.warp_type == 0) {
        TUI_snprintf(label, sizeof(label), "E%iM%i", launch_settings.warp_episode,
                     launch_settings.warp_map);
    } else {
        TUI_snprintf(label, sizeof(label), "MAP%02i", launch_settings.warp_map);
    }
    TUI_SetButtonLabel(start_window.warp, label);
}

void UpdateSkillLabels() {
    if (start_window.skill != nullptr) {
        // Only the words change, as they depend on the game and on the character class. The chosen
        // skill number stays valid because the list has kGameSkillCount entries whatever the game.
        start_window.skill->values =
            GameSkillLabels(CurrentGameEntry(), launch_settings.character_class);
        start_window.skill->num_values = kGameSkillCount;
    }
}

// Whether the level selection offers the level for the game: the levels a
// warp may hold. Map-numbered games give episode 1.
bool LevelOffered(const iwad_entry_t *game, int warp_type, int episode, int map) {
    // The range tests come first, so IsValidLevel is asked only about levels the grid has a cell
    // for. The level window and UpdateWarpType both go by this function, so a level without a
    // button does not survive a change of game.
    if (warp_type == 1) {
        return episode == 1 && map >= 1 && map <= kMapGridCells &&
               IsValidLevel(game->mission, game->mode, 1, map);
    }
    // Must come before the general episode rule, which would let maps up to 9 through to
    // IsValidLevel: here E1M6 is refused outright.
    if (IsChexQuestIwad(game)) {
        return episode == 1 && map >= 1 && map <= kChexMaps &&
               IsValidLevel(game->mission, game->mode, 1, map);
    }
    return episode >= 1 && episode <= EpisodeCount(game->mission, game->mode) && map >= 1 &&
           map <= kMapsPerEpisode && IsValidLevel(game->mission, game->mode, episode, map);
}

void UpdateWarpType() {
    const iwad_entry_t *game = CurrentGameEntry();
    launch_settings_t &s = launch_settings;
    const int warp_type = MissionUsesEpisodes(game->mission) ? 0 : 1;
    if (warp_type != s.warp_type) {
        // An episode and map of one kind of game mean nothing in the other.
        s.warp_type = warp_type;
        s.warp_episode = 1;
        s.warp_map = 1;
    }
    // Going from E4M3 to a game with three episodes clamps the episode to 3 and keeps E3M3 if that
    // level is offered, else falls back to E1M1. In a map-numbered game the clamp holds the
    // episode at 1, so a map the game lacks becomes MAP01. last_episode is at least 1 because
    // std::clamp needs an upper bound no lower than its lower one.
    if (!LevelOffered(game, s.warp_type, s.warp_episode, s.warp_map)) {
        // A game with fewer episodes or maps: its last episode at the same
        // map when it has one, else the first level. A level the game lacks
        // would stop it at start.
        const int last_episode = std::max(1, EpisodeCount(game->mission, game->mode));
        s.warp_episode = std::clamp(s.warp_episode, 1, s.warp_type == 0 ? last_episode : 1);
        if (!LevelOffered(game, s.warp_type, s.warp_episode, s.warp_map)) {
            s.warp_episode = 1;
            s.warp_map = 1;
        }
    }
    UpdateWarpButton();
}

// A change of class affects the skill names but not which levels exist, so the warp level is left
// alone here.
void RefreshSkillLabels(tui_widget_t *, void *) {
    UpdateSkillLabels();
}

void RefreshForGame(tui_widget_t *, void *) {
    UpdateSkillLabels();
    UpdateWarpType();
}

// ---------------------------------------------------------------- game selector

void SetGameFile(tui_widget_t *, void *) {
    // The drop-down changes only game_index, while the -iwad line is made from game_file, so the
    // name has to be copied across after a change.
    launch_settings.game_file = std::string(CurrentGameEntry()->file_name);
}

// The "Game" cell: the game's title when there is one choice, else a
// drop-down over the titles. refresh (optional) also runs on a change.
tui_widget_t *CreateGameSelector(tui_signal_callback_t refresh) {
    const std::vector<const iwad_entry_t *> &games = LaunchGameList();
    tui_widget_t *selector = nullptr;
    if (games.size() == 1) {
        launch_settings.game_index = 0;
        selector = TUI_CreateLabel(games[0]->title);
    } else {
        CurrentGameEntry(); // an index beyond the list goes back to 0
        // The drop-down is given the storage of game_titles itself. LaunchGameList fills that
        // vector once and leaves it alone until ResetLaunchSettings, which therefore must not run
        // while a selector is open.
        tui_dropdown_t *list =
            TUI_CreateDropdownList(&launch_settings.game_index, launch_settings.game_titles.data(),
                                   static_cast<int>(games.size()));
        // Both handlers work from game_index, and the refresh does not read game_file, so it makes
        // no difference which of them runs first.
        TUI_Connect(list, "changed", SetGameFile, nullptr);
        if (refresh != nullptr) {
            TUI_Connect(list, "changed", refresh, nullptr);
        }
        selector = list;
    }
    // Called once by hand, since a label sends no "changed" signal and a drop-down left alone
    // sends none either. Without it game_file could stay unset and the launch would carry no -iwad
    // line.
    SetGameFile(nullptr, nullptr);
    return selector;
}

tui_dropdown_t *CreateClassSelector() {
    return TUI_CreateDropdownList(&launch_settings.character_class, character_classes,
                                  static_cast<int>(std::size(character_classes)));
}

// ---------------------------------------------------------------- level selection

// A level as one pointer-sized number, for a button's signal data.
void *LevelData(int episode, int map) {
    // E2M3 becomes 203 and MAP60 becomes 160. ChooseLevel takes the number apart by dividing by
    // 100, so map numbers must stay below 100.
    return reinterpret_cast<void *>(static_cast<intptr_t>(episode * 100 + map));
}

// Does no checking of its own: the buttons that lead here are made only for levels LevelOffered
// accepts. The level window is on top while its button is pressed, so it is the one closed, and
// the start window beneath shows the new label.
void ChooseLevel(tui_widget_t *, void *user_data) {
    const auto level = static_cast<int>(reinterpret_cast<intptr_t>(user_data));
    launch_settings.warp_episode = level / 100;
    launch_settings.warp_map = level % 100;
    UpdateWarpButton();
    TUI_CloseWindow(TUI_GetTopWindow());
}

tui_button_t *LevelButton(const char *label, int episode, int map) {
    return TUI_CreateButtonWithAction(label, ChooseLevel, LevelData(episode, map));
}

void OpenLevelSelectWindow(tui_widget_t *, void *) {
    const iwad_entry_t *game = CurrentGameEntry();
    tui_window_t *window = TUI_CreateWindow("Select level");
    tui_button_t *current = nullptr;
    char label[16];

    if (launch_settings.warp_type == 0) {
        const bool chex = IsChexQuestIwad(game);
        const int episodes = chex ? 1 : EpisodeCount(game->mission, game->mode);
        const int maps = chex ? kChexMaps : kMapsPerEpisode;
        // One column for each episode, and at least one column even if the episode count is 0. The
        // table fills row by row, which is why the loop over maps is the outer one.
        TUI_SetTableColumns(window, std::max(episodes, 1));
        for (int map = 1; map <= maps; ++map) {
            for (int episode = 1; episode <= episodes; ++episode) {
                if (!LevelOffered(game, 0, episode, map)) {
                    // The empty cell holds the place of the missing level, so the buttons after it
                    // stay under their own episode.
                    TUI_AppendWidget(window, TUI_TABLE_EMPTY);
                    continue;
                }
                TUI_snprintf(label, sizeof(label), " E%dM%d ", episode, map);
                tui_button_t *button = LevelButton(label, episode, map);
                TUI_AppendWidget(window, button);
                if (episode == launch_settings.warp_episode && map == launch_settings.warp_map) {
                    current = button;
                }
            }
        }
    } else {
        TUI_SetTableColumns(window, kMapGridColumns);
        // Cells are added row by row while the maps run down the columns: cell 0 is map 1, cell 1
        // is map 11, cell 6 is map 2, and the last, cell 59, is 9 + 50 + 1 = 60.
        for (int i = 0; i < kMapGridCells; ++i) {
            // Column by column: the first holds maps 1 to 10, the next 11 to 20.
            const int map = i / kMapGridColumns + (i % kMapGridColumns) * 10 + 1;
            if (!LevelOffered(game, 1, 1, map)) {
                TUI_AppendWidget(window, TUI_TABLE_EMPTY);
                continue;
            }
            TUI_snprintf(label, sizeof(label), " MAP%02d ", map);
            tui_button_t *button = LevelButton(label, 1, map);
            TUI_AppendWidget(window, button);
            if (map == launch_settings.warp_map) {
                current = button;
            }
        }
    }
    if (current != nullptr) {
        TUI_SelectWidget(window, current);
    }
}

// ---------------------------------------------------------------- extra parameters and WADs

void OpenExtraParametersWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Extra command line parameters");
    // Taken by reference because each box edits the settings slot itself. Boxes left blank do no
    // harm: AddExtraParameters skips them.
    for (tui_string_t &parameter : launch_settings.extra_parameters) {
        TUI_AppendWidget(window, TUI_CreateInputBox(&parameter, 70));
    }
}

// Files chosen in the desktop's chooser for the slot at `user_data`: the
// first goes into that slot, the others into the free slots after it, in
// order. A file the response file cannot carry is refused at once, as the
// launch would refuse it, and named in one box with the chooser's own
// refusals.
void AddChosenWads(tui_fileselector_t *selector, const std::vector<std::string> &paths,
                   const std::vector<plat_chooser_refusal_t> &chooser_refused, void *user_data) {
    tui_string_t *wads = launch_settings.extra_wads;
    // user_data must point into launch_settings.extra_wads, as the distance from the array's start
    // gives the slot's index.
    const auto first = static_cast<int>(static_cast<tui_string_t *>(user_data) - wads);
    const auto taken = [wads](int slot) { return wads[slot] && !wads[slot]->empty(); };
    int slot = first;
    int left_over = 0;
    std::vector<plat_chooser_refusal_t> refused = chooser_refused;
    for (const std::string &path : paths) {
        launch_line_t line = ExtraWadLine(path);
        // A refused file uses up no slot, so if the first file is refused the next good one takes
        // the slot the chooser was opened for.
        if (line.problem != nullptr) {
            refused.push_back({path, std::string("cannot be given to the game: ") + line.problem});
            continue;
        }
        // The opened slot is exempt from the test and is replaced even when filled; later ones are
        // passed over if taken. With index 2 opened and index 3 in use, three files land in 2, 4
        // and 5. The search never goes back to slots before the opened one, even when those are
        // free.
        while (slot < kNumExtraWads && slot != first && taken(slot)) {
            ++slot;
        }
        if (slot >= kNumExtraWads) {
            ++left_over;
            continue;
        }
        if (slot == first) {
            TUI_SetFileSelectorPath(selector, path);
        } else {
            wads[slot] = path;
        }
        ++slot;
    }
    if (!refused.empty()) {
        TUI_ShowRefusedFiles("Add WADs", refused);
    } else if (left_over > 0) {
        TUI_MessageBox("Add WADs",
                       "%d of the chosen files did not fit:\nno slot after this one is free.",
                       left_over);
    }
}

void OpenAddWadsWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Add WADs");
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateBrowseAction(window));
    int number = 0;
    for (tui_string_t &wad : launch_settings.extra_wads) {
        tui_fileselector_t *selector =
            TUI_CreateFileSelector(&wad, 60, "Select a WAD file", wad_extensions);
        // The slots show no label: by ear each says which it is.
        TUI_SetWidgetSpeechLabel(selector, ("WAD " + std::to_string(++number) + " of " +
                                            std::to_string(std::size(launch_settings.extra_wads)))
                                               .c_str());
        // The slot's own address goes along as user data, which is how AddChosenWads knows where
        // to begin.
        TUI_SetFileSelectorChosenHandler(selector, AddChosenWads, &wad, 1);
        TUI_AppendWidget(window, selector);
    }
}

tui_button_t *ExtraParametersButton() {
    return TUI_CreateButtonWithAction("Add extra parameters...", OpenExtraParametersWindow,
                                      nullptr);
}

void AddWadsAction(tui_window_t *window) {
    tui_window_action_t *wads = TUI_CreateWindowAction('w', "Add WADs");
    TUI_Connect(wads, "pressed", OpenAddWadsWindow, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, wads);
}

// The port the "UDP port" box last held within range, put back over a
// number that is no port: the game would be started on one it cannot open.
int udp_port_in_range = kDefaultUdpPort;

void KeepUdpPortInRange(tui_widget_t *, void *) {
    int &port = launch_settings.udp_port;
    if (port >= kMinUdpPort && port <= kMaxUdpPort) {
        udp_port_in_range = port;
        return;
    }
    // port is a reference to the setting, so the number typed has to be kept before it is
    // overwritten for the message to show both. The box takes five digits: 70000 typed over 2342
    // is reported and 2342 comes back.
    const int typed = port;
    port = udp_port_in_range;
    TUI_MessageBox(nullptr,
                   "%i is not a UDP port: ports are\nnumbered from %i to %i.\n\nThe port stays %i.",
                   typed, kMinUdpPort, kMaxUdpPort, port);
}

// ---------------------------------------------------------------- launching

void StartServer(tui_widget_t *, void *) {
    LaunchGameWithParameters(StartGameParameters(true));
}

void StartAlone(tui_widget_t *, void *) {
    // Uses the same settings as a server start, but the server-only ones are left out of the
    // parameters: a time limit set earlier in the multiplayer window adds no -timer here.
    LaunchGameWithParameters(StartGameParameters(false));
}

void ConnectToGame(tui_widget_t *, void *) {
    // ConnectAddress trims the text, so an address of nothing but spaces is turned away here too.
    if (ConnectAddress().empty()) {
        TUI_MessageBox(nullptr, "Please enter a server address\nto connect to.");
        return;
    }
    // Typed here or chosen in the browser, it is a server joined.
    RecordRecentServer(ConnectAddress());
    // Launching comes last because the setup may be gone afterwards, and the address would then
    // not be recorded.
    LaunchGameWithParameters(JoinGameParameters());
}

// ---------------------------------------------------------------- windows

void AppendAlone(tui_window_t *window, tui_widget_t *widget) {
    // The overflow marker gives the second cell of the row to the widget, so this fits only
    // windows with two table columns, as the start and join windows have.
    TUI_AppendWidgets(window, widget, TUI_TABLE_OVERFLOW_RIGHT, nullptr);
}

void OpenStartWindow(bool server) {
    tui_window_t *window = TUI_CreateWindow(server ? "Start multiplayer game" : "Level Warp");
    TUI_SetTableColumns(window, 2);
    TUI_SetColumnWidths(window, 12, 6);
    TUI_SetWindowHelpPage(window, server ? kStartHelpPage : kWarpHelpPage);
    TUI_Connect(window, "closed", ForgetStartWindow, nullptr);

    AddWadsAction(window);
    tui_window_action_t *start = TUI_CreateWindowAction(TUI_KEY_F10, "Start");
    TUI_Connect(start, "pressed", server ? StartServer : StartAlone, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, start);

    TUI_AppendWidgets(window, TUI_CreateLabel("Game"), CreateGameSelector(RefreshForGame), nullptr);
    if (current_mission == MISSION_HEXEN) {
        tui_dropdown_t *classes = CreateClassSelector();
        TUI_Connect(classes, "changed", RefreshSkillLabels, nullptr);
        TUI_AppendWidgets(window, TUI_CreateLabel("Character class "), classes, nullptr);
    }
    start_window.skill = TUI_CreateDropdownList(
        &launch_settings.skill,
        GameSkillLabels(CurrentGameEntry(), launch_settings.character_class), kGameSkillCount);
    // The "?" is a placeholder that RefreshForGame replaces with the level before this function
    // returns.
    start_window.warp = TUI_CreateButtonWithAction("?", OpenLevelSelectWindow, nullptr);
    TUI_AppendWidgets(window, TUI_CreateLabel("Skill"), start_window.skill,
                      TUI_CreateLabel("Level warp"), start_window.warp, nullptr);

    if (server) {
        tui_dropdown_t *type = nullptr;
        // Strife keeps its choice in a setting of its own, leaving game_type alone. Heretic and
        // Hexen are given only the first two entries of game_types, so "Deathmatch 2.0" is not
        // offered there.
        if (current_mission == MISSION_STRIFE) {
            type = TUI_CreateDropdownList(&launch_settings.strife_game_type, strife_game_types, 2);
        } else if (current_mission == MISSION_HERETIC || current_mission == MISSION_HEXEN) {
            type = TUI_CreateDropdownList(&launch_settings.game_type, game_types, 2);
        } else {
            type = TUI_CreateDropdownList(&launch_settings.game_type, game_types, 3);
        }
        TUI_AppendWidgets(window, TUI_CreateLabel("Game type"), type, TUI_CreateLabel("Time limit"),
                          TUI_CreateHorizBox(TUI_CreateIntInputBox(&launch_settings.time_limit, 2),
                                             TUI_CreateLabel("minutes"), nullptr),
                          nullptr);
    }

    TUI_AppendWidget(window, TUI_CreateSeparator("Monster options"));
    // Inverted, because the setting says the opposite of the label: a ticked box means no_monsters
    // is 0 and no -nomonsters is sent. "Register with master server" works the same way on
    // private_server.
    AppendAlone(window,
                TUI_CreateInvertedCheckBox("Monsters enabled", &launch_settings.no_monsters));
    AppendAlone(window, TUI_CreateCheckBox("Fast monsters", &launch_settings.fast_monsters));
    AppendAlone(window,
                TUI_CreateCheckBox("Respawning monsters", &launch_settings.respawn_monsters));

    if (server) {
        TUI_AppendWidget(window, TUI_CreateSeparator("Advanced"));
        tui_inputbox_t *port = TUI_CreateIntInputBox(&launch_settings.udp_port, 5);
        // The fallback starts from the port the box opens with, so a first bad entry returns to
        // that port and not to one left from an earlier window.
        udp_port_in_range = launch_settings.udp_port;
        TUI_Connect(port, "changed", KeepUdpPortInRange, nullptr);
        TUI_AppendWidgets(window, TUI_CreateLabel("UDP port"), port, nullptr);
        AppendAlone(window, TUI_CreateInvertedCheckBox("Register with master server",
                                                       &launch_settings.private_server));
    }
    AppendAlone(window, ExtraParametersButton());

    // Has to come last: it works through start_window.skill and start_window.warp, which are null
    // until the lines above set them. It also corrects a warp level kept from another game before
    // Start can use it.
    RefreshForGame(nullptr, nullptr);
}

} // namespace

void MultiplayerStartWindow(tui_widget_t *, void *) {
    OpenStartWindow(true);
}

void LevelWarpWindow(tui_widget_t *, void *) {
    OpenStartWindow(false);
}

void MultiplayerJoinWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Join multiplayer game");
    TUI_SetTableColumns(window, 2);
    TUI_SetColumnWidths(window, 12, 12);
    TUI_SetWindowHelpPage(window, kJoinHelpPage);

    // No refresh is passed, as this window has neither skill labels nor a warp button to keep in
    // step with the game.
    TUI_AppendWidgets(window, TUI_CreateLabel("Game"), CreateGameSelector(nullptr), nullptr);
    if (current_mission == MISSION_HEXEN) {
        TUI_AppendWidgets(window, TUI_CreateLabel("Character class "), CreateClassSelector(),
                          nullptr);
    }
    TUI_AppendWidget(window, TUI_CreateSeparator("Server"));
    // The box is bound to connect_address, the same setting ConnectToGame reads when Connect is
    // pressed.
    tui_inputbox_t *address = TUI_CreateInputBox(&launch_settings.connect_address, 30);
    TUI_AppendWidgets(window, TUI_CreateLabel("Connect to address: "), address, nullptr);
    AppendAlone(window, TUI_CreateButtonWithAction("Find server on Internet...",
                                                   OpenInternetBrowser, nullptr));
    AppendAlone(window, TUI_CreateButtonWithAction("Find server on local network...",
                                                   OpenLANBrowser, nullptr));
    AppendAlone(window, TUI_CreateStrut(0, 1));
    AppendAlone(window, ExtraParametersButton());
    TUI_SelectWidget(window, address);

    AddWadsAction(window);
    tui_window_action_t *connect = TUI_CreateWindowAction(TUI_KEY_F10, "Connect");
    TUI_Connect(connect, "pressed", ConnectToGame, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, connect);
}

void MultiplayerConfigWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Multiplayer Configuration");
    TUI_SetWindowHelpPage(window, kConfigHelpPage);

    TUI_AppendWidgets(window, TUI_CreateStrut(0, 1),
                      TUI_CreateHorizBox(TUI_CreateLabel("Player name:  "),
                                         TUI_CreateInputBox(&player_name, 25), nullptr),
                      TUI_CreateStrut(0, 1), TUI_CreateSeparator("Chat macros"), nullptr);

    tui_table_t *macros = TUI_CreateTable(2);
    // Row #1 edits chat_macros[1], and row #10 edits chat_macros[0], since 10 % 10 is 0. The loop
    // has to start at 1 for labels and keys to match.
    for (int n = 1; n <= kNumChatMacros; ++n) {
        char label[8];
        TUI_snprintf(label, sizeof(label), "#%i ", n);
        tui_label_t *number = TUI_CreateLabel(label);
        TUI_SetFGColor(number, TUI_COLOR_BRIGHT_CYAN);
        // Numbered as on the keyboard: the tenth row is macro 0.
        TUI_AppendWidgets(macros, number, TUI_CreateInputBox(&chat_macros[n % kNumChatMacros], 40),
                          nullptr);
    }
    TUI_AppendWidget(window, macros);
}
