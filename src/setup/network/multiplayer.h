// The multiplayer windows: starting the game as a server or alone at a
// chosen level, joining a network game, and the player name and chat macros
// the game keeps in its configuration. The start and join windows collect
// their choices in the launch settings (launch.h), which become the game's
// parameters when the user starts or connects.
#pragma once

#include <string>
#include <vector>

#include "config/m_config.h"
#include "tallowmere/tallowmere.h"

constexpr int kNumChatMacros = 10;

extern config_string_t player_name;
// Element n is chatmacro<n>.
extern config_string_t chat_macros[kNumChatMacros];

// Binds player_name and chatmacro0..9, then registers the message keys of
// the current game (Doom and Heretic four players, Hexen eight, Strife none)
// and gives them their default keys.
void BindMultiplayerVariables();
// Every chat macro without a value gets its default text.
void SetDefaultChatMacros();
// A player name without a value gets RandomPlayerName().
void SetDefaultPlayerName();
// "Adjective Monster", drawn with the standard generator seeded from the
// current time in seconds.
std::string RandomPlayerName();

// The windows, opened from the main menu: "Start multiplayer game", "Level
// Warp" (the start window without the server rows), "Join multiplayer game"
// and "Multiplayer Configuration".
void MultiplayerStartWindow(tui_widget_t *widget, void *user_data);
void LevelWarpWindow(tui_widget_t *widget, void *user_data);
void MultiplayerJoinWindow(tui_widget_t *widget, void *user_data);
void MultiplayerConfigWindow(tui_widget_t *widget, void *user_data);
