// What the "Play with mods" windows share: the game whose presets they
// show, the tasks they run on the main loop, and their messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tallowmere/tallowmere.h"

// The -game name of the game being configured, whose presets are shown.
const char *PresetsGameName();

// Every change that rebuilds or closes a window runs as a task of the main
// loop: the widget whose signal asked for it is still on the call stack.
// A task posted before PresetsDropTasks is dropped (the list window closed:
// the setup is leaving, or handing over to the game, and the windows it
// would touch are gone).
void PresetsLater(std::function<void()> task);
void PresetsDropTasks();

// A message box for text whose lines may be long paths.
void ShowPresetsMessage(const char *title, const std::string &text);
// What the presets file has to say since it was last asked (a damaged file
// copied aside, a save that failed), in a message box; nothing when all
// went well.
void ShowPresetsFileMessage();
// Saves the presets; a failure (the message says why) is shown.
void SavePresetsAndReport();

// The one of `rows` (one-line rows of `table`, in the scroll pane `pane`)
// that a left click at (column, row) lands on, seen in the pane's view;
// null for any other click (another button, rows scrolled out of the view,
// the scroll bar).
tui_widget_t *PresetsClickedRow(const tui_widget_t *pane, const std::vector<tui_widget_t *> &rows,
                                int column, int row, int button);
// Takes a click on `clicked` as a choice: the row is selected in its
// table and the pane in the window, as the keys would.
void PresetsSelectClickedRow(tui_window_t *window, tui_widget_t *pane, tui_table_t *table,
                             tui_widget_t *clicked);
