// Small helpers shared by the Tallowmere widget tests.
#pragma once

#include <SDL.h>

#include <string>

#include "harness/tui_harness.h"
#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widgets.h"

// Steps the main loop until every queued event is handled, then once more
// to draw the result. Returns the last step's result.
inline int TT_Settle() {
    return TH_StepUntilIdle() ? TH_Step() : 0;
}

inline void TT_Press(SDL_Scancode key) {
    TH_KeyPress(key);
    TT_Settle();
}

// One text event per character, as a keyboard delivers them.
inline void TT_Type(const char *utf8) {
    TH_TypeText(utf8);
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

// Closes every window when it goes out of scope. Declare it after the
// variables a test binds to widgets, so that windows (which may commit an
// open edit as they close) go before those variables do.
struct TT_CloseWindowsAtExit {
    TT_CloseWindowsAtExit() = default;
    TT_CloseWindowsAtExit(const TT_CloseWindowsAtExit &) = delete;
    TT_CloseWindowsAtExit &operator=(const TT_CloseWindowsAtExit &) = delete;
    ~TT_CloseWindowsAtExit() { TH_CloseAllWindows(); }
};

// Holds a widget at its natural width inside a one-column window (a lone
// widget would be stretched to the window's width).
template <typename W> W *TT_Natural(tui_table_t *parent, W *widget) {
    TUI_AppendWidget(parent, TUI_CreateHorizBox(widget, TUI_CreateStrut(0, 0), nullptr));
    return widget;
}

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Compares the whole screen with tests/tallowmere/fixtures/<name>.txt (25
// lines) and saves a PNG of it under the build tree for people to look at.
// With QV_UPDATE_FIXTURES set in the environment the fixture is rewritten.
inline testing::AssertionResult TT_MatchesFixture(const std::string &name) {
    std::string path = std::string(QV_TEST_SOURCE_DIR) + "/fixtures/" + name + ".txt";
    std::vector<std::string> screen = TH_Screen();
    TH_Screenshot(name);
    if (std::getenv("QV_UPDATE_FIXTURES") != nullptr) {
        std::ofstream out(path);
        for (const std::string &row : screen) {
            out << row << "\n";
        }
        return testing::AssertionSuccess() << "rewrote " << path;
    }
    std::ifstream in(path);
    if (!in) {
        return testing::AssertionFailure() << "missing fixture " << path;
    }
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) {
        expected.push_back(line);
    }
    if (expected.size() != screen.size()) {
        return testing::AssertionFailure()
               << path << " has " << expected.size() << " lines, not " << screen.size();
    }
    return TH_RectEquals(0, 0, TUI_SCREEN_W, TUI_SCREEN_H, expected);
}
