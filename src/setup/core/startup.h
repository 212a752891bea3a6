// The start-up of the chosen game: binding every variable it uses, in the
// order its files expect, loading its two configuration files and opening
// the main menu. It binds the settings of every window, so it sits above
// them all; the game being configured is mode.h, below them.
#pragma once

#include "config/m_config.h"

// Binds every variable of the current game, gives the chat macros and player
// name their defaults, loads both files and prepares the music-pack folder;
// then opens the main menu through the hook below.
void StartSetupForGame();

// Called at the end of StartSetupForGame; the main menu installs itself here.
void SetMainMenuOpener(void (*opener)());

// Every configuration routine of the current game, in the order its files
// expect: control groups, window settings, the game's extras, multiplayer.
void BindAllVariables();

// The game's extra variables bound by the start-up itself.
extern int detaillevel;
extern int show_messages; // also Hexen's messageson
extern int screen_size;   // screenblocks, or Strife's screensize
extern config_string_t savedir;
extern config_string_t back_flat;
extern config_string_t nickname;
extern int comport;
