// Tallowmere speech, the words of a control: its label (its own, the one set
// for it, or the one left of it or over it in its row), its kind and value,
// a unit right of it, and its place among its kind in its table ("Configure
// Sound, button, 2 of 10"); and the walks through tables, panes and
// conditionals that find them. For the speech files (tui_speech.h is the
// toolkit's face of speech).
#pragma once

#include <string>
#include <unordered_map>

#include "tallowmere/tui_table.h"

struct tui_window_t;

// What the drop-down's pop-up calls its items (tui_dropdown.cpp).
constexpr const char *kListItemKind = "list item";

// The words set for widgets (TUI_SetWidgetSpeechLabel and
// TUI_SetWidgetSpeechText), cleaned, by widget; a widget destroyed is
// forgotten.
struct tui_speech_widget_words_t {
    std::unordered_map<const tui_widget_t *, std::string> labels;
    std::unordered_map<const tui_widget_t *, std::string> whole_texts;
};
tui_speech_widget_words_t &TUI_WidgetSpeechWords();

// A widget in a cell: not empty, not a marker of the table's.
bool TUI_IsCell(const tui_widget_t *entry);
// A table, or the window (itself a table) the words are found in.
bool TUI_IsTableOrWindow(const tui_widget_t *widget, const tui_window_t *window);
int TUI_RowCount(const tui_table_t *table);
// The entry at (column, row), or null past the entries.
tui_widget_t *TUI_Entry(const tui_table_t *table, int column, int row);
// Where child sits in its table, or false.
bool TUI_FindCell(const tui_table_t *table, const tui_widget_t *child, int *column, int *row);
// Whether the table code would select it, without its side effect: a
// table's own check moves its selection to the first selectable cell.
bool TUI_IsSelectableEntry(tui_widget_t *entry);
bool TUI_RowHasSelectable(const tui_table_t *table, int row);

// A label's lines as one line of words, key hints said in words.
std::string TUI_LabelText(const tui_widget_t *widget);
// The labels of a row (or of what a cell holds), in order, as sentences
// after out; a label given words of its own says those (none: it is quiet).
void TUI_AppendLabels(tui_widget_t *widget, const tui_window_t *window, std::string *out);
// A label's text as it names a control: "Connect to address:" without its
// colon.
std::string TUI_WithoutColons(std::string text);

// The words before the value, and the value.
struct tui_spoken_widget_t {
    std::string identity;
    std::string value;
    std::string position; // "2 of 10" among its kind in its table, or empty
    std::string kind;
    bool editing = false; // a box with an edit open
    bool full = false;
    std::string row_label;         // where it came from, so a heading does not repeat it
    bool typed_into = false;       // a box typed into: its changes are echoed
    std::string edit_words;        // what the box's last edit key did, in words
    unsigned long edit_serial = 0; // counts those keys
};

tui_spoken_widget_t TUI_SpokenWidget(tui_widget_t *widget);
// All of it in one line: identity, value ("empty" for a box with nothing in
// it), position.
std::string TUI_JoinSpoken(const tui_spoken_widget_t &spoken);
