// The multiplayer windows' settings: the player name and the ten chat
// macros the game keeps in its configuration, and the per-player message
// keys. The start, join and warp windows and their launch settings join
// this module.
#pragma once

#include <string>

#include "config/m_config.h"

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
