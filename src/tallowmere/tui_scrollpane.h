// Tallowmere scroll pane: a viewport onto one (usually larger) child with
// scroll bars on the right and bottom edges when needed. Scrolls with the
// arrows, Page Up/Down, the wheel and clicks on the bars, and keeps the
// selected widget of a child table in view.
#pragma once

#include "tallowmere/tui_widget.h"

struct tui_scrollpane_t : tui_widget_t {
    int viewport_w, viewport_h; // requested, or the child's with the expand flag
    int x_offset, y_offset;     // child columns/rows left of/above the view
    int expand_w, expand_h;     // 1: the viewport takes the child's width/height
    tui_widget_t *child;        // owned; its parent is the pane
};

// A width or height of 0 or less makes the viewport as large as the child in
// that direction.
tui_scrollpane_t *TUI_CreateScrollPane(int width, int height, tui_widget_t *child);
bool TUI_IsScrollPane(const tui_widget_t *widget);
