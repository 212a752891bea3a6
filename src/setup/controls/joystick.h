// The "Gamepad/Joystick configuration" window: choosing a controller by a
// button press, with the presets of known models and of SDL game
// controllers; the analog settings and extra buttons windows. The settings
// they edit are in joystick_settings.h.
//
// The window works in gamepad mode (use_gamepad 1: an SDL game controller,
// axes and buttons as SDL's game-controller ones) or joystick mode (raw axes,
// hats, button pairs and buttons), fixed when it is built. Devices are open
// only while a selection, calibration or capture runs.
#pragma once

#include "setup/controls/joystick_settings.h"
#include "tallowmere/tallowmere.h"

// No SDL.h here: on Windows it renames main in every file that includes it.
union SDL_Event;

// One setting of a preset; a preset ends with a null name.
struct config_preset_t {
    const char *name;
    int value;
};

// A plain joystick model: its name ("Name*" matches names beginning with
// "Name"), its counts of axes, buttons and hats (all must match) and its
// preset.
struct known_controller_t {
    const char *name;
    int axes;
    int buttons;
    int hats;
    const config_preset_t *preset;
};

extern const config_preset_t preset_reset[];
extern const config_preset_t preset_gamepad_twin_stick[];
extern const config_preset_t preset_gamepad_one_stick[];
extern const config_preset_t preset_gamepad_few_buttons[];
extern const known_controller_t known_controllers[30];

// Sets each setting of the preset in order, by name, so settings the current
// game does not have are left alone. joyb_ entries are given virtual buttons
// 0, 1, ... in order with the preset's value as their physical button; while
// always run is on (joyb_speed >= 20) the preset's joyb_speed is skipped.
void ApplyPreset(const config_preset_t *preset);

// The row of known_controllers for the device at an SDL index, or null
// (then two lines on standard output ask for the device's details).
const known_controller_t *FindKnownController(int device_index);

// "Gamepad/Joystick configuration"; a "pressed" handler of the main menu.
void OpenGamepadWindow(tui_widget_t *widget, void *user_data);

// The controller button's label: "None set", "Not found (device
// disconnected?)" or the device's name.
void UpdateControllerLabel();

// "Swap L and R sticks": moves between the twin-stick layouts (turn on the
// right stick, or on the left one); nothing without a strafe axis.
void SwapSticks(tui_widget_t *widget, void *user_data);

void OpenAnalogSettingsWindow(tui_widget_t *widget, void *user_data);
void OpenExtraPadButtonsWindow(tui_widget_t *widget, void *user_data);

// Controller selection: the controller button's "pressed" handler (user
// data: the configuration window) opens every device and waits for a button
// press on one of them (ControllerSelectionEvent); the configuration window
// is then built anew in the mode now in force.
void StartControllerSelection(tui_widget_t *widget, void *user_data);
int ControllerSelectionEvent(SDL_Event *event, void *user_data);
