// Tallowmere drop-down list: shows the label chosen by an int index; Enter
// or a left click opens a pop-up window of buttons placed so that the current
// label lies over the list. Choosing stores the index and emits "changed"
// (also for the label already chosen); Escape or a click outside closes the
// pop-up unchanged.
#pragma once

#include "tallowmere/tui_widget.h"

struct tui_dropdown_t : tui_widget_t {
    int *variable;       // selected index, caller's
    const char **values; // caller's labels, not copied; must outlive the list
    int num_values;
};

tui_dropdown_t *TUI_CreateDropdownList(int *variable, const char **values, int num_values);
