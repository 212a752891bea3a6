// The "Compatibility" window and its settings: the vanilla engine limits.
#pragma once

#include "tallowmere/tallowmere.h"

extern int vanilla_savegame_limit;
extern int vanilla_demo_limit;

// Binds both limits (every game).
void BindCompatibilitySettings();

// "Compatibility": a check box per limit. A "pressed" handler of the main
// menu.
void OpenCompatibilityWindow(tui_widget_t *widget, void *user_data);
