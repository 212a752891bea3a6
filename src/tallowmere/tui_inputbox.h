// Tallowmere editable value widgets: the text input box (a string
// variable), the integer input box (an int) and the spin controls (an int or
// a float with a range and a step).
//
// A box shows its variable; Enter or a click starts an edit in a private
// buffer (text-input mode, so any typed character arrives), Enter stores it
// and emits "changed", Escape abandons it, losing focus stores it. Editing
// shows the text on black with a blinking cursor: "_" after the text, the
// character itself in grey on a character. Left, Right, Home and End move
// it; typing inserts at it, Backspace erases before it and Delete at it;
// Ctrl+Backspace erases the whole text. A text wider than the box scrolls
// to keep the cursor in view (« and » mark text beyond either edge).
#pragma once

#include <optional>
#include <string>

#include "tallowmere/tui_widget.h"

// A text variable: no text (nullopt) and empty text are different.
using tui_string_t = std::optional<std::string>;

// One record for both input box kinds; the class tells them apart.
struct tui_inputbox_t : tui_widget_t {
    std::string buffer;   // edit buffer, at most capacity - 1 bytes
    int capacity;         // 4 * size + 1: size characters of up to 4 UTF-8 bytes
    int size;             // maximum number of characters
    int editing;          // 1 while an edit is open
    int cursor;           // while editing: characters before the cursor
    int scroll;           // while editing: characters out of view on the left
    tui_edit_news_t news; // what the last key of the edit did (for speech)
    std::string news_text;
    unsigned long news_serial;
    union {
        tui_string_t *text; // text box
        int *integer;       // integer box
    } value;
};

tui_inputbox_t *TUI_CreateInputBox(tui_string_t *variable, int size);
tui_inputbox_t *TUI_CreateIntInputBox(int *variable, int size);

enum : int {
    TUI_SPINCONTROL_INT = 0,
    TUI_SPINCONTROL_FLOAT = 1,
};

// "← value →": Left/Right (or a click on an arrow) step and clamp; Enter
// types a new value (digits, "-" and "."), Enter again stores it clamped.
// Emits no signal: callers read the variable.
struct tui_spincontrol_t : tui_widget_t {
    int type; // TUI_SPINCONTROL_*
    union {
        int i;
        float f;
    } min, max, step;
    union {
        int *i;
        float *f;
    } value;
    int editing;
    std::string buffer; // the text shown or being typed
    int buffer_len;     // 25: the text stays below it
};

tui_spincontrol_t *TUI_CreateSpinControl(int *variable, int min, int max);
tui_spincontrol_t *TUI_CreateFloatSpinControl(float *variable, float min, float max);
