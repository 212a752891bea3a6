// The keyboard windows' settings (the key bindings themselves are the
// control variables of config/m_controls.h).
#pragma once

extern int vanilla_keyboard_mapping;

// Binds vanilla_keyboard_mapping (every game).
void BindKeyboardSettings();
