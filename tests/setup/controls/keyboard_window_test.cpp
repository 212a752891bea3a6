// The keyboard windows, driven headless with real SDL events: the rows and
// sections each game shows, the capture prompt (raw keys, Escape, Shift,
// key repeat), duplicate clearing by group, clearing a binding, "Always run",
// "Use native keyboard mapping" and the scrolled lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "config/m_config.h"
#include "config/m_controls.h"
#include "control_window_test_support.h"
#include "gamedata/game_mode.h"
#include "harness/tui_harness.h"
#include "joystick_test_support.h"
#include "setup/controls/joystick.h"
#include "setup/controls/keyboard.h"
#include "setup/core/mode.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "tui_test_util.h"

namespace {

using setup_ui_test::ClickText;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::SelectWidgetAfter;
using setup_ui_test::Settle;
using setup_ui_test::Squeeze;
using setup_ui_test::TopWindowLines;
using testing::HasSubstr;

// A list row without its key name (the last word): headings and blank
// lines stay as they are.
std::string Label(const std::string &line) {
    const bool heading =
        line.size() > 4 && line.rfind("- ", 0) == 0 && line.compare(line.size() - 2, 2, " -") == 0;
    if (line.empty() || heading) {
        return line;
    }
    size_t space = line.rfind(' ');
    return space == std::string::npos ? line : line.substr(0, space);
}

// The scroll pane of a list window ("Extra keyboard controls", "Other
// keys"), or null when its table sits in the window directly. The window's
// selection stops at the pane, which is not a table.
tui_scrollpane_t *ListPane() {
    tui_window_t *window = TUI_GetTopWindow();
    if (window == nullptr || window->title.value_or("") == "Keyboard configuration") {
        return nullptr;
    }
    tui_widget_t *selected = TUI_GetSelectedWidget(window);
    if (selected == nullptr || selected->parent != window || TUI_IsTable(selected)) {
        return nullptr;
    }
    return static_cast<tui_scrollpane_t *>(selected);
}

// The selected widget, inside a list's pane too.
tui_widget_t *Selected() {
    if (tui_scrollpane_t *pane = ListPane()) {
        return TUI_GetSelectedWidget(static_cast<tui_table_t *>(pane->child));
    }
    return setup_ui_test::SelectedWidget();
}

// Every row of the top window's key list as the screen shows it, read by
// paging through the pane (Page Down scrolls at most 12 of its 13 rows, so
// every row passes through the view); for a list without a pane, its rows.
std::vector<std::string> ListRows() {
    std::vector<std::string> rows;
    tui_scrollpane_t *pane = ListPane();
    if (pane == nullptr) {
        const tui_widget_t *table = Selected()->parent;
        for (int y = table->y; y < table->y + table->h; ++y) {
            rows.push_back(Squeeze(TH_Rect(table->x, y, table->w, 1)));
        }
        return rows;
    }
    std::map<int, std::string> by_row;
    for (int still = 0, pages = 0; still < 2 && pages < 20; ++pages) {
        const int offset = pane->y_offset;
        for (int r = 0; r < pane->viewport_h; ++r) {
            by_row[offset + r] = Squeeze(TH_Rect(pane->x, pane->y + r, pane->viewport_w, 1));
        }
        Press(SDL_SCANCODE_PAGEDOWN);
        still = pane->y_offset == offset ? still + 1 : 0;
    }
    for (const auto &[row, text] : by_row) {
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> Labels(const std::vector<std::string> &rows) {
    std::vector<std::string> labels;
    for (const std::string &row : rows) {
        labels.push_back(Label(row));
    }
    return labels;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class KeyboardWindow : public ControlWindowTest {
  protected:
    void Open(int mission = MISSION_DOOM) { OpenFor(OpenKeyboardWindow, mission); }

    void SelectKeyOf(const std::string &label) { SelectWidgetAfter(label, Selected); }

    bool Prompting() { return FindText("Press the new key...").first >= 0; }

    setup_test::ScopedRestore<int> mapping_{vanilla_keyboard_mapping};
};

TEST_F(KeyboardWindow, EachGameShowsItsMainWindow) {
    TUI_SetDesktopTitle("Quillvane Doom Setup ver 3.1.0");
    Open(MISSION_DOOM);
    EXPECT_TRUE(TT_MatchesFixture("keyboard_doom"));
    // Key names in white, the selected one ("Move Forward", the first) on
    // grey across its eight columns, the others on the window's blue, and
    // cyan under the mouse.
    auto [up_x, up_y] = FindText("UP ");
    EXPECT_TRUE(TH_ColorsAt(up_x, up_y, 8, TUI_COLOR_WHITE, TUI_COLOR_GREY));
    auto [comma_x, comma_y] = FindText(",  ");
    EXPECT_TRUE(TH_ColorsAt(comma_x, comma_y, 8, TUI_COLOR_WHITE, TUI_COLOR_BLUE));
    TH_MouseMoveToCell(comma_x, comma_y);
    Settle();
    EXPECT_TRUE(TH_ColorsAt(comma_x, comma_y, 8, TUI_COLOR_WHITE, TUI_COLOR_CYAN));
    TH_MouseMoveToCell(0, TUI_SCREEN_H - 1); // off every window again
    TH_CloseAllWindows();
    TUI_SetDesktopTitle("Quillvane Hexen Setup ver 3.1.0");
    Open(MISSION_HEXEN);
    EXPECT_TRUE(TT_MatchesFixture("keyboard_hexen"));
    TH_CloseAllWindows();

    // Jump for Hexen and Strife only.
    const std::pair<int, bool> jump[] = {{MISSION_DOOM, false},
                                         {MISSION_HERETIC, false},
                                         {MISSION_HEXEN, true},
                                         {MISSION_STRIFE, true}};
    for (auto [mission, shown] : jump) {
        SCOPED_TRACE(testing::Message() << "mission " << mission);
        Open(mission);
        EXPECT_EQ(FindText("Jump").first >= 0, shown) << TH_ScreenDump();
        EXPECT_GE(FindText("T=Test").first, 0);
        TH_CloseAllWindows();
    }
}

const std::vector<std::string> kView = {"- View -", "Look up", "Look down", "Center view"};
const std::vector<std::string> kFlying = {"", "- Flying -", "Fly up", "Fly down", "Fly center"};
const std::vector<std::string> kWeapons = {
    "- Weapons -", "Weapon 1", "Weapon 2", "Weapon 3",        "Weapon 4",   "Weapon 5",
    "Weapon 6",    "Weapon 7", "Weapon 8", "Previous weapon", "Next weapon"};
const std::vector<std::string> kBlank = {""};

TEST_F(KeyboardWindow, ExtraControlsFollowTheGame) {
    const std::vector<std::string> raven_inventory = {"", "- Inventory -", "Inventory left",
                                                      "Inventory right", "Use artifact"};
    struct Case {
        int mission;
        bool pane;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {MISSION_DOOM, false, kWeapons},
        {MISSION_HERETIC, true,
         Join({kView,
               kFlying,
               raven_inventory,
               {"", "- Artifacts -", "Quartz Flask", "Mystic Urn", "Timebomb", "Tome of Power",
                "Ring of Invincibility", "Chaos Device", "Shadowsphere", "Wings of Wrath", "Torch",
                "Morph Ovum"},
               kBlank,
               kWeapons})},
        {MISSION_HEXEN, true,
         Join(
             {kView,
              kFlying,
              raven_inventory,
              {"", "- Artifacts -", "One of each", "Quartz Flask", "Flechette", "Disc of Repulsion",
               "Chaos Device", "Banishment Device", "Porkalator", "Icon of the Defender"},
              kBlank,
              kWeapons})},
        {MISSION_STRIFE, true,
         Join({kView,
               {"", "- Inventory -", "Inventory left", "Inventory right", "Home", "End", "Query",
                "Drop", "Show weapons", "Show mission", "Show keys", "Use", "Use health"},
               kBlank,
               kWeapons})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission);
        current_mission = c.mission;
        OpenExtraKeysWindow(nullptr, nullptr);
        Settle();
        EXPECT_EQ(TopWindowLines().front(), "Extra keyboard controls");
        EXPECT_EQ(ListPane() != nullptr, c.pane);
        if (c.pane) {
            EXPECT_EQ(ListPane()->viewport_h, 13);
        }
        EXPECT_THAT(Labels(ListRows()), testing::ElementsAreArray(c.labels));
        TH_CloseAllWindows();
    }

    // Strife's look and inventory keys are the shared variables, shown with
    // Strife's own defaults.
    current_mission = MISSION_STRIFE;
    CTL_RegisterStrife(); // assigns them
    M_UnbindAllVariables();
    OpenExtraKeysWindow(nullptr, nullptr);
    Settle();
    const std::vector<std::string> rows = ListRows();
    EXPECT_THAT(rows, testing::Contains("Look up PAGEUP"));
    EXPECT_THAT(rows, testing::Contains("Inventory left INSERT"));
    EXPECT_THAT(rows, testing::Contains("Use health H"));
}

TEST_F(KeyboardWindow, OtherKeysFollowTheGame) {
    const std::vector<std::string> common = {
        "- Menu navigation -",
        "Activate menu",
        "Move cursor up",
        "Move cursor down",
        "Move slider left",
        "Move slider right",
        "Go to previous menu",
        "Activate menu item",
        "Confirm action",
        "Cancel action",
        "",
        "- Shortcut keys -",
        "Pause game",
        "Help screen",
        "Save game",
        "Load game",
        "Sound volume",
        "Toggle detail",
        "Quick save",
        "End game",
        "Toggle messages",
        "Quick load",
        "Quit game",
        "Toggle gamma",
        "Multiplayer spy",
        "Increase screen size",
        "Decrease screen size",
        "Save a screenshot",
        "Display last message",
        "Finish recording demo",
        "",
        "- Map -",
        "Toggle map",
        "Zoom in",
        "Zoom out",
        "Maximum zoom out",
        "Follow mode",
        "Pan north",
        "Pan south",
        "Pan east",
        "Pan west",
        "Toggle grid",
        "Mark location",
        "Clear all marks",
    };
    const std::vector<std::string> four = {"",
                                           "- Multiplayer -",
                                           "Send message",
                                           "- to player 1",
                                           "- to player 2",
                                           "- to player 3",
                                           "- to player 4"};
    const std::vector<std::string> more = {"- to player 5", "- to player 6", "- to player 7",
                                           "- to player 8"};
    const std::pair<int, std::vector<std::string>> cases[] = {
        {MISSION_DOOM, Join({common, four})},
        {MISSION_HERETIC, Join({common, four})},
        {MISSION_HEXEN, Join({common, four, more})},
        // Strife saves no message keys: no section for them.
        {MISSION_STRIFE, common},
    };
    for (const auto &[mission, labels] : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << mission);
        current_mission = mission;
        OpenOtherKeysWindow(nullptr, nullptr);
        Settle();
        EXPECT_EQ(TopWindowLines().front(), "Other keys");
        ASSERT_NE(ListPane(), nullptr);
        EXPECT_THAT(Labels(ListRows()), testing::ElementsAreArray(labels));
        TH_CloseAllWindows();
    }
}

TEST_F(KeyboardWindow, TheButtonsOpenTheOtherWindows) {
    Open();
    ClickText("More controls...");
    EXPECT_EQ(TopWindowLines().front(), "Extra keyboard controls");
    Press(SDL_SCANCODE_ESCAPE);
    ClickText("Other keys...");
    EXPECT_EQ(TopWindowLines().front(), "Other keys");
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TopWindowLines().front(), "Keyboard configuration");
}

TEST_F(KeyboardWindow, CaptureStoresThePhysicalKeyAndClearsItsGroupOnly) {
    key_fire = TUI_KEY_CTRL;
    key_use = ' ';
    key_menu_up = ' ';   // another group
    key_demo_quit = ' '; // no group
    Open();
    SelectKeyOf("Fire/Attack");
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Prompting()) << TH_ScreenDump();
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_RAW);

    Press(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(Prompting());
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);
    EXPECT_EQ(key_fire, ' ');
    EXPECT_EQ(key_use, 0);
    EXPECT_EQ(key_menu_up, ' ');
    EXPECT_EQ(key_demo_quit, ' ');
    EXPECT_THAT(TH_Row(FindText("Fire/Attack").second),
                HasSubstr("Fire/Attack    SPACE     Use            (none)"));

    // The key where an AZERTY layout has "a" is stored as the key it is
    // on a US keyboard, "q": the game reads scan codes.
    Press(SDL_SCANCODE_RETURN);
    TH_KeyPress(SDL_SCANCODE_Q, SDLK_a);
    Settle();
    EXPECT_EQ(key_fire, 'q');
}

TEST_F(KeyboardWindow, CapturesKeysTheWindowWouldOtherwiseUse) {
    const std::pair<SDL_Scancode, int> keys[] = {
        {SDL_SCANCODE_RETURN, TUI_KEY_ENTER},
        {SDL_SCANCODE_TAB, TUI_KEY_TAB},
        {SDL_SCANCODE_BACKSPACE, TUI_KEY_BACKSPACE},
        {SDL_SCANCODE_DELETE, TUI_KEY_DEL},
        {SDL_SCANCODE_F1, TUI_KEY_F1},
        {SDL_SCANCODE_T, 't'},
        {SDL_SCANCODE_LSHIFT, TUI_KEY_SHIFT},
    };
    Open();
    SelectKeyOf("Move Forward");
    for (auto [scancode, code] : keys) {
        SCOPED_TRACE(SDL_GetScancodeName(scancode));
        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(Prompting());
        Press(scancode);
        EXPECT_FALSE(Prompting());
        EXPECT_EQ(key_up, code);
        EXPECT_EQ(TUI_WindowCount(), 1);
    }
}

TEST_F(KeyboardWindow, EscapeOrCloseKeepsTheBinding) {
    Open();
    SelectKeyOf("Move Forward");
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Prompting());
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(key_up, TUI_KEY_UP);
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);

    // A left click on the widget starts a capture too; a click on the
    // prompt's "Close" ends it.
    auto [x, y] = FindText("UP ");
    TH_Click(SDL_BUTTON_LEFT, x, y);
    Settle();
    ASSERT_TRUE(Prompting()) << TH_ScreenDump();
    ClickText("ESC=Close");
    EXPECT_FALSE(Prompting());
    EXPECT_EQ(key_up, TUI_KEY_UP);
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);
}

TEST_F(KeyboardWindow, ShiftAtTheStartLetsTwoControlsShareAKey) {
    key_use = ' ';
    Open();
    SelectKeyOf("Fire/Attack");
    TH_SetModState(KMOD_LSHIFT);
    Press(SDL_SCANCODE_RETURN);
    TH_SetModState(KMOD_NONE);
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(key_fire, ' ');
    EXPECT_EQ(key_use, ' ');
}

TEST_F(KeyboardWindow, AHeldEnterDoesNotBindItself) {
    Open();
    SelectKeyOf("Move Forward");
    TH_KeyDown(SDL_SCANCODE_RETURN);
    Settle();
    ASSERT_TRUE(Prompting());
    TH_KeyRepeat(SDL_SCANCODE_RETURN);
    TH_KeyUp(SDL_SCANCODE_RETURN);
    Settle();
    EXPECT_TRUE(Prompting());
    Press(SDL_SCANCODE_W);
    EXPECT_EQ(key_up, 'w');
}

TEST_F(KeyboardWindow, BackspaceAndDeleteClearOnlyTheirBinding) {
    for (SDL_Scancode key : {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_DELETE}) {
        SCOPED_TRACE(SDL_GetScancodeName(key));
        key_up = 'w';
        key_down = 'w';
        Open();
        SelectKeyOf("Move Forward");
        Press(key);
        EXPECT_FALSE(Prompting());
        EXPECT_EQ(key_up, 0);
        EXPECT_EQ(key_down, 'w');
        // "(none)" fills the eight columns of the widget, then the next cell.
        EXPECT_THAT(TH_Row(FindText("Move Forward").second),
                    HasSubstr("Move Forward   (none)    Strafe Left"));
        TH_CloseAllWindows();
    }
}

TEST_F(KeyboardWindow, DuplicatesAreClearedWithinEachGroup) {
    // A capture in each group, the other groups holding the same key.
    struct Case {
        const char *window; // "other" or "extra"
        const char *label;
        int *captured;
        std::vector<int *> cleared;
        std::vector<int *> kept;
    };
    const Case cases[] = {
        {"extra",
         "Weapon 1",
         &key_weapon1,
         {&key_fire, &key_prevweapon},
         {&key_map_grid, &key_menu_help}},
        {"other", "Move cursor up", &key_menu_up, {&key_menu_back}, {&key_fire, &key_menu_confirm}},
        {"other",
         "Help screen",
         &key_menu_help,
         {&key_menu_quit, &multi_msg_player_keys[3]},
         {&key_demo_quit, &key_menu_up}},
        {"other",
         "Toggle grid",
         &key_map_grid,
         {&key_map_mark},
         {&key_weapon1, &multi_msg_player_keys[4]}},
        // Keys of no group: clearing nothing.
        {"other",
         "Confirm action",
         &key_menu_confirm,
         {},
         {&key_menu_up, &key_fire, &key_map_grid}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CTL_ResetDefaults();
        for (int *variable : c.cleared) {
            *variable = 'g';
        }
        for (int *variable : c.kept) {
            *variable = 'g';
        }
        current_mission = MISSION_DOOM;
        if (std::string(c.window) == "extra") {
            OpenExtraKeysWindow(nullptr, nullptr);
        } else {
            OpenOtherKeysWindow(nullptr, nullptr);
        }
        Settle();
        SelectKeyOf(c.label);
        Press(SDL_SCANCODE_RETURN);
        Press(SDL_SCANCODE_G);
        EXPECT_EQ(*c.captured, 'g');
        for (int *variable : c.cleared) {
            EXPECT_EQ(*variable, 0);
        }
        for (int *variable : c.kept) {
            EXPECT_EQ(*variable, 'g');
        }
        TH_CloseAllWindows();
    }
}

// A key taken from another action is said by the row that shows it, for
// the game being configured: Strife's "Show mission" (W by default) once
// its list was seen, and never in Doom, which has no such row.
TEST_F(KeyboardWindow, AKeyTakenIsSaidByTheRowOfThisGame) {
    std::vector<std::string> said;
    TUI_SetSpeechListener(
        [](const char *utterance, tui_speech_mode_t, void *data) {
            static_cast<std::vector<std::string> *>(data)->push_back(utterance);
        },
        &said);
    for (int mission : {MISSION_STRIFE, MISSION_DOOM}) {
        SCOPED_TRACE(testing::Message() << "mission " << mission);
        CTL_ResetDefaults();
        ASSERT_EQ(key_mission, 'w');
        Open(mission);
        OpenExtraKeysWindow(nullptr, nullptr);
        Settle();
        TUI_CloseWindow(TUI_GetTopWindow());
        Settle();
        SelectKeyOf("Move Forward");
        Press(SDL_SCANCODE_RETURN);
        said.clear();
        Press(SDL_SCANCODE_W);
        EXPECT_EQ(key_up, 'w');
        ASSERT_FALSE(said.empty());
        if (mission == MISSION_STRIFE) {
            EXPECT_THAT(said.back(), HasSubstr("W taken from Show mission, now none."));
        } else {
            EXPECT_THAT(said.back(), testing::Not(HasSubstr("taken from"))) << said.back();
        }
        TH_CloseAllWindows();
    }
    TUI_SetSpeechListener(nullptr, nullptr);
}

TEST_F(KeyboardWindow, AlwaysRunKeepsTheJoystickRunButton) {
    struct Case {
        int joyb_speed;
        bool ticked;
        int after_first_click, after_second_click;
    };
    const Case cases[] = {
        {29, true, 2, 29},
        {20, true, 2, 29},
        {2, false, 29, 2},
        // The joystick's own run button comes back when the box is cleared.
        {5, false, 29, 5},
        {-1, false, 29, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "joyb_speed " << c.joyb_speed);
        joyb_speed = c.joyb_speed;
        Open();
        EXPECT_EQ(Ticked("Always run"), c.ticked);
        ClickText("Always run");
        EXPECT_EQ(joyb_speed, c.after_first_click);
        ClickText("Always run");
        EXPECT_EQ(joyb_speed, c.after_second_click);
        TH_CloseAllWindows();
    }
}

// Cleared after a preset that went in with always-run on: the usual run
// button 2 may now be another action's, and Run must not share it unasked.
TEST_F(KeyboardWindow, ClearingAlwaysRunNeverPutsRunOnAnotherActionsButton) {
    joystick_test::ScopedPadSettings keep;
    struct Case {
        const char *name;
        int mission;
        const config_preset_t *preset; // applied with always-run on; null: none
        int expected;
    };
    const Case cases[] = {
        {"Hexen, twin-stick preset: 2 is Jump's", MISSION_HEXEN, preset_gamepad_twin_stick,
         kNoButton},
        {"Strife, twin-stick preset: 2 is Jump's", MISSION_STRIFE, preset_gamepad_twin_stick,
         kNoButton},
        // Doom has no jump: the preset's third button goes to no action.
        {"Doom, twin-stick preset", MISSION_DOOM, preset_gamepad_twin_stick, 2},
        {"no preset: 2 is free", MISSION_DOOM, nullptr, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        current_mission = c.mission;
        CTL_ResetDefaults();
        for (int *variable : virtual_button_vars) {
            *variable = kNoButton;
        }
        for (int i = 0; i < kNumVirtualButtons; ++i) {
            joystick_physical_buttons[i] = i;
        }
        joyb_speed = kAlwaysRunValue;
        if (c.preset != nullptr) {
            // The preset sets its values by name, as the gamepad window does.
            CTL_RegisterCore();
            CTL_RegisterWeapons();
            CTL_RegisterMenu();
            if (c.mission == MISSION_HEXEN) {
                CTL_RegisterHereticHexen();
                CTL_RegisterHexen();
            }
            if (c.mission == MISSION_STRIFE) {
                CTL_RegisterStrife();
            }
            BindGamepadSettings();
            ApplyPreset(c.preset);
            M_UnbindAllVariables();
        }
        Open(c.mission);
        ASSERT_TRUE(Ticked("Always run"));
        ClickText("Always run");
        EXPECT_EQ(joyb_speed, c.expected);
        if (c.expected >= 0) {
            EXPECT_FALSE(PadButtonHeldByAnother(&joyb_speed, joyb_speed));
        }
        TH_CloseAllWindows();
    }
}

TEST_F(KeyboardWindow, NativeMappingIsTickedWhileTheSettingIsZero) {
    ExpectInvertedCheckBox(OpenKeyboardWindow, "Use native keyboard mapping",
                           &vanilla_keyboard_mapping);
}

// The selected row as the screen shows it (its key widget is on grey).
std::string SelectedRow() {
    const tui_widget_t *selected = Selected();
    return selected != nullptr ? Squeeze(TH_Row(selected->y)) : "(none)";
}

TEST_F(KeyboardWindow, LongListsScrollAndKeepTheSelectionInView) {
    current_mission = MISSION_HEXEN;
    OpenOtherKeysWindow(nullptr, nullptr);
    Settle();
    tui_scrollpane_t *pane = ListPane();
    ASSERT_NE(pane, nullptr);
    auto in_view = [pane] {
        const tui_widget_t *selected = Selected();
        return selected->y >= pane->y && selected->y < pane->y + pane->viewport_h &&
               TH_Cell(selected->x, selected->y).bg == TUI_COLOR_GREY;
    };
    EXPECT_THAT(SelectedRow(), HasSubstr("Activate menu ESC"));

    // Page Down: twelve rows on, scrolled only as far as needed.
    Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_THAT(SelectedRow(), HasSubstr("Help screen F1"));
    EXPECT_EQ(pane->y_offset, 1);
    EXPECT_TRUE(in_view()) << TH_ScreenDump();
    for (int i = 0; i < 5; ++i) {
        Press(SDL_SCANCODE_PAGEDOWN);
        EXPECT_TRUE(in_view()) << TH_ScreenDump();
    }
    EXPECT_THAT(SelectedRow(), HasSubstr("- to player 8"));
    Press(SDL_SCANCODE_PAGEUP);
    EXPECT_TRUE(in_view()) << TH_ScreenDump();
    Press(SDL_SCANCODE_UP);
    EXPECT_TRUE(in_view()) << TH_ScreenDump();

    // The wheel moves the view three rows, the bar's ends to either end.
    const int offset = pane->y_offset;
    TT_Wheel(pane->x + 2, pane->y + 2, 1);
    EXPECT_EQ(pane->y_offset, offset - 3);
    const int bar = pane->x + pane->viewport_w;
    TT_Click(bar, pane->y + 1);
    EXPECT_EQ(pane->y_offset, 0);
    EXPECT_GE(FindText("- Menu navigation -").first, 0);
    TT_Click(bar, pane->y + pane->viewport_h - 2);
    EXPECT_GE(FindText("- to player 8").first, 0) << TH_ScreenDump();
    EXPECT_EQ(FindText("- Menu navigation -").first, -1);
}

} // namespace
