// The setup's own windows around the configuration windows: the "Select
// game" window, the main menu with its hidden key sequence, the quit
// confirmation and the launch of the game from the menu.
#pragma once

#include <string>
#include <vector>

#include "setup/core/mode.h"
#include "tallowmere/tallowmere.h"

// The "Select game" window: a button per installed game; pressing one closes
// the window, makes that game current and runs the continuation. Closing it
// without a choice leaves no window, so the main loop ends. Installed with
// SetGameChooser.
void OpenGameSelectWindow(const std::vector<const game_entry_t *> &installed,
                          void (*continuation)());

// "Main Menu": a button per configuration window, the launch button and the
// network games; Escape asks whether to save, F2 warps. Also sets the
// desktop title for the current game.
void OpenMainMenu();

// "Exiting setup.\nSave settings?" with "  Yes  " (save, exit) and "  No   "
// (exit without saving); Escape returns to the menu.
void OpenQuitConfirmation(tui_widget_t *widget, void *user_data);

// Saves the settings, shuts the toolkit down and runs the game with the
// setup's own arguments; exits with 0, or 1 when the game could not be run.
void LaunchGame(tui_widget_t *widget, void *user_data);

// The main menu's key listener: follows the hidden key sequence and never
// consumes a key except the last one of the sequence.
int MainMenuKeyListener(tui_window_t *window, int key, void *user_data);
