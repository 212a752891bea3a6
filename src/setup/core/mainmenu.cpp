// The "Select game" window, the main menu, the quit confirmation and the
// launch from the menu.
//
// Index: game choice; main menu table and its buttons; quit confirmation;
// launching; the hidden key sequence.
#include "setup/core/mainmenu.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "base/m_argv.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "gamedata/game_mode.h"
#include "setup/controls/joystick.h"
#include "setup/controls/keyboard.h"
#include "setup/controls/mouse.h"
#include "setup/core/compatibility.h"
#include "setup/core/display.h"
#include "setup/core/sound.h"
#include "setup/core/speech.h"
#include "setup/launching/execute.h"
#include "setup/launching/execute_window.h"
#include "setup/mods/presets_window.h"
#include "setup/network/multiplayer.h"

namespace {

// ---------------------------------------------------------------- game choice

struct game_choice_t {
    tui_window_t *window;
    const game_entry_t *game;
    void (*continuation)();
};

// Choice records live as long as the "Select game" window.
void FreeGameChoice(tui_widget_t *, void *user_data) {
    delete static_cast<game_choice_t *>(user_data);
}

void ChooseGame(tui_widget_t *, void *user_data) {
    // Copy first: closing the window frees the record.
    game_choice_t choice = *static_cast<game_choice_t *>(user_data);
    // The choice is made once: the window goes away before the game's own
    // windows open, so it can neither be chosen again nor linger behind them.
    TUI_CloseWindow(choice.window);
    SetGame(choice.game);
    choice.continuation();
}

// ---------------------------------------------------------------- main menu

// Windows that later versions add; until then their buttons say so. A
// window joins the menu by putting its opener in the tables below.
void WindowNotAvailable(tui_widget_t *, void *user_data) {
    TUI_MessageBox(static_cast<const char *>(user_data),
                   "This window is not available\nin this version of the setup.");
}

struct main_menu_item_t {
    const char *label;
    tui_signal_callback_t open; // null: not available in this version
};

// The configuration windows, in menu order (the launch button follows).
const main_menu_item_t main_menu_windows[] = {
    {"Configure Display", OpenDisplayWindow},          {"Configure Sound", OpenSoundWindow},
    {"Configure Keyboard", OpenKeyboardWindow},        {"Configure Mouse", OpenMouseWindow},
    {"Configure Gamepad/Joystick", OpenGamepadWindow}, {"Compatibility", OpenCompatibilityWindow},
};

// The network games, after an empty line.
const main_menu_item_t main_menu_network[] = {
    {"Start a Network Game", MultiplayerStartWindow},
    {"Join a Network Game", MultiplayerJoinWindow},
    {"Multiplayer Configuration", MultiplayerConfigWindow},
};

// The game's mod presets, after another empty line.
const main_menu_item_t play_with_mods = {"Play with mods...", OpenPresetsWindow};

// The centre action (F2).
const main_menu_item_t level_warp = {"Level Warp", LevelWarpWindow};

// The "pressed" handler of every menu entry; user_data is its item.
void OpenMainMenuItem(tui_widget_t *widget, void *user_data) {
    const auto *item = static_cast<const main_menu_item_t *>(user_data);
    if (item->open != nullptr) {
        item->open(widget, nullptr);
    } else {
        WindowNotAvailable(widget, const_cast<char *>(item->label));
    }
}

tui_button_t *MainMenuButton(const main_menu_item_t &item) {
    return TUI_CreateButtonWithAction(item.label, OpenMainMenuItem,
                                      const_cast<main_menu_item_t *>(&item));
}

// The launch button's label for a mission ("Save parameters and launch DOOM").
const char *LaunchButtonLabel(int mission) {
    switch (mission) {
    case MISSION_DOOM:
        return "Save parameters and launch DOOM";
    case MISSION_HERETIC:
        return "Save parameters and launch Heretic";
    case MISSION_HEXEN:
        return "Save parameters and launch Hexen";
    case MISSION_STRIFE:
        return "Save parameters and launch STRIFE!";
    default:
        return "Save parameters and launch game";
    }
}

// ---------------------------------------------------------------- quitting

// A settings file that is there but could not be read: the window would
// otherwise show the defaults as if they were the user's settings.
void ReportUnreadableSettings() {
    std::string files;
    for (const config_collection_t *collection : {&main_variables, &extra_variables}) {
        if (collection->unreadable) {
            files += FitMessageLine(collection->filename, kBoxPathWidth) + "\n  " +
                     WrapMessageText(collection->unreadable_reason, kBoxPathWidth, "  ") + "\n";
        }
    }
    if (files.empty() || M_HasParm("-nogui")) {
        return;
    }
    OpenMessageWindow("Settings not read", "These settings files could not be read:\n\n" + files +
                                               "\nThe defaults are shown in their place, and\n"
                                               "saving will not overwrite these files.");
}

// The first start that keeps the settings in the per-user folder says where
// they are and why: a user looking beside the program would find none.
void ReportPerUserSettingsFolder() {
    if (!M_ConfigFolderIsNew() || M_HasParm("-nogui")) {
        return;
    }
    OpenMessageWindow("Where settings are saved",
                      "The program's folder cannot be written:\n  " +
                          FitMessageLine(exe_dir, kBoxPathWidth) +
                          "\n\nso the settings are saved in your own folder:\n  " +
                          FitMessageLine(config_dir, kBoxPathWidth) +
                          "\n\nThe game is given the same files when it starts.");
}

void QuitSaving(tui_widget_t *, void *) {
    if (!M_SaveConfig()) {
        ReportSaveFailure("Choose \"No\" to leave without saving.",
                          "Choose \"No\" to leave; the file not saved keeps its old content.");
        return;
    }
    CloseWindowsAndShutdown();
    SpeakLastWords("Settings saved. Leaving setup.");
    std::exit(0);
}

void QuitWithoutSaving(tui_widget_t *, void *) {
    CloseWindowsAndShutdown();
    SpeakLastWords("Leaving setup without saving.");
    std::exit(0);
}

// ---------------------------------------------------------------- key sequence

// How far the user has followed the hidden key sequence.
int key_sequence_position = 0;

// The hidden key sequence: arrows, two letters, Enter.
constexpr int kMainMenuKeySequence[] = {
    TUI_KEY_DOWN, TUI_KEY_RIGHT, TUI_KEY_UP, TUI_KEY_LEFT, TUI_KEY_DOWN,  TUI_KEY_RIGHT,
    TUI_KEY_UP,   TUI_KEY_LEFT,  'z',        'x',          TUI_KEY_ENTER,
};

// Stores the values the hidden key sequence gives (control keys, mouse
// buttons, sound and compatibility settings).
void ApplyKeySequenceSettings() {
    key_up = 'w';
    key_down = 's';
    key_strafeleft = 'a';
    key_straferight = 'd';
    key_jump = '/';
    key_lookup = TUI_KEY_PGUP;
    key_lookdown = TUI_KEY_PGDN;
    key_lookcenter = TUI_KEY_HOME;
    key_flyup = TUI_KEY_INS;
    key_flydown = TUI_KEY_DEL;
    key_flycenter = TUI_KEY_END;
    key_prevweapon = ',';
    key_nextweapon = '.';
    key_invleft = '[';
    key_invright = ']';
    key_message_refresh = '\'';
    key_mission = 'i';
    key_invPop = 'o';
    key_invKey = 'p';

    static const int kMessageKeys[kMaxMessagePlayers] = {'g', 'h', 'j', 'k', 'v', 'b', 'n', 'm'};
    for (int i = 0; i < kMaxMessagePlayers; ++i) {
        multi_msg_player_keys[i] = kMessageKeys[i];
    }

    mouseb_prevweapon = 4;
    mouseb_nextweapon = 3;
    snd_musicdevice = 3; // OPL
    joyb_speed = kAlwaysRunValue;
    vanilla_savegame_limit = 0;
    vanilla_keyboard_mapping = 0;
    vanilla_demo_limit = 0;
    graphical_startup = 0;
    show_endoom = 0;
    dclick_use = 0;
    novert = 1;
    snd_dmxoption = std::string("-opl3 -reverse");
    png_screenshots = 1;
}

} // namespace

// ---------------------------------------------------------------- public

void OpenGameSelectWindow(const std::vector<const game_entry_t *> &installed,
                          void (*continuation)()) {
    tui_window_t *window = TUI_CreateWindow("Select game");
    TUI_AppendWidget(window, TUI_CreateLabel("Select a game to configure:\n"));
    for (const game_entry_t *game : installed) {
        auto *choice = new game_choice_t{window, game, continuation};
        TUI_AppendWidget(window, TUI_CreateButtonWithAction(game->title, ChooseGame, choice));
        TUI_Connect(window, "closed", FreeGameChoice, choice);
    }
    TUI_AppendWidget(window, TUI_CreateStrut(0, 1));
}

void OpenMainMenu() {
    TUI_SetDesktopTitle(GetSetupTitle().c_str());

    tui_window_t *window = TUI_CreateWindow("Main Menu");
    TUI_SetWindowHelpPage(window, "setup");

    for (const main_menu_item_t &item : main_menu_windows) {
        TUI_AppendWidget(window, MainMenuButton(item));
    }
    TUI_AppendWidget(window, TUI_CreateButtonWithAction(LaunchButtonLabel(current_mission),
                                                        LaunchGame, nullptr));
    TUI_AppendWidget(window, TUI_CreateStrut(0, 1));
    for (const main_menu_item_t &item : main_menu_network) {
        TUI_AppendWidget(window, MainMenuButton(item));
    }
    TUI_AppendWidget(window, TUI_CreateStrut(0, 1));
    TUI_AppendWidget(window, MainMenuButton(play_with_mods));

    tui_window_action_t *quit = TUI_CreateWindowAction(TUI_KEY_ESCAPE, "Quit");
    TUI_Connect(quit, "pressed", OpenQuitConfirmation, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, quit);

    tui_window_action_t *warp = TUI_CreateWindowAction(TUI_KEY_F2, "Warp");
    TUI_Connect(warp, "pressed", OpenMainMenuItem, const_cast<main_menu_item_t *>(&level_warp));
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, warp);

    TUI_SetWindowKeyListener(window, MainMenuKeyListener, nullptr);
    key_sequence_position = 0;

    ReportUnreadableSettings();
    ReportPerUserSettingsFolder();
}

void OpenQuitConfirmation(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow(nullptr);

    tui_label_t *label = TUI_CreateLabel("Exiting setup.\nSave settings?");
    tui_button_t *yes = TUI_CreateButtonWithAction("  Yes  ", QuitSaving, nullptr);
    tui_button_t *no = TUI_CreateButtonWithAction("  No   ", QuitWithoutSaving, nullptr);
    TUI_SetWidgetAlign(label, TUI_HORIZ_CENTER);
    TUI_SetWidgetAlign(yes, TUI_HORIZ_CENTER);
    TUI_SetWidgetAlign(no, TUI_HORIZ_CENTER);
    TUI_AppendWidgets(window, label, TUI_CreateStrut(24, 0), yes, no, nullptr);

    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateAbortAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
}

void LaunchGame(tui_widget_t *, void *) {
    LaunchGameWithParameters({});
}

int MainMenuKeyListener(tui_window_t *, int key, void *) {
    if (key != kMainMenuKeySequence[key_sequence_position]) {
        key_sequence_position = 0;
        return 0;
    }
    ++key_sequence_position;
    if (key_sequence_position < static_cast<int>(std::size(kMainMenuKeySequence))) {
        return 0; // the key still moves the selection
    }

    key_sequence_position = 0;
    ApplyKeySequenceSettings();
    // The smiley of code page 437's glyph 1. The toolkit draws UTF-8, where
    // a raw byte 1 has no glyph and would show as the substitute mark.
    TUI_MessageBox(nullptr, "    %s    ", "\u263a");
    return 1;
}
