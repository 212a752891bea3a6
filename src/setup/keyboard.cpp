// The keyboard windows' settings. The windows and the key-binding widget
// join this module.
#include "setup/keyboard.h"

#include "config/m_config.h"

// Turns key presses into the game's control variables and lists those variables in three windows.
// Each key widget points straight at one variable, so a capture takes effect in memory at once,
// with no copy to apply later. A capture runs from StartKeyCapture through the prompt's
// KeyPromptListener, which stores the key and emits "set"; ClearDuplicateKeys then empties other
// variables of the same group that hold that key. The two longer windows are filled from static
// tables filtered by the current game, while the first is laid out by hand. It also ties its
// "Always run" box to the joystick variable joyb_speed.
int vanilla_keyboard_mapping = 1;

// The config code is given the variable's address, and the check box of the keyboard window edits
// that same variable, so a change there needs no copying back.
void BindKeyboardSettings() {
    M_BindInt("vanilla_keyboard_mapping", &vanilla_keyboard_mapping);
}
