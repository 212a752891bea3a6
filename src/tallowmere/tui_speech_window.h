// Tallowmere speech, the words of a window around its controls: the texts of
// its rows that hold nothing to select, the heading a control sits under,
// where another column is, the groups a conditional shows or hides ("Window
// size, 9 choices"), and the whole window read in order. For the speech files
// (tui_speech.h is the toolkit's face of speech).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tallowmere/tui_speech_widget.h"

struct tui_conditional_t;

// The texts of the window's rows that hold nothing to select: a message
// box's text, a prompt, a window's explanation above its widgets.
std::string TUI_StandaloneTexts(tui_window_t *window);

// The selected widget's words, and in heading the separator's caption or the
// row of labels alone nearest above it; a heading that starts with the
// widget's own row label is said with the widget, so it is left empty.
tui_spoken_widget_t TUI_SpokenLeaf(tui_widget_t *leaf, const tui_window_t *window,
                                   std::string *heading);

// Where a column beside the widget's is, when the arrows that walk a
// column never reach it: "Another column with Right".
std::string TUI_ColumnHint(tui_widget_t *leaf, const tui_window_t *window);

// The groups that the widget's own choice keeps hidden: said with the widget,
// since they cannot be reached ("Window size, 9 choices, unavailable while
// Full screen is checked").
std::string TUI_HiddenGroups(tui_widget_t *leaf, const tui_window_t *window);

// Which groups a window shows and hides, to tell groups that appear or vanish.
using tui_group_states_t = std::vector<std::pair<const tui_conditional_t *, bool>>;
tui_group_states_t TUI_GroupStates(tui_window_t *window);
// Groups that appeared or vanished since before: "Window size, 9 choices,
// shown".
std::string TUI_GroupChanges(tui_window_t *window, const tui_group_states_t &before);

// Every heading, text and control of a widget in order, into out.
void TUI_ReadWhole(tui_widget_t *widget, const tui_window_t *window, std::string *out);
