// Tallowmere windows, window actions, the desktop and the main loop.
//
// A window is a one-column table with a frame, an optional title, an action
// bar of up to three key bindings (left, centre, right), an anchor position,
// optional raw key and mouse listeners and an optional help page. Open windows
// form a stack; only the top one gets input and is drawn active (blue; lower
// windows black). The desktop behind them is a blue shade with a grey title
// line (and an F1=Help hint) on row 0 and an empty grey line on row 24.
#pragma once

#include <optional>
#include <string>

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_screen.h"
#include "tallowmere/tui_table.h"

// Which part of the frame sits at the anchor row.
enum : int {
    TUI_VERT_TOP = 0,
    TUI_VERT_CENTER = 1,
    TUI_VERT_BOTTOM = 2,
};

// Action bar slots.
enum : int {
    TUI_WINDOW_LEFT = 0,
    TUI_WINDOW_CENTER = 1,
    TUI_WINDOW_RIGHT = 2,
};

struct tui_window_t;

// A labelled key binding in a window's action bar: " KEY=Label ". Its key
// (compared without letter case) or a left click emits "pressed". Key name in
// bright green (white under the mouse), "=" in bright cyan, label in white.
struct tui_window_action_t : tui_widget_t {
    std::string label;
    int key;
};

typedef int (*tui_window_key_listener_t)(tui_window_t *window, int key, void *user_data);
typedef int (*tui_window_mouse_listener_t)(tui_window_t *window, int column, int row, int button,
                                           void *user_data);
// A file dropped onto the program's window while this window is on top.
typedef void (*tui_window_drop_listener_t)(tui_window_t *window, const char *path, void *user_data);

struct tui_window_t : tui_table_t {
    std::optional<std::string> title; // none: no title rows
    int vert_align;                   // TUI_VERT_*; centre at creation
    int horiz_align;                  // TUI_HORIZ_*; centre at creation
    int anchor_x, anchor_y;           // anchor cell; (40, 12) at creation
    tui_window_action_t *actions[3];  // TUI_WINDOW_* slots, owned, or null
    tui_window_key_listener_t key_listener;
    void *key_listener_data;
    tui_window_mouse_listener_t mouse_listener;
    void *mouse_listener_data;
    int window_x, window_y, window_w, window_h; // frame, from the last layout
    const char *help_url;                       // caller's text, not copied, or null
    tui_window_drop_listener_t drop_listener;   // null: dropped files are ignored
    void *drop_listener_data;
    int types_text; // 1: its key listener takes typed characters (TUI_TypedKey)
};

// Windows. A new window is on top with focus, holds a caption-less
// separator row, "ESC=Close" on the left and "ENTER=Select" on the right.
tui_window_t *TUI_CreateWindow(const char *title);
// Emits "closed", leaves the stack and destroys the window with its widgets.
void TUI_CloseWindow(tui_window_t *window);
// Closes every open window, top first (before the toolkit shuts down).
void TUI_CloseAllWindows();
// Replaces (destroying) the action in a slot; null empties it.
void TUI_SetWindowAction(tui_window_t *window, int position, tui_window_action_t *action);
void TUI_SetWindowPosition(tui_window_t *window, int horiz_align, int vert_align, int x, int y);
void TUI_SetWindowKeyListener(tui_window_t *window, tui_window_key_listener_t listener,
                              void *user_data);
void TUI_SetWindowMouseListener(tui_window_t *window, tui_window_mouse_listener_t listener,
                                void *user_data);
void TUI_SetWindowDropListener(tui_window_t *window, tui_window_drop_listener_t listener,
                               void *user_data);
// A window whose key listener takes characters typed outside a text box
// (type to filter): while it is on top, TUI_TypedKey tells what a key press
// typed, with Shift and the keyboard layout.
void TUI_SetWindowTypesText(tui_window_t *window, int types_text);
// The page is kept, not copied. A page name ("setup-display") is opened under
// the help-site base address; a full address ("https://...") as it is.
void TUI_SetWindowHelpPage(tui_window_t *window, const char *help_url);

// A window with the formatted text, fitted to the screen as
// TUI_FitMessageText fits it, and only a centred "ESC=Close" action.
tui_window_t *TUI_MessageBox(const char *title, const char *message, ...) TUI_PRINTF_FORMAT(2, 3);
// The same for a text taken as it is (no format).
tui_window_t *TUI_MessageBoxText(const char *title, const std::string &text);

// The widest and tallest text a message box holds with its frame and shadow
// on the 80 x 25 screen.
constexpr unsigned int TUI_MESSAGE_BOX_TEXT_W = TUI_SCREEN_W - 8;
constexpr unsigned int TUI_MESSAGE_BOX_TEXT_H = TUI_SCREEN_H - 7;
// A message box's text: wrapped to TUI_MESSAGE_BOX_TEXT_W (TUI_WrapText),
// an ellipsis spelt "...", and past TUI_MESSAGE_BOX_TEXT_H lines the last
// line shown says how many more there were.
std::string TUI_FitMessageText(const std::string &text);

// Actions.
tui_window_action_t *TUI_CreateWindowAction(int key, const char *label);
tui_window_action_t *TUI_CreateCloseAction(tui_window_t *window);  // ESC=Close
tui_window_action_t *TUI_CreateAbortAction(tui_window_t *window);  // ESC=Abort
tui_window_action_t *TUI_CreateSelectAction(tui_window_t *window); // ENTER=Select

// Help pages.
constexpr const char *TUI_DEFAULT_HELP_BASE_URL = "https://quillvane.org/help/";
// The base address page names are opened under (copied); null restores the
// default.
void TUI_SetHelpBaseURL(const char *base_url);
const char *TUI_GetHelpBaseURL();
// The full address F1 opens for a window's help page ("" when it has none).
std::string TUI_GetHelpAddress(const tui_window_t *window);
// Who opens help addresses; the default hands them to the desktop's handler.
// Null restores the default.
typedef void (*tui_help_opener_t)(const char *address);
void TUI_SetHelpOpener(tui_help_opener_t opener);

// Desktop, stack and main loop.
void TUI_SetDesktopTitle(const char *title);
// Draws the desktop and every window, bottom first, and presents the screen.
void TUI_DrawDesktop();
tui_window_t *TUI_GetTopWindow();
// Number of open windows.
int TUI_WindowCount();

// One pass of the main loop without waiting: handle pending input, redraw
// the desktop, run a due periodic callback. Returns 0 once no window is
// open, else 1.
int TUI_RunMainLoopStep();
// Runs until no window is left.
void TUI_RunMainLoop();

// A callback the loop runs every period_ms milliseconds (it waits at most
// that long for input). Null removes it.
typedef void (*tui_periodic_callback_t)(void *user_data);
void TUI_SetPeriodicCallback(tui_periodic_callback_t callback, void *user_data, int period_ms);

// Called by a periodic callback that changed nothing on screen: a turn that
// read no input then skips drawing the desktop, so a callback that polls
// often costs little until it has something to show. Without the call every
// turn draws.
void TUI_PeriodicUnchanged();
