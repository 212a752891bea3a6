// Launching a preset: what keeps it from starting (a missing file, a line
// the response file cannot carry), the response file it gets, and the
// -preset command that launches one without opening a window.
#pragma once

#include <string>
#include <vector>

#include "setup/launching/execute.h"
#include "setup/mods/presets.h"

// The preset's game parameters, then the setup's own arguments (without
// -preset and its name), as the response file gets them.
std::vector<launch_line_t> PresetResponseLines(const preset_t &preset);

// The preset's files that are not there: the IWAD (looked for by the IWAD
// search when it is a name), then the files switched on.
std::vector<std::string> MissingPresetFiles(const preset_t &preset);

// Why the preset cannot be launched, in lines for the user (each missing
// file named, or the line the response file cannot carry); "" when it can.
std::string PresetLaunchProblem(const preset_t &preset);

// Whether the setup was started with -preset.
bool PresetCommandGiven();

// "-game GAME -preset NAME": launches the game's preset of that name at once
// and returns the game's exit status. Returns 1 and starts nothing when no
// game is named, the game has no preset of that name (the presets there are
// are listed), or the preset cannot be launched; also when the game could
// not be started. Messages go to standard error, and into a message box
// unless -nogui (a desktop shortcut has no terminal).
int RunPresetCommand();
