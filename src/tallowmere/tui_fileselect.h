// Tallowmere file selector: edits a path held in a string variable. It is
// "≡ " followed by a text input box of the remaining width (room for 1,024
// characters): Enter edits the path as text, and F4 or a click on the "≡"
// opens the desktop's own chooser with the prompt as its title and the
// extensions as its filter (a folder chooser for TUI_DIRECTORY), starting in
// the folder of the current path. While the chooser is open a small window
// says so; Escape there stops waiting. Emits "changed" when an edit or a
// choice is stored.
#pragma once

#include <string>
#include <vector>

#include "platform/platform_filechooser.h"
#include "tallowmere/tui_inputbox.h"

struct tui_window_t;
struct tui_window_action_t;

// Passed as the extensions to ask for a directory instead of a file.
extern const char *TUI_DIRECTORY[];

struct tui_fileselector_t;

// Receives what the chooser gave, in its order, instead of the selector
// storing the first path itself: the paths it may use, and the items that
// were refused, which the handler names to the user (TUI_ShowRefusedFiles).
typedef void (*tui_fileselector_chosen_t)(tui_fileselector_t *selector,
                                          const std::vector<std::string> &paths,
                                          const std::vector<plat_chooser_refusal_t> &refused,
                                          void *user_data);

struct tui_fileselector_t : tui_widget_t {
    tui_inputbox_t *inputbox;         // owned; its parent is the selector
    int size;                         // total width in cells
    const char *prompt;               // caller's text, not copied
    const char **extensions;          // caller's null-terminated list, not copied
    tui_fileselector_chosen_t chosen; // null: the first chosen path is stored
    void *chosen_data;
    int multiple; // 1: the chooser lets several files be chosen at once
};

tui_fileselector_t *TUI_CreateFileSelector(tui_string_t *variable, int size, const char *prompt,
                                           const char **extensions);

// Hands the chooser's paths to `chosen`; with `multiple` the chooser lets
// the user pick several files.
void TUI_SetFileSelectorChosenHandler(tui_fileselector_t *selector,
                                      tui_fileselector_chosen_t chosen, void *user_data,
                                      int multiple);

// Stores the path as a finished edit would, emitting "changed".
void TUI_SetFileSelectorPath(tui_fileselector_t *selector, const std::string &path);

// Opens the desktop's chooser for the selector (what F4 does).
void TUI_BrowseFileSelector(tui_fileselector_t *selector);

// "F4=Browse" for windows that hold file selectors: opens the chooser of the
// selected one (a selector takes F4 itself; the action serves clicks).
tui_window_action_t *TUI_CreateBrowseAction(tui_window_t *window);

// A box titled `title` that names each refused item with its reason.
void TUI_ShowRefusedFiles(const char *title, const std::vector<plat_chooser_refusal_t> &refused);

// The window that says the chooser is open, or null when none is.
tui_window_t *TUI_GetBrowseWaitWindow();
