// The presets file of this setup (quillvane-setup-presets.txt beside the
// configuration files): read on first use and saved as the configuration
// files are, whole or not at all. A file that is there but cannot be read,
// or is marked read-only, is never replaced; a damaged one is copied aside
// as "<file>.damaged" before anything is written over it.
#pragma once

#include <string>

#include "setup/mods/presets.h"

// The presets of every game, loaded on first use.
preset_list_t &Presets();
// Writes the list; false when it was not written (the message says why).
bool SavePresets();
// What the player should hear about the file since the last call (a damaged
// file copied aside, a save refused or failed), or "" when all went well.
std::string TakePresetsMessage();
// Where the file is: beside the configuration files.
std::string PresetsPath();
// Forgets what was loaded, so the next use reads the file again.
void ResetPresets();
