// The "Gamepad/Joystick configuration" window with virtual controllers
// plugged in: choosing a controller by a button press (game controllers by
// their SDL mapping, known joystick models, unknown ones calibrated), finding
// the saved controller again, no controller at all, the sticks swap, the rows
// each game shows, and the chosen settings reaching the files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "config/m_config.h"
#include "config/m_controls.h"
#include "harness/tui_harness.h"
#include "joystick_test_support.h"
#include "setup/controls/joystick.h"
#include "setup/controls/joystick_widgets.h"
#include "setup/core/mainmenu.h"
#include "setup/core/mode.h"
#include "setup/core/startup.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"

namespace {

using joystick_test::virtual_device_t;
using joystick_test::VirtualDevices;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::Settle;

// Takes the first table entry for the mission and gives null when there is none. The callers here
// pass the result straight to SetGame, so they ask only for missions in the table.
const game_entry_t *Game(int mission) {
    for (const game_entry_t &game : game_table) {
        if (game.mission == mission) {
            return &game;
        }
    }
    return nullptr;
}

// The game's control groups and the gamepad settings, bound as the start-up
// binds them, so presets reach exactly the variables the game has.
void BindPadVariables(int mission) {
    SetGame(Game(mission));
    CTL_RegisterCore();
    CTL_RegisterWeapons();
    CTL_RegisterAutomap();
    CTL_RegisterMenu();
    // Hexen takes this shared group and its own below, Heretic stops here, and Doom gets just the
    // four common groups.
    if (mission == MISSION_HERETIC || mission == MISSION_HEXEN) {
        CTL_RegisterHereticHexen();
    }
    if (mission == MISSION_HEXEN) {
        CTL_RegisterHexen();
    }
    if (mission == MISSION_STRIFE) {
        CTL_RegisterStrife();
    }
    BindGamepadSettings();
}

// Fields in order: name, axes, buttons, hats, vendor, product and SDL mapping. The mapping is what
// makes SDL treat the device as a game controller instead of a plain joystick.
const virtual_device_t kXboxTwinStick = {"Twin Pad",
                                         6,
                                         15,
                                         0,
                                         joystick_test::kMicrosoft,
                                         joystick_test::kXbox360Pad,
                                         joystick_test::kTwinStickMapping};

// Shared fixture: plugs in virtual devices, binds Hexen's variables and starts with no controller
// chosen. Tests attach a device, call Open(), act through key and pad presses, then compare the
// global settings with what the screen shows.
class GamepadWindow : public TuiHarnessTest {
  protected:
    void SetUp() override {
        // Built before the harness starts and destroyed after it ends, so the devices outlast the
        // windows that may have them open.
        devices.emplace();
        TuiHarnessTest::SetUp();
        // Hexen is the widest case: its window has the look, jump and "More controls..." rows
        // together, so their variables must all be bound.
        BindPadVariables(MISSION_HEXEN);
        use_joystick = 0;
        use_gamepad = 0;
        gamepad_type = 0;
        joystick_guid = std::string();
        joystick_index = -1;
    }
    void TearDown() override {
        TuiHarnessTest::TearDown();
        devices.reset();
        // Checked only after the devices are gone. SDL counts the inits of a subsystem, so one
        // init without its matching quit keeps the flag set and shows up here.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0u)
            << "the windows left SDL's joystick subsystem running";
        // Bindings and control variables are global, and the next SetUp registers them again, so
        // both are cleared between tests.
        M_UnbindAllVariables();
        CTL_ResetDefaults();
        // The game's title shows in later tests' desktops.
        SetGame(Game(saved_mission));
    }

    void Open() {
        OpenGamepadWindow(nullptr, nullptr);
        Settle();
    }

    // Gives an empty string when no window is open or the top one has no title, so neither pointer
    // is followed when null.
    std::string Title() {
        const tui_window_t *top = TUI_GetTopWindow();
        return top != nullptr && top->title ? *top->title : "";
    }

    // FindText reports a negative column when the text is not on the screen.
    bool Shows(const std::string &text) { return FindText(text).first >= 0; }

    // The text right of a label on its row, up to a run of two blanks.
    std::string ValueAfter(const std::string &label) {
        // The column x only tells whether the label was found. The position is searched again
        // inside the row string, because a screen column need not equal a byte offset.
        auto [x, y] = FindText(label);
        if (x < 0) {
            return "(label not shown)";
        }
        std::string row = TH_Row(y);
        size_t at = row.find(label) + label.size();
        at = row.find_first_not_of(' ', at);
        // Single blanks belong to the value, two end it: "None set" followed by padding is
        // returned whole. Without such a run, the value goes on to the end of the row.
        const size_t end = row.find("  ", at);
        return row.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    // Settles after the press and again after the release, so the windows see two separate
    // changes. Calibration uses the same button for several steps and needs it up again in
    // between.
    void PressPadButton(SDL_JoystickID id, int button) {
        VirtualDevices::SetButton(id, button, true);
        Settle();
        VirtualDevices::SetButton(id, button, false);
        Settle();
    }

    // Presses the controller button, then a button on the device.
    void SelectWith(SDL_JoystickID id, int button) {
        // The controller button has the focus in a freshly opened window, so Return is enough. A
        // failed ASSERT here leaves only this helper, and the calling test goes on.
        Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(Shows("Center the D-pad or joystick,")) << TH_ScreenDump();
        PressPadButton(id, button);
    }

    // Reads the virtual button bound to each action, in virtual_button_vars order; -1 means the
    // action has no button.
    std::vector<int> Bindings() {
        std::vector<int> values;
        for (int *var : virtual_button_vars) {
            values.push_back(*var);
        }
        return values;
    }
    // The second half of the lookup: a binding names a virtual button, and this array gives the
    // physical one behind it. With the twin stick preset, fire is virtual 0 and entry 0 is 22,
    // which the window shows as "RT".
    std::vector<int> Physical() {
        return std::vector<int>(joystick_physical_buttons,
                                joystick_physical_buttons + kNumVirtualButtons);
    }

    // Optional so that SetUp and TearDown, not the fixture's constructor and destructor, decide
    // when the devices exist.
    std::optional<VirtualDevices> devices;
    joystick_test::ScopedPadSettings keep;
    // Initialised while the fixture is constructed, before SetUp switches to Hexen, so it holds
    // the mission to go back to.
    const int saved_mission = current_mission;
};

// Positions in virtual_button_vars order: fire, use, strafe, speed,
// strafeleft, straferight, prevweapon, nextweapon, jump, menu, automap,
// useartifact, invleft, invright, flyup, flydown, flycenter.
TEST_F(GamepadWindow, GameControllerGetsThePresetOfItsMapping) {
    // One mapping with the speed binding in force before the choice, and the axes, bindings and
    // physical buttons the preset must leave behind.
    struct Case {
        const char *what;
        const char *mapping;
        int speed_before;
        std::vector<int> axes; // x, y, strafe, look
        std::vector<int> bindings;
        std::vector<int> physical; // the used entries; the rest stay identity
    };
    // Always run (29) must survive the preset and then uses up no virtual button. In the first
    // case speed takes virtual 1 (physical 21) and use takes virtual 2 (physical 1). In the
    // second, 21 drops out of the list, use moves up to virtual 1 and the later actions each move
    // down by one number too.
    const Case cases[] = {
        {"twin stick",
         joystick_test::kTwinStickMapping,
         2,
         {2, 1, 0, 3},
         {0, 2, -1, 1, -1, -1, 4, 5, 3, 6, 7, 8, 9, 10, 11, 12, 13},
         {22, 21, 1, 0, 9, 10, 6, 3, 2, 13, 14, 11, 12, 7}},
        {"twin stick, always run",
         joystick_test::kTwinStickMapping,
         29,
         {2, 1, 0, 3},
         {0, 1, -1, 29, -1, -1, 3, 4, 2, 5, 6, 7, 8, 9, 10, 11, 12},
         {22, 1, 0, 9, 10, 6, 3, 2, 13, 14, 11, 12, 7}},
        {"one stick",
         joystick_test::kOneStickMapping,
         2,
         {0, 1, -1, -1},
         {0, 2, -1, 1, 3, 4, 5, 6, -1, 7, 8, -1, -1, -1, -1, -1, -1},
         {2, 0, 1, 9, 10, 21, 22, 6, 4}},
        {"few buttons",
         joystick_test::kFewButtonsMapping,
         2,
         {0, 1, -1, -1},
         {0, 2, -1, 1, 3, 4, -1, 5, -1, 6, 7, -1, -1, -1, -1, -1, -1},
         {2, 0, 1, 9, 10, 3, 6, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SDL_JoystickID pad = devices->Attach({"Any Pad", 6, 15, 0, joystick_test::kMicrosoft,
                                                    joystick_test::kXbox360Pad, c.mapping});
        // The previous case left a controller chosen, which would make the first "None set" check
        // fail.
        use_joystick = 0;
        use_gamepad = 0;
        joyb_speed = c.speed_before;
        // Stale values the preset has to clear: strafe must end as -1 in each case, and physical
        // entry 16 must return to 16.
        joyb_strafe = 1;
        joystick_physical_buttons[16] = 4;
        // Not part of any preset: they stay.
        joystick_x_dead_zone = 71;
        joystick_move_sensitivity = 3;
        use_analog = 1;

        Open();
        EXPECT_EQ(ValueAfter("Controller"), "None set") << TH_ScreenDump();
        SelectWith(pad, 4);

        EXPECT_EQ(use_joystick, 1);
        EXPECT_EQ(use_gamepad, 1);
        EXPECT_EQ(gamepad_type, SDL_CONTROLLER_TYPE_XBOX360);
        EXPECT_EQ(joystick_guid.value_or(""), VirtualDevices::Guid(pad));
        EXPECT_EQ(joystick_index, VirtualDevices::Index(pad));
        EXPECT_EQ((std::vector<int>{joystick_x_axis, joystick_y_axis, joystick_strafe_axis,
                                    joystick_look_axis}),
                  c.axes);
        EXPECT_EQ(Bindings(), c.bindings);
        std::vector<int> physical = c.physical;
        // Entries past the listed ones must map to themselves. The first case lists 14, so the
        // expected values go on with 14, 15, 16.
        for (int i = static_cast<int>(physical.size()); i < kNumVirtualButtons; ++i) {
            physical.push_back(i);
        }
        EXPECT_EQ(Physical(), physical);
        EXPECT_EQ(joystick_x_dead_zone, 71);
        EXPECT_EQ(joystick_move_sensitivity, 3);
        EXPECT_EQ(use_analog, 1);

        // The window is built anew in gamepad mode.
        EXPECT_EQ(TUI_WindowCount(), 1);
        EXPECT_EQ(Title(), "Gamepad/Joystick configuration");
        EXPECT_EQ(ValueAfter("Controller"), "Any Pad") << TH_ScreenDump();
        EXPECT_TRUE(Shows("Swap L and R sticks")) << TH_ScreenDump();
        EXPECT_EQ(ValueAfter("Forward/backward"), "Left Y");
        // Fire is virtual 0 in each case, but entry 0 is 22 ("RT") for the twin stick and 2 ("X")
        // for the others. Comparing pointers is enough, since the table stores this same constant.
        EXPECT_EQ(ValueAfter("Fire/Attack"),
                  c.mapping == joystick_test::kTwinStickMapping ? "RT" : "X");
        // The device is needed open only while waiting for the button press and must be released
        // once the choice is made.
        EXPECT_FALSE(VirtualDevices::IsOpen(pad));

        TH_CloseAllWindows();
        devices->Detach(pad);
    }
}

TEST_F(GamepadWindow, KnownJoystickGetsItsRowsPreset) {
    // The devices here carry no vendor, product or mapping, so the choice rests on the name and
    // the counts of axes, buttons and hats.
    struct Case {
        virtual_device_t device;
        std::vector<int> axes; // x, y
        std::vector<int> physical;
        const char *forward;
    };
    // An axis setting can also stand for a hat or a pair of buttons, and the window words it
    // accordingly: 1 shows as "AXIS #1", 131584 as "HAT #0 (vertical)" and 67076 as "BUTTONS
    // #4+#6".
    const Case cases[] = {
        // The exact name, not the "8Bitdo NES30 Pro*" row before it (15
        // buttons).
        {{"8Bitdo NES30 Pro Joystick", 6, 16, 1},
         {131328, 131584},
         {4, 1, 3, 0, 6, 7, 8, 9, 11, 10},
         "HAT #0 (vertical)"},
        {{"NES30 Classic", 4, 12, 1}, {0, 1}, {4, 1, 3, 0, 6, 7, 11, 10}, "AXIS #1"},
        {{"PLAYSTATION(R)3 Controller", 4, 19, 0},
         {66823, 67076},
         {15, 14, 13, 12, 8, 9, 10, 11, 3},
         "BUTTONS #4+#6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device.name);
        const SDL_JoystickID stick = devices->Attach(c.device);
        use_gamepad = 1; // left over from an earlier controller
        gamepad_type = 4;
        Open();
        // A recognised joystick must print nothing; the report on standard output is for unknown
        // ones. Capturing starts after Open(), so just the selection is covered.
        testing::internal::CaptureStdout();
        SelectWith(stick, 2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

        EXPECT_EQ(use_joystick, 1);
        // Choosing a plain joystick must switch gamepad mode off again, which also removes the
        // stick swap button checked below.
        EXPECT_EQ(use_gamepad, 0);
        EXPECT_EQ(gamepad_type, 0);
        EXPECT_EQ((std::vector<int>{joystick_x_axis, joystick_y_axis}), c.axes);
        std::vector<int> physical = c.physical;
        for (int i = static_cast<int>(physical.size()); i < kNumVirtualButtons; ++i) {
            physical.push_back(i);
        }
        EXPECT_EQ(Physical(), physical);
        EXPECT_EQ(joyb_fire, 0);
        EXPECT_EQ(TUI_WindowCount(), 1);
        EXPECT_EQ(ValueAfter("Controller"), c.device.name) << TH_ScreenDump();
        EXPECT_EQ(ValueAfter("Forward/backward"), c.forward) << TH_ScreenDump();
        EXPECT_FALSE(Shows("Swap L and R sticks")) << TH_ScreenDump();

        TH_CloseAllWindows();
        devices->Detach(stick);
    }
}

TEST_F(GamepadWindow, UnknownJoystickIsCalibratedForwardThenTurn) {
    const SDL_JoystickID stick = devices->Attach({"Odd Stick", 3, 6, 0});
    // A marker value: a preset would overwrite it, so finding 5 afterwards shows that none was
    // applied.
    joyb_fire = 5;
    Open();
    testing::internal::CaptureStdout();
    SelectWith(stick, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unknown joystick 'Odd Stick' with 3 axes, 6 buttons, 0 hats\n"
              "Please consider sending in details about your gamepad!\n");
    EXPECT_EQ(use_joystick, 1);
    EXPECT_EQ(use_gamepad, 0);
    EXPECT_EQ(joyb_fire, 5) << "no preset for an unknown joystick";

    // On the rebuilt window, the selecting button confirms each step.
    EXPECT_EQ(TUI_WindowCount(), 2);
    EXPECT_TRUE(Shows("Push the D-pad or joystick up,")) << TH_ScreenDump();
    // The axis is held while the button confirms, since the reading at that moment picks both axis
    // and direction. Up gives +31000 here, and a positive reading sets the invert flag, so axis 2
    // is stored with invert 1.
    VirtualDevices::SetAxis(stick, 2, 31000);
    PressPadButton(stick, 2);
    // Back to the centre before the next step, so that axis 1 is then the only one pushed.
    VirtualDevices::SetAxis(stick, 2, 0);
    EXPECT_EQ(joystick_y_axis, 2);
    EXPECT_EQ(joystick_y_invert, 1);

    EXPECT_TRUE(Shows("Push the D-pad or joystick to the")) << TH_ScreenDump();
    // The opposite sign to the first step: a negative reading is the normal direction, so invert
    // stays 0.
    VirtualDevices::SetAxis(stick, 1, -31000);
    PressPadButton(stick, 2);
    VirtualDevices::SetAxis(stick, 1, 0);
    Settle();
    EXPECT_EQ(joystick_x_axis, 1);
    EXPECT_EQ(joystick_x_invert, 0);

    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(ValueAfter("Forward/backward"), "AXIS #2") << TH_ScreenDump();
    EXPECT_EQ(ValueAfter("Turn left/right"), "AXIS #1");
    EXPECT_EQ(ValueAfter("Controller"), "Odd Stick");
    EXPECT_FALSE(VirtualDevices::IsOpen(stick));
}

TEST_F(GamepadWindow, SavedControllerIsFoundAgainOrReportedMissing) {
    // Both sticks have the same counts of axes, buttons and hats, so those cannot tell them apart
    // when the saved one is looked up.
    const SDL_JoystickID first = devices->Attach({"First Stick", 2, 4, 0});
    const SDL_JoystickID second = devices->Attach({"Second Stick", 2, 4, 0});
    use_joystick = 1;

    // Saved while it was the first device; now it is the second.
    joystick_guid = VirtualDevices::Guid(second);
    joystick_index = VirtualDevices::Index(first);
    Open();
    // The GUID decides which device is meant, and the outdated index is corrected to where that
    // device is now.
    EXPECT_EQ(joystick_index, VirtualDevices::Index(second));
    EXPECT_EQ(ValueAfter("Controller"), "Second Stick") << TH_ScreenDump();
    TH_CloseAllWindows();

    // Unplugged: the settings stay as they are.
    const std::string guid = VirtualDevices::Guid(second);
    const int index = VirtualDevices::Index(second);
    devices->Detach(second);
    // A marker value, to show that opening the window without the device resets no axis.
    joystick_x_axis = 3;
    Open();
    EXPECT_EQ(ValueAfter("Controller"), "Not found (device disconnected?)") << TH_ScreenDump();
    EXPECT_EQ(joystick_index, index);
    EXPECT_EQ(joystick_guid.value_or(""), guid);
    EXPECT_EQ(use_joystick, 1);
    EXPECT_EQ(joystick_x_axis, 3);
    TH_CloseAllWindows();

    // Not in use: "None set", whatever is plugged in.
    use_joystick = 0;
    Open();
    EXPECT_EQ(ValueAfter("Controller"), "None set");
    // With use_joystick off, the window has no reason to open a device, even though one is plugged
    // in.
    EXPECT_FALSE(VirtualDevices::IsOpen(first));
}

TEST_F(GamepadWindow, NoControllerAtAll) {
    // A real controller would be found by the search and the message under test would not appear.
    if (devices->Preexisting() > 0) {
        GTEST_SKIP() << "this machine has a controller plugged in";
    }
    use_joystick = 1;
    use_gamepad = 1;
    joystick_guid = std::string("03000000de280000ff11000001000000");
    joystick_index = 0;
    Open();
    EXPECT_EQ(ValueAfter("Controller"), "Not found (device disconnected?)");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(Shows("No gamepads or joysticks could be found.")) << TH_ScreenDump();
    EXPECT_TRUE(Shows("Try configuring your controller from within"));
    // Opening the window with the device missing keeps the settings, but asking for a new
    // controller and finding none turns both modes off and sets the index to -1.
    EXPECT_EQ(use_joystick, 0);
    EXPECT_EQ(use_gamepad, 0);
    EXPECT_EQ(joystick_index, -1);
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(ValueAfter("Controller"), "None set") << TH_ScreenDump();
}

TEST_F(GamepadWindow, AbortKeepsTheSettings) {
    const SDL_JoystickID pad = devices->Attach(kXboxTwinStick);
    // The twin stick preset would set fire to 0, so 4 shows that nothing was applied.
    joyb_fire = 4;
    Open();
    Press(SDL_SCANCODE_RETURN);
    // The device is held open while the prompt waits for a button; leaving with Escape has to
    // close it again.
    EXPECT_TRUE(VirtualDevices::IsOpen(pad));
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(Title(), "Gamepad/Joystick configuration");
    EXPECT_EQ(use_joystick, 0);
    EXPECT_EQ(joyb_fire, 4);
    EXPECT_FALSE(VirtualDevices::IsOpen(pad));
}

TEST_F(GamepadWindow, SwapSticks) {
    struct Case {
        std::vector<int> before, after; // x, y, strafe, look
    };
    // The result is one of two fixed layouts, not a plain exchange. Exchanging turn with strafe
    // and forward with look in {1, 0, 3, 2} would give {3, 2, 1, 0}, but {0, 3, 2, 1} is expected.
    const Case cases[] = {
        {{2, 1, 0, 3}, {0, 3, 2, 1}},
        {{0, 3, 2, 1}, {2, 1, 0, 3}},
        {{1, 0, 3, 2}, {0, 3, 2, 1}},
        {{2, 1, -1, 3}, {2, 1, -1, 3}}, // no strafe axis: nothing
    };
    for (const Case &c : cases) {
        joystick_x_axis = c.before[0];
        joystick_y_axis = c.before[1];
        joystick_strafe_axis = c.before[2];
        joystick_look_axis = c.before[3];
        SwapSticks(nullptr, nullptr);
        EXPECT_EQ((std::vector<int>{joystick_x_axis, joystick_y_axis, joystick_strafe_axis,
                                    joystick_look_axis}),
                  c.after)
            << testing::PrintToString(c.before);
    }

    // Through the window, in gamepad mode.
    use_gamepad = 1;
    joystick_x_axis = 2;
    joystick_y_axis = 1;
    joystick_strafe_axis = 0;
    joystick_look_axis = 3;
    Open();
    setup_ui_test::ClickText("Swap L and R sticks");
    EXPECT_EQ(ValueAfter("Turn left/right"), "Left X") << TH_ScreenDump();
    EXPECT_EQ(ValueAfter("Look up/down"), "Left Y");
}

TEST_F(GamepadWindow, RowsFollowTheGame) {
    // A mission and a speed binding, followed by whether the look, jump, "More controls..." and
    // run rows must be shown.
    struct Case {
        int mission;
        int speed;
        bool look, jump, more, run;
    };
    const Case cases[] = {
        {MISSION_DOOM, 2, false, false, false, true},
        {MISSION_HERETIC, 2, true, false, true, true},
        {MISSION_HEXEN, 2, true, true, true, true},
        {MISSION_STRIFE, 2, true, true, false, true},
        {MISSION_DOOM, 29, false, false, false, false}, // always run
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission << ", joyb_speed " << c.speed);
        // Set directly, without SetGame or new bindings: the rows follow current_mission when the
        // window is built, while the variables stay bound as for Hexen.
        current_mission = c.mission;
        joyb_speed = c.speed;
        Open();
        EXPECT_EQ(Shows("Look up/down"), c.look) << TH_ScreenDump();
        EXPECT_EQ(Shows("Jump"), c.jump);
        EXPECT_EQ(Shows("More controls..."), c.more);
        // The blank after the word keeps the search to the row's label. The row is gone when the
        // speed is 29, and the check below makes sure that opening the window leaves that value
        // alone.
        EXPECT_EQ(Shows("Run "), c.run);
        EXPECT_EQ(Shows("Swap L and R sticks"), false);
        EXPECT_TRUE(Shows("T=Test"));
        EXPECT_EQ(joyb_speed, c.speed);
        TH_CloseAllWindows();
    }
}

TEST_F(GamepadWindow, AnalogAndExtraButtonWindows) {
    current_mission = MISSION_HEXEN;
    joystick_turn_sensitivity = 10;
    Open();
    setup_ui_test::ClickText("Analog settings");
    EXPECT_EQ(Title(), "Analog Settings");
    EXPECT_TRUE(Shows("( ) Use analog controls")) << TH_ScreenDump();
    EXPECT_TRUE(Shows("Sensitivity"));
    EXPECT_TRUE(Shows("Look "));
    // Changed while the window is already open: the control works on the variable itself, so one
    // step to the right makes 11 out of 10.
    joystick_move_sensitivity = 10;
    Press(SDL_SCANCODE_DOWN); // "Movement"
    Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(joystick_move_sensitivity, 11);
    Press(SDL_SCANCODE_ESCAPE);

    joyb_flyup = -1;
    setup_ui_test::ClickText("More controls...");
    EXPECT_EQ(Title(), "Additional Gamepad/Joystick buttons");
    EXPECT_EQ(ValueAfter("Fly up"), "(none)") << TH_ScreenDump();
    EXPECT_TRUE(Shows("Inventory right"));
    EXPECT_TRUE(Shows("Fly center"));
}

// F1 opens the gamepad page from the configuration window; its two smaller
// windows have no page of their own, so F1 there does nothing.
TEST_F(GamepadWindow, OnlyTheConfigurationWindowHasAHelpPage) {
    current_mission = MISSION_HEXEN;
    Open();
    EXPECT_EQ(TUI_GetHelpAddress(TUI_GetTopWindow()),
              std::string(TUI_GetHelpBaseURL()) + "setup-gamepad");
    // Both buttons are on the same configuration window, so Escape at the end of each round must
    // bring it back for the next.
    for (const char *button : {"Analog settings", "More controls..."}) {
        SCOPED_TRACE(button);
        setup_ui_test::ClickText(button);
        EXPECT_NE(Title(), "Gamepad/Joystick configuration") << TH_ScreenDump();
        EXPECT_EQ(TUI_GetHelpAddress(TUI_GetTopWindow()), "");
        EXPECT_EQ(TH_Row(0).find("=Help"), std::string::npos) << TH_ScreenDump();
        Press(SDL_SCANCODE_ESCAPE);
    }
}

// ---------------------------------------------------------------- saving

class GamepadWindowTest : public GamepadWindow, protected setup_test::EngineWorld {};

TEST_F(GamepadWindowTest, TestRunsTheGameWithTheChosenController) {
    const SDL_JoystickID pad = devices->Attach(kXboxTwinStick);
    Open();
    SelectWith(pad, 0);
    // T starts the test run with the settings just chosen. The extra.cfg read below shows what
    // that run was given.
    Press(SDL_SCANCODE_T);
    const std::string extra = setup_test::ReadFile(record / "extra.cfg").value_or("");
    // The line breaks on both sides make the pattern match a whole line, so a value such as 10
    // would not pass for 1. " +" allows for any number of blanks between name and value.
    EXPECT_THAT(extra, testing::ContainsRegex(qv_test::WithLineEnds("\nuse_gamepad +1\n")))
        << extra;
    EXPECT_THAT(extra,
                testing::ContainsRegex(qv_test::WithLineEnds("\njoystick_physical_button0 +22\n")));
    EXPECT_EQ(Title(), "Gamepad/Joystick configuration") << TH_ScreenDump();
}

// A whole session in a child process: start-up, the main menu's gamepad
// button, a controller chosen, then "  Yes  " in the quit confirmation.
TEST(GamepadWindowSaving, YesWritesTheChosenControllerIntoBothFiles) {
    setup_test::TempDir dir;
    // Home, data and temporary directories all point into the test's own directory, so the session
    // cannot pick up or change the user's files.
    setup_test::ScopedEnv home{"HOME", dir.path()};
    setup_test::ScopedEnv data{"XDG_DATA_HOME", dir / "data"};
    setup_test::ScopedEnv tmp{qv_test::kTempDirVariable, dir.path()};
    const std::string main_path = dir / "default.cfg";
    const std::string extra_path = dir / "quillvane-doom.cfg";
    std::string guid;
    // Saying yes ends the process, hence the child. The lambda itself returns 2 when the set-up
    // fails and 3 when the program is still running, so status 0 means that the program quit by
    // itself.
    const int status = setup_test::RunInChild([&] {
        setup_test::ScopedArgs args(
            {"quillvane-setup", "-game", "doom", "-config", main_path, "-extraconfig", extra_path});
        VirtualDevices devices;
        const SDL_JoystickID pad = devices.Attach(kXboxTwinStick);
        if (pad < 0 || !TH_Start()) {
            return 2;
        }
        SetMainMenuOpener(OpenMainMenu);
        SelectGame(StartSetupForGame);
        Settle();
        setup_ui_test::ClickText("Configure Gamepad/Joystick");
        Press(SDL_SCANCODE_RETURN); // the controller button
        // Pressed and released by hand, since PressPadButton belongs to the fixture and this is a
        // plain TEST.
        VirtualDevices::SetButton(pad, 1, true);
        Settle();
        VirtualDevices::SetButton(pad, 1, false);
        Settle();
        // The parent does not see the child's variables, so the GUID travels through a file. It is
        // written before the quit, after which no further line of the lambda runs.
        setup_test::WriteFile(dir / "guid", VirtualDevices::Guid(pad));
        Press(SDL_SCANCODE_ESCAPE); // the gamepad window
        Press(SDL_SCANCODE_ESCAPE); // the main menu: the confirmation
        Press(SDL_SCANCODE_RETURN); // "  Yes  "
        return 3;                   // still running
    });
    ASSERT_EQ(status, 0);
    guid = setup_test::ReadFile(dir / "guid").value_or("?");

    const std::string main = setup_test::ReadFile(main_path).value_or("");
    const std::string extra = setup_test::ReadFile(extra_path).value_or("");
    using testing::ContainsRegex;
    using testing::Not;
    // The settings are split between the files: use_joystick and the bindings go to the main one;
    // use_gamepad, the device, the axes and the physical buttons go to the extra one.
    EXPECT_THAT(main, ContainsRegex(qv_test::WithLineEnds("\nuse_joystick +1\n"))) << main;
    EXPECT_THAT(main, ContainsRegex(qv_test::WithLineEnds("\njoyb_fire +0\n")));
    EXPECT_THAT(main, ContainsRegex(qv_test::WithLineEnds("\njoyb_speed +1\n")));
    EXPECT_THAT(main, Not(ContainsRegex("use_gamepad")));
    EXPECT_THAT(extra, ContainsRegex(qv_test::WithLineEnds("\nuse_gamepad +1\n"))) << extra;
    EXPECT_THAT(extra, ContainsRegex(qv_test::WithLineEnds("\ngamepad_type +1\n")));
    // An SDL GUID is written in hexadecimal digits, so it can go into the pattern without
    // escaping.
    EXPECT_THAT(extra, ContainsRegex(qv_test::WithLineEnds("\njoystick_guid +\"" + guid + "\"\n")));
    // The index depends on which other controllers the machine has, so any number is accepted.
    EXPECT_THAT(extra, ContainsRegex(qv_test::WithLineEnds(std::string("\njoystick_index +") +
                                                           qv_test::kDigitRe + "+\n")));
    EXPECT_THAT(extra, ContainsRegex(qv_test::WithLineEnds("\njoystick_x_axis +2\n")));
    EXPECT_THAT(extra, ContainsRegex(qv_test::WithLineEnds("\njoystick_look_axis +3\n")));
    EXPECT_THAT(extra, ContainsRegex(qv_test::WithLineEnds("\njoystick_physical_button0 +22\n")));
    // The last entry listed in the twin stick preset: position 13 holds 7.
    EXPECT_THAT(extra, ContainsRegex(qv_test::WithLineEnds("\njoystick_physical_button13 +7\n")));
}

// The window in gamepad mode with an Xbox 360 pad chosen, as the README
// shows it (tools/screenshots.py puts the picture under docs/screenshots).
TEST_F(GamepadWindow, LayoutInGamepadMode) {
    // Replaces the Hexen set-up of the fixture, so the look, jump and "More controls..." rows are
    // missing from the expected lines.
    SetGame(Game(MISSION_DOOM));
    TUI_SetDesktopTitle(GetSetupTitle().c_str());
    const SDL_JoystickID pad =
        devices->Attach({"Xbox 360 Controller", 6, 15, 0, joystick_test::kMicrosoft,
                         joystick_test::kXbox360Pad, joystick_test::kTwinStickMapping});
    Open();
    SelectWith(pad, 0);
    TH_MouseMoveToCell(79, 24); // no hover highlight
    Settle();
    // Separator lines keep their caption, their rule shortened to "--".
    std::vector<std::string> lines = setup_ui_test::TopWindowLines();
    const std::string rule = "\xe2\x94\x80"; // U+2500
    for (std::string &line : lines) {
        std::string shortened;
        // The header has no step because the body advances i itself: one byte for ordinary text,
        // three for each rule character. Copying byte by byte keeps other multi-byte characters
        // intact.
        for (size_t i = 0; i < line.size();) {
            if (line.compare(i, rule.size(), rule) != 0) {
                shortened += line[i++];
                continue;
            }
            shortened += "--";
            // A run of any length becomes one "--". At the end of the line i equals its size,
            // which compare accepts as an empty rest, so the loop stops there. The "---" lines
            // expected below already come that way from TopWindowLines.
            while (line.compare(i, rule.size(), rule) == 0) {
                i += rule.size();
            }
        }
        line = shortened;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Gamepad/Joystick configuration",
                         "---",
                         "Controller Xbox 360 Controller",
                         "-- Axes --",
                         "Forward/backward Left Y",
                         "Turn left/right Right X",
                         "Strafe left/right Left X",
                         "Swap L and R sticks",
                         "Analog settings",
                         "-- Buttons --",
                         "Fire/Attack RT Strafe Left (none)",
                         "Use B Strafe Right (none)",
                         "Previous weapon LB Strafe (none)",
                         "Next weapon RB Run LT",
                         "Activate menu START Toggle Automap Y",
                         "---",
                         "ESC=Close T=Test ENTER=Select",
                     }))
        << TH_ScreenDump();
    EXPECT_FALSE(TH_Screenshot("gamepad").empty());
    // The title was set by hand above and would otherwise stay on the desktop of later tests.
    TUI_SetDesktopTitle("");
}

} // namespace
