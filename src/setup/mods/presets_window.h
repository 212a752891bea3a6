// "Play with mods...": the current game's mod presets in a list (new,
// rename, duplicate, delete, launch) and the editor of one preset (its IWAD,
// its files in load order, its options and parameters). The rules are the
// model's (presets.h); these windows show it and forward the keys.
#pragma once

#include "tallowmere/tallowmere.h"

// The list window, opened from the main menu; the last launched preset is
// selected.
void OpenPresetsWindow(tui_widget_t *widget, void *user_data);
