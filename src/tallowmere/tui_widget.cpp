// The widget header, dispatch through the kind's operation table, signals,
// focus, hover detection and destruction.
#include "tallowmere/tui_widget.h"

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_observer.h"

#include <string>
#include <vector>

// Runs widgets of differing kinds through one shared header: a dispatcher looks up a function
// pointer in the widget's class table and falls back to a fixed result when the slot is null.
// TUI_InitWidget must run first, since it stores the class and allocates the signal table that the
// rest reads. That table lives outside the widget and is reference-counted. The input root ties
// drawing to the mouse, because only widgets whose parent chain reaches it can show the hover
// background.
struct tui_signal_connection_t {
    std::string name;
    tui_signal_callback_t callback;
    void *user_data;
};

// Shared by the widget and every emission in progress, so a callback may
// destroy the widget while the remaining connections still run.
struct tui_signal_table_t {
    int references = 1;
    std::vector<tui_signal_connection_t> connections;
};

namespace {

// The top window, as the window module last set it.
tui_widget_t *input_root = nullptr;

// Drops one reference and deletes the table at zero. An idle table holds 1, an emission makes it
// 2, destroying the widget meanwhile leaves 1, and the end of the emission reaches 0.
void ReleaseSignals(tui_signal_table_t *signals) {
    if (signals != nullptr && --signals->references == 0) {
        delete signals;
    }
}

} // namespace

int TUI_AlwaysSelectable(tui_widget_t *) {
    return 1;
}

int TUI_NeverSelectable(tui_widget_t *) {
    return 0;
}

void TUI_InitWidget(tui_widget_t *widget, const tui_widget_class_t *widget_class) {
    widget->widget_class = widget_class;
    widget->signals = new tui_signal_table_t;
    widget->visible = 1;
    widget->align = TUI_HORIZ_LEFT;
    widget->focused = 0;
    widget->x = 0;
    widget->y = 0;
    widget->w = 0;
    widget->h = 0;
    widget->parent = nullptr;
}

void TUI_Connect(tui_widget_t *widget, const char *signal_name, tui_signal_callback_t callback,
                 void *user_data) {
    if (widget == nullptr || signal_name == nullptr) {
        return;
    }
    widget->signals->connections.push_back({signal_name, callback, user_data});
}

void TUI_EmitSignal(tui_widget_t *widget, const char *signal_name) {
    if (widget == nullptr || signal_name == nullptr) {
        return;
    }
    // Kept in a local with its own reference, so the loop and the release below do not look up the
    // table through a widget that a callback has freed.
    tui_signal_table_t *signals = widget->signals;
    ++signals->references;
    // Count and entries re-read every step: handlers connected during the
    // emission run in it too.
    for (size_t i = 0; i < signals->connections.size(); ++i) {
        const tui_signal_connection_t &connection = signals->connections[i];
        if (connection.name == signal_name && connection.callback != nullptr) {
            // Copied before the call: a callback that connects can make the vector reallocate,
            // which leaves the connection reference dangling.
            tui_signal_callback_t callback = connection.callback;
            void *user_data = connection.user_data;
            callback(widget, user_data);
        }
    }
    ReleaseSignals(signals);
}

void TUI_DestroyWidget(tui_widget_t *widget) {
    if (widget == nullptr) {
        return;
    }
    // Read before the destroy operation, which may end the record's members.
    tui_signal_table_t *signals = widget->signals;
    const tui_widget_class_t *widget_class = widget->widget_class;
    if (widget_class->destroy != nullptr) {
        widget_class->destroy(widget);
    }
    ReleaseSignals(signals);
    // By now the kind's members may have ended, so the pointer serves observers as an identity.
    // Freeing last keeps the address from being reused while TUI_Notify runs.
    TUI_Notify({TUI_NOTICE_WIDGET_DESTROYED, widget});
    std::free(widget);
}

void TUI_CalcWidgetSize(tui_widget_t *widget) {
    if (widget->widget_class->calculate_size != nullptr) {
        widget->widget_class->calculate_size(widget);
    }
}

void TUI_DrawWidget(tui_widget_t *widget) {
    // Saved in a local, so nested draws each restore their own colours and a draw operation may
    // set colours without undoing them.
    tui_saved_colors_t colors;
    TUI_SaveColors(&colors);
    TUI_GotoXY(widget->x, widget->y);
    if (widget->widget_class->draw != nullptr) {
        widget->widget_class->draw(widget);
    }
    TUI_RestoreColors(&colors);
}

int TUI_WidgetKeyPress(tui_widget_t *widget, int key) {
    if (widget->widget_class->key_press == nullptr) {
        return 0;
    }
    return widget->widget_class->key_press(widget, key);
}

void TUI_WidgetMousePress(tui_widget_t *widget, int column, int row, int button) {
    if (widget->widget_class->mouse_press != nullptr) {
        widget->widget_class->mouse_press(widget, column, row, button);
    }
}

void TUI_LayoutWidget(tui_widget_t *widget) {
    if (widget->widget_class->layout != nullptr) {
        widget->widget_class->layout(widget);
    }
}

int TUI_SelectableWidget(tui_widget_t *widget) {
    if (widget->widget_class->selectable == nullptr) {
        return 0;
    }
    return widget->widget_class->selectable(widget);
}

tui_widget_description_t TUI_DescribeWidgetKind(tui_widget_t *widget) {
    tui_widget_description_t description;
    if (widget != nullptr && widget->widget_class->describe != nullptr) {
        widget->widget_class->describe(widget, &description);
    }
    return description;
}

void TUI_SetWidgetFocus(tui_widget_t *widget, int focused) {
    if (widget == nullptr || widget->focused == focused) {
        return;
    }
    // Stored first, so the operation finds the header already up to date.
    widget->focused = focused;
    if (widget->widget_class->focus_change != nullptr) {
        widget->widget_class->focus_change(widget, focused);
    }
}

void TUI_SetWidgetAlign(tui_widget_t *widget, int align) {
    widget->align = align;
}

void TUI_SetInputRoot(tui_widget_t *root) {
    input_root = root;
}

int TUI_HoveringOverWidget(tui_widget_t *widget) {
    tui_widget_t *top = input_root;
    if (top == nullptr || widget == nullptr) {
        return 0;
    }
    bool in_top_window = false;
    // A widget in another window, or one not yet attached, does not count as hovered even with the
    // mouse inside its rectangle.
    for (tui_widget_t *w = widget; w != nullptr; w = w->parent) {
        if (w == top) {
            in_top_window = true;
            break;
        }
    }
    if (!in_top_window) {
        return 0;
    }
    int column = 0;
    int row = 0;
    TUI_GetMousePosition(&column, &row);
    // Right and bottom edges are exclusive: x 5 and w 3 cover columns 5, 6 and 7, and a size of 0
    // never matches.
    return column >= widget->x && column < widget->x + widget->w && row >= widget->y &&
           row < widget->y + widget->h;
}

void TUI_SetWidgetBG(tui_widget_t *widget) {
    // Nothing is restored here; TUI_DrawWidget puts the colours back after the draw operation.
    if (widget->focused) {
        TUI_BGColor(TUI_COLOR_GREY, 0);
    } else if (TUI_HoveringOverWidget(widget)) {
        TUI_BGColor(TUI_COLOR_CYAN, 0);
    }
}
