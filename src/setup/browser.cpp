// The server browser window and the search behind it.
#include "setup/browser.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "gamedata/iwad.h"
#include "net/net_sdl.h"
#include "net/net_search.h"
#include "setup/launch.h"

namespace {

constexpr int kPollPeriodMs = 1;
constexpr int kPaneWidth = 70;
constexpr int kPaneHeight = 10;
constexpr size_t kDescriptionBytes = 46; // what fits a 47-byte buffer with its terminator
constexpr int kPingTextBytes = 16;

// What choosing a row needs of its server. A copy: the search table may
// move while the window is open.
struct browser_row_t {
    std::uint32_t game_running;
    std::uint32_t player_count;
    std::int32_t game_mode;
    std::int32_t game_mission;
};

// The one open browser.
struct browser_t {
    tui_window_t *window = nullptr;
    tui_table_t *results = nullptr;
    tui_label_t *status = nullptr; // what the search is doing
    std::string status_text;
    bool finished = false;                            // the search has ended
    std::vector<std::unique_ptr<browser_row_t>> rows; // one per result row
};
browser_t browser;

void StopSearch(tui_widget_t *, void *) {
    TUI_SetPeriodicCallback(nullptr, nullptr, 0);
    browser = browser_t{};
}

// Index of the first listed game of this mission and mode, or -1.
int FindListedGame(int mission, int mode) {
    const std::vector<const iwad_entry_t *> &games = LaunchGameList();
    for (size_t i = 0; i < games.size(); ++i) {
        if (games[i]->mission == mission && games[i]->mode == mode) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ChooseServer(tui_widget_t *widget, void *user_data) {
    const browser_row_t row = *static_cast<browser_row_t *>(user_data);
    if (row.game_running != 0) {
        TUI_MessageBox("Cannot connect to server",
                       "Gameplay is already in progress\non this server.");
        return;
    }
    launch_settings.connect_address = static_cast<tui_button_t *>(widget)->label;

    // An empty server has not learned its game yet.
    if (row.player_count > 0) {
        const int index = FindListedGame(row.game_mission, row.game_mode);
        if (index >= 0) {
            launch_settings.game_index = index;
            launch_settings.game_file =
                std::string(LaunchGameList()[static_cast<size_t>(index)]->file_name);
        } else {
            TUI_MessageBox(nullptr,
                           "The game on this server seems to be:\n\n   %s\n\nbut the IWAD file %s "
                           "is not found!\nWithout the required IWAD file, it may not be\n"
                           "possible to join this game.",
                           IwadTitleForGame(row.game_mission, row.game_mode),
                           IwadFileForGame(row.game_mission, row.game_mode));
        }
    }
    TUI_CloseWindow(browser.window);
}

void AddResult(net_endpoint_t *endpoint, net_server_info_t *info, int ping, void *) {
    if (info->protocol == NET_PROTOCOL_UNKNOWN || browser.results == nullptr) {
        return;
    }
    char ping_text[kPingTextBytes];
    TUI_snprintf(ping_text, sizeof(ping_text), "%ims", ping);
    const std::string description =
        BrowserDescriptionText(info->player_count, info->player_limit, info->description);

    auto row = std::make_unique<browser_row_t>(
        browser_row_t{info->game_running, info->player_count, info->game_mode, info->game_mission});
    TUI_AppendWidgets(
        browser.results, TUI_CreateLabel(ping_text),
        TUI_CreateButtonWithAction(NET_EndpointText(endpoint), ChooseServer, row.get()),
        TUI_CreateLabel(description.c_str()), nullptr);
    browser.rows.push_back(std::move(row));
}

void ShowStatus() {
    const std::string text = BrowserStatusText(NET_SearchProgress(), browser.finished);
    if (browser.status != nullptr && text != browser.status_text) {
        browser.status_text = text;
        TUI_SetLabelText(browser.status, text.c_str());
    }
}

void PollSearch(void *) {
    const size_t listed = browser.rows.size();
    const std::string status = browser.status_text;
    if (NET_QueryStep(AddResult, browser.results) != 0) {
        ShowStatus();
        // Polled every millisecond, a row at most every 50: most steps
        // have nothing to show and need no drawing.
        if (browser.rows.size() == listed && browser.status_text == status) {
            TUI_PeriodicUnchanged();
        }
        return;
    }
    TUI_SetPeriodicCallback(nullptr, nullptr, 0);
    browser.finished = true;
    ShowStatus();
    if (browser.rows.empty() && browser.results != nullptr) {
        TUI_AppendWidgets(browser.results, TUI_TABLE_EMPTY,
                          TUI_CreateLabel("No compatible servers found."), nullptr);
    }
}

void OpenBrowser(const char *title) {
    browser = browser_t{};
    browser.window = TUI_CreateWindow(title);
    browser.results = TUI_CreateTable(3);
    browser.status = TUI_CreateLabel("");
    TUI_AppendWidget(browser.window, browser.status);
    ShowStatus();
    TUI_AppendWidget(browser.window,
                     TUI_CreateScrollPane(kPaneWidth, kPaneHeight, browser.results));
    TUI_SetColumnWidths(browser.results, 7, 22, 40);

    TUI_SetPeriodicCallback(PollSearch, browser.results, kPollPeriodMs);
    TUI_Connect(browser.window, "closed", StopSearch, nullptr);
}

// Appends one character of text at p to out, or "?" for a control
// character or a broken sequence; moves p past what it read.
void AppendPrintable(std::string &out, const char *&p) {
    const char *start = p;
    const unsigned int c = TUI_UTF8_Decode(&p);
    if (c == 0) {
        ++p; // not UTF-8: one byte goes
        out += '?';
    } else if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
        out += '?';
    } else {
        out.append(start, p);
    }
}

// The master as a player names it: the host alone on the protocol's port.
std::string MasterName(const std::string &address) {
    const std::string default_port = ":" + std::to_string(NET_DEFAULT_PORT);
    if (address.size() > default_port.size() &&
        address.compare(address.size() - default_port.size(), default_port.size(), default_port) ==
            0) {
        return address.substr(0, address.size() - default_port.size());
    }
    return address;
}

} // namespace

std::string BrowserStatusText(const net_search_progress_t &progress, bool finished) {
    const std::string master = MasterName(progress.master_address);
    if (progress.master_lookup) {
        return "Looking up " + master + "...";
    }
    if (!progress.master_problem.empty() && progress.servers == 0) {
        return "Master server " + master + ": " + progress.master_problem;
    }
    char text[96];
    if (progress.master_address.empty() && !finished) {
        return "Searching the local network...";
    }
    if (!finished) {
        TUI_snprintf(text, sizeof(text), "Querying %zu of %zu servers", progress.queried,
                     progress.servers);
    } else {
        TUI_snprintf(text, sizeof(text), "%zu server%s, %zu answered", progress.servers,
                     progress.servers == 1 ? "" : "s", progress.answered);
    }
    return text;
}

std::string BrowserDescriptionText(unsigned player_count, unsigned player_limit,
                                   const char *description) {
    std::string text;
    if (player_count >= 1) {
        char players[32];
        TUI_snprintf(players, sizeof(players), "(%u/%u) ", player_count, player_limit);
        text = players;
    }
    std::string clean;
    for (const char *p = description != nullptr ? description : ""; *p != '\0';) {
        AppendPrintable(clean, p);
    }
    // Cut at a character boundary, so no half character is left to draw.
    for (const char *p = clean.c_str(); *p != '\0';) {
        const char *start = p;
        TUI_UTF8_Decode(&p);
        if (text.size() + static_cast<size_t>(p - start) > kDescriptionBytes) {
            break;
        }
        text.append(start, p);
    }
    return text;
}

void OpenLANBrowser(tui_widget_t *, void *) {
    NET_BeginLANSearch();
    OpenBrowser("Find LAN server");
}

void OpenInternetBrowser(tui_widget_t *, void *) {
    // An unresolvable master leaves nothing to search: the first poll ends it.
    NET_BeginInternetSearch();
    OpenBrowser("Find Internet server");
}
