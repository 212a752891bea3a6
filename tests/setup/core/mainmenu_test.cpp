// The "Select game" window, the main menu with its hidden key sequence, the
// quit confirmation, and the compatibility window, driven headless with
// real SDL events.
#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "config/m_config.h"
#include "config/m_controls.h"
#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "harness/tui_harness.h"
#include "setup/controls/keyboard.h"
#include "setup/controls/mouse.h"
#include "setup/core/compatibility.h"
#include "setup/core/display.h"
#include "setup/core/mainmenu.h"
#include "setup/core/mode.h"
#include "setup/core/sound.h"
#include "setup/core/startup.h"
#include "setup/mods/presets_file.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"

namespace {

using setup_test::InstalledIwads;
using setup_test::RunInChild;
using setup_test::ScopedArgs;
using setup_test::ScopedEnv;
using setup_test::TempDir;
using setup_ui_test::ClickText;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::SelectedButtonLabel;
using setup_ui_test::Settle;
using setup_ui_test::TopWindowLines;
using setup_ui_test::TopWindowTitle;

// Tests the setup from choosing a game to leaving it. The main menu and its windows run inside the
// test process, on a temporary settings folder, while the tests of leaving run a whole start-up in
// a child process, because leaving ends the program, and read the outcome from its exit status.
// The key sequence is checked against one table that pairs variables with expected values, and the
// same table saves and restores them. Game, settings and presets are process-wide, so fixtures and
// scope objects put them back, and loops close their windows before the next case.
class MainMenu : public TuiHarnessTest {
  protected:
    void Open(int mission = MISSION_DOOM) {
        // The mission has to be set before the menu opens, since the text of the launch button
        // depends on it.
        current_mission = mission;
        // The windows that read files of the setup's own read them here.
        config_dir = settings_.path() + qv_test::kDirSeparator;
        // Runs after config_dir has been pointed at the temporary folder, so that presets kept
        // from an earlier test are dropped before the menu opens.
        ResetPresets();
        OpenMainMenu();
        Settle();
    }
    void TearDown() override {
        TuiHarnessTest::TearDown();
        // The fixture's members outlive TearDown, so config_dir still names the temporary folder
        // here. It gets its old value back only when the members are destroyed.
        ResetPresets();
    }
    setup_test::ScopedRestore<int> mission_{current_mission};
    setup_test::ScopedRestore<std::string> config_dir_{config_dir};
    // Declared last and therefore destroyed first: the folder goes, then config_dir and
    // current_mission return to their earlier values.
    TempDir settings_{"qv-menu-settings"};
};

TEST_F(MainMenu, ListsTheWindowsAndTheLaunchForTheGame) {
    struct Case {
        int mission;
        const char *launch;
    };
    // The four missions with a name of their own put it on the launch button; MISSION_DOOM2 shows
    // the general wording, "launch game".
    const Case cases[] = {
        {MISSION_DOOM, "Save parameters and launch DOOM"},
        {MISSION_HERETIC, "Save parameters and launch Heretic"},
        {MISSION_HEXEN, "Save parameters and launch Hexen"},
        {MISSION_STRIFE, "Save parameters and launch STRIFE!"},
        {MISSION_DOOM2, "Save parameters and launch game"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.launch);
        Open(c.mission);
        EXPECT_EQ(TopWindowLines(), (std::vector<std::string>{
                                        "Main Menu",
                                        "---",
                                        "Configure Display",
                                        "Configure Sound",
                                        "Configure Keyboard",
                                        "Configure Mouse",
                                        "Configure Gamepad/Joystick",
                                        "Compatibility",
                                        c.launch,
                                        "",
                                        "Start a Network Game",
                                        "Join a Network Game",
                                        "Multiplayer Configuration",
                                        "",
                                        "Play with mods...",
                                        "---",
                                        "ESC=Quit F2=Warp ENTER=Select",
                                    }))
            << TH_ScreenDump();
        // The nine characters fill columns 71 to 79 of the top row.
        EXPECT_TRUE(TH_TextAt(71, 0, " F1=Help "));
        TH_CloseAllWindows();
    }
}

TEST_F(MainMenu, OpensItsWindowsOrSaysTheyAreNotAvailable) {
    Open();
    struct Case {
        const char *button;
        const char *title;
        bool available;
    };
    const Case cases[] = {
        {"Configure Display", "Display Configuration", true},
        {"Configure Sound", "Sound configuration", true},
        {"Configure Keyboard", "Keyboard configuration", true},
        {"Configure Mouse", "Mouse configuration", true},
        {"Configure Gamepad/Joystick", "Gamepad/Joystick configuration", true},
        {"Compatibility", "Compatibility", true},
        {"Start a Network Game", "Start multiplayer game", true},
        {"Join a Network Game", "Join multiplayer game", true},
        {"Multiplayer Configuration", "Multiplayer Configuration", true},
        {"Play with mods...", "Play with mods", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        ClickText(c.button);
        // The menu stays open beneath the window it opened, which makes two.
        EXPECT_EQ(TUI_WindowCount(), 2);
        EXPECT_EQ(TopWindowTitle(), c.title);
        EXPECT_EQ(FindText("not available").first >= 0, !c.available) << TH_ScreenDump();
        Press(SDL_SCANCODE_ESCAPE);
        // This has to stop the test: if a window stayed open over the menu, the remaining clicks
        // would not meet the menu they are meant for.
        ASSERT_EQ(TopWindowTitle(), "Main Menu");
    }

    // Level Warp has no button in the menu, only its key, so it stands outside the table.
    Press(SDL_SCANCODE_F2);
    EXPECT_EQ(TopWindowTitle(), "Level Warp");
    EXPECT_EQ(FindText("not available").first, -1) << TH_ScreenDump();
}

TEST_F(MainMenu, QuitAsksFirstAndAbortReturns) {
    Open();
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TUI_WindowCount(), 2);
    EXPECT_FALSE(TUI_GetTopWindow()->title.has_value());
    std::vector<std::string> lines = TopWindowLines();
    ASSERT_EQ(lines.size(), 6u) << TH_ScreenDump();
    EXPECT_EQ(lines[0], "Exiting setup.");
    EXPECT_EQ(lines[1], "Save settings?");
    EXPECT_EQ(lines[2], "Yes");
    EXPECT_EQ(lines[3], "No");
    EXPECT_EQ(lines[4], "---");
    EXPECT_EQ(lines[5], "ESC=Abort");
    // Centred, and "  Yes  " is chosen first: its seven cells highlighted.
    const tui_window_t *box = TUI_GetTopWindow();
    auto [yes_x, yes_y] = FindText("  Yes  ");
    ASSERT_GE(yes_x, 0);
    // Compares the blank cells left and right of the seven-cell button. They may differ by one,
    // since an odd remainder cannot be halved: a box 20 wide leaves 13 cells, split 6 and 7.
    EXPECT_LE(std::abs((yes_x - box->window_x) - (box->window_x + box->window_w - (yes_x + 7))), 1);
    EXPECT_TRUE(TH_ColorsAt(yes_x, yes_y, 7, -1, TUI_COLOR_GREY));
    EXPECT_STREQ(SelectedButtonLabel(), "  Yes  ");
    // F1 has nothing to open here.
    EXPECT_FALSE(TH_TextAt(71, 0, " F1=Help "));

    // In this box Escape means abort, so a second Escape returns to the menu instead of leaving.
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(TopWindowTitle(), "Main Menu");
}

// The sequence, as SDL keys.
const SDL_Scancode kSequence[] = {
    SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP,     SDL_SCANCODE_LEFT,
    SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP,     SDL_SCANCODE_LEFT,
    SDL_SCANCODE_Z,    SDL_SCANCODE_X,     SDL_SCANCODE_RETURN,
};

// The int settings the sequence stores, with their values.
struct stored_value_t {
    // Used only to name the setting when a check fails; reading and writing go through the
    // pointer.
    const char *name;
    int *variable;
    int value;
};

// SavedSequenceSettings walks this table too, so an int setting added here is both checked and
// restored. Letters and signs are stored as their character codes, other keys as TUI_KEY values.
// For the mouse, 4 is the wheel step down and 3 the step up.
const stored_value_t kStoredValues[] = {
    {"key_up", &key_up, 'w'},
    {"key_down", &key_down, 's'},
    {"key_strafeleft", &key_strafeleft, 'a'},
    {"key_straferight", &key_straferight, 'd'},
    {"key_jump", &key_jump, '/'},
    {"key_lookup", &key_lookup, TUI_KEY_PGUP},
    {"key_lookdown", &key_lookdown, TUI_KEY_PGDN},
    {"key_lookcenter", &key_lookcenter, TUI_KEY_HOME},
    {"key_flyup", &key_flyup, TUI_KEY_INS},
    {"key_flydown", &key_flydown, TUI_KEY_DEL},
    {"key_flycenter", &key_flycenter, TUI_KEY_END},
    {"key_prevweapon", &key_prevweapon, ','},
    {"key_nextweapon", &key_nextweapon, '.'},
    {"key_invleft", &key_invleft, '['},
    {"key_invright", &key_invright, ']'},
    {"key_message_refresh", &key_message_refresh, '\''},
    {"key_mission", &key_mission, 'i'},
    {"key_invPop", &key_invPop, 'o'},
    {"key_invKey", &key_invKey, 'p'},
    {"key_multi_msgplayer1", &multi_msg_player_keys[0], 'g'},
    {"key_multi_msgplayer2", &multi_msg_player_keys[1], 'h'},
    {"key_multi_msgplayer3", &multi_msg_player_keys[2], 'j'},
    {"key_multi_msgplayer4", &multi_msg_player_keys[3], 'k'},
    {"key_multi_msgplayer5", &multi_msg_player_keys[4], 'v'},
    {"key_multi_msgplayer6", &multi_msg_player_keys[5], 'b'},
    {"key_multi_msgplayer7", &multi_msg_player_keys[6], 'n'},
    {"key_multi_msgplayer8", &multi_msg_player_keys[7], 'm'},
    {"mouseb_prevweapon", &mouseb_prevweapon, 4},
    {"mouseb_nextweapon", &mouseb_nextweapon, 3},
    {"snd_musicdevice", &snd_musicdevice, 3},
    {"joyb_speed", &joyb_speed, 29},
    {"vanilla_savegame_limit", &vanilla_savegame_limit, 0},
    {"vanilla_keyboard_mapping", &vanilla_keyboard_mapping, 0},
    {"vanilla_demo_limit", &vanilla_demo_limit, 0},
    {"graphical_startup", &graphical_startup, 0},
    {"show_endoom", &show_endoom, 0},
    {"dclick_use", &dclick_use, 0},
    {"novert", &novert, 1},
    {"png_screenshots", &png_screenshots, 1},
};

// Keeps every setting the sequence touches for one scope.
class SavedSequenceSettings {
  public:
    // The values are read in table order, and the destructor relies on that order to match each
    // one with its variable. snd_dmxoption is a string, so it does not fit the int table and is
    // kept separately.
    SavedSequenceSettings() : dmxoption_(snd_dmxoption) {
        for (const stored_value_t &v : kStoredValues) {
            values_.push_back(*v.variable);
        }
    }
    // Being a destructor, it also runs when a failed ASSERT leaves the test early, so the stored
    // keys do not leak into later tests.
    ~SavedSequenceSettings() {
        for (size_t i = 0; i < values_.size(); ++i) {
            *kStoredValues[i].variable = values_[i];
        }
        snd_dmxoption = dmxoption_;
    }
    // A copy would write the saved values back a second time, at the end of its own scope.
    SavedSequenceSettings(const SavedSequenceSettings &) = delete;
    SavedSequenceSettings &operator=(const SavedSequenceSettings &) = delete;

  private:
    std::vector<int> values_;
    config_string_t dmxoption_;
};

TEST_F(MainMenu, KeySequenceStoresItsValuesWhileTheKeysStillMoveTheSelection) {
    // Has to come before the first key press, because it saves whatever the settings hold at that
    // moment.
    SavedSequenceSettings saved;
    Open();
    // Where each key leaves the selection, as on any menu: Left and Right
    // have nowhere to go in one column, the letters do nothing.
    const char *const selection[] = {
        "Configure Sound",   "Configure Sound",   "Configure Display", "Configure Display",
        "Configure Sound",   "Configure Sound",   "Configure Display", "Configure Display",
        "Configure Display", "Configure Display",
    };
    // Stops one short of the end: the sequence has eleven keys, and the first ten are followed by
    // a look at the selection. The last, Enter, is pressed separately below because it triggers
    // the storing.
    for (size_t i = 0; i + 1 < std::size(kSequence); ++i) {
        Press(kSequence[i]);
        EXPECT_STREQ(SelectedButtonLabel(), selection[i]) << "after key " << i;
        EXPECT_EQ(TUI_WindowCount(), 1) << "after key " << i;
    }
    EXPECT_NE(key_up, 'w'); // nothing is stored before the last key

    // Enter completes it: consumed, so "Configure Display" does not open.
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TUI_WindowCount(), 2);
    EXPECT_FALSE(TUI_GetTopWindow()->title.has_value());
    EXPECT_EQ(TopWindowLines()[0], "☺") << TH_ScreenDump();
    auto [x, y] = FindText("☺");
    // Checks the cell itself as well as the text: the smiling face is character 1 of code page
    // 437, the PC's text-mode set.
    EXPECT_EQ(TH_Cell(x, y).glyph, 1);
    EXPECT_TRUE(TH_TextAt(x - 4, y, "    ☺    "));

    for (const stored_value_t &v : kStoredValues) {
        EXPECT_EQ(*v.variable, v.value) << v.name;
    }
    // The one string among the stored settings, and so not covered by the loop.
    EXPECT_EQ(snd_dmxoption, config_string_t("-opl3 -reverse"));

    // The box closes as usual, and the menu carries on.
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TopWindowTitle(), "Main Menu");
}

TEST_F(MainMenu, KeySequenceStartsOverAfterAWrongKey) {
    SavedSequenceSettings saved;
    const int key_up_before = key_up;
    Open();
    // A second Down breaks the sequence, and does not count as its start.
    Press(SDL_SCANCODE_DOWN);
    // After the extra Down, the sequence's own first Down is the wrong key and resets the match.
    // The fifth key, Down, starts a new one, which fails at Z, where another Down was due, so the
    // final Enter completes nothing. Meanwhile the selection has gone Sound, Keyboard, Sound,
    // Keyboard, Sound, which is why Enter opens the sound window.
    for (SDL_Scancode key : kSequence) {
        Press(key);
    }
    EXPECT_EQ(key_up, key_up_before);
    EXPECT_EQ(FindText("☺").first, -1);
    // The Enter was the menu's: it opened the selected window.
    EXPECT_EQ(TopWindowTitle(), "Sound configuration") << TH_ScreenDump();

    // The whole sequence from the start still works afterwards.
    TUI_CloseWindow(TUI_GetTopWindow());
    Settle();
    // The selection now starts on "Configure Sound" instead of the first button, which makes no
    // difference: the match looks at the keys alone.
    for (SDL_Scancode key : kSequence) {
        Press(key);
    }
    EXPECT_EQ(key_up, 'w');
    EXPECT_GE(FindText("☺").first, 0);
}

// ---------------------------------------------------------------- leaving

// A private home that is the temporary folder too.
struct LeaveEnv : setup_test::PrivateHome {
    // Initialised after the base, whose folder it needs, and destroyed before it, so the variable
    // has its old value again by the time the base is destroyed.
    ScopedEnv tmp{qv_test::kTempDirVariable, dir.path()};
};

// Both values stay clear of 0, the status of a normal exit, and of 2, which the child returns when
// the screen cannot be started.
constexpr int kStillRunning = 10;
// Returned whenever the expected box is on top, whichever box the caller named. Some tests pass
// "Main Menu", and then it simply means that the menu is showing.
constexpr int kSaveFailureShown = 20;

// What the top window must show after the keys: its title and lines.
struct shown_box_t {
    std::string title;
    // Each text is looked for separately, so their order does not matter. With an empty list the
    // title alone decides.
    std::vector<std::string> texts;
};

// A whole start-up in a child process, then keys on the main menu. The
// child's status is the program's exit status, or, when the keys left it
// running, kSaveFailureShown when the top window shows `box`, else
// kStillRunning.
int RunSetupWithKeys(const std::vector<std::string> &args, std::vector<SDL_Scancode> keys,
                     const shown_box_t &box = {"Settings not saved", {"could not be saved"}}) {
    return RunInChild([&] {
        ScopedArgs scoped(args);
        if (!TH_Start()) {
            return 2;
        }
        // The opener is registered before SelectGame, which may run the continuation at once, for
        // instance when -game has already settled the choice.
        SetMainMenuOpener(OpenMainMenu);
        SelectGame(StartSetupForGame);
        Settle();
        for (SDL_Scancode key : keys) {
            // When a key makes the setup leave, the child ends inside this loop with the program's
            // own status. The checks below are reached only if it is still running.
            Press(key);
        }
        if (TopWindowTitle() != box.title) {
            return kStillRunning;
        }
        for (const std::string &text : box.texts) {
            if (FindText(text.c_str()).first < 0) {
                // The status cannot tell which text was absent, so the child prints it together
                // with the screen.
                std::fprintf(stderr, "not shown: %s\n%s", text.c_str(), TH_ScreenDump().c_str());
                return kStillRunning;
            }
        }
        return kSaveFailureShown;
    });
}

TEST(Leaving, YesSavesBothFilesAndNoSavesNothing) {
    struct Case {
        const char *name;
        std::vector<SDL_Scancode> keys;
        bool saved;
    };
    const Case cases[] = {
        {"yes", {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN}, true},
        {"no", {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, false},
        {"no, reached with Tab",
         {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_TAB, SDL_SCANCODE_SPACE, SDL_SCANCODE_RETURN},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case: a file saved by the "yes" case would otherwise still be
        // there when the "no" cases check that nothing was written.
        LeaveEnv env;
        const std::string main_path = env.dir / "default.cfg";
        const std::string extra_path = env.dir / "quillvane-doom.cfg";
        int status = RunSetupWithKeys(
            {"quillvane-setup", "-game", "doom", "-config", main_path, "-extraconfig", extra_path},
            c.keys);
        // Leaving without saving is a normal exit too, so the files, not the status, tell the
        // cases apart.
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::filesystem::exists(main_path), c.saved);
        EXPECT_EQ(std::filesystem::exists(extra_path), c.saved);
    }
}

// A file not saved keeps the setup open; the box names each file, says
// which one was saved when the other was not, and why.
TEST(Leaving, SettingsThatCannotBeSavedKeepTheSetupOpen) {
    LeaveEnv env;
    // The folder in this path is never created, so no file can be made there. The two paths in it
    // make both saves fail; paired with a usable path, one makes only its own save fail.
    const std::string missing = env.dir / "missing-folder/default.cfg";
    const std::string missing_extra = env.dir / "missing-folder/quillvane-doom.cfg";
    const std::string extra = env.dir / "quillvane-doom.cfg";
    const std::string folder = env.dir / "a-folder";
    std::filesystem::create_directory(folder);
    // A link to itself cannot be read, even by root; Windows has none.
    const std::string unreadable = env.dir / "unreadable.cfg";
    const bool have_unreadable = qv_test::MakeLinkLoop(unreadable);
    const std::vector<SDL_Scancode> quit = {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_RETURN};
    // The launch button, seventh on the menu.
    const std::vector<SDL_Scancode> launch = {
        SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN,  SDL_SCANCODE_DOWN,
        SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN};
    // A settings file that cannot be read brings up a box at start-up. It lies over the main menu
    // and would take the first key, so an Escape goes in front of the usual keys.
    auto with_box_closed = [](std::vector<SDL_Scancode> keys) {
        keys.insert(keys.begin(), SDL_SCANCODE_ESCAPE);
        return keys;
    };
    struct Case {
        const char *name;
        std::string main_path, extra_path;
        std::vector<SDL_Scancode> keys;
        shown_box_t box;
    };
    // The cases pair writable and unwritable paths with quitting and launching. With both files
    // failing the title is "Settings not saved"; with one of them it is "Settings partly saved",
    // and the box lists the saved file next to the other. The launch cases also expect the line
    // saying that the game was not started.
    const Case cases[] = {
        {"neither, quit",
         missing,
         missing_extra,
         quit,
         {"Settings not saved",
          {"The settings could not be saved.", "missing-folder/default.cfg",
           "missing-folder/quillvane-doom.cfg", "no file can be made in the folder",
           "Choose \"No\" to leave without saving."}}},
        {"neither, launch",
         missing,
         missing_extra,
         launch,
         {"Settings not saved", {"could not be saved", "The game was not started."}}},
        {"extra only, quit",
         missing,
         extra,
         quit,
         {"Settings partly saved",
          {"Only part of the settings could be saved.", "Saved:     ", "/quillvane-doom.cfg",
           "Not saved: ", "missing-folder/default.cfg", "no file can be made in the folder",
           "Choose \"No\" to leave; the file not saved keeps its old content."}}},
        // The reason is a sentence: wrapped, not cut like a path.
        {"extra only, the main file unreadable",
         unreadable,
         extra,
         with_box_closed(quit),
         {"Settings partly saved",
          {"Not saved: ", "/unreadable.cfg",
           "it could not be read (" + std::string(std::strerror(ELOOP)) + "),",
           "so it is not overwritten"}}},
        // A folder cannot be read either: its box is closed first.
        {"main only, -extraconfig naming a folder",
         env.dir / "default.cfg",
         folder,
         with_box_closed(launch),
         {"Settings partly saved",
          {"/default.cfg", "Not saved: ", "/a-folder", std::strerror(EISDIR),
           "The game was not started."}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Where no link loop could be made, the path names nothing at all, so the case would not
        // meet the read error it expects.
        if (c.main_path == unreadable && !have_unreadable) {
            continue;
        }
        int status = RunSetupWithKeys({"quillvane-setup", "-game", "doom", "-config", c.main_path,
                                       "-extraconfig", c.extra_path},
                                      c.keys, c.box);
        EXPECT_EQ(status, kSaveFailureShown);
    }
}

// An argument of the setup's own that the response file cannot carry is
// named before anything is saved or started; the engine never runs.
TEST(Leaving, TheLaunchRefusesAnArgumentItCannotPassOn) {
    LeaveEnv env;
    // Records what a started engine is given, so that the test can show at the end that none was
    // started.
    setup_test::EngineWorld engines;
    const std::string main_path = env.dir / "default.cfg";
    const std::string extra_path = env.dir / "quillvane-doom.cfg";
    const std::vector<SDL_Scancode> launch = {
        SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN,  SDL_SCANCODE_DOWN,
        SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN};
    struct Case {
        const char *arg;
        const char *reason;
    };
    // Put between double quotes, the first argument would read as three: /tmp/a, -skill and 5.wad.
    // The second leaves a quote open to the end, and the third would be spread over two lines.
    const Case cases[] = {
        {"/tmp/a\" -skill \"5.wad", "its double quotes would be misread"},
        {"\"/tmp/unclosed.wad", "it opens a double quote it never closes"},
        {"/tmp/two\nlines.wad", "it holds a line break"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arg);
        std::string shown = c.arg;
        // The box shows the line break as a blank, so the text to look for needs the same
        // replacement.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        const int status = RunSetupWithKeys(
            {"quillvane-setup", "-game", "doom", "-config", main_path, "-extraconfig", extra_path,
             "-file", c.arg},
            launch,
            {"Cannot start the game",
             {"The argument", shown, std::string("cannot be given to the game: ") + c.reason,
              "Start the setup again without it."}});
        EXPECT_EQ(status, kSaveFailureShown);
        // The argument is checked before the save, so neither file may exist although launching
        // normally saves both. The paths are shared by all the cases, so a file written by one
        // would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(main_path));
        EXPECT_FALSE(std::filesystem::exists(extra_path));
        // The placeholder stands for a record that was never written, which means that no engine
        // ran.
        EXPECT_EQ(engines.Recorded("argc"), "<missing argc>");
    }
}

// A file that is there but cannot be read (here a link loop, which fails
// even for root) is named at start, so the defaults shown are not taken for
// the user's settings; -nogui keeps it to standard error.
TEST(Leaving, AFileThatCannotBeReadIsShownAtStart) {
    LeaveEnv env;
    const std::string main_path = env.dir / "default.cfg";
    if (!qv_test::MakeLinkLoop(main_path)) {
        GTEST_SKIP() << "needs a link loop, which Windows makes only with a privilege";
    }
    const std::vector<std::string> args = {"quillvane-setup",
                                           "-game",
                                           "doom",
                                           "-config",
                                           main_path,
                                           "-extraconfig",
                                           env.dir / "quillvane-doom.cfg"};
    const shown_box_t box = {"Settings not read",
                             {"These settings files could not be read:", "/default.cfg",
                              std::strerror(ELOOP), "saving will not overwrite these files."}};
    // No keys are sent: the box has to be on top straight after start-up.
    EXPECT_EQ(RunSetupWithKeys(args, {}, box), kSaveFailureShown);

    std::vector<std::string> nogui = args;
    nogui.push_back("-nogui");
    // With -nogui the box must not appear, so the main menu is the top window at once. Its title
    // is enough, hence the empty list of texts.
    EXPECT_EQ(RunSetupWithKeys(nogui, {}, {"Main Menu", {}}), kSaveFailureShown);
    // Closing the box leaves the main menu.
    EXPECT_EQ(RunSetupWithKeys(args, {SDL_SCANCODE_ESCAPE}, {"Main Menu", {}}), kSaveFailureShown);
}

// ---------------------------------------------------------------- game choice

int continuation_runs = 0;
// Takes the place of the real start-up as SelectGame's continuation, so a test can tell whether,
// and how often, a choice was made without opening the main menu.
void CountContinuation() {
    ++continuation_runs;
}

class SelectGameWindow : public TuiHarnessTest {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        // SelectGame opens its window through the registered chooser. TearDown takes the
        // registration back, so later tests do not get this window.
        SetGameChooser(OpenGameSelectWindow);
        continuation_runs = 0;
    }
    void TearDown() override {
        SetGameChooser(nullptr);
        TuiHarnessTest::TearDown();
    }
    // A command line with the program's name alone, so no -game option from the test run's own
    // arguments can settle the choice.
    ScopedArgs args{{"quillvane-setup"}};
};

TEST_F(SelectGameWindow, ListsExactlyTheInstalledGames) {
    struct Case {
        std::vector<std::string> iwads;
        std::vector<std::string> buttons; // empty: no window
        const char *configured;           // the game configured at once
    };
    // Several files can stand for one button: doom2.wad, freedoom1.wad and tnt.wad all lead to
    // "Doom", and heretic1.wad counts as Heretic. With a single game there is nothing to ask, so
    // it is configured at once; with none at all, Doom is.
    const Case cases[] = {
        {{"doom2.wad", "hexen.wad"}, {"Doom", "Hexen"}, nullptr},
        {{"heretic.wad", "strife1.wad", "freedoom1.wad"}, {"Doom", "Heretic", "Strife"}, nullptr},
        {{"tnt.wad", "heretic1.wad", "hexen.wad", "strife1.wad"},
         {"Doom", "Heretic", "Hexen", "Strife"},
         nullptr},
        {{"strife1.wad"}, {}, "Strife"},
        {{}, {}, "Doom"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.iwads));
        // Lives for one round of the loop, so the games of one case are not offered in the next.
        InstalledIwads installed(c.iwads);
        continuation_runs = 0;
        SelectGame(CountContinuation);
        Settle();
        // No window is expected, so the continuation must already have run, exactly once. There is
        // also nothing to close, which is why the round ends here.
        if (c.buttons.empty()) {
            EXPECT_EQ(TUI_WindowCount(), 0);
            EXPECT_EQ(continuation_runs, 1);
            EXPECT_STREQ(GetGameTitle(), c.configured);
            continue;
        }
        EXPECT_EQ(continuation_runs, 0);
        ASSERT_EQ(TopWindowTitle(), "Select game");
        std::vector<std::string> expected = {"Select game", "---",
                                             "Select a game to configure:", ""};
        // Puts the buttons between the fixed head and foot. For the first case that makes 4 + 2 +
        // 3 = 9 lines, and one button too many or out of order fails the comparison.
        expected.insert(expected.end(), c.buttons.begin(), c.buttons.end());
        expected.insert(expected.end(), {"", "---", "ESC=Close ENTER=Select"});
        EXPECT_EQ(TopWindowLines(), expected) << TH_ScreenDump();
        TH_CloseAllWindows();
    }
}

TEST_F(SelectGameWindow, PressingAGameConfiguresItAndClosingChoosesNothing) {
    InstalledIwads installed({"doom.wad", "heretic.wad", "hexen.wad"});
    SelectGame(CountContinuation);
    Settle();
    // Doom is selected first, so one Down reaches Heretic, the second of the three.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(continuation_runs, 1);
    EXPECT_EQ(current_mission, MISSION_HERETIC);
    EXPECT_STREQ(GetGameTitle(), "Heretic");
    EXPECT_EQ(TUI_WindowCount(), 0); // the window went with the choice

    // The choice is offered again although a game is already configured. The count is not reset
    // here: it goes from 1 to 2 with Hexen and must still be 2 after Escape.
    SelectGame(CountContinuation);
    Settle();
    ClickText("Hexen");
    EXPECT_EQ(continuation_runs, 2);
    EXPECT_EQ(current_mission, MISSION_HEXEN);

    SelectGame(CountContinuation);
    Settle();
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(continuation_runs, 2);
    EXPECT_EQ(TUI_WindowCount(), 0);
    EXPECT_EQ(TH_Step(), 0); // the main loop would end here
}

// ---------------------------------------------------------------- compatibility

TEST_F(MainMenu, CompatibilityWindowEditsBothLimits) {
    // The window writes straight into these two settings, so they are restored when the test ends.
    setup_test::ScopedRestore<int> savegame(vanilla_savegame_limit);
    setup_test::ScopedRestore<int> demo(vanilla_demo_limit);
    vanilla_savegame_limit = 1;
    vanilla_demo_limit = 1;

    OpenCompatibilityWindow(nullptr, nullptr);
    Settle();
    // Index 2 is the first row below the title and the separator.
    EXPECT_EQ(TopWindowLines()[2], "(•) Vanilla savegame limit") << TH_ScreenDump();
    EXPECT_EQ(TopWindowLines()[3], "(•) Vanilla demo limit");

    // The first box is selected on opening, so Enter unticks it right away. Space does the same
    // for the second, and the other limit must keep its value each time.
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(vanilla_savegame_limit, 0);
    EXPECT_EQ(vanilla_demo_limit, 1);
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(vanilla_demo_limit, 0);
    EXPECT_EQ(TopWindowLines()[2], "( ) Vanilla savegame limit");
    EXPECT_EQ(TopWindowLines()[3], "( ) Vanilla demo limit");

    ClickText("Vanilla savegame limit");
    EXPECT_EQ(vanilla_savegame_limit, 1);
    // Escape closes the window and keeps the changes.
    Press(SDL_SCANCODE_ESCAPE);
    // The window was opened directly, without Open, so no main menu lies beneath it and none
    // remains.
    EXPECT_EQ(TUI_WindowCount(), 0);
    EXPECT_EQ(vanilla_savegame_limit, 1);
    EXPECT_EQ(vanilla_demo_limit, 0);
}

// ---------------------------------------------------------------- help

TEST_F(MainMenu, EachWindowOpensItsHelpPage) {
    struct Case {
        const char *window;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*open)();
        const char *page;
    };
    const Case cases[] = {
        {"Main Menu", [] { OpenMainMenu(); }, "setup"},
        {"Display Configuration", [] { OpenDisplayWindow(nullptr, nullptr); }, "setup-display"},
        {"Advanced display options",
         [] {
             // The advanced window is reached through the display window, so two windows are open
             // in this case. The checks look at the top one, which shares its page with the window
             // below.
             OpenDisplayWindow(nullptr, nullptr);
             Press(SDL_SCANCODE_A);
         },
         "setup-display"},
        {"Compatibility", [] { OpenCompatibilityWindow(nullptr, nullptr); }, "setup-compat"},
    };
    for (const Case &c : cases) {
        c.open();
        Settle();
        ASSERT_EQ(TopWindowTitle(), c.window);
        // The expected address is put together from the base and the page's name, so the table
        // holds only what differs between the windows.
        EXPECT_EQ(TUI_GetHelpAddress(TUI_GetTopWindow()),
                  std::string(TUI_GetHelpBaseURL()) + c.page);
        EXPECT_TRUE(TH_TextAt(71, 0, " F1=Help ")) << c.window;
        TH_CloseAllWindows();
    }
}

} // namespace
