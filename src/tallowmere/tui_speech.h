// Tallowmere speech: the words that let the screen be worked by ear.
//
// One listener gets them, a whole utterance at a time. An utterance that
// tells of a change on screen cuts off the one before; words the program
// adds of its own accord (TUI_Speak: a search's progress) wait for it; the
// Control key stops speech (the setup hands all three to the platform's
// speech service). Speech observes the toolkit (tui_observer.h): while a
// listener is set it hears windows open and close and the main loop's turns
// end, and at the end of every turn compares what the top window shows with
// the last turn and says what changed:
// - a window opened: its title, the texts of its rows that hold no
//   selectable widget (a message box's or a prompt's text), then the selected
//   widget; a window returned to after a titled one closed is named again;
// - the selection moved (or a window closed over it): the group heading it
//   entered, then the widget as label, kind, value and its place among its
//   kind in its table ("Full screen, check box, checked"; "Configure Sound,
//   button, 2 of 10"); a drop-down's pop-up says it is open and how many
//   items it holds;
// - the selected widget's value changed: the new value alone (typing into
//   a box: the characters typed or erased);
// - a key moved a box's cursor: the character it is on now, "Start" or
//   "End"; a character not taken, "Full"; the text erased at once, "Cleared";
// - the text of the top window's rows without widgets changed (a prompt
//   that moves to its next step): the new text;
// - Up or Down past the end of a list: that it ends, and where another
//   column is.
// Single marks are said as words ("comma"), whatever the speech service's
// punctuation setting.
// The words come from the texts the screen shows: a widget kind says its own
// text, kind and value through its class table's describe operation; a
// widget without a text of its own takes the label left of it in its row
// (and a unit label right of it, "minutes"), else one set for it here.
// This module is the session and the turn; the words are built below it, in
// tui_speech_text (text alone), tui_speech_widget (a control) and
// tui_speech_window (a window around its controls).
#pragma once

#include <string>

#include "tallowmere/tui_widget.h"

struct tui_window_t;

enum tui_speech_mode_t : int {
    TUI_SPEECH_CUT,   // cuts off what is being said
    TUI_SPEECH_QUEUE, // said after what is being said
    TUI_SPEECH_STOP,  // no words: stop speaking
};

typedef void (*tui_speech_listener_t)(const char *utterance, tui_speech_mode_t mode,
                                      void *user_data);

// Installs the listener (null removes it). Without one nothing is built.
void TUI_SetSpeechListener(tui_speech_listener_t listener, void *user_data);
bool TUI_SpeechEnabled();

// Says text with whatever else the current turn says (after it): what the
// screen shows that the toolkit cannot know to say, such as a search ending,
// or what the program does next ("Starting Doom"). A turn that says nothing
// else queues it after what is being said. Nothing without a listener.
void TUI_Speak(const char *text);

// The key that reads the top window's action line aloud (only when the
// window and its widgets leave it unhandled, and only with a listener).
constexpr int TUI_KEY_SPEAK_ACTIONS = TUI_KEY_F12;
// The key that says again where the player is: the top window as it is
// said when it opens (a word cut off by the next is never lost for good).
constexpr int TUI_KEY_SPEAK_WHERE = TUI_KEY_F11;
// The key that reads the whole top window: every control in order, with its
// value, and the texts and headings between them.
constexpr int TUI_KEY_SPEAK_ALL = TUI_KEY_F9;
// The key that stops speech (as screen readers use it).
constexpr int TUI_KEY_SPEAK_STOP = TUI_KEY_CTRL;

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
// The window as it is said when it opens: title, texts, heading, widget,
// and where another column is.
std::string TUI_DescribeWindow(tui_window_t *window);
// The whole window in order: title, then texts, headings and every control
// with its value.
std::string TUI_DescribeWholeWindow(tui_window_t *window);
// A single mark as a word ("," is "comma"); any other text as it is.
std::string TUI_SpokenMark(const std::string &text);
// The action line: "ESC, Close. ENTER, Select." (and F1's help when the
// window has a help page).
std::string TUI_DescribeActions(tui_window_t *window);
// The selected leaf widget of a window (through nested tables, scroll panes
// and shown conditionals), or null.
tui_widget_t *TUI_GetFocusedLeaf(tui_window_t *window);
