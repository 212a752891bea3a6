// Scroll pane: a clipped viewport onto one child, with scroll bars, keys,
// wheel and bar clicks, keeping a child table's selection in view.
#include "tallowmere/tui_scrollpane.h"

#include <algorithm>

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_table.h"

namespace {

constexpr int kWheelStep = 3;

bool TUI_ChildWider(const tui_scrollpane_t *pane) {
    return pane->child->w > pane->viewport_w;
}

bool TUI_ChildTaller(const tui_scrollpane_t *pane) {
    return pane->child->h > pane->viewport_h;
}

int TUI_RangeX(const tui_scrollpane_t *pane) {
    return pane->child->w - pane->viewport_w;
}

int TUI_RangeY(const tui_scrollpane_t *pane) {
    return pane->child->h - pane->viewport_h;
}

void TUI_ScrollPaneSize(tui_widget_t *widget) {
    auto *pane = static_cast<tui_scrollpane_t *>(widget);
    TUI_CalcWidgetSize(pane->child);
    if (pane->expand_w) {
        pane->viewport_w = pane->child->w;
    }
    if (pane->expand_h) {
        pane->viewport_h = pane->child->h;
    }
    pane->w = pane->viewport_w + (TUI_ChildTaller(pane) ? 1 : 0);
    pane->h = pane->viewport_h + (TUI_ChildWider(pane) ? 1 : 0);
    pane->child->w = std::max(pane->child->w, pane->viewport_w);
    pane->child->h = std::max(pane->child->h, pane->viewport_h);
}

void TUI_ClampOffsets(tui_scrollpane_t *pane) {
    if (!TUI_ChildWider(pane)) {
        pane->x_offset = 0;
    }
    if (!TUI_ChildTaller(pane)) {
        pane->y_offset = 0;
    }
    pane->x_offset = std::clamp(pane->x_offset, 0, std::max(TUI_RangeX(pane), 0));
    pane->y_offset = std::clamp(pane->y_offset, 0, std::max(TUI_RangeY(pane), 0));
}

// The table's layout gives the child its size again: the pane's table first
// takes its natural size, then the viewport's when larger.
void TUI_ScrollPaneLayout(tui_widget_t *widget) {
    auto *pane = static_cast<tui_scrollpane_t *>(widget);
    TUI_ClampOffsets(pane);
    pane->child->x = pane->x - pane->x_offset;
    pane->child->y = pane->y - pane->y_offset;
    TUI_LayoutWidget(pane->child);
}

void TUI_ScrollPaneDraw(tui_widget_t *widget) {
    auto *pane = static_cast<tui_scrollpane_t *>(widget);
    if (TUI_ChildWider(pane)) {
        TUI_DrawHorizScrollbar(pane->x, pane->y + pane->viewport_h, pane->viewport_w,
                               pane->x_offset, TUI_RangeX(pane));
    }
    if (TUI_ChildTaller(pane)) {
        TUI_DrawVertScrollbar(pane->x + pane->viewport_w, pane->y, pane->viewport_h, pane->y_offset,
                              TUI_RangeY(pane));
    }
    TUI_PushClipArea(pane->x, pane->x + pane->viewport_w, pane->y, pane->y + pane->viewport_h);
    TUI_DrawWidget(pane->child);
    TUI_PopClipArea();
}

int TUI_ScrollPaneSelectable(tui_widget_t *widget) {
    auto *pane = static_cast<tui_scrollpane_t *>(widget);
    // Sizes from the last calculation decide; a pane that overflows can
    // always be scrolled.
    if (TUI_ChildWider(pane) || TUI_ChildTaller(pane)) {
        return 1;
    }
    return TUI_SelectableWidget(pane->child);
}

void TUI_ScrollPaneFocusChange(tui_widget_t *widget, int focused) {
    TUI_SetWidgetFocus(static_cast<tui_scrollpane_t *>(widget)->child, focused);
}

void TUI_ScrollPaneDestroy(tui_widget_t *widget) {
    TUI_DestroyWidget(static_cast<tui_scrollpane_t *>(widget)->child);
}

bool TUI_IsNavigationKey(int key) {
    return key == TUI_KEY_TAB || (key >= TUI_KEY_LEFT && key <= TUI_KEY_DOWN) ||
           key == TUI_KEY_PGUP || key == TUI_KEY_PGDN;
}

// Moves the offsets so that the selected widget (positions of the last
// layout) lies inside the viewport; the next layout clamps them.
// Only a widget the user can select counts: a table without one still
// "selects" its first column strut, and following that would pull the view
// back to the top after every scroll step.
void TUI_ShowSelection(tui_scrollpane_t *pane, tui_table_t *table) {
    tui_widget_t *selected = TUI_GetSelectedWidget(table);
    if (selected == nullptr || !selected->visible || !TUI_SelectableWidget(selected)) {
        return;
    }
    if (selected->y <= pane->y) {
        pane->y_offset -= pane->y - selected->y;
    } else if (selected->y + selected->h > pane->y + pane->viewport_h) {
        pane->y_offset += selected->y + selected->h - (pane->y + pane->viewport_h);
    }
    if (selected->x <= pane->x) {
        pane->x_offset -= pane->x - selected->x;
    } else if (selected->x + selected->w > pane->x + pane->viewport_w) {
        pane->x_offset += selected->x + selected->w - (pane->x + pane->viewport_w);
    }
}

int TUI_ScrollPaneKeyPress(tui_widget_t *widget, int key) {
    auto *pane = static_cast<tui_scrollpane_t *>(widget);
    int handled = TUI_WidgetKeyPress(pane->child, key);

    if (TUI_IsNavigationKey(key) && TUI_IsTable(pane->child)) {
        auto *table = static_cast<tui_table_t *>(pane->child);
        if (key == TUI_KEY_PGUP && TUI_PageSelection(table, 1 - pane->viewport_h)) {
            handled = 1;
        } else if (key == TUI_KEY_PGDN && TUI_PageSelection(table, pane->viewport_h - 1)) {
            handled = 1;
        }
        TUI_ShowSelection(pane, table);
    }
    if (handled) {
        return 1;
    }

    switch (key) {
    case TUI_KEY_LEFT:
        if (pane->x_offset > 0) {
            --pane->x_offset;
            return 1;
        }
        break;
    case TUI_KEY_UP:
        if (pane->y_offset > 0) {
            --pane->y_offset;
            return 1;
        }
        break;
    case TUI_KEY_RIGHT:
        if (pane->x_offset < TUI_RangeX(pane)) {
            ++pane->x_offset;
            return 1;
        }
        break;
    case TUI_KEY_DOWN:
        if (pane->y_offset < TUI_RangeY(pane)) {
            ++pane->y_offset;
            return 1;
        }
        break;
    case TUI_KEY_PGUP:
        if (pane->y_offset > 0) {
            pane->y_offset = std::max(pane->y_offset - pane->viewport_h, 0);
            return 1;
        }
        break;
    case TUI_KEY_PGDN:
        if (pane->y_offset < TUI_RangeY(pane)) {
            pane->y_offset = std::min(pane->y_offset + pane->viewport_h, TUI_RangeY(pane));
            return 1;
        }
        break;
    default:
        break;
    }
    return 0;
}

// The offset a click on a bar's track points at (the quotient rounded up).
int TUI_TrackOffset(int cell, int range, int length) {
    if (length <= 3) {
        return 0;
    }
    return ((cell - 1) * range + length - 4) / (length - 3);
}

// A click at cell along a bar of length cells: the arrows step by one, the
// track jumps to the offset the click points at. The next layout clamps.
void TUI_ClickScrollbar(int cell, int length, int range, int *offset) {
    if (cell == 0) {
        --*offset;
    } else if (cell == length - 1) {
        ++*offset;
    } else {
        *offset = TUI_TrackOffset(cell, range, length);
    }
}

void TUI_ScrollPaneMousePress(tui_widget_t *widget, int column, int row, int button) {
    auto *pane = static_cast<tui_scrollpane_t *>(widget);
    if (button == TUI_MOUSE_SCROLLUP || button == TUI_MOUSE_SCROLLDOWN) {
        int amount = button == TUI_MOUSE_SCROLLUP ? -kWheelStep : kWheelStep;
        if (TUI_ChildTaller(pane)) {
            pane->y_offset += amount;
        } else if (TUI_ChildWider(pane)) {
            pane->x_offset += amount;
        }
        return; // the next layout clamps
    }

    int rx = column - pane->x;
    int ry = row - pane->y;
    if (TUI_ChildWider(pane) && ry == pane->viewport_h) {
        TUI_ClickScrollbar(rx, pane->viewport_w, TUI_RangeX(pane), &pane->x_offset);
    } else if (TUI_ChildTaller(pane) && rx == pane->viewport_w) {
        TUI_ClickScrollbar(ry, pane->viewport_h, TUI_RangeY(pane), &pane->y_offset);
    } else {
        TUI_WidgetMousePress(pane->child, column, row, button);
    }
}

const tui_widget_class_t tui_scrollpane_class = {
    TUI_ScrollPaneSelectable, TUI_ScrollPaneSize,        TUI_ScrollPaneDraw,
    TUI_ScrollPaneKeyPress,   TUI_ScrollPaneDestroy,     TUI_ScrollPaneMousePress,
    TUI_ScrollPaneLayout,     TUI_ScrollPaneFocusChange, nullptr,
};

} // namespace

bool TUI_IsScrollPane(const tui_widget_t *widget) {
    return widget != nullptr && widget->widget_class == &tui_scrollpane_class;
}

tui_scrollpane_t *TUI_CreateScrollPane(int width, int height, tui_widget_t *child) {
    auto *pane = TUI_AllocWidget<tui_scrollpane_t>(&tui_scrollpane_class);
    pane->viewport_w = width;
    pane->viewport_h = height;
    pane->expand_w = width <= 0;
    pane->expand_h = height <= 0;
    pane->child = child;
    child->parent = pane;
    return pane;
}
