// The "Compatibility" window's settings. The window itself joins this module.
#include "setup/compatibility.h"

#include "config/m_config.h"

// Both limits start on. The config binding and the window's check boxes are handed the same two
// addresses, so a tick changes the very variable the config system holds, with no copying step
// between them.
int vanilla_savegame_limit = 1;
int vanilla_demo_limit = 1;

void BindCompatibilitySettings() {
    M_BindInt("vanilla_savegame_limit", &vanilla_savegame_limit);
    M_BindInt("vanilla_demo_limit", &vanilla_demo_limit);
}
