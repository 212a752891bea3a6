// The windows' side of launching the game: the "Test" window action of the
// control windows, the launch that saves the settings and hands over to the
// game, and telling the user when the settings could not be saved or the
// game could not be started.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "setup/launching/execute.h"
#include "tallowmere/tallowmere.h"

// A line for a message box: text too long for the 80-column screen is cut
// at the front (where the folders of a path are) and starts with "...".
std::string FitMessageLine(const std::string &text, size_t width = 70);

// A sentence for a message box, wrapped at spaces into lines of at most
// `width` characters, each line after the first starting with `indent`; only
// a word wider than a line (a path) is cut, as FitMessageLine cuts it.
std::string WrapMessageText(const std::string &text, size_t width, const std::string &indent);

// A text for the system's own box, which grows as wide as its longest line:
// each line wrapped at spaces into lines of at most `width` characters, and
// a word wider than that (a list of folders) broken after a '/' or the path
// separator, else anywhere; nothing is left out.
std::string SystemBoxText(const std::string &text, size_t width = 76);

// Room for a path in a message box, beside a short heading.
constexpr size_t kBoxPathWidth = 58;

// A message box as TUI_MessageBox makes, for a text taken as it is.
tui_window_t *OpenMessageWindow(const char *title, const std::string &text);

// "Test" on key t: shows "Starting Doom" while the game tests the current,
// unsaved settings, then returns to the window; a game that cannot be run
// is reported in a message box naming the executable.
tui_window_action_t *CreateTestAction();

// The "pressed" handler of the Test action.
void TestControls(tui_widget_t *widget, void *user_data);

// The launch that ends the setup (the main menu, the network games), after
// the toolkit has shut down: runs the game and exits with status 0 whatever
// the game returned. A game that could not be run is reported on standard
// error naming the executable and the reason (GetLaunchError), and in a
// message box unless -nogui; the exit status is then 1.
[[noreturn]] void RunGameAndExit(std::unique_ptr<response_file_t> file);

// A message for a user without a window of ours (the toolkit is shut down
// or never started): on standard error, and in the system's message box
// unless -nogui.
void ReportOutsideWindows(const char *title, const std::string &text);

// Saves the settings, shuts the toolkit down and runs the game with these
// lines ahead of the setup's own arguments in the response file (the main
// menu's launch gives none). Exits with 0, or 1 when the game could not be
// run. Returns when a line cannot be carried by the response file (then the
// "Cannot start the game" box names it, and nothing is saved or started) or
// when the settings could not be saved.
void LaunchGameWithParameters(const std::vector<launch_line_t> &parameters);

// The "Cannot start the game" box for a line the response file cannot carry.
void ReportRefusedLaunchLine(const launch_line_t &line);

// Tells the user the settings could not be saved, naming each file and why,
// with what follows from it on a last line. When one of the two files was
// saved the box says which, and ends with `partial_consequence` instead
// (null: the same text).
void ReportSaveFailure(const char *consequence, const char *partial_consequence = nullptr);

// The way out before the program ends or hands over to the game: closes
// every window, then shuts the toolkit down. Speech goes on (its last words
// follow); StopSetupSpeech or SpeakLastWords end it.
void CloseWindowsAndShutdown();
