// The keyboard windows: "Keyboard configuration" with "Extra keyboard
// controls" and "Other keys" behind it, the key-binding widget they are made
// of, and the keyboard setting of their own (the key bindings themselves are
// the control variables of config/m_controls.h).
#pragma once

#include "tallowmere/tallowmere.h"

extern int vanilla_keyboard_mapping;

// Binds vanilla_keyboard_mapping (every game).
void BindKeyboardSettings();

// Key-binding widget: the bound key's name in an 8-column field, white on
// the window's background (grey while selected, cyan under the mouse), or
// "(none)" for key 0. Enter or a left click opens "Press the new key...",
// which takes the next key by its physical position (raw input) and emits
// "set" unless Shift was held as the capture began; Escape there keeps the
// binding. Backspace and Delete clear the binding (no "set").
struct key_binding_widget_t : tui_widget_t {
    int *key;            // bound key code variable, 0 = none
    int check_conflicts; // 0 while a capture started with Shift held
};

key_binding_widget_t *CreateKeyBindingWidget(int *variable);

// The "set" handler of every key widget, with the widget's variable as
// user_data: clears the other keys of its group holding the same key.
void ClearDuplicateKeys(tui_widget_t *widget, void *user_data);

// "pressed" handlers of the main menu and the keyboard window.
void OpenKeyboardWindow(tui_widget_t *widget, void *user_data);
void OpenExtraKeysWindow(tui_widget_t *widget, void *user_data);
void OpenOtherKeysWindow(tui_widget_t *widget, void *user_data);
