// Small helpers shared by the Tallowmere widget tests.
#pragma once

#include <SDL.h>

#include "harness/tui_harness.h"
#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widgets.h"

// Steps the main loop until every queued event is handled (a pointer move
// into a new cell ends one pass early, so that the screen is redrawn), then
// once more to draw the result. Returns the last step's result.
inline int TT_Settle() {
    int result = TH_Step();
    for (int i = 0; i < 16 && result; ++i) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
            break;
        }
        result = TH_Step();
    }
    return result ? TH_Step() : 0;
}

inline void TT_Press(SDL_Scancode key) {
    TH_KeyPress(key);
    TT_Settle();
}

inline void TT_Type(const char *utf8) {
    TH_TextInput(utf8);
    TT_Settle();
}

inline void TT_Click(int column, int row, int button = SDL_BUTTON_LEFT) {
    TH_Click(button, column, row);
    TT_Settle();
}

inline void TT_Wheel(int column, int row, int amount) {
    TH_MouseMoveToCell(column, row);
    TH_MouseWheel(amount);
    TT_Settle();
}

// Holds a widget at its natural width inside a one-column window (a lone
// widget would be stretched to the window's width).
template <typename W> W *TT_Natural(tui_table_t *parent, W *widget) {
    TUI_AppendWidget(parent, TUI_CreateHorizBox(widget, TUI_CreateStrut(0, 0), nullptr));
    return widget;
}
