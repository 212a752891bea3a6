// The gamepad window's axis and button widgets.
//
// Index: shared drawing; axis widget (texts, "Configure axis", calibration);
// button widget (names, renumbering, the two captures).
#include "setup/controls/joystick_widgets.h"

#include <cstdlib>
#include <iterator>

#include "base/i_system.h"
#include "config/m_controls.h"
#include "setup/controls/binding_widget.h"
#include "setup/controls/joystick_settings.h"
#include "setup/controls/setting_controls.h"

namespace {

// What Backspace and Delete leave in an axis binding (kNoButton in a button
// binding).
constexpr int kNoAxis = -1;

constexpr int kAxisWidgetWidth = 20;
// The widget's 20 columns plus the terminating null.
constexpr int kAxisTextBytes = 21;
constexpr int kButtonWidgetWidth = 10;
// Wider than the widget because of large button numbers: "BUTTON #2147483648" needs 19 bytes with
// its null.
constexpr int kButtonTextBytes = 20;

// A stick counts as pushed past this magnitude, and as resting off centre
// (so never chosen) past the smaller one.
constexpr int kAxisPushedMagnitude = 8192;
// Lower than the pushed limit on purpose: an axis resting at 7000 is not yet pushed, but a slight
// touch could carry it past 8192, so it is left out beforehand.
constexpr int kAxisUncenteredMagnitude = 6553;
// A trigger pulled past this counts as pressed.
constexpr int kTriggerPressed = 3854;
// Button pairs and hats keep their numbers in 8 bits each.
constexpr int kMaxEncodedNumber = 256;

constexpr int kDeadZoneMin = 10;
constexpr int kDeadZoneMax = 90;

constexpr const char *kNoControllerMessage = "Please configure a controller first!";

// Starts SDL's subsystem and opens the device at joystick_index with `open`.
// Without a device it says so and stops the subsystem again, as nothing else
// will; null then, or when the subsystem cannot start (silently).
template <typename Device> Device *OpenConfiguredDevice(Uint32 subsystem, Device *(*open)(int)) {
    // SDL counts subsystem starts, so each successful one needs its own SDL_QuitSubSystem. On
    // success that duty passes to the caller, whose "closed" handler closes the device and then
    // stops the subsystem.
    if (SDL_InitSubSystem(subsystem) < 0) {
        return nullptr;
    }
    Device *device = open(joystick_index);
    if (device == nullptr) {
        SDL_QuitSubSystem(subsystem);
        TUI_MessageBox(nullptr, "%s", kNoControllerMessage);
    }
    return device;
}

// ---------------------------------------------------------------- axis widget

void AxisWidgetSize(tui_widget_t *widget) {
    widget->w = kAxisWidgetWidth;
    widget->h = 1;
}

void AxisWidgetDraw(tui_widget_t *widget) {
    auto *axis = static_cast<axis_binding_widget_t *>(widget);
    char text[kAxisTextBytes];
    // The setting is read through its pointer at each drawing, so a value changed by a calibration
    // or from elsewhere shows without telling the widget.
    GetJoystickAxisDescription(*axis->axis, text, sizeof(text));
    DrawBindingText(widget, text, widget->w);
}

void GamepadAxisWidgetDraw(tui_widget_t *widget) {
    auto *axis = static_cast<axis_binding_widget_t *>(widget);
    char text[kAxisTextBytes];
    GetGamepadAxisDescription(*axis->axis, text, sizeof(text));
    DrawBindingText(widget, text, widget->w);
}

void AxisWidgetDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    auto *axis = static_cast<axis_binding_widget_t *>(widget);
    char text[kAxisTextBytes];
    GetJoystickAxisDescription(*axis->axis, text, sizeof(text));
    out->kind = "axis";
    out->value = text;
}

void GamepadAxisWidgetDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    auto *axis = static_cast<axis_binding_widget_t *>(widget);
    char text[kAxisTextBytes];
    GetGamepadAxisDescription(*axis->axis, text, sizeof(text));
    out->kind = "axis";
    out->value = text;
}

void StartJoystickAxis(tui_widget_t *widget) {
    // With no known button (-1) the calibration begins by asking for a press with the stick
    // centred; the null means that no other calibration follows it.
    StartAxisCalibration(static_cast<axis_binding_widget_t *>(widget), -1, nullptr);
}

void ForgetAxisWindow(tui_widget_t *, void *user_data) {
    // Once the window is closed the pointer would be stale, so it is dropped here.
    static_cast<axis_binding_widget_t *>(user_data)->window = nullptr;
}

// In gamepad mode SDL already defines the axes, so activating the widget starts no calibration.
// The check box and spin control work straight on the variables behind the widget, and the axis
// number itself stays as it is.
void OpenConfigureAxisWindow(tui_widget_t *widget) {
    auto *axis = static_cast<axis_binding_widget_t *>(widget);
    tui_window_t *window = TUI_CreateWindow("Configure axis");
    TUI_SetTableColumns(window, 2);
    TUI_SetColumnWidths(window, 10, 5);
    TUI_AppendWidgets(window, TUI_CreateCheckBox("Invert", axis->invert), TUI_TABLE_EMPTY,
                      TUI_CreateLabel("Dead zone"),
                      CreateSettingSpinControl(axis->dead_zone, kDeadZoneMin, kDeadZoneMax),
                      nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateCloseAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
    TUI_SetWidgetAlign(window, TUI_HORIZ_CENTER);
    axis->window = window;
    TUI_Connect(window, "closed", ForgetAxisWindow, axis);
}

void AxisWidgetDestroy(tui_widget_t *widget) {
    // The widget's uncentered list has storage of its own, so this class needs real clean-up,
    // while PadButtonDestroy is empty.
    TUI_DestroyWidgetMembers<axis_binding_widget_t>(widget);
}

// Keyboard and mouse activation both lead to StartJoystickAxis; the two entries must name the same
// action, or the widget would behave differently by input device.
const tui_widget_class_t joystick_axis_class = {
    TUI_AlwaysSelectable,
    AxisWidgetSize,
    AxisWidgetDraw,
    BindingKeyPress<axis_binding_widget_t, &axis_binding_widget_t::axis, kNoAxis,
                    StartJoystickAxis>,
    AxisWidgetDestroy,
    TUI_ActivatingMousePress<StartJoystickAxis>,
    nullptr,
    nullptr,
    AxisWidgetDescribe,
};

// Differs from joystick_axis_class in its texts and in what activation does: it opens the
// "Configure axis" window and touches no device.
const tui_widget_class_t gamepad_axis_class = {
    TUI_AlwaysSelectable,
    AxisWidgetSize,
    GamepadAxisWidgetDraw,
    BindingKeyPress<axis_binding_widget_t, &axis_binding_widget_t::axis, kNoAxis,
                    OpenConfigureAxisWindow>,
    AxisWidgetDestroy,
    TUI_ActivatingMousePress<OpenConfigureAxisWindow>,
    nullptr,
    nullptr,
    GamepadAxisWidgetDescribe,
};

// ---------------------------------------------------------------- calibration

void UpdateCalibrationPrompt(axis_binding_widget_t *widget) {
    // Stage 0 text, the same for both directions; stages 1 and 2 replace it below.
    const char *text = "Center the D-pad or joystick,\nand press a button.";
    if (widget->stage == 1) {
        text = widget->direction == AXIS_VERTICAL
                   ? "Push the D-pad or joystick up,\nand press the button."
                   : "Push the D-pad or joystick to the\nleft, and press the button.";
    } else if (widget->stage == 2) {
        text = widget->direction == AXIS_VERTICAL
                   ? "Push the D-pad or joystick down,\nand press the button."
                   : "Push the D-pad or joystick to the\nright, and press the button.";
    }
    TUI_SetLabelText(widget->prompt_label, text);
}

int Magnitude(int value) {
    // SDL axis values are 16-bit and arrive here as int, so negating -32768 gives 32768 without
    // overflow.
    return value < 0 ? -value : value;
}

// An axis resting away from its centre (a throttle, a pressed trigger)
// would otherwise win every search, so it is left out for this calibration.
void RecordUncenteredAxes(axis_binding_widget_t *widget) {
    const int axes = SDL_JoystickNumAxes(widget->joystick);
    // SDL reports a failed count as a negative number, which would turn into a huge size if passed
    // on. Assigning also clears the marks of an earlier calibration.
    widget->uncentered.assign(axes > 0 ? axes : 0, 0);
    for (int i = 0; i < axes; ++i) {
        const int value = SDL_JoystickGetAxis(widget->joystick, i);
        if (Magnitude(value) > kAxisUncenteredMagnitude) {
            widget->uncentered[i] = 1;
            I_PrintMessage("Ignoring uncentered joystick axis #%i: %i\n", i, value);
        }
    }
}

bool AxisIgnored(const axis_binding_widget_t *widget, int axis) {
    // An axis beyond the recorded list counts as usable, so the test also holds for an empty list.
    return axis < static_cast<int>(widget->uncentered.size()) && widget->uncentered[axis] != 0;
}

// The lowest-numbered held button other than the calibration button, or -1.
// Pairs store button numbers in 8 bits, so higher ones cannot be used.
int HeldButton(const axis_binding_widget_t *widget) {
    const int buttons = SDL_JoystickNumButtons(widget->joystick);
    for (int i = 0; i < buttons && i < kMaxEncodedNumber; ++i) {
        // The calibration button is down while this runs, since its press is what triggers the
        // check. Without the exclusion it could be taken for the direction itself.
        if (i != widget->calibrate_button && SDL_JoystickGetButton(widget->joystick, i)) {
            return i;
        }
    }
    return -1;
}

// Stage 1: an axis pushed far enough, else a held button (a D-pad reported
// as buttons, which needs stage 2 for its other direction), else a hat.
// Returns 1 when the calibration is complete, 0 when it goes on, -1 when
// nothing was pushed.
int CalibrateFirstDirection(axis_binding_widget_t *widget) {
    int best_axis = -1;
    int best_value = 0;
    const int axes = SDL_JoystickNumAxes(widget->joystick);
    for (int i = 0; i < axes; ++i) {
        if (AxisIgnored(widget, i)) {
            continue;
        }
        const int value = SDL_JoystickGetAxis(widget->joystick, i);
        // The first usable axis is taken whatever its value, and a later one must be strictly
        // further out, so on a tie the lower number wins.
        if (best_axis < 0 || Magnitude(value) > Magnitude(best_value)) {
            best_axis = i;
            best_value = value;
        }
    }
    // The prompt asked for up or left, which SDL normally reports as negative, so a positive
    // reading means the axis runs the other way. For example, -20000 on axis 1 stores axis 1 with
    // invert 0, +20000 stores invert 1, and exactly 8192 is not enough.
    if (best_axis >= 0 && Magnitude(best_value) > kAxisPushedMagnitude) {
        *widget->axis = best_axis;
        *widget->invert = best_value > 0 ? 1 : 0;
        return 1;
    }

    // The first button goes in the low 8 bits and stage 2 adds the second in the next 8. Buttons 4
    // and 5 end up as the pair flag plus 0x0504. Inversion is off because the order of the two
    // already gives the direction.
    const int button = HeldButton(widget);
    if (button >= 0) {
        *widget->axis = kAxisButtonPairFlag + button;
        *widget->invert = 0;
        widget->stage = 2;
        UpdateCalibrationPrompt(widget);
        return 0;
    }

    const int hats = SDL_JoystickNumHats(widget->joystick);
    for (int i = 0; i < hats && i < kMaxEncodedNumber; ++i) {
        const Uint8 hat = SDL_JoystickGetHat(widget->joystick, i);
        // Only exact directions match, so a hat held diagonally is passed over. The hat number
        // goes in the low 8 bits and its orientation in the next 8; hat 1 pushed down is stored as
        // vertical, number 1, with invert 1.
        if (hat == SDL_HAT_UP || hat == SDL_HAT_DOWN) {
            *widget->axis = kAxisHatFlag + (kAxisHatVertical << 8) + i;
            *widget->invert = hat == SDL_HAT_DOWN ? 1 : 0;
            return 1;
        }
        if (hat == SDL_HAT_LEFT || hat == SDL_HAT_RIGHT) {
            *widget->axis = kAxisHatFlag + (kAxisHatHorizontal << 8) + i;
            *widget->invert = hat == SDL_HAT_RIGHT ? 1 : 0;
            return 1;
        }
    }
    return -1;
}

// Runs as the calibration window's "closed" handler, so completing and aborting release everything
// in the same way. The joystick is closed before its subsystem is stopped, and the event callback
// is removed so that later button presses no longer reach this widget.
void EndAxisCalibration(tui_widget_t *, void *user_data) {
    auto *widget = static_cast<axis_binding_widget_t *>(user_data);
    widget->uncentered.clear();
    SDL_JoystickClose(widget->joystick);
    widget->joystick = nullptr;
    widget->window = nullptr;
    SDL_JoystickEventState(SDL_DISABLE);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    TUI_SetEventCallback(nullptr, nullptr);
}

// ---------------------------------------------------------------- button widget

// Button names by controller type; columns: Xbox 360, Xbox One, PS3, PS4,
// Switch Pro, PS5. Rows: game-controller buttons 0-20, then the triggers.
constexpr int kNumPadButtonNames = 23;
// Indexed by physical button, then by the column from PadNameColumn, so a row or column moved here
// must move there too. Physical button 0 reads "X" for a PS4 controller (column 3) but "B" for a
// Switch Pro one (column 4).
const char *const kPadButtonNames[kNumPadButtonNames][6] = {
    {"A", "A", "X", "X", "B", "X"},
    {"B", "B", "CIRCLE", "CIRCLE", "A", "CIRCLE"},
    {"X", "X", "SQUARE", "SQUARE", "Y", "SQUARE"},
    {"Y", "Y", "TRIANGLE", "TRIANGLE", "X", "TRIANGLE"},
    {"BACK", "VIEW", "SELECT", "SHARE", "MINUS", "SHARE"},
    {"GUIDE", "XBOX", "PS", "PS", "HOME", "PS"},
    {"START", "MENU", "START", "OPTIONS", "PLUS", "OPTIONS"},
    {"LSB", "LSB", "L3", "L3", "LSB", "L3"},
    {"RSB", "RSB", "R3", "R3", "RSB", "R3"},
    {"LB", "LB", "L1", "L1", "L", "L1"},
    {"RB", "RB", "R1", "R1", "R", "R1"},
    {"DPAD U", "DPAD U", "DPAD U", "DPAD U", "DPAD U", "DPAD U"},
    {"DPAD D", "DPAD D", "DPAD D", "DPAD D", "DPAD D", "DPAD D"},
    {"DPAD L", "DPAD L", "DPAD L", "DPAD L", "DPAD L", "DPAD L"},
    {"DPAD R", "DPAD R", "DPAD R", "DPAD R", "DPAD R", "DPAD R"},
    {"", "PROFILE", "", "", "CAPTURE", "MUTE"},
    {"", "P1", "", "", "", ""},
    {"", "P2", "", "", "", ""},
    {"", "P3", "", "", "", ""},
    {"", "P4", "", "", "", ""},
    {"", "", "", "TOUCH", "", "TOUCH"},
    {"LT", "LT", "L2", "L2", "ZL", "L2"},
    {"RT", "RT", "R2", "R2", "ZR", "R2"},
};

// The column of kPadButtonNames for a gamepad_type, or -1 (shown by number).
int PadNameColumn(int type) {
    switch (type) {
    case SDL_CONTROLLER_TYPE_XBOX360:
        return 0;
    case SDL_CONTROLLER_TYPE_XBOXONE:
        return 1;
    case SDL_CONTROLLER_TYPE_PS3:
        return 2;
    case SDL_CONTROLLER_TYPE_PS4:
        return 3;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
        return 4;
    case SDL_CONTROLLER_TYPE_PS5:
        return 5;
    default:
        return -1;
    }
}

void PadButtonSize(tui_widget_t *widget) {
    widget->w = kButtonWidgetWidth;
    widget->h = 1;
}

// The mode is a template argument because the class tables hold plain functions: a widget keeps
// the naming of the class it was created with, whatever use_gamepad becomes later.
template <int kGamepad> void PadButtonDraw(tui_widget_t *widget) {
    auto *button = static_cast<pad_button_widget_t *>(widget);
    char text[kButtonTextBytes];
    GetPadButtonDescription(*button->button, kGamepad, text, sizeof(text));
    DrawBindingText(widget, text, kButtonWidgetWidth);
}

template <int kGamepad>
void PadButtonDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    auto *button = static_cast<pad_button_widget_t *>(widget);
    char text[kButtonTextBytes];
    GetPadButtonDescription(*button->button, kGamepad, text, sizeof(text));
    out->kind = "controller button";
    out->value = text;
}

// Where a joyb_ variable sits in virtual_button_vars; a widget on any other
// variable is a programming error.
int VirtualButtonPosition(const int *variable) {
    for (int i = 0; i < kNumVirtualButtons; ++i) {
        if (virtual_button_vars[i] == variable) {
            return i;
        }
    }
    // Nothing is returned after this call, so the function relies on I_Error not coming back.
    I_Error("Couldn't find virtual button");
}

// Renumbers the bindings and gives the widget's virtual button.
int RenumberedPosition(const pad_button_widget_t *widget) {
    // Must come before the map is written. If joyb_fire held value 3, giving joyb_speed (position
    // 3) a new physical button would change slot 3 and so move joyb_fire as well; after
    // renumbering, each bound variable has a slot to itself.
    CanonicaliseVirtualButtons();
    return VirtualButtonPosition(widget->button);
}

// Binds the widget's variable, at its virtual button `position`, to physical
// button p, taking p away from the other bindings first unless Shift was held
// at the start.
void AssignPhysicalButton(pad_button_widget_t *widget, int position, int physical) {
    // Physical buttons are compared, not joyb_ values. With joyb_use on physical 4, pressing 4 for
    // joyb_jump sets joyb_use to kNoButton, joyb_jump to 8 and slot 8 to 4. The loop may clear the
    // widget's own variable too, so that one is set only afterwards. An always-run joyb_speed on
    // another widget is kept.
    if (widget->check_conflicts) {
        for (int *variable : virtual_button_vars) {
            if (HoldsPadButton(variable) && PhysicalPadButton(*variable) == physical) {
                *variable = kNoButton;
            }
        }
    }
    *widget->button = position;
    joystick_physical_buttons[position] = physical;
    // Closing the prompt also ends the capture: its "closed" handlers clear the widget's pointer,
    // close the device and remove the event callback.
    TUI_CloseWindow(widget->prompt);
}

// Takes the device itself as user data, not the widget, so it can release it however the prompt
// came to be closed.
void EndJoystickButtonCapture(tui_widget_t *, void *user_data) {
    SDL_JoystickClose(static_cast<SDL_Joystick *>(user_data));
    TUI_SetEventCallback(nullptr, nullptr);
    SDL_JoystickEventState(SDL_DISABLE);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Undoes both event switches of StartGamepadButtonCapture, then stops the game-controller
// subsystem that OpenConfiguredDevice started.
void EndGamepadButtonCapture(tui_widget_t *, void *user_data) {
    SDL_GameControllerClose(static_cast<SDL_GameController *>(user_data));
    TUI_SetEventCallback(nullptr, nullptr);
    SDL_JoystickEventState(SDL_DISABLE);
    SDL_GameControllerEventState(SDL_DISABLE);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void PromptClosed(tui_widget_t *, void *user_data) {
    static_cast<pad_button_widget_t *>(user_data)->prompt = nullptr;
}

tui_window_t *OpenCapturePrompt(pad_button_widget_t *widget) {
    widget->prompt = TUI_MessageBox(nullptr, "Press the new button on the controller...");
    // This handler looks after the widget's pointer only; the caller connects a second one to the
    // same window to release its kind of device.
    TUI_Connect(widget->prompt, "closed", PromptClosed, widget);
    SpeakCaptureHint(false);
    return widget->prompt;
}

void StartJoystickButtonCapture(tui_widget_t *widget) {
    auto *button = static_cast<pad_button_widget_t *>(widget);
    // Read now, as the activating key or click happens; by the time a controller button arrives,
    // Shift may have been let go.
    button->check_conflicts = CaptureChecksConflicts();
    SDL_Joystick *joystick = OpenConfiguredDevice(SDL_INIT_JOYSTICK, SDL_JoystickOpen);
    if (joystick == nullptr) {
        return;
    }
    // The prompt must exist before events are handled, since AssignPhysicalButton closes
    // widget->prompt. The device is opened earlier still, so a failure leaves no prompt behind.
    tui_window_t *prompt = OpenCapturePrompt(button);
    TUI_SetEventCallback(JoystickButtonEvent, button);
    TUI_Connect(prompt, "closed", EndJoystickButtonCapture, joystick);
    SDL_JoystickEventState(SDL_ENABLE);
}

void StartGamepadButtonCapture(tui_widget_t *widget) {
    auto *button = static_cast<pad_button_widget_t *>(widget);
    button->check_conflicts = CaptureChecksConflicts();
    SDL_GameController *controller =
        OpenConfiguredDevice(SDL_INIT_GAMECONTROLLER, SDL_GameControllerOpen);
    if (controller == nullptr) {
        return;
    }
    tui_window_t *prompt = OpenCapturePrompt(button);
    TUI_SetEventCallback(GamepadButtonEvent, button);
    TUI_Connect(prompt, "closed", EndGamepadButtonCapture, controller);
    // Joystick and game-controller events are switched on together; GamepadButtonEvent acts only
    // on the game-controller ones.
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_GameControllerEventState(SDL_ENABLE);
}

void PadButtonDestroy(tui_widget_t *) {}

const tui_widget_class_t joystick_button_class = {
    TUI_AlwaysSelectable,
    PadButtonSize,
    PadButtonDraw<0>,
    BindingKeyPress<pad_button_widget_t, &pad_button_widget_t::button, kNoButton,
                    StartJoystickButtonCapture>,
    PadButtonDestroy,
    TUI_ActivatingMousePress<StartJoystickButtonCapture>,
    nullptr,
    nullptr,
    PadButtonDescribe<0>,
};

const tui_widget_class_t gamepad_button_class = {
    TUI_AlwaysSelectable,
    PadButtonSize,
    PadButtonDraw<1>,
    BindingKeyPress<pad_button_widget_t, &pad_button_widget_t::button, kNoButton,
                    StartGamepadButtonCapture>,
    PadButtonDestroy,
    TUI_ActivatingMousePress<StartGamepadButtonCapture>,
    nullptr,
    nullptr,
    PadButtonDescribe<1>,
};

} // namespace

// ---------------------------------------------------------------- public: axes

void GetJoystickAxisDescription(int axis, char *buffer, size_t size) {
    // Negative values must be caught first: -1 has every bit set and would pass the flag tests
    // below.
    if (axis < 0) {
        TUI_snprintf(buffer, size, "(none)");
    } else if (axis & kAxisButtonPairFlag) {
        // The low byte is the button for up or left and the next byte the one for down or right,
        // so 0x0504 under the flag reads "BUTTONS #4+#5".
        TUI_snprintf(buffer, size, "BUTTONS #%i+#%i", axis & 0xff, (axis >> 8) & 0xff);
    } else if (axis & kAxisHatFlag) {
        TUI_snprintf(buffer, size, "HAT #%i (%s)", axis & 0xff,
                     ((axis >> 8) & 0xff) == kAxisHatHorizontal ? "horizontal" : "vertical");
    } else {
        TUI_snprintf(buffer, size, "AXIS #%i", axis);
    }
}

void GetGamepadAxisDescription(int axis, char *buffer, size_t size) {
    // In the order of SDL's game-controller axes 0 to 3. SDL's trigger axes, 4 and 5, are no
    // sticks and come out as "(unknown)".
    static const char *const kNames[] = {"Left X", "Left Y", "Right X", "Right Y"};
    if (axis == -1) {
        TUI_snprintf(buffer, size, "(none)");
    } else if (axis >= 0 && axis < static_cast<int>(std::size(kNames))) {
        TUI_snprintf(buffer, size, "%s", kNames[axis]);
    } else {
        TUI_snprintf(buffer, size, "(unknown)");
    }
}

axis_binding_widget_t *CreateAxisBindingWidget(int *axis, int *invert, int *dead_zone,
                                               int direction) {
    // The class is picked once, so use_gamepad must be settled before the widget is created; after
    // a change of mode the widgets have to be built again.
    auto *widget = TUI_AllocWidget<axis_binding_widget_t>(use_gamepad == 1 ? &gamepad_axis_class
                                                                           : &joystick_axis_class);
    widget->axis = axis;
    widget->invert = invert;
    widget->dead_zone = dead_zone;
    widget->direction = direction;
    return widget;
}

void StartAxisCalibration(axis_binding_widget_t *widget, int button, void (*continuation)()) {
    // On failure the user has already been told, and neither the window nor the event callback
    // exists yet, so there is nothing to undo.
    widget->joystick = OpenConfiguredDevice(SDL_INIT_JOYSTICK, SDL_JoystickOpen);
    if (widget->joystick == nullptr) {
        return;
    }
    SDL_JoystickEventState(SDL_ENABLE);

    tui_window_t *window = TUI_CreateWindow("Gamepad/Joystick calibration");
    widget->prompt_label = TUI_CreateLabel("");
    TUI_AppendWidgets(window, TUI_CreateStrut(0, 1), widget->prompt_label, TUI_CreateStrut(0, 1),
                      nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateAbortAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
    TUI_SetWidgetAlign(window, TUI_HORIZ_CENTER);
    widget->window = window;

    // A caller that already knows the calibration button skips the centring stage, so the sticks
    // must be at rest at this moment: their positions are recorded at once as the resting ones.
    // Otherwise that happens on the first press.
    if (button < 0) {
        widget->stage = 0;
    } else {
        widget->stage = 1;
        widget->calibrate_button = button;
        RecordUncenteredAxes(widget);
    }
    UpdateCalibrationPrompt(widget);
    TUI_Connect(window, "closed", EndAxisCalibration, widget);
    TUI_SetEventCallback(AxisCalibrationEvent, widget);
    widget->continuation = continuation;
}

// Steps through the stages on button presses: 0 learns the calibration button, 1 reads the first
// direction, 2 the opposite button of a pair. Returns 1 for a press that moved the calibration on
// and 0 for an event it did not use.
int AxisCalibrationEvent(SDL_Event *event, void *user_data) {
    auto *widget = static_cast<axis_binding_widget_t *>(user_data);
    if (event->type != SDL_JOYBUTTONDOWN) {
        return 0;
    }
    if (widget->stage == 0) {
        widget->calibrate_button = event->jbutton.button;
        // The prompt has just asked for a centred stick, so whatever is off centre now is treated
        // as an axis that rests there.
        RecordUncenteredAxes(widget);
        widget->stage = 1;
        UpdateCalibrationPrompt(widget);
        return 1;
    }
    // Pressing a D-pad that reports as buttons sends button events too. These must not advance the
    // stage; such buttons are only looked up as held when the calibration button is pressed.
    if (event->jbutton.which != SDL_JoystickInstanceID(widget->joystick) ||
        event->jbutton.button != widget->calibrate_button) {
        return 0;
    }

    if (widget->stage == 1) {
        const int found = CalibrateFirstDirection(widget);
        // Nothing was pushed: the stage stays at 1, so the user can push and press again.
        if (found < 0) {
            return 0;
        }
        // A first button was found and the prompt now asks for the opposite direction, so the
        // window stays open.
        if (found == 0) {
            return 1;
        }
    } else {
        const int button = HeldButton(widget);
        if (button < 0) {
            return 0;
        }
        *widget->axis |= kAxisButtonPairFlag | (button << 8);
    }

    // Done. Closing the window ends the calibration (EndAxisCalibration);
    // the continuation may start the next one.
    void (*continuation)() = widget->continuation;
    widget->stage = 0;
    UpdateCalibrationPrompt(widget);
    // This must precede the continuation. EndAxisCalibration closes the joystick and removes the
    // event callback, and if the next calibration had already started, it would lose its own.
    TUI_CloseWindow(widget->window);
    if (continuation != nullptr) {
        continuation();
    }
    return 1;
}

// ---------------------------------------------------------------- public: buttons

void GetPadButtonDescription(int value, int gamepad, char *buffer, size_t size) {
    if (value < 0) {
        TUI_snprintf(buffer, size, "(none)");
        return;
    }
    // With slot 2 mapped to 9, the value 2 reads "L1" for a PS4 controller in gamepad mode and
    // "BUTTON #10" in joystick mode.
    const int physical = PhysicalPadButton(value);
    // Guards the table lookup below, as the physical number may come from the configuration and
    // need not be a row of the table.
    if (gamepad && (physical < 0 || physical >= kNumPadButtonNames)) {
        TUI_snprintf(buffer, size, "(unknown)");
        return;
    }
    const int column = gamepad ? PadNameColumn(gamepad_type) : -1;
    if (column < 0) {
        // Counted from 1, in a wider type: a file may hold the largest int.
        TUI_snprintf(buffer, size, "BUTTON #%lld", static_cast<long long>(physical) + 1);
        return;
    }
    TUI_snprintf(buffer, size, "%s", kPadButtonNames[physical][column]);
}

pad_button_widget_t *CreatePadButtonWidget(int *variable) {
    // Zeroed memory leaves the prompt pointer null until a capture opens one.
    auto *widget = static_cast<pad_button_widget_t *>(std::calloc(1, sizeof(pad_button_widget_t)));
    TUI_InitWidget(widget, use_gamepad == 1 ? &gamepad_button_class : &joystick_button_class);
    widget->button = variable;
    widget->check_conflicts = 1;
    return widget;
}

// Gives each bound variable its own position as value while keeping its physical button, so
// running it again changes nothing. A binding of 20 on joyb_fire becomes 0, with slot 0 set to 20.
void CanonicaliseVirtualButtons() {
    // The new map is collected here first because later variables still need the old one. If
    // joyb_fire maps to 7 through slot 3 and joyb_use to 5 through slot 0, writing 7 to slot 0 at
    // once would turn joyb_use into 7 too.
    int physical[kNumVirtualButtons];
    for (int i = 0; i < kNumVirtualButtons; ++i) {
        int *variable = virtual_button_vars[i];
        const int value = *variable;
        if (!HoldsPadButton(variable)) {
            // A variable without a button keeps its value, be it none or always run, and its slot
            // goes back to the identity.
            physical[i] = i;
            continue;
        }
        physical[i] = PhysicalPadButton(value);
        *variable = i;
    }
    for (int i = 0; i < kNumVirtualButtons; ++i) {
        joystick_physical_buttons[i] = physical[i];
    }
}

int JoystickButtonEvent(SDL_Event *event, void *user_data) {
    if (event->type != SDL_JOYBUTTONDOWN) {
        return 0;
    }
    auto *widget = static_cast<pad_button_widget_t *>(user_data);
    // The renumbering happens while the arguments are worked out, so the map is in order before
    // the new button is written to it.
    AssignPhysicalButton(widget, RenumberedPosition(widget), event->jbutton.button);
    return 1;
}

int GamepadButtonEvent(SDL_Event *event, void *user_data) {
    if (event->type != SDL_CONTROLLERAXISMOTION && event->type != SDL_CONTROLLERBUTTONDOWN) {
        return 0;
    }
    auto *widget = static_cast<pad_button_widget_t *>(user_data);
    // Stick movements get this far as well and renumber the bindings, which leaves the physical
    // button of each unchanged.
    const int position = RenumberedPosition(widget);
    int physical = -1;
    if (event->type == SDL_CONTROLLERBUTTONDOWN) {
        physical = event->cbutton.button;
    } else if (event->caxis.value > kTriggerPressed) {
        // SDL reports triggers as axes that rest near 0 and rise to 32767 when fully pulled. Past
        // the limit they become the two button numbers that follow the real buttons, so they can
        // be bound and named like any other; a pull of exactly 3854 is still ignored.
        if (event->caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
            physical = kPadLeftTrigger;
        } else if (event->caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            physical = kPadRightTrigger;
        }
    }
    if (physical < 0) {
        return 0; // a stick, or a trigger not pulled far enough
    }
    AssignPhysicalButton(widget, position, physical);
    return 1;
}
