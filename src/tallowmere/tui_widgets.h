// Tallowmere basic widgets: label, button, separator, strut, check box
// (normal and inverted), radio button, and the conditional wrapper that shows
// its child only while an int variable holds a given value.
//
// Texts passed in are copied. Value widgets edit the caller's variables,
// which must outlive them, and read them again at every redraw.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tallowmere/tui_widget.h"

// Label: static text of one or more lines ("\n" separates them), drawn in
// the window's colours unless given its own (-1 = the window's). Not
// selectable; no keys.
struct tui_label_t : tui_widget_t {
    std::string text;                // own copy, split in place at the line feeds
    std::vector<const char *> lines; // start of each line inside text
    int textwidth;                   // longest line in characters
    int line_count;
    int fgcolor; // -1 = inherit
    int bgcolor; // -1 = inherit
};

tui_label_t *TUI_CreateLabel(const char *text);
bool TUI_IsLabel(const tui_widget_t *widget);
void TUI_SetLabelText(tui_label_t *label, const char *text);
void TUI_SetFGColor(tui_label_t *label, int color);

// Button: its label, no decoration, on grey while selected and cyan under
// the mouse. Enter or a left click emits "pressed"; Space does nothing.
struct tui_button_t : tui_widget_t {
    std::string label;
};

tui_button_t *TUI_CreateButton(const char *label);
tui_button_t *TUI_CreateButtonWithAction(const char *label, tui_signal_callback_t callback,
                                         void *user_data);
void TUI_SetButtonLabel(tui_button_t *button, const char *label);

// Separator: a dividing line across the whole row, with an optional caption
// in bright green. In a table it always takes a whole row.
struct tui_separator_t : tui_widget_t {
    std::optional<std::string> caption; // none for a plain line
};

tui_separator_t *TUI_CreateSeparator(const char *caption);
bool TUI_IsSeparator(const tui_widget_t *widget);

// Strut: an invisible spacer of a fixed size.
struct tui_strut_t : tui_widget_t {
    int width;
    int height;
};

tui_strut_t *TUI_CreateStrut(int width, int height);
bool TUI_IsStrut(const tui_widget_t *widget);

// Check box: "(•) label" with the brackets bright cyan and the marker white
// on the window's background, the label on grey while selected and cyan
// under the mouse. Enter, Space or a left click flips the variable between 0
// and 1 and emits "changed". Inverted: the marker shows while it is 0.
struct tui_checkbox_t : tui_widget_t {
    std::string label;
    int *variable;
    int inverted;
};

tui_checkbox_t *TUI_CreateCheckBox(const char *label, int *variable);
tui_checkbox_t *TUI_CreateInvertedCheckBox(const char *label, int *variable);

// Radio button: drawn like a check box (its highlight one cell shorter),
// marked while the variable holds value. Enter, Space or a left click stores
// value and emits "selected" (nothing when already set). Buttons sharing a
// variable form a group.
struct tui_radiobutton_t : tui_widget_t {
    std::string label;
    int *variable;
    int value;
};

tui_radiobutton_t *TUI_CreateRadioButton(const char *label, int *variable, int value);

// Conditional: shows (and owns) child while *variable == value; hidden it
// takes no space and cannot be selected.
struct tui_conditional_t : tui_widget_t {
    int *variable;
    int value;
    tui_widget_t *child;
};

tui_conditional_t *TUI_CreateConditional(int *variable, int value, tui_widget_t *child);
bool TUI_IsConditional(const tui_widget_t *widget);
// Whether it shows its child now.
bool TUI_ConditionShown(const tui_conditional_t *conditional);

// widget when condition is non-zero; otherwise widget is destroyed and an
// invisible 0 x 0 strut takes its place in an argument list.
tui_widget_t *TUI_If(int condition, tui_widget_t *widget);
