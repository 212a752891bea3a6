// The gamepad and joystick settings and their binding.
#include "setup/controls/joystick_settings.h"

#include <string>

#include "base/m_misc.h"
#include "config/m_controls.h"

// Keeps the controller settings in plain globals with their starting values, ties each to a
// configuration name, and works out what a joyb_ binding stands for. A joyb_ value from 0 up to
// kNumVirtualButtons - 1 is an index into joystick_physical_buttons; a higher one is a physical
// button already. PadButtonHeldByAnother therefore compares bindings only after PhysicalPadButton
// has mapped them, and uses HoldsPadButton to pass over values that are no button.
int use_joystick = 0;
int use_gamepad = 0;
int gamepad_type = 0;
config_string_t joystick_guid = std::string();
int joystick_index = -1;
int joystick_x_axis = 0, joystick_y_axis = 1, joystick_strafe_axis = -1;
int joystick_x_invert = 0, joystick_y_invert = 0, joystick_strafe_invert = 0;
int joystick_look_axis = -1, joystick_look_invert = 0;
int joystick_x_dead_zone = 33, joystick_y_dead_zone = 33;
int joystick_strafe_dead_zone = 33, joystick_look_dead_zone = 33;
int use_analog = 0;
int joystick_turn_sensitivity = 10, joystick_move_sensitivity = 10;
int joystick_look_sensitivity = 10;
// Starts as the identity map: virtual button n means physical button n.
int joystick_physical_buttons[kNumVirtualButtons] = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                     9, 10, 11, 12, 13, 14, 15, 16};

void BindGamepadSettings() {
    M_BindInt("use_joystick", &use_joystick);
    M_BindInt("use_gamepad", &use_gamepad);
    M_BindInt("gamepad_type", &gamepad_type);
    M_BindString("joystick_guid", &joystick_guid);
    M_BindInt("joystick_index", &joystick_index);

    M_BindInt("joystick_x_axis", &joystick_x_axis);
    M_BindInt("joystick_y_axis", &joystick_y_axis);
    M_BindInt("joystick_strafe_axis", &joystick_strafe_axis);
    M_BindInt("joystick_x_invert", &joystick_x_invert);
    M_BindInt("joystick_y_invert", &joystick_y_invert);
    M_BindInt("joystick_strafe_invert", &joystick_strafe_invert);
    M_BindInt("joystick_look_axis", &joystick_look_axis);
    M_BindInt("joystick_look_invert", &joystick_look_invert);

    M_BindInt("joystick_x_dead_zone", &joystick_x_dead_zone);
    M_BindInt("joystick_y_dead_zone", &joystick_y_dead_zone);
    M_BindInt("joystick_strafe_dead_zone", &joystick_strafe_dead_zone);
    M_BindInt("joystick_look_dead_zone", &joystick_look_dead_zone);

    M_BindInt("use_analog", &use_analog);
    M_BindInt("joystick_turn_sensitivity", &joystick_turn_sensitivity);
    M_BindInt("joystick_move_sensitivity", &joystick_move_sensitivity);
    M_BindInt("joystick_look_sensitivity", &joystick_look_sensitivity);

    for (int i = 0; i < kNumVirtualButtons; ++i) {
        char name[32];
        // The longest name, joystick_physical_button16, takes 27 bytes with its null, so it fits
        // the buffer.
        M_FormatString(name, sizeof(name), "joystick_physical_button%i", i);
        M_BindInt(name, &joystick_physical_buttons[i]);
    }
}

// Renumbering and button capture use a position here both as the joyb_ value and as the map slot,
// so the order matters.
int *const virtual_button_vars[kNumVirtualButtons] = {
    &joyb_fire,           &joyb_use,         &joyb_strafe,     &joyb_speed,    &joyb_strafeleft,
    &joyb_straferight,    &joyb_prevweapon,  &joyb_nextweapon, &joyb_jump,     &joyb_menu_activate,
    &joyb_toggle_automap, &joyb_useartifact, &joyb_invleft,    &joyb_invright, &joyb_flyup,
    &joyb_flydown,        &joyb_flycenter,
};

int PhysicalPadButton(int value) {
    if (value >= 0 && value < kNumVirtualButtons) {
        // With joystick_physical_buttons[3] at 7, a value of 3 gives 7, while 20 and -1 come back
        // unchanged.
        return joystick_physical_buttons[value];
    }
    return value;
}

bool HoldsPadButton(const int *variable) {
    // The address is compared because only joyb_speed has the always-run meaning; the same number
    // in another variable is a real button.
    return *variable >= 0 && !(variable == &joyb_speed && *variable >= kAlwaysRunThreshold);
}

bool PadButtonHeldByAnother(const int *variable, int value) {
    if (value < 0) {
        return false;
    }
    // Raw values can differ and still clash: if slots 2 and 5 both map to 5, the values 2 and 5
    // mean one button.
    const int physical = PhysicalPadButton(value);
    for (const int *other : virtual_button_vars) {
        if (other != variable && HoldsPadButton(other) && PhysicalPadButton(*other) == physical) {
            return true;
        }
    }
    return false;
}
