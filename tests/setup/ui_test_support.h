// Helpers of the setup's window tests: running the loop until the events are
// handled, finding text on the screen, and reading the top window's lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "harness/tui_harness.h"

namespace setup_ui_test {

// Runs the loop until the queue is empty (a mouse move asks for a redraw,
// which ends one pass before the button press behind it is read), then once
// more to draw the result.
inline void Settle() {
    if (TH_StepUntilIdle()) {
        TH_Step();
    }
}

inline void Press(SDL_Scancode key) {
    TH_KeyPress(key);
    Settle();
}

// The cell where text first starts inside the w x h area at (x, y), or
// (-1, -1).
inline std::pair<int, int> FindTextIn(const std::string &text, int x, int y, int w, int h) {
    for (int row_y = y; row_y < y + h; ++row_y) {
        const std::string row = TH_Rect(x, row_y, w, 1);
        size_t at = row.find(text);
        if (at != std::string::npos) {
            // Columns count characters; the rows are UTF-8.
            int column = x;
            for (size_t i = 0; i < at; ++i) {
                column += (static_cast<unsigned char>(row[i]) & 0xc0) != 0x80;
            }
            return {column, row_y};
        }
    }
    return {-1, -1};
}

// The cell where text first starts on screen, or (-1, -1).
inline std::pair<int, int> FindText(const std::string &text) {
    return FindTextIn(text, 0, 0, TUI_SCREEN_W, TUI_SCREEN_H);
}

// The top window's title, "(none)" for a window without one or no window.
inline std::string TopWindowTitle() {
    const tui_window_t *window = TUI_GetTopWindow();
    return window && window->title ? *window->title : "(none)";
}

inline void ClickText(const std::string &text) {
    auto [x, y] = FindText(text);
    TH_Click(SDL_BUTTON_LEFT, x, y);
    Settle();
}

// Runs of spaces read as one, the ends trimmed.
inline std::string Squeeze(const std::string &text) {
    std::string line;
    for (char c : text) {
        if (c != ' ' || (!line.empty() && line.back() != ' ')) {
            line += c;
        }
    }
    if (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

// The top window's rows inside its frame, trimmed, with each run of spaces
// read as one (so centring and the action bar's spacing do not matter) and
// a dividing line read as "---".
inline std::vector<std::string> TopWindowLines() {
    std::vector<std::string> lines;
    const tui_window_t *window = TUI_GetTopWindow();
    if (window == nullptr) {
        return lines;
    }
    for (int y = window->window_y + 1; y < window->window_y + window->window_h - 1; ++y) {
        std::string line = Squeeze(TH_Rect(window->window_x + 1, y, window->window_w - 2, 1));
        if (line.find_first_not_of("\xe2\x94\x80") == std::string::npos && !line.empty()) {
            line = "---"; // a row of U+2500
        }
        lines.push_back(line);
    }
    return lines;
}

// The top window's selected widget.
inline tui_widget_t *SelectedWidget() {
    tui_window_t *window = TUI_GetTopWindow();
    return window != nullptr ? TUI_GetSelectedWidget(window) : nullptr;
}

// The label of the top window's selected widget, which the caller knows to
// be a button, or "(none)".
inline const char *SelectedButtonLabel() {
    const tui_widget_t *selected = SelectedWidget();
    return selected ? static_cast<const tui_button_t *>(selected)->label.c_str() : "(none)";
}

// Moves the selection with Tab, as the user would, to the widget right after
// the label on its row (a binding widget after its label). `selected` finds
// the selection where the window's own does not reach (inside a scroll pane).
inline void SelectWidgetAfter(const std::string &label,
                              tui_widget_t *(*selected)() = SelectedWidget) {
    for (int i = 0; i < 80; ++i) {
        const tui_widget_t *widget = selected();
        if (widget != nullptr) {
            const std::string before = Squeeze(TH_Rect(0, widget->y, widget->x, 1));
            if (before.size() >= label.size() &&
                before.compare(before.size() - label.size(), label.size(), label) == 0) {
                return;
            }
        }
        Press(SDL_SCANCODE_TAB);
    }
    ADD_FAILURE() << "no widget after " << label << "\n" << TH_ScreenDump();
}

} // namespace setup_ui_test
