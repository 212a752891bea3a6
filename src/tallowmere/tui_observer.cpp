// The list of observers and the telling of a notice.
#include "tallowmere/tui_observer.h"

#include <algorithm>
#include <vector>

namespace {

struct tui_observer_entry_t {
    tui_observer_t observer;
    void *user_data;
    bool operator==(const tui_observer_entry_t &other) const {
        return observer == other.observer && user_data == other.user_data;
    }
};

std::vector<tui_observer_entry_t> &TUI_Observers() {
    static std::vector<tui_observer_entry_t> observers;
    return observers;
}

} // namespace

void TUI_AddObserver(tui_observer_t observer, void *user_data) {
    std::vector<tui_observer_entry_t> &observers = TUI_Observers();
    tui_observer_entry_t entry = {observer, user_data};
    if (observer != nullptr &&
        std::find(observers.begin(), observers.end(), entry) == observers.end()) {
        observers.push_back(entry);
    }
}

void TUI_RemoveObserver(tui_observer_t observer, void *user_data) {
    std::vector<tui_observer_entry_t> &observers = TUI_Observers();
    tui_observer_entry_t entry = {observer, user_data};
    observers.erase(std::remove(observers.begin(), observers.end(), entry), observers.end());
}

int TUI_Notify(const tui_notice_t &notice) {
    if (TUI_Observers().empty()) {
        return 0; // the usual case without speech: no copy per widget destroyed
    }
    // A copy: an observer may add or remove observers while it is told.
    std::vector<tui_observer_entry_t> observers = TUI_Observers();
    for (const tui_observer_entry_t &entry : observers) {
        if (entry.observer(&notice, entry.user_data) != 0) {
            return 1;
        }
    }
    return 0;
}
