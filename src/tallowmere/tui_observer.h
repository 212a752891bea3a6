// Tallowmere notices: how the toolkit tells whoever listens what changed on
// screen (a window opened or closed, a widget gone, the desktop's title, a
// key nothing took, a turn of the main loop drawn). The screen, widget and
// window modules announce here and know nothing of who listens; speech is
// one listener. This module depends on no other part of the toolkit.
#pragma once

struct tui_widget_t;

enum tui_notice_kind_t : int {
    TUI_NOTICE_WINDOW_OPENED,    // widget: the new top window
    TUI_NOTICE_WINDOW_CLOSED,    // widget: the window, still whole, about to go
    TUI_NOTICE_WIDGET_DESTROYED, // widget: its address, never to be followed again
    TUI_NOTICE_DESKTOP_TITLE,    // text: the new title (null: none)
    TUI_NOTICE_KEY_UNHANDLED,    // key: the top window left it; an observer may take it
    TUI_NOTICE_TURN_ENDED,       // the main loop is about to draw what the turn changed
    TUI_NOTICE_SHUTDOWN,         // the toolkit shuts down
};

struct tui_notice_t {
    tui_notice_kind_t kind;
    tui_widget_t *widget = nullptr;
    const char *text = nullptr;
    int key = 0;
};

// Returns 1 when it took the notice (a key it handled), else 0.
typedef int (*tui_observer_t)(const tui_notice_t *notice, void *user_data);

// Adds the observer (once per pair of function and data); observers hear
// notices in the order they were added.
void TUI_AddObserver(tui_observer_t observer, void *user_data);
void TUI_RemoveObserver(tui_observer_t observer, void *user_data);

// Tells every observer, in order, until one takes it. Returns 1 when one did.
int TUI_Notify(const tui_notice_t &notice);
