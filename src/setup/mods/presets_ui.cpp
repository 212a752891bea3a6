// What the "Play with mods" windows share.
#include "setup/mods/presets_ui.h"

#include <utility>

#include "gamedata/game_mode.h"
#include "setup/core/mode.h"
#include "setup/launching/execute_window.h"
#include "setup/mods/presets_file.h"
#include "tallowmere/tallowmere.h"

namespace {

// Counts the PresetsDropTasks calls: a task carries the count it was posted
// under.
unsigned task_generation = 0;

} // namespace

const char *PresetsGameName() {
    // The first entry with the current mission gives the name; when none matches, the first entry
    // of the table serves, so there is a name in either case.
    for (const game_entry_t &game : game_table) {
        if (game.mission == current_mission) {
            return game.name;
        }
    }
    return game_table[0].name;
}

void PresetsLater(std::function<void()> task) {
    // The count is copied when the task is posted and compared when it runs: a task posted under 4
    // does nothing once PresetsDropTasks has moved the count to 5.
    TUI_PostToMainLoop([generation = task_generation, task = std::move(task)] {
        if (generation == task_generation) {
            task();
        }
    });
}

void PresetsDropTasks() {
    // Nothing is taken out of the queue; older tasks still come up in the main loop, but no longer
    // match the count.
    ++task_generation;
}

void ShowPresetsMessage(const char *title, const std::string &text) {
    std::string fitted;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        // Each line is wrapped by itself, so the breaks already in the text stay. For the last
        // line end is npos, and substr stops at the end of the text.
        fitted += WrapMessageText(text.substr(start, end - start), kBoxPathWidth + 10, "  ");
        if (end == std::string::npos) {
            break;
        }
        fitted += '\n';
        start = end + 1;
    }
    OpenMessageWindow(title, fitted);
}

void ShowPresetsFileMessage() {
    const std::string message = TakePresetsMessage();
    if (!message.empty()) {
        ShowPresetsMessage("Presets", message);
    }
}

void SavePresetsAndReport() {
    SavePresets();
    ShowPresetsFileMessage();
}

tui_widget_t *PresetsClickedRow(const tui_widget_t *pane, const std::vector<tui_widget_t *> &rows,
                                int column, int row, int button) {
    if (button != TUI_MOUSE_LEFT || pane == nullptr) {
        return nullptr;
    }
    const auto *scroll = static_cast<const tui_scrollpane_t *>(pane);
    // The far edges are exclusive: x 2 with a viewport_w of 10 takes columns 2 to 11. Without this
    // test, a row scrolled out of view could still match by its position.
    if (column < scroll->x || column >= scroll->x + scroll->viewport_w || row < scroll->y ||
        row >= scroll->y + scroll->viewport_h) {
        return nullptr;
    }
    for (tui_widget_t *widget : rows) {
        if (column >= widget->x && column < widget->x + widget->w && row >= widget->y &&
            row < widget->y + widget->h) {
            return widget;
        }
    }
    return nullptr;
}

void PresetsSelectClickedRow(tui_window_t *window, tui_widget_t *pane, tui_table_t *table,
                             tui_widget_t *clicked) {
    TUI_SelectWidget(table, clicked);
    TUI_SelectWidget(window, pane);
}
