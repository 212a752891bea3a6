// The gamepad window's axis and button widgets: what they show, the
// virtual-button renumbering, the axis calibration on a virtual joystick
// (axes, hats, D-pads reported as buttons, axes resting off centre), and the
// button capture in both modes, driven headless with real SDL events.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "harness/tui_harness.h"
#include "joystick_test_support.h"
#include "setup/controls/joystick.h"
#include "setup/controls/joystick_widgets.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"

namespace {

using joystick_test::virtual_device_t;
using joystick_test::VirtualDevices;
using setup_ui_test::FindText;
using setup_ui_test::Settle;

// Runs each axis number through both description functions, since the same value reads differently
// by mode: 2 is a raw axis to the joystick one and the right stick to the gamepad one. Below zero
// they differ too: both take -1 as unset, but -5 is "(none)" to one and "(unknown)" to the other.
TEST(PadWidgetText, AxisValues) {
    struct Case {
        int axis;
        const char *joystick;
        const char *gamepad;
    };
    // The larger numbers pack a kind and its details. 65536 marks a pair of buttons, the first in
    // the low byte and the second in the next, so 65536 + 6 * 256 + 4 gives #4 and #6. 131328 is
    // 131072 + 256, a hat's horizontal direction, and 131584 is 131072 + 512, its vertical one;
    // the low byte is the hat's number, so 131584 + 1 is hat 1.
    const Case cases[] = {
        {-1, "(none)", "(none)"},
        {-5, "(none)", "(unknown)"},
        {0, "AXIS #0", "Left X"},
        {2, "AXIS #2", "Right X"},
        {3, "AXIS #3", "Right Y"},
        {7, "AXIS #7", "(unknown)"},
        {65536 + 6 * 256 + 4, "BUTTONS #4+#6", "(unknown)"},
        {131328, "HAT #0 (horizontal)", "(unknown)"},
        {131584 + 1, "HAT #1 (vertical)", "(unknown)"},
    };
    for (const Case &c : cases) {
        // Room for 20 characters and the terminator; the longest text expected here, "HAT #0
        // (horizontal)", takes 19.
        char joystick[21];
        char gamepad[21];
        GetJoystickAxisDescription(c.axis, joystick, sizeof(joystick));
        GetGamepadAxisDescription(c.axis, gamepad, sizeof(gamepad));
        EXPECT_STREQ(joystick, c.joystick) << "axis " << c.axis;
        EXPECT_STREQ(gamepad, c.gamepad) << "axis " << c.axis;
    }
}

TEST(PadWidgetText, ButtonValues) {
    joystick_test::ScopedPadSettings keep;
    // Four entries that take different paths in gamepad mode: 22 is the right trigger, 5 the guide
    // button, 15 a button that only some pads have, and 23 lies beyond the named ones.
    joystick_physical_buttons[0] = 22;
    joystick_physical_buttons[1] = 5;
    joystick_physical_buttons[2] = 15;
    joystick_physical_buttons[3] = 23;
    struct Case {
        int value;
        int gamepad;
        int type;
        const char *expected;
    };
    // A value below kNumVirtualButtons is looked up in the map above, and a larger one is the
    // physical button itself: 1 becomes 5 and shows as #6, while 29 shows as #30. The same holds
    // for gamepads, where 21 names the left trigger directly. The INT_MAX row needs the added 1 to
    // be computed wider than int, or it would overflow.
    const Case cases[] = {
        {-1, 0, 0, "(none)"},
        {-1, 1, 1, "(none)"},
        {1, 0, 0, "BUTTON #6"}, // virtual 1 is physical 5, shown from 1
        {29, 0, 0, "BUTTON #30"},
        {INT_MAX, 0, 0, "BUTTON #2147483648"}, // a file's largest number, counted on
        {0, 1, SDL_CONTROLLER_TYPE_XBOX360, "RT"},
        {0, 1, SDL_CONTROLLER_TYPE_PS4, "R2"},
        {0, 1, SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO, "ZR"},
        {1, 1, SDL_CONTROLLER_TYPE_XBOXONE, "XBOX"},
        {21, 1, SDL_CONTROLLER_TYPE_PS5, "L2"},
        {2, 1, SDL_CONTROLLER_TYPE_XBOX360, ""}, // no such button on that pad
        {2, 1, SDL_CONTROLLER_TYPE_PS5, "MUTE"},
        {0, 1, SDL_CONTROLLER_TYPE_VIRTUAL, "BUTTON #23"},
        {0, 1, SDL_CONTROLLER_TYPE_UNKNOWN, "BUTTON #23"},
        {3, 1, SDL_CONTROLLER_TYPE_XBOX360, "(unknown)"},
        {29, 1, SDL_CONTROLLER_TYPE_PS4, "(unknown)"},
    };
    for (const Case &c : cases) {
        // The description takes no pad type as an argument; it reads this global, so it must be
        // set before the call.
        gamepad_type = c.type;
        // The longest result, "BUTTON #2147483648", has 18 characters, so it fits uncut with its
        // terminator.
        char text[20];
        GetPadButtonDescription(c.value, c.gamepad, text, sizeof(text));
        EXPECT_STREQ(text, c.expected)
            << "value " << c.value << ", gamepad " << c.gamepad << ", type " << c.type;
    }
}

TEST(PadWidgetText, CanonicaliseGivesEachBindingItsOwnVirtualButton) {
    joystick_test::ScopedPadSettings keep;
    // Clears the bindings first, so that the five set below are the only ones with a physical
    // button to carry over.
    for (int i = 0; i < kNumVirtualButtons; ++i) {
        *virtual_button_vars[i] = -1;
        joystick_physical_buttons[i] = 16 - i; // a map no preset makes
    }
    // The renumbering has to read old map entries while it fills new ones. Fire's new slot 0 is
    // also where use's old button stands, so writing 13 there before use is resolved would give
    // use 13 instead of 16.
    joyb_fire = 3;        // virtual 3: physical 13
    joyb_use = 0;         // virtual 0: physical 16
    joyb_speed = 29;      // always run: stays
    joyb_nextweapon = 18; // a physical button directly
    joyb_flycenter = 3;   // shares fire's button
    CanonicaliseVirtualButtons();

    // Each bound action ends on the virtual button of its own place in virtual_button_vars, which
    // is why fire becomes 0 and flycenter 16, whatever they were before.
    EXPECT_EQ(joyb_fire, 0);
    EXPECT_EQ(joyb_use, 1);
    EXPECT_EQ(joyb_speed, 29);
    EXPECT_EQ(joyb_nextweapon, 7);
    EXPECT_EQ(joyb_flycenter, 16);
    EXPECT_EQ(joyb_strafe, -1);
    // Slots 0, 1, 7 and 16 carry the physical buttons of the four bound actions, and the other
    // slots fall back to their own number. Physical 13 appears three times: for fire, for
    // flycenter that shared it, and as the default of slot 13.
    const int expected[kNumVirtualButtons] = {13, 16, 2,  3,  4,  5,  6,  18, 8,
                                              9,  10, 11, 12, 13, 14, 15, 13};
    for (int i = 0; i < kNumVirtualButtons; ++i) {
        EXPECT_EQ(joystick_physical_buttons[i], expected[i]) << "virtual button " << i;
    }

    // A second run must change nothing, because the capture can renumber many times while one
    // prompt is open.
    std::vector<int> once(joystick_physical_buttons, joystick_physical_buttons + 17);
    CanonicaliseVirtualButtons();
    EXPECT_EQ(std::vector<int>(joystick_physical_buttons, joystick_physical_buttons + 17), once);
    EXPECT_EQ(joyb_flycenter, 16);
}

// A button widget on a variable that has no virtual button is a
// programming error, found at the first button pressed.
TEST(PadWidgetTextDeathTest, WidgetOnAnotherVariableIsFatal) {
    // The threadsafe style starts the test program anew for the child instead of only forking, so
    // the child does not inherit a process whose other threads are gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so the arguments and the widget it creates leave
    // nothing behind for the other tests. Creating the widget succeeds; the lookup that fails
    // comes with the event.
    EXPECT_EXIT(
        {
            setup_test::ScopedArgs args({"quillvane-setup", "-nogui"});
            int not_a_binding = 0;
            pad_button_widget_t *widget = CreatePadButtonWidget(&not_a_binding);
            SDL_Event event{};
            event.type = SDL_JOYBUTTONDOWN;
            JoystickButtonEvent(&event, widget);
        },
        testing::ExitedWithCode(qv_test::kFatalExitCode), "Couldn't find virtual button");
}

// ---------------------------------------------------------------- with devices

class PadWidgetTest : public TuiHarnessTest {
  protected:
    // The devices start before the toolkit and end after it, so the joystick subsystem keeps
    // running, and the virtual devices keep existing, however often a widget starts and stops it.
    void SetUp() override {
        devices.emplace();
        TuiHarnessTest::SetUp();
    }
    // The order matters: the devices hold the game-controller subsystem themselves, so they must
    // be gone before SDL is asked what is still running. Any bit left then comes from a widget
    // that did not release its share.
    void TearDown() override {
        TuiHarnessTest::TearDown();
        devices.reset();
        // Whatever the widgets started, they stopped again.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0u);
    }

    // joystick_index holds SDL's device index, which can shift as devices come and go, while the
    // returned instance id stays with the device. The index is looked up rather than assumed to be
    // 0, as the machine may have a gamepad of its own.
    SDL_JoystickID AttachAt(const virtual_device_t &device) {
        const SDL_JoystickID id = devices->Attach(device);
        joystick_index = VirtualDevices::Index(id);
        return id;
    }

    // A window holding one widget, selected.
    void OpenWith(tui_widget_t *widget) {
        tui_window_t *window = TUI_CreateWindow("Widget");
        TUI_AppendWidget(window, widget);
        TH_Step();
    }

    void PressPadButton(SDL_JoystickID id, int button) {
        // A virtual button's state reaches SDL only when events are pumped. Without the Settle
        // between press and release, SDL would see no change and send no event.
        VirtualDevices::SetButton(id, button, true);
        Settle();
        VirtualDevices::SetButton(id, button, false);
        Settle();
    }

    // FindText reports a text that is not on the screen with a negative column.
    bool Shows(const char *text) { return FindText(text).first >= 0; }

    // Optional so that TearDown can end the devices' lifetime before its last check, instead of
    // leaving it to the fixture's destructor.
    std::optional<VirtualDevices> devices;
    // Saves the settings when the fixture is constructed, before SetUp changes any, and restores
    // them after TearDown has run.
    joystick_test::ScopedPadSettings keep;
};

// Four axes, eight buttons and one hat, with no mapping, so it serves as a plain joystick.
const virtual_device_t kPlainStick = {"Test Stick", 4, 8, 1};

// Calibrations in joystick mode on one plain stick. StartCentred brings a widget past the first
// prompt, and the tests then set the stick's state and confirm it with a button.
class AxisCalibration : public PadWidgetTest {
  protected:
    void SetUp() override {
        PadWidgetTest::SetUp();
        use_gamepad = 0;
        stick = AttachAt(kPlainStick);
        // Unset values, so that whatever a test finds here afterwards was written by the
        // calibration.
        joystick_y_axis = -1;
        joystick_y_invert = -1;
        joystick_x_axis = -1;
        joystick_x_invert = -1;
    }

    // Opens a calibration of the forward (vertical) or turn axis and
    // confirms the centre with button 0.
    axis_binding_widget_t *StartCentred(int direction) {
        // The widget keeps pointers to the settings, so a result can be read through widget->axis
        // or from the global itself.
        axis_binding_widget_t *widget =
            direction == AXIS_VERTICAL
                ? CreateAxisBindingWidget(&joystick_y_axis, &joystick_y_invert,
                                          &joystick_y_dead_zone, AXIS_VERTICAL)
                : CreateAxisBindingWidget(&joystick_x_axis, &joystick_x_invert,
                                          &joystick_x_dead_zone, AXIS_HORIZONTAL);
        OpenWith(widget);
        setup_ui_test::Press(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(Shows("Center the D-pad or joystick,")) << TH_ScreenDump();
        // The button that confirms the centre is the one that must confirm the later steps too, so
        // tests go on with button 0.
        PressPadButton(stick, 0);
        return widget;
    }

    SDL_JoystickID stick = -1;
};

TEST_F(AxisCalibration, FindsTheAxisOrHatPushedAndItsDirection) {
    struct Case {
        const char *what;
        int direction;
        int axis0, axis1;
        Uint8 hat;
        int axis, invert;
    };
    // A push to the negative side, up or left, gives invert 0, and one to the positive side gives
    // 1. The row at -32768 matters because its magnitude does not fit in a 16-bit signed value.
    const Case cases[] = {
        {"stick up", AXIS_VERTICAL, 0, -30000, SDL_HAT_CENTERED, 1, 0},
        {"stick down", AXIS_VERTICAL, 0, 30000, SDL_HAT_CENTERED, 1, 1},
        {"stick left", AXIS_HORIZONTAL, -30000, 0, SDL_HAT_CENTERED, 0, 0},
        {"stick fully left", AXIS_HORIZONTAL, -32768, 0, SDL_HAT_CENTERED, 0, 0},
        {"two axes alike: the lower one", AXIS_VERTICAL, -20000, -20000, SDL_HAT_CENTERED, 0, 0},
        {"hat up", AXIS_VERTICAL, 0, 0, SDL_HAT_UP, 131584, 0},
        // The direction found decides, not the widget's.
        {"hat right on a vertical axis", AXIS_VERTICAL, 0, 0, SDL_HAT_RIGHT, 131328, 1},
        // 8192 is not yet pushed: the hat wins.
        {"axis at 8192 and hat left", AXIS_HORIZONTAL, 8192, 0, SDL_HAT_LEFT, 131328, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        axis_binding_widget_t *widget = StartCentred(c.direction);
        EXPECT_TRUE(Shows(c.direction == AXIS_VERTICAL ? "Push the D-pad or joystick up,"
                                                       : "Push the D-pad or joystick to the"))
            << TH_ScreenDump();
        // The push is set first and held while button 0 is pressed, because that press is what
        // makes the calibration read the stick.
        VirtualDevices::SetAxis(stick, 0, c.axis0);
        VirtualDevices::SetAxis(stick, 1, c.axis1);
        VirtualDevices::SetHat(stick, 0, c.hat);
        PressPadButton(stick, 0);

        EXPECT_EQ(*widget->axis, c.axis);
        EXPECT_EQ(*widget->invert, c.invert);
        // The one window left is the widget's own.
        EXPECT_EQ(TUI_WindowCount(), 1) << "the calibration window closed\n" << TH_ScreenDump();
        EXPECT_FALSE(VirtualDevices::IsOpen(stick));

        // The same stick serves the next case. Left pushed, its axis would be off centre when that
        // case confirms the centre, and would then be ignored.
        VirtualDevices::SetAxis(stick, 0, 0);
        VirtualDevices::SetAxis(stick, 1, 0);
        VirtualDevices::SetHat(stick, 0, SDL_HAT_CENTERED);
        TH_CloseAllWindows();
    }
}

TEST_F(AxisCalibration, DPadAsButtonsTakesTwoSteps) {
    axis_binding_widget_t *widget = StartCentred(AXIS_VERTICAL);
    // Another button than the one that confirmed the centre does nothing.
    PressPadButton(stick, 2);
    EXPECT_TRUE(Shows("Push the D-pad or joystick up,")) << TH_ScreenDump();
    EXPECT_EQ(joystick_y_axis, -1);

    // Button 4 is held while button 0 confirms, so the calibration has to tell the direction
    // button from the confirming one.
    VirtualDevices::SetButton(stick, 4, true); // "up"
    PressPadButton(stick, 0);
    VirtualDevices::SetButton(stick, 4, false);
    EXPECT_TRUE(Shows("Push the D-pad or joystick down,")) << TH_ScreenDump();
    // Nothing held: the press is not taken.
    PressPadButton(stick, 0);
    EXPECT_TRUE(Shows("Push the D-pad or joystick down,")) << TH_ScreenDump();

    VirtualDevices::SetButton(stick, 6, true); // "down"
    PressPadButton(stick, 0);
    VirtualDevices::SetButton(stick, 6, false);
    Settle();
    // 65536 + 6 * 256 + 4 = 67076: the button for up goes in the low byte and the one for down in
    // the next. That order already carries the direction, so invert stays 0.
    EXPECT_EQ(joystick_y_axis, 67076);
    EXPECT_EQ(joystick_y_invert, 0);
    // Stage 0 means that no calibration is under way.
    EXPECT_EQ(widget->stage, 0);
    EXPECT_TRUE(Shows("BUTTONS #4+#6")) << TH_ScreenDump();
}

TEST_F(AxisCalibration, AxisRestingOffCentreIsNeverChosen) {
    // Must be set before StartCentred, which confirms the centre. 7000 is too small to count as a
    // push, as even 8192 does not, yet it is too far out to count as centred.
    VirtualDevices::SetAxis(stick, 0, 7000);
    testing::internal::CaptureStdout();
    StartCentred(AXIS_HORIZONTAL);
    const std::string out = testing::internal::GetCapturedStdout();
    // Comparing the whole output also shows that the three centred axes are not reported.
    EXPECT_EQ(out, "Ignoring uncentered joystick axis #0: 7000\n");

    // Axis 0 is pushed much further than axis 1, 32768 against 12000, so it would win if it had
    // not been ruled out at the centre step.
    VirtualDevices::SetAxis(stick, 0, -32768);
    VirtualDevices::SetAxis(stick, 1, -12000);
    PressPadButton(stick, 0);
    EXPECT_EQ(joystick_x_axis, 1);
    EXPECT_EQ(joystick_x_invert, 0);
}

TEST_F(AxisCalibration, AbortKeepsTheAxisAndSkipsTheContinuation) {
    // Static, so the lambda can count without a capture.
    static int continued = 0;
    // A static keeps its value when the test is repeated in the same process.
    continued = 0;
    joystick_y_axis = 3;
    axis_binding_widget_t *widget = CreateAxisBindingWidget(&joystick_y_axis, &joystick_y_invert,
                                                            &joystick_y_dead_zone, AXIS_VERTICAL);
    OpenWith(widget);
    // The 1 is the button taken to have started the calibration, so button 1 confirms the push
    // further down.
    StartAxisCalibration(widget, 1, [] { ++continued; });
    Settle();
    // Started with a button: the centre is taken as it is.
    EXPECT_TRUE(Shows("Push the D-pad or joystick up,")) << TH_ScreenDump();
    EXPECT_TRUE(VirtualDevices::IsOpen(stick));

    setup_ui_test::Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(joystick_y_axis, 3);
    EXPECT_EQ(continued, 0);
    EXPECT_FALSE(VirtualDevices::IsOpen(stick));

    // The continuation follows a completed calibration.
    StartAxisCalibration(widget, 1, [] { ++continued; });
    // Axis 2 differs from the 3 kept so far, so the new value shows that this second run did store
    // its result.
    VirtualDevices::SetAxis(stick, 2, -30000);
    PressPadButton(stick, 1);
    EXPECT_EQ(joystick_y_axis, 2);
    EXPECT_EQ(continued, 1);
}

TEST_F(AxisCalibration, KeysOnTheWidget) {
    joystick_y_axis = 1;
    OpenWith(CreateAxisBindingWidget(&joystick_y_axis, &joystick_y_invert, &joystick_y_dead_zone,
                                     AXIS_VERTICAL));
    EXPECT_TRUE(Shows("AXIS #1")) << TH_ScreenDump();
    // The position is kept for the click below, when the text at this place has changed to
    // "(none)" but the widget has not moved.
    auto [x, y] = FindText("AXIS #1");
    // White on the grey of the selected widget, over all 20 columns.
    EXPECT_TRUE(TH_ColorsAt(x, y, 20, TUI_COLOR_WHITE, TUI_COLOR_GREY));
    setup_ui_test::Press(SDL_SCANCODE_DELETE);
    EXPECT_EQ(joystick_y_axis, -1);
    EXPECT_TRUE(Shows("(none)")) << TH_ScreenDump();

    // A click starts the calibration as Enter does.
    TH_Click(SDL_BUTTON_LEFT, x, y);
    Settle();
    EXPECT_TRUE(Shows("Gamepad/Joystick calibration")) << TH_ScreenDump();
}

TEST_F(AxisCalibration, WithoutADeviceSaysSo) {
    // joystick_index still holds the index of the stick that SetUp attached, so the widget meets a
    // setting whose device is gone. Detach also forgets the id, so the device is not detached
    // again at the end.
    devices->Detach(stick);
    joystick_y_axis = 1;
    OpenWith(CreateAxisBindingWidget(&joystick_y_axis, &joystick_y_invert, &joystick_y_dead_zone,
                                     AXIS_VERTICAL));
    setup_ui_test::Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(Shows("Please configure a controller first!")) << TH_ScreenDump();
    EXPECT_EQ(joystick_y_axis, 1);
}

TEST_F(PadWidgetTest, GamepadAxisOpensInvertAndDeadZone) {
    // In gamepad mode the axis is configured by a dialog instead of a calibration, and it works
    // with no device attached, as here.
    use_gamepad = 1;
    joystick_x_axis = 2;
    joystick_x_invert = 0;
    joystick_x_dead_zone = 33;
    OpenWith(CreateAxisBindingWidget(&joystick_x_axis, &joystick_x_invert, &joystick_x_dead_zone,
                                     AXIS_HORIZONTAL));
    EXPECT_TRUE(Shows("Right X")) << TH_ScreenDump();
    setup_ui_test::Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(Shows("Configure axis")) << TH_ScreenDump();
    setup_ui_test::Press(SDL_SCANCODE_SPACE); // "Invert"
    // The variable changes at once, with no confirmation of the dialog.
    EXPECT_EQ(joystick_x_invert, 1);
    setup_ui_test::Press(SDL_SCANCODE_DOWN);
    // Even at one per press, 30 presses would take 33 down to 3, so ending at 10 shows the lower
    // limit of the dead zone.
    for (int i = 0; i < 30; ++i) {
        setup_ui_test::Press(SDL_SCANCODE_LEFT);
    }
    EXPECT_EQ(joystick_x_dead_zone, 10);
    setup_ui_test::Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_WindowCount(), 1);
}

// ---------------------------------------------------------------- capture

TEST_F(PadWidgetTest, JoystickCaptureClearsConflictsUnlessShiftIsHeld) {
    use_gamepad = 0;
    const SDL_JoystickID stick = AttachAt(kPlainStick);
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "shift held" : "no shift");
        // With each virtual button on the physical one of the same number, use's value 5 stands
        // for physical 5, the button about to be captured.
        for (int i = 0; i < kNumVirtualButtons; ++i) {
            joystick_physical_buttons[i] = i;
        }
        joyb_fire = 0;
        joyb_use = 5; // physical 5
        OpenWith(CreatePadButtonWidget(&joyb_fire));
        EXPECT_TRUE(Shows("BUTTON #1")) << TH_ScreenDump();
        // Shift is down only while Enter opens the prompt and is released before the controller
        // button is pressed, so the capture has to remember it from the start.
        TH_SetModState(shift ? KMOD_LSHIFT : KMOD_NONE);
        setup_ui_test::Press(SDL_SCANCODE_RETURN);
        TH_SetModState(KMOD_NONE);
        EXPECT_TRUE(Shows("Press the new button on the controller...")) << TH_ScreenDump();
        EXPECT_TRUE(VirtualDevices::IsOpen(stick));

        PressPadButton(stick, 5);
        EXPECT_EQ(TUI_WindowCount(), 1) << TH_ScreenDump();
        EXPECT_EQ(joyb_fire, 0);
        EXPECT_EQ(joystick_physical_buttons[0], 5);
        // With shift, use keeps physical 5 but is renumbered from 5 to its own virtual button 1;
        // without it, the binding is cleared.
        EXPECT_EQ(joyb_use, shift ? 1 : -1);
        EXPECT_TRUE(Shows("BUTTON #6")) << TH_ScreenDump();
        EXPECT_FALSE(VirtualDevices::IsOpen(stick));
        TH_CloseAllWindows();
    }
}

// The physical button a joyb_ value stands for.
int PhysicalButtonOf(int value) {
    // Follows the rule of the bindings: 0 with 29 in slot 0 gives 29, and 29 itself gives 29 too.
    // An unset -1 comes back unchanged.
    return value >= 0 && value < kNumVirtualButtons ? joystick_physical_buttons[value] : value;
}

// "Always run" (joyb_speed 20 and above) is no button: capturing the
// button of the same number for another action leaves it on.
TEST_F(PadWidgetTest, CaptureNeverTurnsAlwaysRunOff) {
    use_gamepad = 0;
    // 32 buttons, because the cases press button 29 and kPlainStick has only eight.
    const SDL_JoystickID stick = AttachAt({"Big Stick", 4, 32, 1});
    struct Case {
        int speed;    // joyb_speed before
        int pressed;  // the physical button captured for Fire
        int expected; // joyb_speed after
    };
    const Case cases[] = {
        {29, 29, 29},
        {20, 20, 20},
        {kAlwaysRunValue, 3, kAlwaysRunValue},
        {3, 3, kNoButton}, // a real Run button is taken, as any other
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "joyb_speed " << c.speed << ", button " << c.pressed);
        for (int i = 0; i < kNumVirtualButtons; ++i) {
            joystick_physical_buttons[i] = i;
        }
        joyb_fire = 0;
        joyb_speed = c.speed;
        OpenWith(CreatePadButtonWidget(&joyb_fire));
        setup_ui_test::Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(Shows("Press the new button on the controller...")) << TH_ScreenDump();
        PressPadButton(stick, c.pressed);
        EXPECT_EQ(TUI_WindowCount(), 1) << TH_ScreenDump();
        // Compared by physical button, since the capture chooses which virtual button fire ends up
        // with.
        EXPECT_EQ(PhysicalButtonOf(joyb_fire), c.pressed);
        EXPECT_EQ(joyb_speed, c.expected);
        TH_CloseAllWindows();
    }
}

TEST_F(PadWidgetTest, GamepadCaptureTakesTriggersAndNamesThemByPad) {
    use_gamepad = 1;
    struct Case {
        Uint16 vendor, product;
        const char *name;
    };
    const Case cases[] = {
        {joystick_test::kMicrosoft, joystick_test::kXbox360Pad, "RT"},
        {joystick_test::kSony, joystick_test::kPS4Pad, "R2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SDL_JoystickID pad =
            AttachAt({"Test Pad", 6, 15, 0, c.vendor, c.product, joystick_test::kTwinStickMapping});
        // SDL derives the type from the vendor and product ids, and the type decides whether the
        // button is shown as "RT" or "R2".
        gamepad_type = SDL_GameControllerTypeForIndex(joystick_index);
        joyb_fire = -1;
        // Together with the map entry below, this puts speed on the right trigger, the conflict
        // that the capture has to clear.
        joyb_speed = 0;
        joystick_physical_buttons[0] = 22; // already on the right trigger
        OpenWith(CreatePadButtonWidget(&joyb_use));
        setup_ui_test::Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(Shows("Press the new button on the controller...")) << TH_ScreenDump();

        // A stick moved or a trigger barely touched is not a press.
        VirtualDevices::SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 30000);
        // A trigger rests at -32768, so -30000 is a movement of under a twentieth of its travel.
        VirtualDevices::SetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -30000);
        Settle();
        // The second window is the prompt, still waiting.
        EXPECT_EQ(TUI_WindowCount(), 2);
        VirtualDevices::SetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        Settle();
        EXPECT_EQ(TUI_WindowCount(), 1) << TH_ScreenDump();
        // Use moves to its own virtual button 1, so the trigger is stored in slot 1 and slot 0 is
        // not reused.
        EXPECT_EQ(joyb_use, 1);
        EXPECT_EQ(joystick_physical_buttons[1], kPadRightTrigger);
        EXPECT_EQ(joyb_speed, -1) << "the trigger's old binding is cleared";
        EXPECT_TRUE(Shows(c.name)) << TH_ScreenDump();
        EXPECT_FALSE(VirtualDevices::IsOpen(pad));

        // A button press gives the game-controller button.
        VirtualDevices::SetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        // The stick is centred and the trigger released before the next prompt opens, so that the
        // button is the only input left to capture.
        VirtualDevices::SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
        setup_ui_test::Press(SDL_SCANCODE_RETURN);
        PressPadButton(pad, 3);
        // The mapping's "y:b3" turns raw button 3 into the Y button, which a Sony pad shows as
        // "TRIANGLE".
        EXPECT_EQ(joystick_physical_buttons[1], SDL_CONTROLLER_BUTTON_Y);
        EXPECT_TRUE(Shows(c.vendor == joystick_test::kSony ? "TRIANGLE" : "Y")) << TH_ScreenDump();

        TH_CloseAllWindows();
        devices->Detach(pad);
    }
}

// Every controller event the capture looks at renumbers the bindings first,
// a stick moved included, even though only a button or a trigger binds.
TEST_F(PadWidgetTest, GamepadCaptureRenumbersAtEveryControllerEvent) {
    use_gamepad = 1;
    const SDL_JoystickID pad =
        AttachAt({"Test Pad", 6, 15, 0, joystick_test::kMicrosoft, joystick_test::kXbox360Pad,
                  joystick_test::kTwinStickMapping});
    for (int i = 0; i < kNumVirtualButtons; ++i) {
        *virtual_button_vars[i] = -1;
        joystick_physical_buttons[i] = i;
    }
    // Fire sits on virtual 5 with physical 7, neither its own slot nor that slot's default, so the
    // renumbering changes fire and two map entries.
    joyb_fire = 5;
    joystick_physical_buttons[5] = 7;
    OpenWith(CreatePadButtonWidget(&joyb_use));
    setup_ui_test::Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Shows("Press the new button on the controller...")) << TH_ScreenDump();

    VirtualDevices::SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    Settle();
    EXPECT_EQ(TUI_WindowCount(), 2) << "a stick is not a press";
    // Fire is now on its own slot 0, which took over physical 7, and the freed slot 5 is back to
    // its own number.
    EXPECT_EQ(joyb_fire, 0);
    EXPECT_EQ(joystick_physical_buttons[0], 7);
    EXPECT_EQ(joystick_physical_buttons[5], 5);
    VirtualDevices::SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
}

TEST_F(PadWidgetTest, CaptureWithoutADeviceAndEscape) {
    for (int gamepad : {0, 1}) {
        SCOPED_TRACE(gamepad ? "gamepad" : "joystick");
        use_gamepad = gamepad;
        // No device is chosen, so Enter must end in a message instead of a prompt. The same widget
        // is used again once a pad is attached, which shows that it looks at the setting at each
        // press.
        joystick_index = -1;
        joyb_fire = 2;
        OpenWith(CreatePadButtonWidget(&joyb_fire));
        setup_ui_test::Press(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(Shows("Please configure a controller first!")) << TH_ScreenDump();
        setup_ui_test::Press(SDL_SCANCODE_ESCAPE);

        // Escape leaves the prompt and the binding as it was.
        const SDL_JoystickID pad =
            AttachAt({"Test Pad", 6, 15, 0, joystick_test::kMicrosoft, joystick_test::kXbox360Pad,
                      joystick_test::kTwinStickMapping});
        setup_ui_test::Press(SDL_SCANCODE_RETURN);
        EXPECT_TRUE(Shows("Press the new button on the controller...")) << TH_ScreenDump();
        setup_ui_test::Press(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(TUI_WindowCount(), 1);
        // Still 2, not 0: a renumbering would have moved fire to its own slot, so opening and
        // leaving the prompt did not renumber either.
        EXPECT_EQ(joyb_fire, 2);
        EXPECT_FALSE(VirtualDevices::IsOpen(pad));
        // Clears the binding from the widget itself, with no prompt and no controller input.
        setup_ui_test::Press(SDL_SCANCODE_BACKSPACE);
        EXPECT_EQ(joyb_fire, -1);
        TH_CloseAllWindows();
        devices->Detach(pad);
    }
}

} // namespace
