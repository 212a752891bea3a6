// The "Compatibility" window's settings: the vanilla engine limits.
#pragma once

extern int vanilla_savegame_limit;
extern int vanilla_demo_limit;

// Binds both limits (every game).
void BindCompatibilitySettings();
