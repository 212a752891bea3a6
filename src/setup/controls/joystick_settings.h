// The gamepad and joystick settings: the controller in use, its axes, dead
// zones, sensitivities and the virtual-to-physical button map (the joyb_
// bindings themselves are in config/m_controls.h). Read by the gamepad
// window and its binding widgets alike.
#pragma once

#include "config/m_config.h"

constexpr int kNumVirtualButtons = 17;

extern int use_joystick;
extern int use_gamepad;
extern int gamepad_type;
extern config_string_t joystick_guid;
extern int joystick_index;
extern int joystick_x_axis, joystick_y_axis, joystick_strafe_axis;
extern int joystick_x_invert, joystick_y_invert, joystick_strafe_invert;
extern int joystick_look_axis, joystick_look_invert;
extern int joystick_x_dead_zone, joystick_y_dead_zone;
extern int joystick_strafe_dead_zone, joystick_look_dead_zone;
extern int use_analog;
extern int joystick_turn_sensitivity, joystick_move_sensitivity;
extern int joystick_look_sensitivity;
// Element n is joystick_physical_button<n>: the physical button of virtual
// button n.
extern int joystick_physical_buttons[kNumVirtualButtons];

// Binds the gamepad and joystick settings (every game).
void BindGamepadSettings();

// The 17 joyb_ variables; a variable's position is its virtual button.
extern int *const virtual_button_vars[kNumVirtualButtons];

// The physical button a joyb_ value stands for: through the map for a
// virtual button, the value itself above them (and for none, -1).
int PhysicalPadButton(int value);

// Whether a joyb_ variable holds a button: not none, and not joyb_speed's
// "always run" (kAlwaysRunThreshold and above), which is no button.
bool HoldsPadButton(const int *variable);

// Whether a joyb_ variable other than `variable` holds the physical button
// that the joyb_ value `value` stands for.
bool PadButtonHeldByAnother(const int *variable, int value);
