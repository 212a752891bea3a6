// The gamepad and joystick window, its presets and the controller selection.
//
// Index: presets and known controllers; ApplyPreset and the controller table
// lookup; the windows; controller selection.
#include "setup/controls/joystick.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/i_system.h"
#include "base/m_misc.h"
#include "config/m_controls.h"
#include "gamedata/game_mode.h"
#include "setup/controls/joystick_widgets.h"
#include "setup/controls/setting_controls.h"
#include "setup/core/mode.h"
#include "setup/launching/execute_window.h"

// ---------------------------------------------------------------- presets

// Axis values of the presets: hat 0 and button pairs (b1 up or left, b2
// down or right).
namespace {
// The hat number is 0, so only the direction, shifted up by 8 bits, joins the hat flag here.
// Another hat would need its number added in the low bits.
constexpr int kHat0Horizontal = kAxisHatFlag + (kAxisHatHorizontal << 8);
constexpr int kHat0Vertical = kAxisHatFlag + (kAxisHatVertical << 8);
// Packs both raw button numbers into one axis value: ButtonPair(7, 5) is the flag plus 5 * 256 + 7
// = 1287. b1 has to stay below 256, or it would carry into b2.
constexpr int ButtonPair(int b1, int b2) {
    return kAxisButtonPairFlag + (b2 << 8) + b1;
}
} // namespace

// Applied before any other preset, since those list only what they bind: the -1 entries drop the
// old axes and buttons, and the physical slots 0 to 16 go back to their own numbers. Dead zones
// and sensitivities are not listed, so they survive a change of controller. A null name ends this
// and every other preset, and ApplyPreset relies on it.
const config_preset_t preset_reset[] = {
    {"joystick_x_axis", -1},
    {"joystick_x_invert", 0},
    {"joystick_y_axis", -1},
    {"joystick_y_invert", 0},
    {"joystick_strafe_axis", -1},
    {"joystick_strafe_invert", 0},
    {"joystick_look_axis", -1},
    {"joystick_look_invert", 0},
    {"joyb_fire", -1},
    {"joyb_use", -1},
    {"joyb_strafe", -1},
    {"joyb_speed", -1},
    {"joyb_strafeleft", -1},
    {"joyb_straferight", -1},
    {"joyb_prevweapon", -1},
    {"joyb_nextweapon", -1},
    {"joyb_jump", -1},
    {"joyb_menu_activate", -1},
    {"joyb_toggle_automap", -1},
    {"joyb_useartifact", -1},
    {"joyb_invleft", -1},
    {"joyb_invright", -1},
    {"joyb_flyup", -1},
    {"joyb_flydown", -1},
    {"joyb_flycenter", -1},
    {"joystick_physical_button0", 0},
    {"joystick_physical_button1", 1},
    {"joystick_physical_button2", 2},
    {"joystick_physical_button3", 3},
    {"joystick_physical_button4", 4},
    {"joystick_physical_button5", 5},
    {"joystick_physical_button6", 6},
    {"joystick_physical_button7", 7},
    {"joystick_physical_button8", 8},
    {"joystick_physical_button9", 9},
    {"joystick_physical_button10", 10},
    {"joystick_physical_button11", 11},
    {"joystick_physical_button12", 12},
    {"joystick_physical_button13", 13},
    {"joystick_physical_button14", 14},
    {"joystick_physical_button15", 15},
    {"joystick_physical_button16", 16},
    {nullptr, 0},
};

// The right stick turns and looks while the left one walks and strafes. The order of the joyb_
// entries matters, as ApplyPreset numbers them from 0: fire gets virtual button 0, speed 1, use 2
// and so on up to 13 for flycenter.
const config_preset_t preset_gamepad_twin_stick[] = {
    {"joystick_x_axis", SDL_CONTROLLER_AXIS_RIGHTX},
    {"joystick_y_axis", SDL_CONTROLLER_AXIS_LEFTY},
    {"joystick_strafe_axis", SDL_CONTROLLER_AXIS_LEFTX},
    {"joystick_look_axis", SDL_CONTROLLER_AXIS_RIGHTY},
    {"joyb_fire", kPadRightTrigger},
    {"joyb_speed", kPadLeftTrigger},
    {"joyb_use", SDL_CONTROLLER_BUTTON_B},
    {"joyb_jump", SDL_CONTROLLER_BUTTON_A},
    {"joyb_prevweapon", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"joyb_nextweapon", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"joyb_menu_activate", SDL_CONTROLLER_BUTTON_START},
    {"joyb_toggle_automap", SDL_CONTROLLER_BUTTON_Y},
    {"joyb_useartifact", SDL_CONTROLLER_BUTTON_X},
    {"joyb_invleft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"joyb_invright", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {"joyb_flyup", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"joyb_flydown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"joyb_flycenter", SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {nullptr, 0},
};

// The left stick walks and turns, so strafing moves to the shoulder buttons and the weapon changes
// to the triggers. The strafe axis is not listed and stays at the -1 of preset_reset, which also
// makes SwapSticks do nothing.
const config_preset_t preset_gamepad_one_stick[] = {
    {"joystick_x_axis", SDL_CONTROLLER_AXIS_LEFTX},
    {"joystick_y_axis", SDL_CONTROLLER_AXIS_LEFTY},
    {"joyb_fire", SDL_CONTROLLER_BUTTON_X},
    {"joyb_speed", SDL_CONTROLLER_BUTTON_A},
    {"joyb_use", SDL_CONTROLLER_BUTTON_B},
    {"joyb_strafeleft", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"joyb_straferight", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"joyb_prevweapon", kPadLeftTrigger},
    {"joyb_nextweapon", kPadRightTrigger},
    {"joyb_menu_activate", SDL_CONTROLLER_BUTTON_START},
    {"joyb_toggle_automap", SDL_CONTROLLER_BUTTON_BACK},
    {nullptr, 0},
};

// Differs from the one stick preset only in the weapon buttons: no trigger is used, and Y steps to
// the next weapon without a button for the previous one.
const config_preset_t preset_gamepad_few_buttons[] = {
    {"joystick_x_axis", SDL_CONTROLLER_AXIS_LEFTX},
    {"joystick_y_axis", SDL_CONTROLLER_AXIS_LEFTY},
    {"joyb_fire", SDL_CONTROLLER_BUTTON_X},
    {"joyb_speed", SDL_CONTROLLER_BUTTON_A},
    {"joyb_use", SDL_CONTROLLER_BUTTON_B},
    {"joyb_strafeleft", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"joyb_straferight", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"joyb_nextweapon", SDL_CONTROLLER_BUTTON_Y},
    {"joyb_menu_activate", SDL_CONTROLLER_BUTTON_START},
    {"joyb_toggle_automap", SDL_CONTROLLER_BUTTON_BACK},
    {nullptr, 0},
};

namespace {

// Plain joystick models, by their raw button numbers.
const config_preset_t preset_ps3[] = {
    {"joystick_x_axis", ButtonPair(7, 5)},
    {"joystick_y_axis", ButtonPair(4, 6)},
    {"joyb_fire", 15},
    {"joyb_speed", 14},
    {"joyb_use", 13},
    {"joyb_jump", 12},
    {"joyb_strafeleft", 8},
    {"joyb_straferight", 9},
    {"joyb_prevweapon", 10},
    {"joyb_nextweapon", 11},
    {"joyb_menu_activate", 3},
    {nullptr, 0},
};

// Hat 0 steers here, where the two presets around it build each axis from a pair of buttons.
const config_preset_t preset_airflo[] = {
    {"joystick_x_axis", kHat0Horizontal},
    {"joystick_y_axis", kHat0Vertical},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

const config_preset_t preset_wiimote[] = {
    {"joystick_x_axis", ButtonPair(2, 3)},
    {"joystick_y_axis", ButtonPair(1, 0)},
    {"joyb_fire", 9},
    {"joyb_speed", 10},
    {"joyb_use", 5},
    {"joyb_prevweapon", 7},
    {"joyb_nextweapon", 6},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

// Strafing runs on raw axis 2, so no strafe buttons are bound. The other raw-number presets leave
// the strafe axis unset.
const config_preset_t preset_xbox_windows[] = {
    {"joystick_x_axis", kHat0Horizontal},
    {"joystick_y_axis", kHat0Vertical},
    {"joystick_strafe_axis", 2},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 9},
    {nullptr, 0},
};

const config_preset_t preset_xbox_pad[] = {
    {"joystick_x_axis", kHat0Horizontal},
    {"joystick_y_axis", kHat0Vertical},
    {"joyb_fire", 2},
    {"joyb_speed", 0},
    {"joyb_jump", 3},
    {"joyb_use", 1},
    {"joyb_strafeleft", 4},
    {"joyb_straferight", 5},
    {"joyb_menu_activate", 7},
    {"joyb_prevweapon", 6},
    {nullptr, 0},
};

const config_preset_t preset_dual_action[] = {
    {"joystick_x_axis", kHat0Horizontal},
    {"joystick_y_axis", kHat0Vertical},
    {"joyb_fire", 0},
    {"joyb_speed", 1},
    {"joyb_jump", 3},
    {"joyb_use", 2},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 11},
    {nullptr, 0},
};

const config_preset_t preset_usb_vibration[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1},    {"joyb_fire", 3},
    {"joyb_speed", 2},      {"joyb_use", 1},           {"joyb_jump", 0},
    {"joyb_strafeleft", 6}, {"joyb_straferight", 7},   {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5}, {"joyb_menu_activate", 9}, {nullptr, 0},
};

// All eight buttons, 0 to 7, are taken, which leaves none for the next weapon.
const config_preset_t preset_usb_8button[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1},
    {"joyb_use", 0},        {"joyb_speed", 1},
    {"joyb_jump", 2},       {"joyb_fire", 3},
    {"joyb_strafeleft", 4}, {"joyb_straferight", 5},
    {"joyb_prevweapon", 6}, {"joyb_menu_activate", 7},
    {nullptr, 0},
};

const config_preset_t preset_wireless[] = {
    {"joystick_x_axis", kHat0Horizontal},
    {"joystick_y_axis", kHat0Vertical},
    {"joyb_fire", 0},
    {"joyb_speed", 1},
    {"joyb_use", 2},
    {"joyb_jump", 3},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 4},
    {"joyb_nextweapon", 5},
    {"joyb_menu_activate", 12},
    {nullptr, 0},
};

// Four buttons only: strafing is a held modifier (joyb_strafe) instead of a left and right pair.
// Two rows of known_controllers share this preset, one with 4 axes and one with 2.
const config_preset_t preset_gameport[] = {
    {"joystick_x_axis", 0}, {"joystick_y_axis", 1}, {"joyb_fire", 0}, {"joyb_strafe", 1},
    {"joyb_use", 3},        {"joyb_speed", 2},      {nullptr, 0},
};

const config_preset_t preset_8bitdo_pro[] = {
    {"joystick_x_axis", kHat0Horizontal},
    {"joystick_y_axis", kHat0Vertical},
    {"joyb_fire", 4},
    {"joyb_speed", 1},
    {"joyb_jump", 3},
    {"joyb_use", 0},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_prevweapon", 8},
    {"joyb_nextweapon", 9},
    {"joyb_menu_activate", 11},
    {"joyb_toggle_automap", 10},
    {nullptr, 0},
};

// Steers by raw axes 0 and 1 where preset_8bitdo_pro uses the hat, and binds no weapon buttons;
// the remaining buttons are the same.
const config_preset_t preset_8bitdo_gamepad[] = {
    {"joystick_x_axis", 0},
    {"joystick_y_axis", 1},
    {"joyb_fire", 4},
    {"joyb_speed", 1},
    {"joyb_jump", 3},
    {"joyb_use", 0},
    {"joyb_strafeleft", 6},
    {"joyb_straferight", 7},
    {"joyb_menu_activate", 11},
    {"joyb_toggle_automap", 10},
    {nullptr, 0},
};

} // namespace

// Each row gives a name pattern, the counts of axes, buttons and hats, and the preset.
// FindKnownController takes the first row where all four match, so one name may appear again with
// other counts: "8Bitdo NES30 Pro" is listed with 4/16, 6/16 and 4/15 axes and buttons. Trailing
// blanks in a name count in the comparison. The array size has to equal the number of rows,
// because a spare row would hold a null name, which NameMatches would pass to strlen.
const known_controller_t known_controllers[30] = {
    {"PLAYSTATION(R)3 Controller", 4, 19, 0, preset_ps3},
    {"AIRFLO             ", 4, 13, 1, preset_airflo},
    {"Wiimote (*", 6, 26, 0, preset_wiimote},
    {"Controller (XBOX 360 For Windows)", 5, 10, 1, preset_xbox_windows},
    {"Controller (XBOX One For Windows)", 5, 10, 1, preset_xbox_windows},
    {"Microsoft X-Box 360 pad", 6, 11, 1, preset_xbox_pad},
    {"Microsoft X-Box One pad", 6, 11, 1, preset_xbox_pad},
    {"Logitech Dual Action", 4, 12, 1, preset_dual_action},
    {"USB Vibration Joystick", 4, 12, 1, preset_usb_vibration},
    {"USB,2-axis 8-button gamepad  ", 2, 8, 0, preset_usb_8button},
    {"Wireless Controller", 6, 14, 1, preset_wireless},
    {"WiseGroup.,Ltd Gameport to USB Controller", 4, 8, 1, preset_gameport},
    {"Gameport to USB Controller", 2, 8, 1, preset_gameport},
    {"8Bitdo NES30 Pro", 4, 16, 1, preset_8bitdo_pro},
    {"8Bitdo NES30 Pro*", 6, 15, 1, preset_8bitdo_pro},
    {"8Bitdo NES30 Pro", 6, 16, 1, preset_8bitdo_pro},
    {"8Bitdo NES30 Pro Joystick", 6, 16, 1, preset_8bitdo_pro},
    {"8Bitdo NES30 Pro", 4, 15, 1, preset_8bitdo_pro},
    {"8Bitdo FC30 Pro", 4, 16, 1, preset_8bitdo_pro},
    {"8Bitdo FC30 Pro*", 6, 15, 1, preset_8bitdo_pro},
    {"8Bitdo FC30 Pro", 6, 16, 1, preset_8bitdo_pro},
    {"8Bitdo FC30 Pro", 4, 15, 1, preset_8bitdo_pro},
    {"8Bitdo SFC30 GamePad*", 4, 16, 1, preset_8bitdo_gamepad},
    {"8Bitdo SFC30 GamePad*", 6, 16, 1, preset_8bitdo_gamepad},
    {"8Bitdo SNES30 GamePad*", 4, 16, 1, preset_8bitdo_gamepad},
    {"SFC30 *", 4, 12, 1, preset_8bitdo_gamepad},
    {"8Bitdo NES30 GamePad*", 4, 16, 1, preset_8bitdo_gamepad},
    {"8Bitdo FC30 GamePad*", 4, 16, 1, preset_8bitdo_gamepad},
    {"NES30*", 4, 12, 1, preset_8bitdo_gamepad},
    {"FC30*", 4, 12, 1, preset_8bitdo_gamepad},
};

namespace {

// A star is special only as the last character; anywhere else it is compared literally. "Wiimote
// (*" has 10 characters, so the first 9, "Wiimote (", must agree and whatever follows is ignored.
bool NameMatches(const char *pattern, const char *name) {
    const size_t length = std::strlen(pattern);
    if (length > 0 && pattern[length - 1] == '*') {
        return std::strncmp(pattern, name, length - 1) == 0;
    }
    return std::strcmp(pattern, name) == 0;
}

} // namespace

// Bindings go through a layer of virtual buttons: each bound joyb_ entry takes the next virtual
// number, the matching joystick_physical_button slot gets the real button, and the setting itself
// gets the virtual number. With the twin stick preset, slot 0 becomes kPadRightTrigger and
// joyb_fire 0, then slot 1 becomes kPadLeftTrigger and joyb_speed 1. Numbering starts at 0 on
// every call, so a second preset overwrites the slots of the first.
void ApplyPreset(const config_preset_t *preset) {
    int next_virtual = 0;
    for (const config_preset_t *entry = preset; entry->name != nullptr; ++entry) {
        // A value this high in joyb_speed means always run and is no button, so neither a preset
        // nor the reset may replace it. The skipped entry uses up no virtual number: in the twin
        // stick preset joyb_use then gets 1 instead of 2.
        if (std::strcmp(entry->name, "joyb_speed") == 0 && joyb_speed >= kAlwaysRunThreshold) {
            continue; // always run stays on
        }
        // Long enough for any 32-bit int: at most 11 characters with the sign, and the terminator.
        char value[16];
        // Axis entries, the physical slots of preset_reset and unbound buttons (-1) fail this test
        // and are stored as they are. An unbound button must take no slot, or the numbers of the
        // later ones would shift.
        if (std::strncmp(entry->name, "joyb_", 5) == 0 && entry->value >= 0) {
            char physical[32];
            M_FormatString(physical, sizeof(physical), "joystick_physical_button%i", next_virtual);
            M_FormatString(value, sizeof(value), "%i", entry->value);
            // The slot is stored first because value is reused just below for the virtual number.
            M_SetVariableFromText(physical, value);
            M_FormatString(value, sizeof(value), "%i", next_virtual);
            ++next_virtual;
        } else {
            M_FormatString(value, sizeof(value), "%i", entry->value);
        }
        M_SetVariableFromText(entry->name, value);
    }
}

// Identifies a plain joystick by its name and its counts together, as different models can report
// the same name. A null result means that no preset fits, and ControllerSelectionEvent then goes
// on to calibrate the axes by hand.
const known_controller_t *FindKnownController(int device_index) {
    const char *name = SDL_JoystickNameForIndex(device_index);
    // SDL gives null for a device without a name, which neither the string comparison nor the
    // message below could take.
    if (name == nullptr) {
        name = "";
    }
    // When the device can't be opened these stay at -1, which no row contains, so the search fails
    // instead of matching by name alone.
    int axes = -1, buttons = -1, hats = -1;
    // The counts come only from an open device; it is already open during a
    // selection, so this only adds a reference.
    if (SDL_Joystick *joystick = SDL_JoystickOpen(device_index)) {
        axes = SDL_JoystickNumAxes(joystick);
        buttons = SDL_JoystickNumButtons(joystick);
        hats = SDL_JoystickNumHats(joystick);
        // Gives back only the reference taken here; the handle held in open_joysticks stays valid.
        SDL_JoystickClose(joystick);
    }
    for (const known_controller_t &row : known_controllers) {
        if (NameMatches(row.name, name) && row.axes == axes && row.buttons == buttons &&
            row.hats == hats) {
            return &row;
        }
    }
    // Prints the very values a new row of known_controllers needs for this device.
    I_PrintMessage("Unknown joystick '%s' with %i axes, %i buttons, %i hats\n", name, axes, buttons,
                   hats);
    I_PrintMessage("Please consider sending in details about your gamepad!\n");
    return nullptr;
}

// ---------------------------------------------------------------- windows

namespace {

constexpr const char *kGamepadHelpPage = "setup-gamepad";
constexpr int kSensitivityMin = 0;
constexpr int kSensitivityMax = 20;

// 1 while the joystick subsystem was started here and still has to be
// stopped.
int joystick_subsystem_started = 0;
// The devices opened for a selection (null where opening failed).
std::vector<SDL_Joystick *> open_joysticks;
// Set while the prompt for a button press is open; EndControllerSelection clears it, whichever way
// the prompt closed.
tui_window_t *selection_window = nullptr;
// The button that selected a plain joystick; it confirms its calibration.
int selection_button = -1;
// Widgets of the configuration window last built, while it is open.
tui_button_t *controller_button = nullptr;
// The window owns the widgets. These pointers are only borrowed, so ForgetWindowWidgets has to
// clear them when it closes, and their users test for null.
axis_binding_widget_t *forward_axis_widget = nullptr;
axis_binding_widget_t *turn_axis_widget = nullptr;

// SDL counts the starts of a subsystem, and the flag keeps this module to one of them however
// often this is called. After a failed start the flag stays 0, so StopJoystickSubsystem does not
// give back a start that never happened.
void StartJoystickSubsystem() {
    if (joystick_subsystem_started == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
        joystick_subsystem_started = 1;
    }
}

// Does nothing unless the start was made here, so an extra call can't stop the subsystem under
// another user of it.
void StopJoystickSubsystem() {
    if (joystick_subsystem_started == 1) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        joystick_subsystem_started = 0;
    }
}

// The device at joystick_index, when it is the one joystick_guid names.
bool SavedDeviceAt(int index, const SDL_JoystickGUID &guid) {
    // Covers an index of -1, stored when no device was found, and a saved index beyond the devices
    // now connected. It also holds when SDL reports an error with a negative count.
    if (index < 0 || index >= SDL_NumJoysticks()) {
        return false;
    }
    // Reads the GUID by index, so the device need not be open.
    SDL_JoystickGUID found = SDL_JoystickGetDeviceGUID(index);
    return std::memcmp(found.data, guid.data, sizeof(guid.data)) == 0;
}

// An unset joystick_guid must not be dereferenced, so an empty text takes its place.
SDL_JoystickGUID SavedGuid() {
    return SDL_JoystickGetGUIDFromString(joystick_guid ? joystick_guid->c_str() : "");
}

// The saved device may have come back at another index.
void FindSavedDevice() {
    const SDL_JoystickGUID guid = SavedGuid();
    // The saved index is tried before the search because two controllers of the same model share a
    // GUID; starting from 0 could switch the player to the other one.
    if (SavedDeviceAt(joystick_index, guid)) {
        return;
    }
    // The lowest index with the GUID wins. When none has it, joystick_index is left alone and
    // UpdateControllerLabel reports the device as not found.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SavedDeviceAt(i, guid)) {
            joystick_index = i;
            return;
        }
    }
}

// Runs when the configuration window closes. In a rebuild it has to come before
// ReopenGamepadWindow, which fills the same pointers with the new window's widgets.
void ForgetWindowWidgets(tui_widget_t *, void *) {
    controller_button = nullptr;
    forward_axis_widget = nullptr;
    turn_axis_widget = nullptr;
}

// Fills one whole row of the six columns: the label, the axis widget running on over the two cells
// to its right, and two empty cells.
void AddAxisRow(tui_window_t *window, const char *label, axis_binding_widget_t *axis) {
    TUI_AppendWidgets(window, TUI_CreateLabel(label), axis, TUI_TABLE_OVERFLOW_RIGHT,
                      TUI_TABLE_OVERFLOW_RIGHT, TUI_TABLE_EMPTY, TUI_TABLE_EMPTY, nullptr);
}

// Takes three cells, half a row, so two calls in a row share a line. Leaving one out moves every
// later button of the window by half a row.
void AddButton(tui_table_t *table, const char *label, int *variable) {
    TUI_AppendWidgets(table, TUI_CreateLabel(label), CreatePadButtonWidget(variable),
                      TUI_TABLE_EMPTY, nullptr);
}

// Two groups of label, button and gap side by side; the gap after the second group needs no width.
// AddAxisRow and AddButton both count on six columns.
void SetBindingWindowLayout(tui_window_t *window) {
    TUI_SetTableColumns(window, 6);
    TUI_SetColumnWidths(window, 18, 10, 1, 18, 10, 0);
}

// Leaves a single Close action in the middle, as a null action empties its place.
void SetSmallWindowActions(tui_window_t *window) {
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateCloseAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
    TUI_SetWidgetAlign(window, TUI_HORIZ_CENTER);
}

// Gives OpenGamepadWindow the form of a "closed" handler; the closing window passed to it is of no
// use to the new one.
void ReopenGamepadWindow(tui_widget_t *, void *) {
    OpenGamepadWindow(nullptr, nullptr);
}

// Handed to the forward axis's calibration as its next step. The configuration window may be gone
// by then, hence the test. The null at the end stops the chain after this axis.
void ContinueWithTurnAxis() {
    if (turn_axis_widget != nullptr) {
        StartAxisCalibration(turn_axis_widget, selection_button, nullptr);
    }
}

// Emptying the list matters as much as closing the devices: a position in it stands for a device
// index, so the next selection has to start filling it from 0.
void CloseOpenJoysticks() {
    for (SDL_Joystick *joystick : open_joysticks) {
        if (joystick != nullptr) {
            SDL_JoystickClose(joystick);
        }
    }
    open_joysticks.clear();
}

// Runs whenever the prompt closes, after a choice as well as after an abort. The label is updated
// while the subsystem still runs, since it asks SDL for the device's name, and the devices are
// closed before the subsystem stops. The configuration window is then closed and built again.
void EndControllerSelection(tui_widget_t *, void *user_data) {
    auto *configuration = static_cast<tui_window_t *>(user_data);
    // Comes first, so that no further button press reaches ControllerSelectionEvent while the
    // devices it searches are being closed.
    TUI_SetEventCallback(nullptr, nullptr);
    UpdateControllerLabel();
    CloseOpenJoysticks();
    SDL_JoystickEventState(SDL_DISABLE);
    StopJoystickSubsystem();
    selection_window = nullptr;
    // Built anew, in the mode now in force.
    TUI_Connect(configuration, "closed", ReopenGamepadWindow, nullptr);
    // The handler has to be connected before this call, or the window would close without being
    // reopened.
    TUI_CloseWindow(configuration);
}

// The gamepad preset for the SDL mapping of a game controller.
const config_preset_t *GamepadPresetFor(int device_index) {
    char *mapping = SDL_GameControllerMappingForDeviceIndex(device_index);
    // Copied so that SDL's string can be freed at once. A null mapping becomes an empty text with
    // no fields, which ends in the preset for few buttons.
    const std::string text = mapping != nullptr ? mapping : "";
    SDL_free(mapping);
    auto has = [&text](const char *field) { return text.find(field) != std::string::npos; };
    // One missing shoulder or trigger is enough for the small preset, whatever sticks there are,
    // because the two larger presets use all four.
    if (!has("leftshoulder") || !has("rightshoulder") || !has("lefttrigger") ||
        !has("righttrigger")) {
        return preset_gamepad_few_buttons;
    }
    // A mapping with all four of those, "leftx:a0" and no "rightx" falls through to the one stick
    // preset.
    if (has("leftx") && has("rightx")) {
        return preset_gamepad_twin_stick;
    }
    return preset_gamepad_one_stick;
}

} // namespace

// Shows the state of the saved device on the controller button. Callers keep the joystick
// subsystem running around it, as finding and naming the device needs SDL.
void UpdateControllerLabel() {
    if (controller_button == nullptr) {
        return;
    }
    const char *label;
    if (use_joystick == 0 || !joystick_guid || joystick_guid->empty()) {
        label = "None set";
    } else if (!SavedDeviceAt(joystick_index, SavedGuid())) {
        label = "Not found (device disconnected?)";
    } else {
        label = SDL_JoystickNameForIndex(joystick_index);
        // A connected device may have no name; the button then stays blank, which differs from
        // "None set".
        if (label == nullptr) {
            label = "";
        }
    }
    TUI_SetButtonLabel(controller_button, label);
}

void SwapSticks(tui_widget_t *, void *) {
    // Without a strafe axis there is no second stick in use, as with the one stick preset, so
    // there is nothing to swap.
    if (joystick_strafe_axis < 0) {
        return;
    }
    // Only the turn axis decides the direction. From the twin stick preset (turn on RIGHTX) the
    // first press gives turn LEFTX, forward RIGHTY, strafe RIGHTX and look LEFTY; the second press
    // brings the preset back. Axes bound by hand are overwritten by one of these two layouts,
    // while the invert settings stay.
    if (joystick_x_axis != SDL_CONTROLLER_AXIS_LEFTX) {
        joystick_x_axis = SDL_CONTROLLER_AXIS_LEFTX;
        joystick_y_axis = SDL_CONTROLLER_AXIS_RIGHTY;
        joystick_strafe_axis = SDL_CONTROLLER_AXIS_RIGHTX;
        joystick_look_axis = SDL_CONTROLLER_AXIS_LEFTY;
    } else {
        joystick_x_axis = SDL_CONTROLLER_AXIS_RIGHTX;
        joystick_y_axis = SDL_CONTROLLER_AXIS_LEFTY;
        joystick_strafe_axis = SDL_CONTROLLER_AXIS_LEFTX;
        joystick_look_axis = SDL_CONTROLLER_AXIS_RIGHTY;
    }
}

void OpenAnalogSettingsWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Analog Settings");
    TUI_SetTableColumns(window, 2);
    TUI_SetColumnWidths(window, 10, 6);
    TUI_AppendWidgets(
        window, TUI_CreateCheckBox("Use analog controls", &use_analog),
        TUI_CreateSeparator("Sensitivity"), TUI_CreateLabel("Movement"),
        CreateSettingSpinControl(&joystick_move_sensitivity, kSensitivityMin, kSensitivityMax),
        TUI_CreateLabel("Turn"),
        CreateSettingSpinControl(&joystick_turn_sensitivity, kSensitivityMin, kSensitivityMax),
        nullptr);
    // The same test adds the look axis to the configuration window, so the sensitivity appears
    // only where that axis can be bound.
    if (CurrentGameIn(kNotDoomGames)) {
        TUI_AppendWidgets(
            window, TUI_CreateLabel("Look"),
            CreateSettingSpinControl(&joystick_look_sensitivity, kSensitivityMin, kSensitivityMax),
            nullptr);
    }
    SetSmallWindowActions(window);
}

// The six buttons fill three rows of two. OpenGamepadWindow offers this window only for the games
// in kRavenGames.
void OpenExtraPadButtonsWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Additional Gamepad/Joystick buttons");
    SetBindingWindowLayout(window);
    AddButton(window, "Use artifact", &joyb_useartifact);
    AddButton(window, "Inventory left", &joyb_invleft);
    AddButton(window, "Inventory right", &joyb_invright);
    AddButton(window, "Fly up", &joyb_flyup);
    AddButton(window, "Fly down", &joyb_flydown);
    AddButton(window, "Fly center", &joyb_flycenter);
    SetSmallWindowActions(window);
}

// Builds the window from the current settings, which is why a selection closes and reopens it
// instead of changing it in place. The turn and forward widgets and the controller button are kept
// in the module's pointers for the selection code to use.
void OpenGamepadWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Gamepad/Joystick configuration");
    SetBindingWindowLayout(window);
    TUI_SetWindowHelpPage(window, kGamepadHelpPage);

    // Kept local, as the calibration after a selection covers only the forward and turn axes.
    axis_binding_widget_t *strafe =
        CreateAxisBindingWidget(&joystick_strafe_axis, &joystick_strafe_invert,
                                &joystick_strafe_dead_zone, AXIS_HORIZONTAL);
    turn_axis_widget = CreateAxisBindingWidget(&joystick_x_axis, &joystick_x_invert,
                                               &joystick_x_dead_zone, AXIS_HORIZONTAL);
    forward_axis_widget = CreateAxisBindingWidget(&joystick_y_axis, &joystick_y_invert,
                                                  &joystick_y_dead_zone, AXIS_VERTICAL);
    // Created without text; UpdateControllerLabel fills it in at the end, once the saved device
    // has been looked for.
    controller_button = TUI_CreateButton("");

    TUI_AppendWidgets(window, TUI_CreateLabel("Controller"), controller_button, TUI_TABLE_EOL,
                      TUI_CreateSeparator("Axes"), nullptr);
    AddAxisRow(window, "Forward/backward", forward_axis_widget);
    AddAxisRow(window, "Turn left/right", turn_axis_widget);
    AddAxisRow(window, "Strafe left/right", strafe);
    if (CurrentGameIn(kNotDoomGames)) {
        AddAxisRow(window, "Look up/down",
                   CreateAxisBindingWidget(&joystick_look_axis, &joystick_look_invert,
                                           &joystick_look_dead_zone, AXIS_VERTICAL));
    }

    // The swap button depends on use_gamepad being 1, because SwapSticks writes SDL's game
    // controller axis numbers, which mean nothing for a plain joystick.
    TUI_AppendWidgets(
        window,
        TUI_CreateConditional(
            &use_gamepad, 1,
            TUI_CreateButtonWithAction("Swap L and R sticks", SwapSticks, nullptr)),
        TUI_TABLE_EOL,
        TUI_CreateButtonWithAction("Analog settings", OpenAnalogSettingsWindow, nullptr),
        TUI_TABLE_EOL, TUI_CreateSeparator("Buttons"), nullptr);

    // Each pair of calls makes one row: Fire beside Strafe Left, Use beside Strafe Right. Without
    // the Run button the entries after it move up by half a row.
    AddButton(window, "Fire/Attack", &joyb_fire);
    AddButton(window, "Strafe Left", &joyb_strafeleft);
    AddButton(window, "Use", &joyb_use);
    AddButton(window, "Strafe Right", &joyb_straferight);
    AddButton(window, "Previous weapon", &joyb_prevweapon);
    AddButton(window, "Strafe", &joyb_strafe);
    AddButton(window, "Next weapon", &joyb_nextweapon);
    // Always run (joyb_speed 20 and above) has no button to show.
    if (joyb_speed < kAlwaysRunThreshold) {
        AddButton(window, "Run", &joyb_speed);
    }
    if (CurrentGameIn(kJumpGames)) {
        AddButton(window, "Jump", &joyb_jump);
    }
    AddButton(window, "Activate menu", &joyb_menu_activate);
    AddButton(window, "Toggle Automap", &joyb_toggle_automap);
    if (CurrentGameIn(kRavenGames)) {
        TUI_AppendWidgets(
            window,
            TUI_CreateButtonWithAction("More controls...", OpenExtraPadButtonsWindow, nullptr),
            TUI_TABLE_EOL, nullptr);
    }

    // The window goes along as user data so that EndControllerSelection can close and rebuild it.
    TUI_Connect(controller_button, "pressed", StartControllerSelection, window);
    TUI_Connect(window, "closed", ForgetWindowWidgets, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, CreateTestAction());

    // SDL knows the devices only while the subsystem runs, so it is started just for this lookup.
    // The search comes before the label, which reads the index the search may have corrected.
    StartJoystickSubsystem();
    FindSavedDevice();
    UpdateControllerLabel();
    StopJoystickSubsystem();
}

// ---------------------------------------------------------------- selection

void StartControllerSelection(tui_widget_t *, void *user_data) {
    // Opens every device and then waits, since the player picks a controller by pressing a button
    // on it. The choice itself is made in ControllerSelectionEvent and the cleanup in
    // EndControllerSelection.
    auto *configuration = static_cast<tui_window_t *>(user_data);
    StartJoystickSubsystem();
    bool any_open = false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // A device that fails to open is stored as null, not skipped, so that a position in the
        // list remains the device index.
        open_joysticks.push_back(SDL_JoystickOpen(i));
        any_open = any_open || open_joysticks.back() != nullptr;
    }

    // True both with no devices and with devices that all failed to open; in the second case the
    // list holds only nulls and is emptied.
    if (!any_open) {
        open_joysticks.clear();
        TUI_MessageBox(nullptr, "No gamepads or joysticks could be found.\n\n"
                                "Try configuring your controller from within\n"
                                "your OS first. Maybe you need to install\n"
                                "some drivers or otherwise configure it.");
        // With both modes off the label reads "None set", although the saved GUID is kept.
        use_joystick = 0;
        use_gamepad = 0;
        joystick_index = -1;
        UpdateControllerLabel();
        // Nothing is left to wait for, so the subsystem goes too.
        StopJoystickSubsystem();
        return;
    }

    // Button presses arrive as SDL events only while this is on; EndControllerSelection turns it
    // off again.
    SDL_JoystickEventState(SDL_ENABLE);
    selection_window = TUI_CreateWindow("Gamepad/Joystick calibration");
    TUI_AppendWidgets(selection_window, TUI_CreateStrut(0, 1),
                      TUI_CreateLabel("Center the D-pad or joystick,\nand press a button."),
                      TUI_CreateStrut(0, 1), nullptr);
    TUI_SetWindowAction(selection_window, TUI_WINDOW_LEFT, nullptr);
    // Aborting leaves the settings and bindings as they were, but still passes through
    // EndControllerSelection, so the configuration window is rebuilt all the same.
    TUI_SetWindowAction(selection_window, TUI_WINDOW_CENTER,
                        TUI_CreateAbortAction(selection_window));
    TUI_SetWindowAction(selection_window, TUI_WINDOW_RIGHT, nullptr);
    TUI_SetEventCallback(ControllerSelectionEvent, nullptr);
    TUI_Connect(selection_window, "closed", EndControllerSelection, configuration);
}

// Sees the SDL events while the prompt is open. It returns 0 for those it leaves to others and 1
// once a press has chosen a controller.
int ControllerSelectionEvent(SDL_Event *event, void *) {
    if (event->type != SDL_JOYBUTTONDOWN) {
        return 0;
    }
    int index = -1;
    // The event carries an instance ID, which is not a device index, so the open devices are
    // searched for it. A press from a device that isn't in the list is ignored.
    for (size_t i = 0; i < open_joysticks.size(); ++i) {
        if (open_joysticks[i] != nullptr &&
            SDL_JoystickInstanceID(open_joysticks[i]) == event->jbutton.which) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        return 0;
    }

    // A GUID of 16 bytes makes 32 hexadecimal digits, plus the terminator.
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof(guid));
    // GUID and index are saved together: the index finds the device quickly, and the GUID proves
    // that it is still the same model there or finds it elsewhere.
    joystick_guid = std::string(guid);
    joystick_index = index;

    // True when SDL has a mapping for the device. Its buttons and axes then have standard
    // meanings, so a preset can be chosen from the mapping without knowing the model.
    if (SDL_IsGameController(index)) {
        use_joystick = 1;
        use_gamepad = 1;
        gamepad_type = SDL_GameControllerTypeForIndex(index);
        ApplyPreset(preset_reset);
        const config_preset_t *preset = GamepadPresetFor(index);
        ApplyPreset(preset_reset);
        // Follows the reset, so whatever the preset doesn't name stays unbound. The one stick
        // preset binds 9 buttons, filling slots 0 to 8, and slots 9 to 16 keep their own numbers.
        ApplyPreset(preset);
    } else {
        use_joystick = 1;
        // Remembered beyond this event because the turn axis is calibrated later, from
        // ContinueWithTurnAxis, and is confirmed with the same button.
        selection_button = event->jbutton.button;
        use_gamepad = 0;
        gamepad_type = 0;
        // A listed model needs no calibration, as its preset already names the raw axes, hats or
        // button pairs.
        if (const known_controller_t *known = FindKnownController(index)) {
            ApplyPreset(preset_reset);
            ApplyPreset(known->preset);
        } else {
            // Closing rebuilds the configuration window in joystick mode;
            // the calibration runs on its widgets.
            TUI_CloseWindow(selection_window);
            // Forward is asked for first and turn follows through ContinueWithTurnAxis. No preset
            // or reset was applied on this path, so the buttons and the other axes keep their
            // earlier bindings.
            if (forward_axis_widget != nullptr) {
                StartAxisCalibration(forward_axis_widget, selection_button, ContinueWithTurnAxis);
            }
            return 1;
        }
    }
    // Closed only after all settings are stored, because the label and the rebuilt configuration
    // window read them.
    TUI_CloseWindow(selection_window);
    return 1;
}
