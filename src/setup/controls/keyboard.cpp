// The keyboard windows, the key-binding widget and the keyboard setting.
//
// Index: setting; key-binding widget and its capture prompt; duplicate
// groups; the rows of each window per game; the three windows.
#include "setup/controls/keyboard.h"

#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "config/m_config.h"
#include "config/m_controls.h"
#include "gamedata/game_mode.h"
#include "setup/controls/binding_widget.h"
#include "setup/controls/joystick_settings.h"
#include "setup/core/mode.h"
#include "setup/launching/execute_window.h"

int vanilla_keyboard_mapping = 1;

void BindKeyboardSettings() {
    M_BindInt("vanilla_keyboard_mapping", &vanilla_keyboard_mapping);
}

// ---------------------------------------------------------------- key widget

namespace {

constexpr int kKeyWidgetWidth = 8;
constexpr size_t kKeyNameBytes = 20;
constexpr const char *kKeyboardHelpPage = "setup-keyboard";

void KeyWidgetSize(tui_widget_t *widget) {
    widget->w = kKeyWidgetWidth;
    widget->h = 1;
}

// The bound key's name as the widget shows it.
std::string KeyWidgetName(tui_widget_t *widget) {
    const auto *key_widget = static_cast<key_binding_widget_t *>(widget);
    char name[kKeyNameBytes] = "(none)";
    if (*key_widget->key != 0) {
        TUI_GetKeyDescription(*key_widget->key, name, sizeof(name));
    }
    return name;
}

void KeyWidgetDraw(tui_widget_t *widget) {
    DrawBindingText(widget, KeyWidgetName(widget).c_str(), kKeyWidgetWidth);
}

void KeyWidgetDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    out->kind = "key";
    out->value = KeyWidgetName(widget);
}

// The prompt's key listener: every key but Escape (which goes on to the
// prompt's "Close") becomes the binding; with speech on, so does every key
// but the speech keys that say where one is and what the keys do, which
// keep their meaning (a player working by ear would be lost without them).
int KeyPromptListener(tui_window_t *prompt, int key, void *user_data) {
    if (key == TUI_KEY_ESCAPE) {
        return 0;
    }
    if (TUI_SpeechEnabled() && (key == TUI_KEY_SPEAK_WHERE || key == TUI_KEY_SPEAK_ACTIONS)) {
        return 0;
    }
    auto *key_widget = static_cast<key_binding_widget_t *>(user_data);
    *key_widget->key = key;
    if (key_widget->check_conflicts) {
        TUI_EmitSignal(key_widget, "set");
    }
    TUI_CloseWindow(prompt);
    return 1;
}

// However the prompt goes (a key, Escape, a click on "Close"), keys are read
// by the layout again.
void EndKeyCapture(tui_widget_t *, void *) {
    TUI_SetInputMode(TUI_INPUT_NORMAL);
}

void StartKeyCapture(tui_widget_t *widget) {
    auto *key_widget = static_cast<key_binding_widget_t *>(widget);
    key_widget->check_conflicts = CaptureChecksConflicts();
    tui_window_t *prompt = TUI_MessageBox(nullptr, "Press the new key...");
    TUI_SetWindowKeyListener(prompt, KeyPromptListener, key_widget);
    SpeakCaptureHint(true);
    TUI_Connect(prompt, "closed", EndKeyCapture, nullptr);
    // The physical key position, whatever the layout: the game reads the
    // binding as a scan code.
    TUI_SetInputMode(TUI_INPUT_RAW);
}

void KeyWidgetDestroy(tui_widget_t *) {}

const tui_widget_class_t key_binding_widget_class = {
    TUI_AlwaysSelectable,
    KeyWidgetSize,
    KeyWidgetDraw,
    BindingKeyPress<key_binding_widget_t, &key_binding_widget_t::key, 0, StartKeyCapture>,
    KeyWidgetDestroy,
    TUI_ActivatingMousePress<StartKeyCapture>,
    nullptr,
    nullptr,
    KeyWidgetDescribe,
};

// ---------------------------------------------------------------- duplicates

// Keys that may not share a key with another of their group. Variables, not
// names: Strife's key_lookUp is key_lookup here.
int *const controls_key_group[] = {
    &key_left,
    &key_right,
    &key_up,
    &key_down,
    &key_strafeleft,
    &key_straferight,
    &key_fire,
    &key_use,
    &key_strafe,
    &key_speed,
    &key_jump,
    &key_flyup,
    &key_flydown,
    &key_flycenter,
    &key_lookup,
    &key_lookdown,
    &key_lookcenter,
    &key_invleft,
    &key_invright,
    &key_invquery,
    &key_invUse,
    &key_invPop,
    &key_mission,
    &key_invKey,
    &key_invHome,
    &key_invEnd,
    &key_invDrop,
    &key_useartifact,
    &key_pause,
    &key_useHealth,
    &key_weapon1,
    &key_weapon2,
    &key_weapon3,
    &key_weapon4,
    &key_weapon5,
    &key_weapon6,
    &key_weapon7,
    &key_weapon8,
    &key_arti_quartz,
    &key_arti_urn,
    &key_arti_bomb,
    &key_arti_tome,
    &key_arti_ring,
    &key_arti_chaosdevice,
    &key_arti_shadowsphere,
    &key_arti_wings,
    &key_arti_torch,
    &key_arti_morph,
    &key_arti_all,
    &key_arti_health,
    &key_arti_poisonbag,
    &key_arti_blastradius,
    &key_arti_teleport,
    &key_arti_teleportother,
    &key_arti_egg,
    &key_arti_invulnerability,
    &key_prevweapon,
    &key_nextweapon,
    nullptr,
};

int *const menu_nav_key_group[] = {
    &key_menu_activate, &key_menu_up,   &key_menu_down,    &key_menu_left,
    &key_menu_right,    &key_menu_back, &key_menu_forward, nullptr,
};

int *const shortcut_key_group[] = {
    &key_menu_help,
    &key_menu_save,
    &key_menu_load,
    &key_menu_volume,
    &key_menu_detail,
    &key_menu_qsave,
    &key_menu_endgame,
    &key_menu_messages,
    &key_spy,
    &key_menu_qload,
    &key_menu_quit,
    &key_menu_gamma,
    &key_menu_incscreen,
    &key_menu_decscreen,
    &key_menu_screenshot,
    &key_message_refresh,
    &key_multi_msg,
    &multi_msg_player_keys[0],
    &multi_msg_player_keys[1],
    &multi_msg_player_keys[2],
    &multi_msg_player_keys[3],
    nullptr,
};

int *const map_key_group[] = {
    &key_map_north,   &key_map_south,     &key_map_east,    &key_map_west,   &key_map_zoomin,
    &key_map_zoomout, &key_map_toggle,    &key_map_maxzoom, &key_map_follow, &key_map_grid,
    &key_map_mark,    &key_map_clearmark, nullptr,
};

int *const *const key_groups[] = {
    controls_key_group,
    menu_nav_key_group,
    shortcut_key_group,
    map_key_group,
};

bool GroupHolds(int *const *group, const int *variable) {
    for (; *group != nullptr; ++group) {
        if (*group == variable) {
            return true;
        }
    }
    return false;
}

} // namespace

key_binding_widget_t *CreateKeyBindingWidget(int *variable) {
    auto *widget = TUI_AllocWidget<key_binding_widget_t>(&key_binding_widget_class);
    widget->key = variable;
    widget->check_conflicts = 1;
    return widget;
}

namespace {

// The label each key variable's row shows, to name an action that lost its
// key to another; with the game whose windows showed it, as another game
// (Doom after Strife) has no such row and keeps the variable out of sight.
struct key_row_label_t {
    int mission;
    std::string label;
};

std::unordered_map<const int *, key_row_label_t> &KeyLabels() {
    static std::unordered_map<const int *, key_row_label_t> labels;
    return labels;
}

} // namespace

void ClearDuplicateKeys(tui_widget_t *, void *user_data) {
    const int *variable = static_cast<int *>(user_data);
    char name[kKeyNameBytes];
    TUI_GetKeyDescription(*variable, name, sizeof(name));
    for (int *const *group : key_groups) {
        if (!GroupHolds(group, variable)) {
            continue;
        }
        for (int *const *member = group; *member != nullptr; ++member) {
            if (*member != variable && **member == *variable) {
                **member = 0;
                // Unbound without a mark on screen but the "(none)" in its
                // row: said, or it would be lost without a word.
                auto label = KeyLabels().find(*member);
                if (label != KeyLabels().end() && label->second.mission == current_mission) {
                    TUI_Speak((TUI_SpokenMark(name) + " taken from " + label->second.label +
                               ", now none.")
                                  .c_str());
                }
            }
        }
    }
}

// ---------------------------------------------------------------- rows

namespace {

// A window's list: a section heading (variable null) or a labelled key row,
// each shown for the games it names.
struct key_list_entry_t {
    int games; // MissionBit values
    const char *label;
    int *variable;
};

constexpr key_list_entry_t Section(int games, const char *name) {
    return {games, name, nullptr};
}

const key_list_entry_t extra_keys_list[] = {
    Section(kNotDoomGames, "View"),
    {kNotDoomGames, "Look up", &key_lookup},
    {kNotDoomGames, "Look down", &key_lookdown},
    {kNotDoomGames, "Center view", &key_lookcenter},

    Section(kRavenGames, "Flying"),
    {kRavenGames, "Fly up", &key_flyup},
    {kRavenGames, "Fly down", &key_flydown},
    {kRavenGames, "Fly center", &key_flycenter},

    Section(kNotDoomGames, "Inventory"),
    {kNotDoomGames, "Inventory left", &key_invleft},
    {kNotDoomGames, "Inventory right", &key_invright},
    {kStrifeGames, "Home", &key_invHome},
    {kStrifeGames, "End", &key_invEnd},
    {kStrifeGames, "Query", &key_invquery},
    {kStrifeGames, "Drop", &key_invDrop},
    {kStrifeGames, "Show weapons", &key_invPop},
    {kStrifeGames, "Show mission", &key_mission},
    {kStrifeGames, "Show keys", &key_invKey},
    {kStrifeGames, "Use", &key_invUse},
    {kStrifeGames, "Use health", &key_useHealth},
    {kRavenGames, "Use artifact", &key_useartifact},

    Section(kHereticGames, "Artifacts"),
    {kHereticGames, "Quartz Flask", &key_arti_quartz},
    {kHereticGames, "Mystic Urn", &key_arti_urn},
    {kHereticGames, "Timebomb", &key_arti_bomb},
    {kHereticGames, "Tome of Power", &key_arti_tome},
    {kHereticGames, "Ring of Invincibility ", &key_arti_ring},
    {kHereticGames, "Chaos Device", &key_arti_chaosdevice},
    {kHereticGames, "Shadowsphere", &key_arti_shadowsphere},
    {kHereticGames, "Wings of Wrath", &key_arti_wings},
    {kHereticGames, "Torch", &key_arti_torch},
    {kHereticGames, "Morph Ovum", &key_arti_morph},

    Section(kHexenGames, "Artifacts"),
    {kHexenGames, "One of each", &key_arti_all},
    {kHexenGames, "Quartz Flask", &key_arti_health},
    {kHexenGames, "Flechette", &key_arti_poisonbag},
    {kHexenGames, "Disc of Repulsion", &key_arti_blastradius},
    {kHexenGames, "Chaos Device", &key_arti_teleport},
    {kHexenGames, "Banishment Device", &key_arti_teleportother},
    {kHexenGames, "Porkalator", &key_arti_egg},
    {kHexenGames, "Icon of the Defender", &key_arti_invulnerability},

    Section(kAllGames, "Weapons"),
    {kAllGames, "Weapon 1", &key_weapon1},
    {kAllGames, "Weapon 2", &key_weapon2},
    {kAllGames, "Weapon 3", &key_weapon3},
    {kAllGames, "Weapon 4", &key_weapon4},
    {kAllGames, "Weapon 5", &key_weapon5},
    {kAllGames, "Weapon 6", &key_weapon6},
    {kAllGames, "Weapon 7", &key_weapon7},
    {kAllGames, "Weapon 8", &key_weapon8},
    {kAllGames, "Previous weapon", &key_prevweapon},
    {kAllGames, "Next weapon", &key_nextweapon},
};

// Strife saves no message keys, so it shows no "Multiplayer" section: an
// editor for values that are never written would mislead.
constexpr int kChatGames = kDoomGames | kRavenGames;

const key_list_entry_t other_keys_list[] = {
    Section(kAllGames, "Menu navigation"),
    {kAllGames, "Activate menu", &key_menu_activate},
    {kAllGames, "Move cursor up", &key_menu_up},
    {kAllGames, "Move cursor down", &key_menu_down},
    {kAllGames, "Move slider left", &key_menu_left},
    {kAllGames, "Move slider right", &key_menu_right},
    {kAllGames, "Go to previous menu", &key_menu_back},
    {kAllGames, "Activate menu item", &key_menu_forward},
    {kAllGames, "Confirm action", &key_menu_confirm},
    {kAllGames, "Cancel action", &key_menu_abort},

    Section(kAllGames, "Shortcut keys"),
    {kAllGames, "Pause game", &key_pause},
    {kAllGames, "Help screen", &key_menu_help},
    {kAllGames, "Save game", &key_menu_save},
    {kAllGames, "Load game", &key_menu_load},
    {kAllGames, "Sound volume", &key_menu_volume},
    {kAllGames, "Toggle detail", &key_menu_detail},
    {kAllGames, "Quick save", &key_menu_qsave},
    {kAllGames, "End game", &key_menu_endgame},
    {kAllGames, "Toggle messages", &key_menu_messages},
    {kAllGames, "Quick load", &key_menu_qload},
    {kAllGames, "Quit game", &key_menu_quit},
    {kAllGames, "Toggle gamma", &key_menu_gamma},
    {kAllGames, "Multiplayer spy", &key_spy},
    {kAllGames, "Increase screen size", &key_menu_incscreen},
    {kAllGames, "Decrease screen size", &key_menu_decscreen},
    {kAllGames, "Save a screenshot", &key_menu_screenshot},
    {kAllGames, "Display last message", &key_message_refresh},
    {kAllGames, "Finish recording demo", &key_demo_quit},

    Section(kAllGames, "Map"),
    {kAllGames, "Toggle map", &key_map_toggle},
    {kAllGames, "Zoom in", &key_map_zoomin},
    {kAllGames, "Zoom out", &key_map_zoomout},
    {kAllGames, "Maximum zoom out", &key_map_maxzoom},
    {kAllGames, "Follow mode", &key_map_follow},
    {kAllGames, "Pan north", &key_map_north},
    {kAllGames, "Pan south", &key_map_south},
    {kAllGames, "Pan east", &key_map_east},
    {kAllGames, "Pan west", &key_map_west},
    {kAllGames, "Toggle grid", &key_map_grid},
    {kAllGames, "Mark location", &key_map_mark},
    {kAllGames, "Clear all marks", &key_map_clearmark},

    Section(kChatGames, "Multiplayer"),
    {kChatGames, "Send message", &key_multi_msg},
    {kChatGames, "- to player 1", &multi_msg_player_keys[0]},
    {kChatGames, "- to player 2", &multi_msg_player_keys[1]},
    {kChatGames, "- to player 3", &multi_msg_player_keys[2]},
    {kChatGames, "- to player 4", &multi_msg_player_keys[3]},
    {kHexenGames, "- to player 5", &multi_msg_player_keys[4]},
    {kHexenGames, "- to player 6", &multi_msg_player_keys[5]},
    {kHexenGames, "- to player 7", &multi_msg_player_keys[6]},
    {kHexenGames, "- to player 8", &multi_msg_player_keys[7]},
};

// A key widget whose captures clear the duplicates of its group.
key_binding_widget_t *KeyWidget(int *variable) {
    key_binding_widget_t *widget = CreateKeyBindingWidget(variable);
    TUI_Connect(widget, "set", ClearDuplicateKeys, variable);
    return widget;
}

// A label and the key widget of its variable.
void AddKeyRow(tui_table_t *table, const char *label, int *variable) {
    KeyLabels()[variable] = {current_mission, label};
    TUI_AppendWidgets(table, TUI_CreateLabel(label), KeyWidget(variable), nullptr);
}

// Two of them side by side, a gap between.
void AddKeyPair(tui_table_t *table, const char *left_label, int *left, const char *right_label,
                int *right) {
    AddKeyRow(table, left_label, left);
    TUI_AppendWidget(table, TUI_TABLE_EMPTY);
    AddKeyRow(table, right_label, right);
}

void AddKeySectionHeader(tui_table_t *table, const char *name, bool blank_line) {
    constexpr size_t kHeadingBytes = 64;
    if (blank_line) {
        TUI_AppendWidgets(table, TUI_CreateStrut(0, 1), TUI_TABLE_EOL, nullptr);
    }
    char heading[kHeadingBytes];
    std::snprintf(heading, sizeof(heading), " - %s - ", name);
    TUI_AppendWidgets(table, TUI_CreateLabel(heading), TUI_TABLE_EOL, nullptr);
}

// The entries of list that the current game shows, into a two-column table.
template <size_t N> void AddKeyList(tui_table_t *table, const key_list_entry_t (&list)[N]) {
    bool first_section = true;
    for (const key_list_entry_t &entry : list) {
        if (!CurrentGameIn(entry.games)) {
            continue;
        }
        if (entry.variable == nullptr) {
            AddKeySectionHeader(table, entry.label, !first_section);
            first_section = false;
        } else {
            AddKeyRow(table, entry.label, entry.variable);
        }
    }
}

// Rows of a list scrolled in a pane: a screenful with room for the frame.
constexpr int kKeyListRows = 13;

// ---------------------------------------------------------------- always run

constexpr int kDefaultRunButton = 2;

int always_run;
// The joystick's run button from when the window opened, given back when
// "Always run" is cleared, so a tick and an untick leave it where it was;
// none when the window opened with always-run on.
std::optional<int> earlier_run_button;

void UpdateJoybSpeed(tui_widget_t *, void *) {
    if (always_run) {
        joyb_speed = kAlwaysRunValue;
    } else if (earlier_run_button) {
        joyb_speed = *earlier_run_button;
    } else {
        // The usual run button, unless a preset or a capture has given it
        // to another action since: Run would then share it unasked.
        joyb_speed =
            PadButtonHeldByAnother(&joyb_speed, kDefaultRunButton) ? kNoButton : kDefaultRunButton;
    }
}

} // namespace

// ---------------------------------------------------------------- windows

void OpenKeyboardWindow(tui_widget_t *, void *) {
    always_run = joyb_speed >= kAlwaysRunThreshold ? 1 : 0;
    earlier_run_button = always_run ? std::nullopt : std::optional<int>(joyb_speed);

    tui_window_t *window = TUI_CreateWindow("Keyboard configuration");
    TUI_SetWindowHelpPage(window, kKeyboardHelpPage);
    TUI_SetTableColumns(window, 5);
    TUI_SetColumnWidths(window, 15, 8, 2, 15, 8);

    TUI_AppendWidget(window, TUI_CreateSeparator("Movement"));
    AddKeyPair(window, "Move Forward", &key_up, "Strafe Left", &key_strafeleft);
    AddKeyPair(window, "Move Backward", &key_down, "Strafe Right", &key_straferight);
    AddKeyPair(window, "Turn Left", &key_left, "Run", &key_speed);
    AddKeyPair(window, "Turn Right", &key_right, "Strafe On", &key_strafe);
    if (CurrentGameIn(kJumpGames)) {
        AddKeyRow(window, "Jump", &key_jump);
    }

    TUI_AppendWidget(window, TUI_CreateSeparator("Action"));
    AddKeyPair(window, "Fire/Attack", &key_fire, "Use", &key_use);

    TUI_AppendWidgets(window,
                      TUI_CreateButtonWithAction("More controls...", OpenExtraKeysWindow, nullptr),
                      TUI_TABLE_OVERFLOW_RIGHT, TUI_TABLE_EMPTY,
                      TUI_CreateButtonWithAction("Other keys...", OpenOtherKeysWindow, nullptr),
                      TUI_TABLE_OVERFLOW_RIGHT, nullptr);

    tui_checkbox_t *run = TUI_CreateCheckBox("Always run", &always_run);
    TUI_AppendWidgets(
        window, TUI_CreateSeparator("Misc."), run, TUI_TABLE_EOL,
        TUI_CreateInvertedCheckBox("Use native keyboard mapping", &vanilla_keyboard_mapping),
        TUI_TABLE_EOL, nullptr);
    TUI_Connect(run, "changed", UpdateJoybSpeed, nullptr);

    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, CreateTestAction());
}

void OpenExtraKeysWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Extra keyboard controls");
    TUI_SetWindowHelpPage(window, kKeyboardHelpPage);

    tui_table_t *table = TUI_CreateTable(2);
    TUI_SetColumnWidths(table, 21, 9);
    AddKeyList(table, extra_keys_list);
    // Doom's list (the weapons) fits on the screen as it is.
    if (!CurrentGameIn(kDoomGames)) {
        TUI_AppendWidget(window, TUI_CreateScrollPane(0, kKeyListRows, table));
    } else {
        TUI_AppendWidget(window, table);
    }
}

void OpenOtherKeysWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Other keys");
    TUI_SetWindowHelpPage(window, kKeyboardHelpPage);

    tui_table_t *table = TUI_CreateTable(2);
    TUI_SetColumnWidths(table, 25, 9);
    AddKeyList(table, other_keys_list);
    TUI_AppendWidget(window, TUI_CreateScrollPane(0, kKeyListRows, table));
}
