// Tallowmere widget core: the common widget header, the per-kind operation
// table and its dispatchers, named signals, focus, alignment, hover detection,
// the shared background rule and destruction.
//
// A widget kind is a record whose first member is a tui_widget_t, plus a
// `static const tui_widget_class_t` table of operations; absent optional slots
// are nullptr and the dispatchers supply the default.
//
// Record memory: constructors obtain the record with malloc/calloc (or
// TUI_AllocWidget below), call TUI_InitWidget, then fill their own fields.
// TUI_DestroyWidget calls the kind's destroy operation, releases the signal
// table and free()s the record. A kind with non-trivial C++ members
// (std::string, std::vector) creates its record with TUI_AllocWidget and ends
// their lifetime in its destroy operation with TUI_DestroyWidgetMembers.
#pragma once

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "tallowmere/tui_input.h"

struct tui_widget_t;
struct tui_widget_class_t;
struct tui_signal_table_t;

// Horizontal alignment inside a table cell (also used by windows).
enum : int {
    TUI_HORIZ_LEFT = 0,
    TUI_HORIZ_CENTER = 1,
    TUI_HORIZ_RIGHT = 2,
};

typedef int (*tui_widget_selectable_t)(tui_widget_t *widget);
typedef void (*tui_widget_size_calc_t)(tui_widget_t *widget);
typedef void (*tui_widget_draw_t)(tui_widget_t *widget);
typedef int (*tui_widget_keypress_t)(tui_widget_t *widget, int key);
typedef void (*tui_widget_destroy_t)(tui_widget_t *widget);
typedef void (*tui_widget_mousepress_t)(tui_widget_t *widget, int column, int row, int button);
typedef void (*tui_widget_layout_t)(tui_widget_t *widget);
typedef void (*tui_widget_focus_t)(tui_widget_t *widget, int focused);

// What the last key of a box's edit did, for the ear: a move says where the
// cursor is, a change what it typed or erased.
enum tui_edit_news_t : int {
    TUI_EDIT_NEWS_NONE,
    TUI_EDIT_NEWS_TYPED,   // text: the character typed
    TUI_EDIT_NEWS_ERASED,  // text: the character erased
    TUI_EDIT_NEWS_MOVED,   // text: the character now under the cursor
    TUI_EDIT_NEWS_START,   // the cursor is (or stayed) before the first character
    TUI_EDIT_NEWS_END,     // the cursor is (or stayed) after the last character
    TUI_EDIT_NEWS_FULL,    // a character not taken: the box holds all it can
    TUI_EDIT_NEWS_CLEARED, // the whole text erased at once
};

// What a widget says of itself when it is spoken (tui_speech.h builds the
// words from it): the texts its drawing shows, never a second description.
struct tui_widget_description_t {
    std::string label;             // its own text ("Full screen"); empty when it shows none
    std::string kind;              // what it is: "button", "check box", "key", "list"...
    std::string value;             // what it holds: "checked", "W"; empty when nothing
    const int *variable = nullptr; // the int it chooses with, when it has one
    bool editing = false;          // a box with an edit open
    bool full = false;             // ... holding as many characters as it takes
    tui_edit_news_t edit_news = TUI_EDIT_NEWS_NONE; // what the box's last key did
    std::string edit_text;                          // ... the character it concerns
    unsigned long edit_serial = 0;                  // counts those keys: a new number is news
};
typedef void (*tui_widget_describe_t)(tui_widget_t *widget, tui_widget_description_t *out);

// Signal callbacks receive the emitting widget and the connection's data.
typedef void (*tui_signal_callback_t)(tui_widget_t *widget, void *user_data);

// Operations of a widget kind, in slot order.
struct tui_widget_class_t {
    tui_widget_selectable_t selectable;    // 0: absent means not selectable
    tui_widget_size_calc_t calculate_size; // 1: sets w and h; required
    tui_widget_draw_t draw;                // 2: draws at the cursor; required
    tui_widget_keypress_t key_press;       // 3: returns 1 when handled
    tui_widget_destroy_t destroy;          // 4: frees kind storage and owned children; required
    tui_widget_mousepress_t mouse_press;   // 5: (column, row, mouse code)
    tui_widget_layout_t layout;            // 6: places children after x, y, w, h are set
    tui_widget_focus_t focus_change;       // 7: reacts to gaining or losing focus
    tui_widget_describe_t describe;        // 8: its words; absent says nothing of itself
};

// The common header of every widget.
struct tui_widget_t {
    const tui_widget_class_t *widget_class; // the kind's operations; never changes
    tui_signal_table_t *signals;            // connections, shared with running emissions
    int visible;                            // 1 at creation; tables skip 0 when selecting
    int align;                              // TUI_HORIZ_*; 0 at creation
    int focused;                            // 1 while on the top window's focus path
    int x, y;                               // top-left cell, set by the parent's layout
    int w, h;                               // size in cells
    tui_widget_t *parent;                   // containing table, window or wrapper
};

// The shared selectable operations: always 1 (interactive kinds), always 0.
int TUI_AlwaysSelectable(tui_widget_t *widget);
int TUI_NeverSelectable(tui_widget_t *widget);

// Fills the header of a freshly allocated record: class, a new empty signal
// table, visible 1, align 0, focused 0, parent null, position and size 0.
void TUI_InitWidget(tui_widget_t *widget, const tui_widget_class_t *widget_class);

// Appends a connection; the name is copied. Repeated names all stay.
void TUI_Connect(tui_widget_t *widget, const char *signal_name, tui_signal_callback_t callback,
                 void *user_data);

// Calls, in connection order, every connection whose name matches exactly.
// A callback may destroy the widget: the remaining connections still run.
void TUI_EmitSignal(tui_widget_t *widget, const char *signal_name);

// Destroy operation, signal table release, free of the record. Null is ignored.
void TUI_DestroyWidget(tui_widget_t *widget);

// Dispatchers.
void TUI_CalcWidgetSize(tui_widget_t *widget);
void TUI_DrawWidget(tui_widget_t *widget); // saves/restores colours, cursor to (x, y)
int TUI_WidgetKeyPress(tui_widget_t *widget, int key);
void TUI_WidgetMousePress(tui_widget_t *widget, int column, int row, int button);
void TUI_LayoutWidget(tui_widget_t *widget);
int TUI_SelectableWidget(tui_widget_t *widget);
// The kind's description; empty fields when the kind has none.
tui_widget_description_t TUI_DescribeWidgetKind(tui_widget_t *widget);

// Stores the flag and calls the focus-change operation, only when it changes.
void TUI_SetWidgetFocus(tui_widget_t *widget, int focused);
void TUI_SetWidgetAlign(tui_widget_t *widget, int align);

// The root of the widgets that take input: the top window, set by the
// window module as its stack changes (null: none open).
void TUI_SetInputRoot(tui_widget_t *root);

// 1 when the widget belongs to the input root and the mouse cell lies inside
// its rectangle.
int TUI_HoveringOverWidget(tui_widget_t *widget);

// Background rule of interactive widgets: focused grey (7), else hovering
// cyan (3), else the current background; blink off when changed.
void TUI_SetWidgetBG(tui_widget_t *widget);

// Key press and mouse press operations of kinds that do one thing when used:
// Enter (and Space, for kinds that toggle or choose) or a left click runs
// Activate(widget). The key is handled only when it activates.
template <void (*Activate)(tui_widget_t *), bool kSpaceToo = false>
int TUI_ActivatingKeyPress(tui_widget_t *widget, int key) {
    if (key == TUI_KEY_ENTER || (kSpaceToo && key == TUI_KEY_SPACE)) {
        Activate(widget);
        return 1;
    }
    return 0;
}

template <void (*Activate)(tui_widget_t *)>
void TUI_ActivatingMousePress(tui_widget_t *widget, int, int, int button) {
    if (button == TUI_MOUSE_LEFT) {
        Activate(widget);
    }
}

// The header of a kind record, whether the kind derives from tui_widget_t or
// holds it as its first member. Either way the header sits at the record's
// start, which is what lets TUI_DestroyWidget free() the record.
template <typename T> tui_widget_t *TUI_WidgetHeader(T *record) {
    if constexpr (std::is_base_of_v<tui_widget_t, T>) {
        return static_cast<tui_widget_t *>(record);
    } else {
        return reinterpret_cast<tui_widget_t *>(record);
    }
}

// Record allocation for kinds with C++ members: zeroed memory, the members
// constructed, the header initialised. Free it only through TUI_DestroyWidget.
template <typename T> T *TUI_AllocWidget(const tui_widget_class_t *widget_class) {
    void *memory = std::calloc(1, sizeof(T));
    if (memory == nullptr) {
        return nullptr;
    }
    T *record = new (memory) T();
    TUI_InitWidget(TUI_WidgetHeader(record), widget_class);
    return record;
}

// For a destroy operation of a TUI_AllocWidget record: runs T's destructor
// (std::string and friends) but leaves the memory to TUI_DestroyWidget.
template <typename T> void TUI_DestroyWidgetMembers(tui_widget_t *widget) {
    if constexpr (std::is_base_of_v<tui_widget_t, T>) {
        std::destroy_at(static_cast<T *>(widget));
    } else {
        std::destroy_at(reinterpret_cast<T *>(widget));
    }
}
