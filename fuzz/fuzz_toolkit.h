// The toolkit started headless once per fuzzer process, for targets that
// feed it SDL events or draw widgets.
#pragma once

#include <cstdlib>

#include "tallowmere/tui_screen.h"

inline void FuzzStartToolkit() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (TUI_Init() == 0) {
        std::abort();
    }
}
