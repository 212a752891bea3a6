// The mouse windows, driven headless with real SDL events: the window and
// the extra buttons each game shows, the capture prompt (any button, the
// wheel, a click on its own "Close", Escape, Shift), duplicate clearing among
// every mouse binding, clearing a binding, the names of the buttons, and the
// Test action of both control windows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/m_config.h"
#include "config/m_controls.h"
#include "control_window_test_support.h"
#include "gamedata/game_mode.h"
#include "harness/tui_harness.h"
#include "setup/controls/keyboard.h"
#include "setup/controls/mouse.h"
#include "setup/core/mode.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"
#include "tui_test_util.h"

namespace {

using setup_test::ReadFile;
using setup_ui_test::ClickText;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::SelectWidgetAfter;
using setup_ui_test::Settle;
using setup_ui_test::Squeeze;
using setup_ui_test::TopWindowLines;
using testing::HasSubstr;

// Tests the mouse windows by opening them over the live settings, sending input and then reading
// back either the bound variable or the text on screen. The fixture's helpers split a capture into
// its steps: open a window, start the prompt on the widget after a label, then click on empty
// desktop. Settings are given their values before the window opens, because rows and clamping are
// worked out at that point. Loops that open a window per case close it again, so that the next
// case starts without the old one. The last two fixtures take in the keyboard windows as well, for
// the help pages and the Test action.
class MouseWindow : public ControlWindowTest {
  protected:
    void Open(int mission = MISSION_DOOM) { OpenFor(OpenMouseWindow, mission); }

    // Enter on the widget after the label opens the prompt.
    void Capture(const std::string &label) {
        SelectWidgetAfter(label);
        Press(SDL_SCANCODE_RETURN);
        // ASSERT_TRUE returns only from this helper, so the calling test carries on after a
        // failure here, and its later checks fail too.
        ASSERT_TRUE(Prompting()) << TH_ScreenDump();
    }

    // FindText gives a negative column when the text is absent. Column 0 is a valid hit, hence >=
    // 0.
    bool Prompting() { return FindText("Press the new mouse button...").first >= 0; }

    // Somewhere on the desktop, away from every window.
    void ClickOutside(int button) {
        TH_Click(button, 2, 22);
        Settle();
    }

    setup_test::ScopedRestore<int> novert_{novert};
};

TEST_F(MouseWindow, ShowsTheSettingsAndTheMainButtons) {
    TUI_SetDesktopTitle("Quillvane Doom Setup ver 3.1.0");
    Open();
    EXPECT_TRUE(TT_MatchesFixture("mouse_doom"));
}

// A file may hold any number: a value beyond a control's range is brought
// into it when the window opens, and said, so the control stays inside the
// window's frame.
TEST_F(MouseWindow, ValuesBeyondTheControlsRangesAreClampedWhenItOpens) {
    setup_test::ScopedRestore<int> sensitivity(mouse_sensitivity);
    setup_test::ScopedRestore<int> threshold(mouse_threshold);
    setup_test::ScopedRestore<float> acceleration(mouse_acceleration);
    // Bound, as at start-up: the messages name the settings.
    BindMouseSettings();
    // One start state, the squeezed rows it must show, and the pieces of text expected on standard
    // error. An empty `said` stands for no output at all.
    struct Case {
        int sensitivity;
        int threshold;
        float acceleration;
        std::vector<std::string> rows; // as shown, spaces squeezed
        std::vector<std::string> said; // on standard error
    };
    // The cases go past both ends of each range and then sit on the limits. Speed runs from 1 to
    // 256, so 2147483647 becomes 256 and 0 becomes 1; the threshold runs from 0 to 32, so -5
    // becomes 0 and 33 becomes 32; acceleration runs from 1.0 to 5.0. The last case uses limits
    // themselves, which pass unchanged and without a message.
    const Case cases[] = {
        {2147483647,
         -5,
         99.5f,
         {"Speed ← 256 →", "Acceleration ← 5.0 →", "Acceleration threshold ← 0 →"},
         {"mouse_sensitivity 2147483647", "set to 256", "mouse_threshold -5",
          "mouse_acceleration 99.5"}},
        {0,
         33,
         0.5f,
         {"Speed ← 1 →", "Acceleration ← 1.0 →", "Acceleration threshold ← 32 →"},
         {"mouse_sensitivity 0", "mouse_threshold 33", "mouse_acceleration 0.5"}},
        {256,
         0,
         5.0f,
         {"Speed ← 256 →", "Acceleration ← 5.0 →", "Acceleration threshold ← 0 →"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sensitivity);
        mouse_sensitivity = c.sensitivity;
        mouse_threshold = c.threshold;
        mouse_acceleration = c.acceleration;
        // The capture spans only the opening, where the clamping reports. GetCapturedStderr ends
        // it, and that has to happen before the next round, since googletest allows one standard
        // error capture at a time.
        testing::internal::CaptureStderr();
        Open();
        const std::string said = testing::internal::GetCapturedStderr();
        const std::vector<std::string> lines = TopWindowLines();
        for (const std::string &row : c.rows) {
            EXPECT_THAT(lines, testing::Contains(row)) << TH_ScreenDump();
        }
        for (const std::string &text : c.said) {
            EXPECT_THAT(said, HasSubstr(text));
        }
        // With nothing to look for, the loop above checks nothing, so silence needs a comparison
        // of its own.
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        }
        TH_CloseAllWindows();
    }
    EXPECT_EQ(mouse_sensitivity, 256) << "the clamped value is the setting's";
    // Undoes BindMouseSettings, so the bindings do not carry over into later tests of the same
    // process.
    M_UnbindAllVariables();
}

TEST_F(MouseWindow, AllowVerticalMovementIsTickedWhileNovertIsZero) {
    ExpectInvertedCheckBox(OpenMouseWindow, "Allow vertical mouse movement", &novert);
}

TEST_F(MouseWindow, AdditionalButtonsFollowTheGame) {
    // These rows presuppose the bindings the test starts with: MID, RIGHT and WHEEL UP are the
    // names of the values 2, 1 and 3.
    const std::vector<std::string> common = {
        "Move forward MID Strafe left (none)",
        "Move backward (none) Strafe right (none)",
        "Previous weapon (none) Strafe on RIGHT",
        "Next weapon (none) Run WHEEL UP",
    };
    // Builds the whole expected window: title and separator, the common rows, the game's own rows,
    // then the separator and the key line. with({}) for Doom gives 2 + 4 + 2 = 8 rows.
    auto with = [&common](std::vector<std::string> more) {
        std::vector<std::string> rows = {"Additional mouse buttons", "---"};
        rows.insert(rows.end(), common.begin(), common.end());
        rows.insert(rows.end(), more.begin(), more.end());
        rows.insert(rows.end(), {"---", "ESC=Close ENTER=Select"});
        return rows;
    };
    const std::pair<int, std::vector<std::string>> cases[] = {
        {MISSION_DOOM, with({})},
        {MISSION_HERETIC,
         with({"Inventory left (none) Inventory right (none)", "Use artifact (none)"})},
        {MISSION_HEXEN,
         with({"Inventory left (none) Inventory right (none)", "Use artifact (none) Jump (none)"})},
        {MISSION_STRIFE, with({"Jump (none)"})},
    };
    for (const auto &[mission, rows] : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << mission);
        // The loop calls the opener itself instead of going through Open, so it has to set the
        // game first; the window picks its rows by it.
        current_mission = mission;
        OpenExtraMouseWindow(nullptr, nullptr);
        Settle();
        // The match is exact in order and number, so a row that belongs to another game fails the
        // case too.
        EXPECT_THAT(TopWindowLines(), testing::ElementsAreArray(rows)) << TH_ScreenDump();
        TH_CloseAllWindows();
    }

    Open();
    ClickText("More controls...");
    EXPECT_EQ(TopWindowLines().front(), "Additional mouse buttons");
}

TEST_F(MouseWindow, TheCaptureBindsAnyButtonOrWheelStep) {
    struct Case {
        const char *what;
        int sdl_button; // 0: wheel
        int wheel;
        // The stored number is not SDL's. SDL counts left, middle, right as 1, 2, 3, while the
        // setting holds left 0, right 1, middle 2. The wheel steps take 3 and 4, so SDL's button 4
        // is stored as 5 but still shown as "BUTTON #4".
        int value;
        const char *shown;
    };
    const Case cases[] = {
        {"right button", SDL_BUTTON_RIGHT, 0, 1, "RIGHT"},
        {"middle button", SDL_BUTTON_MIDDLE, 0, 2, "MID"},
        {"wheel up", 0, 1, 3, "WHEEL UP"},
        {"wheel down", 0, -1, 4, "WHEEL DOWN"},
        {"first extra button", SDL_BUTTON_X1, 0, 5, "BUTTON #4"},
        {"left button", SDL_BUTTON_LEFT, 0, 0, "LEFT"},
    };
    Open();
    // The window stays open through the cases, and each value differs from the one before, so from
    // the second case on a capture that stored nothing would be noticed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Capture("Use");
        if (c.sdl_button != 0) {
            ClickOutside(c.sdl_button);
        } else {
            TH_MouseWheel(c.wheel);
            Settle();
        }
        EXPECT_FALSE(Prompting());
        EXPECT_EQ(mouseb_use, c.value);
        EXPECT_THAT(Squeeze(TH_Row(FindText("Use ").second)),
                    HasSubstr(std::string("Use ") + c.shown));
    }
}

TEST_F(MouseWindow, ALeftClickOnThePromptsCloseBindsLeft) {
    mouseb_fire = 1;
    mouseb_use = 1;
    Open();
    Capture("Use");
    // The click lands on the prompt's own label, yet it counts as the left button and stores 0
    // instead of cancelling.
    ClickText("ESC=Close");
    EXPECT_FALSE(Prompting());
    EXPECT_EQ(mouseb_use, 0);

    // Escape is what cancels.
    Capture("Use");
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Prompting());
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(mouseb_use, 0);
    // Only the captured button is cleared elsewhere: "Use" took LEFT, so the RIGHT held here
    // stays. It also leaves a "RIGHT" on screen for the click below to aim at.
    EXPECT_EQ(mouseb_fire, 1);

    // A left click on the widget starts a capture too.
    auto [x, y] = FindText("RIGHT");
    TH_Click(SDL_BUTTON_LEFT, x, y);
    Settle();
    EXPECT_TRUE(Prompting()) << TH_ScreenDump();
}

TEST_F(MouseWindow, ACaptureClearsEveryOtherBindingOfTheButton) {
    // The list reaches beyond what the Doom windows show, for example jump and use artifact, so
    // the clearing must not depend on which rows are visible.
    int *const others[] = {&mouseb_fire,     &mouseb_strafe,      &mouseb_forward,
                           &mouseb_backward, &mouseb_jump,        &mouseb_nextweapon,
                           &mouseb_speed,    &mouseb_useartifact, &mouseb_turnleft,
                           &mouseb_turnright};
    for (int *other : others) {
        *other = 1;
    }
    Open();
    Capture("Use");
    ClickOutside(SDL_BUTTON_RIGHT);
    EXPECT_EQ(mouseb_use, 1);
    for (int *other : others) {
        EXPECT_EQ(*other, -1);
    }
    EXPECT_THAT(Squeeze(TH_Row(FindText("Fire/Attack").second)), HasSubstr("Fire/Attack (none)"));
}

TEST_F(MouseWindow, ShiftAtTheStartLetsTwoBindingsShareAButton) {
    mouseb_fire = 1;
    mouseb_turnleft = 1;
    Open();
    SelectWidgetAfter("Use");
    // Capture is not used here because Shift has to be down during the Enter that opens the
    // prompt. It is released before the click, which shows that the state at the start decides:
    // all three bindings end up as 1.
    TH_SetModState(KMOD_RSHIFT);
    Press(SDL_SCANCODE_RETURN);
    TH_SetModState(KMOD_NONE);
    ClickOutside(SDL_BUTTON_RIGHT);
    EXPECT_EQ(mouseb_use, 1);
    EXPECT_EQ(mouseb_fire, 1);
    EXPECT_EQ(mouseb_turnleft, 1);
}

TEST_F(MouseWindow, BackspaceAndDeleteClearOnlyTheirBinding) {
    for (SDL_Scancode key : {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_DELETE}) {
        SCOPED_TRACE(SDL_GetScancodeName(key));
        // Both bindings start on the same button, so a key that cleared by button instead of by
        // widget would change mouseb_use as well.
        mouseb_fire = 2;
        mouseb_use = 2;
        Open();
        SelectWidgetAfter("Fire/Attack");
        Press(key);
        EXPECT_FALSE(Prompting());
        EXPECT_EQ(mouseb_fire, -1);
        EXPECT_EQ(mouseb_use, 2);
        TH_CloseAllWindows();
    }
}

TEST_F(MouseWindow, ButtonNamesFillTheirTenColumns) {
    // Any negative value tried, -1 or -7, reads "(none)". From 5 on the number shown is the value
    // less one: 5 gives #4, and 16 gives "BUTTON #15", which fills all ten columns.
    const std::pair<int, const char *> cases[] = {
        {-1, "(none)    "}, {-7, "(none)    "}, {0, "LEFT      "},
        {1, "RIGHT     "},  {2, "MID       "},  {3, "WHEEL UP  "},
        {4, "WHEEL DOWN"},  {5, "BUTTON #4 "},  {16, "BUTTON #15"},
    };
    for (auto [value, shown] : cases) {
        SCOPED_TRACE(value);
        mouseb_use = value;
        Open();
        // The name, then blanks to the widget's tenth column.
        EXPECT_THAT(TH_Row(FindText("Use ").second), HasSubstr(std::string(shown) + " │"));
        TH_CloseAllWindows();
    }
}

// F1 in each keyboard and mouse window opens the page of its own kind.
class ControlHelpPages : public ControlWindowTest {};

TEST_F(ControlHelpPages, EachWindowNamesItsPage) {
    const std::pair<tui_signal_callback_t, const char *> windows[] = {
        {OpenKeyboardWindow, "setup-keyboard"},  {OpenExtraKeysWindow, "setup-keyboard"},
        {OpenOtherKeysWindow, "setup-keyboard"}, {OpenMouseWindow, "setup-mouse"},
        {OpenExtraMouseWindow, "setup-mouse"},
    };
    for (auto [opener, page] : windows) {
        OpenFor(opener, MISSION_HEXEN);
        // The trace takes its text from the window's title, so it can only be set once the window
        // is open.
        SCOPED_TRACE(TopWindowLines().front());
        EXPECT_EQ(TUI_GetHelpAddress(TUI_GetTopWindow()), std::string(TUI_GetHelpBaseURL()) + page);
        TH_CloseAllWindows();
    }
}

// Both control windows carry the Test action.
class ControlTestAction : public ControlWindowTest, protected setup_test::EngineWorld {};

TEST_F(ControlTestAction, RunsTheGameAndComesBackToTheWindow) {
    const std::pair<tui_signal_callback_t, const char *> windows[] = {
        {OpenKeyboardWindow, "Keyboard configuration"},
        {OpenMouseWindow, "Mouse configuration"},
    };
    SetGame(&game_table[0]);
    for (auto [opener, title] : windows) {
        SCOPED_TRACE(title);
        OpenFor(opener, MISSION_DOOM);
        Press(SDL_SCANCODE_T);
        // The response file shows what the game was started with, and the test switch must be its
        // first line. If no file was written, value_or turns that into an empty text and a failed
        // check.
        EXPECT_THAT(ReadFile(record / "response").value_or(""),
                    testing::StartsWith(qv_test::WithLineEnds("-testcontrols\n")));
        EXPECT_EQ(TUI_WindowCount(), 1);
        EXPECT_EQ(TopWindowLines().front(), title);
        TH_CloseAllWindows();
    }
}

} // namespace
