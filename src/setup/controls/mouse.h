// The mouse windows: "Mouse configuration" with "Additional mouse buttons"
// behind it, the mouse-button widget they use, and the mouse settings (the
// button bindings themselves are the mouseb_ control variables of
// config/m_controls.h).
#pragma once

#include "tallowmere/tallowmere.h"

extern int use_mouse;
extern int novert;
extern int grabmouse;
extern int mouse_sensitivity;
extern int mouse_threshold;
extern float mouse_acceleration;

// Binds the mouse settings (every game).
void BindMouseSettings();

// Mouse-button widget: the bound button's name in a 10-column field, white
// on the window's background (grey while selected, cyan under the mouse):
// "LEFT", "RIGHT", "MID", "WHEEL UP", "WHEEL DOWN", "BUTTON #n", or "(none)"
// for -1. Enter or a left click opens "Press the new mouse button...", which
// binds the next button pressed or wheel step anywhere (its own "Close"
// included) and emits "set" unless Shift was held as the capture began;
// Escape there keeps the binding. Backspace and Delete clear the binding.
struct mouse_binding_widget_t : tui_widget_t {
    int *button;         // bound button variable: 0 left .. 4 wheel down, -1 none
    int check_conflicts; // 0 while a capture started with Shift held
};

mouse_binding_widget_t *CreateMouseBindingWidget(int *variable);

// The "set" handler of every mouse-button widget, with the widget's variable
// as user_data: clears every other mouse binding holding the same button.
void ClearDuplicateMouseButtons(tui_widget_t *widget, void *user_data);

// "pressed" handlers of the main menu and the mouse window.
void OpenMouseWindow(tui_widget_t *widget, void *user_data);
void OpenExtraMouseWindow(tui_widget_t *widget, void *user_data);
