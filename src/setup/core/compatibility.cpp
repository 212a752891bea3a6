// The "Compatibility" window and its settings.
#include "setup/core/compatibility.h"

#include "config/m_config.h"

// Keeps two on/off limits, both on by default, and reaches them by address from the configuration
// binding and from the window's check boxes, so a changed box needs no copying back.
int vanilla_savegame_limit = 1;
int vanilla_demo_limit = 1;

void BindCompatibilitySettings() {
    M_BindInt("vanilla_savegame_limit", &vanilla_savegame_limit);
    M_BindInt("vanilla_demo_limit", &vanilla_demo_limit);
}

void OpenCompatibilityWindow(tui_widget_t *, void *) {
    tui_window_t *window = TUI_CreateWindow("Compatibility");
    TUI_SetWindowHelpPage(window, "setup-compat");
    TUI_AppendWidgets(window, TUI_CreateCheckBox("Vanilla savegame limit", &vanilla_savegame_limit),
                      TUI_CreateCheckBox("Vanilla demo limit", &vanilla_demo_limit), nullptr);
}
