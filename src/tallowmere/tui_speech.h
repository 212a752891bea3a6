// Tallowmere speech: the words that let the screen be worked by ear.
//
// One listener gets them, a whole utterance at a time, each meant to cut off
// the one before (the setup hands them to the platform's speech service).
// Speech observes the toolkit (tui_observer.h): while a listener is set it
// hears windows open and close and the main loop's turns end, and at the end
// of every turn compares what the top window shows with the last turn and
// says what changed:
// - a window opened: its title, the texts of its rows that hold no
//   selectable widget (a message box's or a prompt's text), then the selected
//   widget;
// - the selection moved (or a window closed over it): the group heading it
//   entered, then the widget as label, kind and value ("Full screen, check
//   box, checked"; "Move Forward, key, W"; "Speed, number, 5");
// - the selected widget's value changed: the new value alone (typing into
//   a box: the characters typed or erased);
// - the text of the top window's rows without widgets changed (a prompt
//   that moves to its next step): the new text.
// The words come from the texts the screen shows: a widget kind says its own
// text, kind and value through its class table's describe operation; a
// widget without a text of its own takes the label left of it in its row
// (and a unit label right of it, "minutes"), else one set for it here.
#pragma once

#include <string>

#include "tallowmere/tui_widget.h"

struct tui_window_t;

typedef void (*tui_speech_listener_t)(const char *utterance, void *user_data);

// Installs the listener (null removes it). Without one nothing is built.
void TUI_SetSpeechListener(tui_speech_listener_t listener, void *user_data);
bool TUI_SpeechEnabled();

// Says text with whatever else the current turn says (after it): what the
// screen shows that the toolkit cannot know to say, such as a search ending.
// Nothing without a listener.
void TUI_Speak(const char *text);

// The key that reads the top window's action line aloud (only when the
// window and its widgets leave it unhandled, and only with a listener).
constexpr int TUI_KEY_SPEAK_ACTIONS = TUI_KEY_F12;
// The key that says again where the player is: the top window as it is
// said when it opens (a word cut off by the next is never lost for good).
constexpr int TUI_KEY_SPEAK_WHERE = TUI_KEY_F11;

// A label for a widget that shows none beside it (copied; null removes it).
// It wins over the label found left of the widget.
void TUI_SetWidgetSpeechLabel(tui_widget_t *widget, const char *label);
// The whole of what is said for a widget, in place of its label, kind and
// value: for a row whose cells read better in another order (a server
// list's address first). For a label, what its row says; an empty text
// keeps a label that changes all the time (a search's progress) quiet.
// Copied; null removes it.
void TUI_SetWidgetSpeechText(tui_widget_t *widget, const char *text);

// The words of a widget as the selection reaches it.
std::string TUI_DescribeWidget(tui_widget_t *widget);
// The window as it is said when it opens: title, texts, heading, widget.
std::string TUI_DescribeWindow(tui_window_t *window);
// The action line: "ESC, Close. ENTER, Select." (and F1's help when the
// window has a help page).
std::string TUI_DescribeActions(tui_window_t *window);
// The selected leaf widget of a window (through nested tables, scroll panes
// and shown conditionals), or null.
tui_widget_t *TUI_GetFocusedLeaf(tui_window_t *window);
