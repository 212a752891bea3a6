// The gamepad window's two binding widgets, each in a gamepad and a joystick
// kind chosen by use_gamepad when it is made: the axis widget (which device
// axis drives a movement, found by an interactive calibration) and the pad
// button widget (which controller button triggers a joyb_ action, captured
// from the next button pressed), plus the virtual-button renumbering the
// captures rely on.
//
// Axis values: -1 none; 0..65535 an analog axis (gamepad mode: 0 left X,
// 1 left Y, 2 right X, 3 right Y); 65536 + 256 * b2 + b1 the button pair b1
// (up or left) and b2 (down or right); 131072 + 256 * d + h hat h, d = 1
// horizontal, 2 vertical.
//
// Button values (joyb_ variables): -1 none; 0..16 a virtual button whose
// physical button is joystick_physical_buttons[v]; above 16 a physical button
// directly (joyb_speed >= 20: always run). Physical buttons are raw joystick
// buttons in joystick mode, game-controller buttons in gamepad mode, with 21
// and 22 for the left and right trigger.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "tallowmere/tallowmere.h"

constexpr int kAxisButtonPairFlag = 1 << 16;
constexpr int kAxisHatFlag = 1 << 17;
constexpr int kAxisHatHorizontal = 1;
constexpr int kAxisHatVertical = 2;
// Physical buttons of the two triggers in gamepad mode.
constexpr int kPadLeftTrigger = 21;
constexpr int kPadRightTrigger = 22;

enum : int {
    AXIS_HORIZONTAL = 0, // prompts say left and right
    AXIS_VERTICAL = 1,   // prompts say up and down
};

// Axis widget: the bound axis on the usual widget background in white, 20
// columns wide (or as wide as the table makes it). Enter or a left click
// starts the calibration (joystick kind) or opens "Configure axis" with
// inversion and dead zone (gamepad kind); Backspace or Delete clears the
// axis (-1) and leaves the key to the window.
struct axis_binding_widget_t : tui_widget_t {
    int *axis;
    int *invert;
    int *dead_zone;
    int direction;               // AXIS_HORIZONTAL or AXIS_VERTICAL
    tui_window_t *window;        // calibration prompt or "Configure axis" while open
    tui_label_t *prompt_label;   // the calibration prompt's text
    SDL_Joystick *joystick;      // opened for the calibration
    std::vector<int> uncentered; // 1 per device axis to ignore; empty when none recorded
    int stage;                   // 0 centre, 1 first direction, 2 second direction
    int calibrate_button;        // confirms each step
    void (*continuation)();      // after a completed calibration, or null
};

// Pad button widget: the bound button ("BUTTON #n", or its name on the
// controller type in gamepad mode) on the usual widget background in white,
// 10 columns. Enter or a left click captures the next button pressed
// (clearing other bindings of that button unless Shift was held); Backspace
// or Delete clears the binding (-1) and leaves the key to the window.
struct pad_button_widget_t : tui_widget_t {
    int *button;          // the bound joyb_ variable
    tui_window_t *prompt; // the capture prompt while open
    int check_conflicts;  // 1 unless Shift was held when the capture began
};

axis_binding_widget_t *CreateAxisBindingWidget(int *axis, int *invert, int *dead_zone,
                                               int direction);
// Runs the calibration of the widget's axis on the device joystick_index.
// button < 0 asks for a centred stick and a button first; otherwise that
// button confirms and the current stick position counts as centred. The
// continuation runs after a completed calibration, not after "Abort".
void StartAxisCalibration(axis_binding_widget_t *widget, int button, void (*continuation)());

pad_button_widget_t *CreatePadButtonWidget(int *variable);

// Renumbers the bindings so that each variable of virtual_button_vars uses
// the virtual button of its own position, with the physical map rebuilt to
// match. Bindings that mean "none" or "always run" stay; running it twice
// changes nothing.
void CanonicaliseVirtualButtons();

// Event callbacks of the calibration and of the two captures; non-zero
// consumes the event.
int AxisCalibrationEvent(SDL_Event *event, void *user_data);
int JoystickButtonEvent(SDL_Event *event, void *user_data);
int GamepadButtonEvent(SDL_Event *event, void *user_data);

// The text the widgets show for a value.
void GetJoystickAxisDescription(int axis, char *buffer, size_t size);
void GetGamepadAxisDescription(int axis, char *buffer, size_t size);
void GetPadButtonDescription(int value, int gamepad, char *buffer, size_t size);
