// The windows' side of launching the game: the "Test" window action of the
// control windows, and telling the user when a game could not be started.
#pragma once

#include "tallowmere/tallowmere.h"

// "Test" on key t: shows "Starting Doom" while the game tests the current,
// unsaved settings, then returns to the window; a game that cannot be run
// is reported in a message box naming the executable.
tui_window_action_t *CreateTestAction();

// The "pressed" handler of the Test action.
void TestControls(tui_widget_t *widget, void *user_data);

// For launches that end the setup, after the toolkit has shut down: a line on
// standard error naming the executable and the reason (GetLaunchError), and
// the same in a message box unless -nogui.
void ReportLaunchFailure();
