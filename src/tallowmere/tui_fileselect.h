// Tallowmere file selector: edits a path held in a string variable. The
// prompt and extensions are kept for a native chooser; on this platform none
// is offered, so it is "≡ " followed by a text input box of the remaining
// width (room for 1,024 characters). Emits "changed" when an edit is stored.
#pragma once

#include "tallowmere/tui_inputbox.h"

// Passed as the extensions to ask for a directory instead of a file.
extern const char *TUI_DIRECTORY[];

struct tui_fileselector_t : tui_widget_t {
    tui_inputbox_t *inputbox; // owned; its parent is the selector
    int size;                 // total width in cells
    const char *prompt;       // caller's text, not copied
    const char **extensions;  // caller's null-terminated list, not copied
};

tui_fileselector_t *TUI_CreateFileSelector(tui_string_t *variable, int size, const char *prompt,
                                           const char **extensions);
