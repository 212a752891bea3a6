// The server browser window, its server list and the search behind it.
//
// Every server heard from keeps one row, keyed by its address text, so a
// refresh updates rows in place. What the list shows (its order, the
// filters, the sections) is a view rebuilt from the rows whenever they or
// the player's choices change, at most every kRedrawGapMs while replies pour
// in, so a list of thousands costs little to keep current.
#include "setup/browser.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/i_timer.h"
#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "net/net_sdl.h"
#include "setup/launch.h"
#include "setup/mode.h"
#include "setup/saved_servers.h"

namespace {

// While a search runs: every millisecond when a query is about to leave,
// else every other one (replies are read at most that late).
constexpr int kSearchPollMs = 1;
constexpr int kSearchWaitPollMs = 2;
constexpr int kIdlePollMs = 50; // afterwards, for the filter typed live
// While a search runs the list and the status line are drawn at most this
// often (four times a second): replies come up to a hundred a second, and
// every frame costs more than a step of the search.
constexpr std::uint32_t kRedrawGapMs = 250;
constexpr const char *kHelpPage = "setup-server-browser";

// The list's geometry: a header row, then the rows, a scroll bar at the right.
constexpr int kListWidth = 76;
constexpr int kListRows = 12;
constexpr int kColFavourite = 0; // "*" for a favourite
constexpr int kColIwad = 1;      // "!" when the server's IWAD is not installed
constexpr int kColPing = 2;
constexpr int kPingWidth = 6;
constexpr int kColAddress = 9;
constexpr int kAddressWidth = 21;
constexpr int kColPlayers = 31;
constexpr int kPlayersWidth = 7;
constexpr int kColGame = 39;
constexpr int kGameWidth = 10;
constexpr int kColDescription = 50;
constexpr int kDescriptionWidth = kListWidth - 1 - kColDescription;
constexpr int kMaxPingShown = 9999;
constexpr int kWheelRows = 3;
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr const char *kFavouritesHeading = "Favourites and recent";
constexpr const char *kServersHeading = "Servers";

// One server heard from (or kept by the player), as the list needs it. A
// copy: the search table may move while the window is open.
struct browser_server_t {
    std::string address;   // the row's key: as kept by the player, else as the search gives it
    bool answered = false; // has information (from this search or an earlier one)
    bool fresh = false;    // answered the current search
    std::string problem;   // the name could not be looked up, or empty
    int ping = 0;          // milliseconds
    std::uint32_t game_running = 0;
    std::uint32_t player_count = 0;
    std::uint32_t player_limit = 0;
    std::int32_t game_mode = MODE_UNDETERMINED;
    std::int32_t game_mission = MISSION_DOOM;
    std::string version;
    std::string description;   // cleaned for drawing
    bool iwad_missing = false; // the server's game is known and its IWAD is not installed
};

// A line of the list: a section heading or a server.
struct browser_line_t {
    const char *heading; // null for a server
    int server;          // index into servers
};

struct browser_list_t;

// The one open browser.
struct browser_t {
    tui_window_t *window = nullptr;
    browser_list_t *list = nullptr;
    tui_label_t *status = nullptr;
    tui_label_t *details[2] = {nullptr, nullptr};
    tui_inputbox_t *filter_box = nullptr;
    tui_window_action_t *sort_action = nullptr;
    bool lan = false;
    bool searching = false;
    std::vector<browser_server_t> servers;
    std::unordered_map<std::string, size_t> server_index;
    std::vector<browser_line_t> lines;
    size_t shown = 0;   // servers in the view
    bool dirty = false; // rows changed since the view was built
    std::uint32_t built_at = 0;
    std::string filter_text; // the filter as applied, typed text included
    std::string status_text;
    std::string details_text[2];
};
browser_t browser;

// The player's choices, kept for the session.
struct browser_choices_t {
    int sort = BROWSER_SORT_PING;
    bool descending = false;
    int hide_empty = 0;
    int hide_full = 0;
    int this_game_only = 0;
    tui_string_t filter = std::string();
};
browser_choices_t choices;

const char *const kSortNames[BROWSER_NUM_SORTS] = {"ping", "players", "game", "description",
                                                   "address"};

// ---------------------------------------------------------------- text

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

std::string CleanText(const char *text) {
    std::string clean;
    for (const char *p = text != nullptr ? text : ""; *p != '\0';) {
        AppendPrintable(clean, p);
    }
    return clean;
}

// The text cut to at most width characters, then padded with spaces to it.
std::string FitText(const std::string &text, int width) {
    std::string out;
    int columns = 0;
    for (const char *p = text.c_str(); *p != '\0' && columns < width; ++columns) {
        const char *start = p;
        if (TUI_UTF8_Decode(&p) == 0) {
            ++p;
        }
        out.append(start, p);
    }
    out.append(static_cast<size_t>(width - columns), ' ');
    return out;
}

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

std::string Lower(const std::string &text) {
    std::string out = text;
    for (char &c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Short names for the game column; the details line gives the full title.
const char *GameShortName(int mission) {
    static const char *const names[] = {"Doom", "Doom II", "TNT",   "Plutonia", "Chex Quest",
                                        "Hacx", "Heretic", "Hexen", "Strife"};
    return mission >= 0 && mission < static_cast<int>(std::size(names)) ? names[mission] : "?";
}

const char *ModeName(int mode) {
    static const char *const names[] = {"shareware", "registered", "commercial", "retail",
                                        "undetermined"};
    return mode >= 0 && mode < static_cast<int>(std::size(names)) ? names[mode] : "unknown";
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

// ---------------------------------------------------------------- rows

bool IsSaved(const std::string &address) {
    return IsFavouriteServer(address) || IsRecentServer(address);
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

browser_server_t &ServerRow(const std::string &address) {
    const auto known = browser.server_index.find(address);
    if (known != browser.server_index.end()) {
        return browser.servers[known->second];
    }
    browser.server_index.emplace(address, browser.servers.size());
    browser.servers.push_back(browser_server_t{});
    browser.servers.back().address = address;
    return browser.servers.back();
}

void ReindexServers() {
    browser.server_index.clear();
    for (size_t i = 0; i < browser.servers.size(); ++i) {
        browser.server_index.emplace(browser.servers[i].address, i);
    }
}

// Rows for the servers the player keeps, so they show before they answer.
void AddSavedRows() {
    for (const std::vector<std::string> *list :
         {&SavedServers().favourites, &SavedServers().recent}) {
        for (const std::string &address : *list) {
            ServerRow(address);
        }
    }
}

void AddResult(net_endpoint_t *endpoint, net_server_info_t *info, int ping, void *) {
    if (info->protocol == NET_PROTOCOL_UNKNOWN || browser.window == nullptr) {
        return;
    }
    const std::string *name = NET_SearchServerName(endpoint);
    browser_server_t &row = ServerRow(name != nullptr ? *name : NET_EndpointText(endpoint));
    row.answered = row.fresh = true;
    row.problem.clear();
    row.ping = ping;
    row.game_running = info->game_running;
    row.player_count = info->player_count;
    row.player_limit = info->player_limit;
    row.game_mode = info->game_mode;
    row.game_mission = info->game_mission;
    row.version = CleanText(info->version);
    row.description = CleanText(info->description);
    // An empty server has not learned its game yet.
    row.iwad_missing = row.player_count > 0 && FindListedGame(row.game_mission, row.game_mode) < 0;
    browser.dirty = true;
}

// ---------------------------------------------------------------- view

bool ThisGame(const browser_server_t &server) {
    const int mask = current_mission == MISSION_HERETIC  ? kHereticMissionMask
                     : current_mission == MISSION_HEXEN  ? kHexenMissionMask
                     : current_mission == MISSION_STRIFE ? kStrifeMissionMask
                                                         : kDoomMissionMask;
    return (MissionBit(server.game_mission) & mask) != 0;
}

bool Shown(const browser_server_t &server, bool saved, const std::string &text) {
    if (!text.empty() && Lower(server.description).find(text) == std::string::npos &&
        !(saved && !server.answered && Lower(server.address).find(text) != std::string::npos)) {
        return false;
    }
    // A kept server that has not answered is shown all the same: the point
    // is to see whether it is up.
    if (!server.answered) {
        return saved;
    }
    if (choices.hide_empty && server.player_count == 0) {
        return false;
    }
    if (choices.hide_full && server.player_limit > 0 &&
        server.player_count >= server.player_limit) {
        return false;
    }
    return !choices.this_game_only || ThisGame(server);
}

// Servers that answered come first, those whose IWAD is missing after them,
// then those without an answer; within a group, the chosen column, ties by
// ping and then address.
int Group(const browser_server_t &s) {
    return !s.answered ? 2 : s.iwad_missing ? 1 : 0;
}

bool SortsBefore(const browser_server_t &a, const browser_server_t &b) {
    if (Group(a) != Group(b)) {
        return Group(a) < Group(b);
    }
    int order = 0;
    switch (choices.sort) {
    case BROWSER_SORT_PLAYERS:
        // Most players first, as a player looks for a game to join.
        order = a.player_count == b.player_count ? 0 : a.player_count > b.player_count ? -1 : 1;
        break;
    case BROWSER_SORT_GAME:
        order = std::string(GameShortName(a.game_mission)).compare(GameShortName(b.game_mission));
        break;
    case BROWSER_SORT_DESCRIPTION:
        order = Lower(a.description).compare(Lower(b.description));
        break;
    case BROWSER_SORT_ADDRESS:
        order = a.address.compare(b.address);
        break;
    default:
        order = a.ping == b.ping ? 0 : a.ping < b.ping ? -1 : 1;
        break;
    }
    if (order != 0) {
        return choices.descending ? order > 0 : order < 0;
    }
    if (a.ping != b.ping) {
        return a.ping < b.ping;
    }
    return a.address < b.address;
}

void ShowDetails();
void ShowStatus();

int SelectedServer();
void SelectServer(int server);

void BuildView() {
    const int selected = SelectedServer();
    const std::string selected_key =
        selected >= 0 ? browser.servers[static_cast<size_t>(selected)].address : "";
    const std::string text = Lower(browser.filter_text);
    std::vector<int> saved;
    std::vector<int> found;
    for (size_t i = 0; i < browser.servers.size(); ++i) {
        const browser_server_t &server = browser.servers[i];
        const bool kept = IsSaved(server.address);
        if (Shown(server, kept, text)) {
            (kept ? saved : found).push_back(static_cast<int>(i));
        }
    }
    const auto before = [](int a, int b) {
        return SortsBefore(browser.servers[static_cast<size_t>(a)],
                           browser.servers[static_cast<size_t>(b)]);
    };
    std::sort(saved.begin(), saved.end(), before);
    std::sort(found.begin(), found.end(), before);
    browser.lines.clear();
    if (!saved.empty()) {
        browser.lines.push_back({kFavouritesHeading, -1});
        for (int i : saved) {
            browser.lines.push_back({nullptr, i});
        }
        if (!found.empty()) {
            browser.lines.push_back({kServersHeading, -1});
        }
    }
    for (int i : found) {
        browser.lines.push_back({nullptr, i});
    }
    browser.shown = saved.size() + found.size();
    browser.dirty = false;
    browser.built_at = I_ClockMS();
    const auto key = browser.server_index.find(selected_key);
    SelectServer(key != browser.server_index.end() ? static_cast<int>(key->second) : -1);
    ShowStatus();
    ShowDetails();
}

// ---------------------------------------------------------------- the list widget

// The server list: a header row naming the columns (the sorted one marked
// with an arrow; a click sorts by a column, again reverses it), then the
// lines, the selected one grey when focused (cyan otherwise), a favourite
// marked "*" in yellow, a server whose IWAD is missing "!" in red and drawn
// dark grey, section headings in bright cyan. Up, Down, PgUp, PgDn, Home,
// End and the wheel move; a click selects; Enter or a double click joins; a
// click on the favourite column adds or removes a favourite.
struct browser_list_t : tui_widget_t {
    int top;                  // first line shown
    int selected;             // selected line, -1 for none
    int clicked_line;         // the line of the last click, -1 for none
    std::uint32_t clicked_at; // when it came
};

std::string ServerLineText(const browser_server_t &s) {
    std::string line = IsFavouriteServer(s.address) ? "*" : " ";
    line += s.iwad_missing ? "!" : " ";
    char ping[16];
    if (s.answered) {
        TUI_snprintf(ping, sizeof(ping), "%dms", std::min(s.ping, kMaxPingShown));
    } else {
        TUI_snprintf(ping, sizeof(ping), "%s",
                     !s.problem.empty()  ? "?"
                     : browser.searching ? "..."
                                         : "down");
    }
    const std::string ping_text = ping;
    line +=
        std::string(static_cast<size_t>(kPingWidth) - std::min<size_t>(ping_text.size(), 6), ' ') +
        ping_text + " ";
    line += FitText(s.address, kAddressWidth) + " ";
    char players[16] = "";
    if (s.answered) {
        TUI_snprintf(players, sizeof(players), "%u/%u", s.player_count, s.player_limit);
    }
    line += FitText(players, kPlayersWidth) + " ";
    line += FitText(s.answered ? GameShortName(s.game_mission) : "", kGameWidth) + " ";
    line += FitText(s.answered           ? s.description
                    : !s.problem.empty() ? "Name not found: " + s.problem
                                         : "",
                    kDescriptionWidth);
    return line;
}

std::string HeadingText(const char *heading) {
    std::string text = "\xe2\x94\x80\xe2\x94\x80 "; // "── "
    text += heading;
    text += " ";
    int width = 3 + static_cast<int>(std::string(heading).size()) + 1;
    while (width < kListWidth - 1) {
        text += "\xe2\x94\x80";
        ++width;
    }
    return text;
}

std::string LineText(const browser_line_t &line) {
    return line.heading != nullptr
               ? HeadingText(line.heading)
               : ServerLineText(browser.servers[static_cast<size_t>(line.server)]);
}

std::string HeaderLine() {
    struct column_t {
        int x;
        const char *name;
        int sort;
    };
    const column_t columns[] = {
        {kColPing + 1, "Ping", BROWSER_SORT_PING},
        {kColAddress, "Address", BROWSER_SORT_ADDRESS},
        {kColPlayers, "Players", BROWSER_SORT_PLAYERS},
        {kColGame, "Game", BROWSER_SORT_GAME},
        {kColDescription, "Description", BROWSER_SORT_DESCRIPTION},
    };
    std::string line;
    int width = 0;
    for (const column_t &c : columns) {
        line.append(static_cast<size_t>(std::max(0, c.x - width)), ' ');
        width = std::max(width, c.x);
        line += c.name;
        width += static_cast<int>(std::string(c.name).size());
        if (choices.sort == c.sort) {
            line += choices.descending ? "\xe2\x96\xbc" : "\xe2\x96\xb2"; // ▼ ▲
            ++width;
        }
    }
    return FitText(line, kListWidth - 1);
}

// The sort a header click at this column asks for, or -1.
int SortAtColumn(int column) {
    if (column >= kColPing && column < kColAddress) {
        return BROWSER_SORT_PING;
    }
    if (column >= kColAddress && column < kColPlayers) {
        return BROWSER_SORT_ADDRESS;
    }
    if (column >= kColPlayers && column < kColGame) {
        return BROWSER_SORT_PLAYERS;
    }
    if (column >= kColGame && column < kColDescription) {
        return BROWSER_SORT_GAME;
    }
    if (column >= kColDescription && column < kListWidth - 1) {
        return BROWSER_SORT_DESCRIPTION;
    }
    return -1;
}

void ShowSortChoice();

void ChooseSort(int sort, bool toggle) {
    if (toggle && sort == choices.sort) {
        choices.descending = !choices.descending;
    } else {
        choices.sort = sort;
        choices.descending = false;
    }
    ShowSortChoice();
    BuildView();
}

void KeepSelectionShown(browser_list_t *list) {
    if (list->selected < 0) {
        return;
    }
    if (list->selected < list->top) {
        list->top = list->selected;
    } else if (list->selected >= list->top + kListRows) {
        list->top = list->selected - kListRows + 1;
    }
    const int last_top = std::max(0, static_cast<int>(browser.lines.size()) - kListRows);
    list->top = std::clamp(list->top, 0, last_top);
}

int SelectedServer() {
    if (browser.list == nullptr || browser.list->selected < 0 ||
        browser.list->selected >= static_cast<int>(browser.lines.size())) {
        return -1;
    }
    return browser.lines[static_cast<size_t>(browser.list->selected)].server;
}

// Selects the server's line; with none given (or not shown), the nearest
// server line to the one selected before.
void SelectServer(int server) {
    browser_list_t *list = browser.list;
    if (list == nullptr) {
        return;
    }
    const int count = static_cast<int>(browser.lines.size());
    int found = -1;
    for (int i = 0; i < count && server >= 0; ++i) {
        if (browser.lines[static_cast<size_t>(i)].server == server) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        const int start = std::clamp(list->selected, 0, std::max(count - 1, 0));
        for (int distance = 0; distance < count && found < 0; ++distance) {
            for (int i : {start + distance, start - distance}) {
                if (i >= 0 && i < count &&
                    browser.lines[static_cast<size_t>(i)].heading == nullptr) {
                    found = i;
                    break;
                }
            }
        }
    }
    list->selected = found;
    KeepSelectionShown(list);
}

// Moves the selection by delta server lines (headings are stepped over);
// false when it cannot move that way.
bool MoveSelection(int delta) {
    browser_list_t *list = browser.list;
    const int count = static_cast<int>(browser.lines.size());
    int target = list->selected;
    const int step = delta > 0 ? 1 : -1;
    int moved = 0;
    for (int i = list->selected + step; i >= 0 && i < count && moved != delta; i += step) {
        if (browser.lines[static_cast<size_t>(i)].heading == nullptr) {
            target = i;
            moved += step;
        }
    }
    if (target == list->selected) {
        return false;
    }
    list->selected = target;
    KeepSelectionShown(list);
    ShowDetails();
    return true;
}

void ChooseServer(int server);

void BrowserListSize(tui_widget_t *widget) {
    widget->w = kListWidth;
    widget->h = 1 + kListRows;
}

void BrowserListDraw(tui_widget_t *widget) {
    auto *list = static_cast<browser_list_t *>(widget);
    TUI_FGColor(TUI_COLOR_WHITE);
    TUI_GotoXY(list->x, list->y);
    TUI_DrawString(HeaderLine().c_str());
    const int count = static_cast<int>(browser.lines.size());
    for (int row = 0; row < kListRows; ++row) {
        const int i = list->top + row;
        TUI_GotoXY(list->x, list->y + 1 + row);
        if (i >= count) {
            TUI_BGColor(TUI_COLOR_BLUE, 0);
            std::string text;
            if (row == 0 && !browser.searching) {
                text = std::string(kColAddress, ' ') + (browser.servers.empty()
                                                            ? "No compatible servers found."
                                                            : "No servers match the filters.");
            }
            TUI_FGColor(TUI_COLOR_GREY);
            TUI_DrawString(FitText(text, kListWidth - 1).c_str());
            continue;
        }
        const browser_line_t &line = browser.lines[static_cast<size_t>(i)];
        if (line.heading != nullptr) {
            TUI_BGColor(TUI_COLOR_BLUE, 0);
            TUI_FGColor(TUI_COLOR_BRIGHT_CYAN);
            TUI_DrawString(HeadingText(line.heading).c_str());
            continue;
        }
        const browser_server_t &server = browser.servers[static_cast<size_t>(line.server)];
        const bool selected = i == list->selected;
        if (selected) {
            TUI_BGColor(list->focused ? TUI_COLOR_GREY : TUI_COLOR_CYAN, 0);
        } else {
            TUI_BGColor(TUI_COLOR_BLUE, 0);
        }
        const std::string text = ServerLineText(server);
        const bool dim = server.iwad_missing || !server.answered;
        const int body_color = selected ? TUI_COLOR_BLACK
                               : dim    ? TUI_COLOR_DARK_GREY
                                        : TUI_COLOR_WHITE;
        TUI_FGColor(selected ? TUI_COLOR_BLACK : TUI_COLOR_YELLOW);
        TUI_DrawString(text.substr(kColFavourite, 1).c_str());
        TUI_FGColor(selected ? TUI_COLOR_BLACK : TUI_COLOR_BRIGHT_RED);
        TUI_DrawString(text.substr(kColIwad, 1).c_str());
        TUI_FGColor(body_color);
        TUI_DrawString(text.substr(kColPing).c_str());
    }
    TUI_BGColor(TUI_COLOR_BLUE, 0);
    if (count > kListRows) {
        TUI_DrawVertScrollbar(list->x + kListWidth - 1, list->y + 1, kListRows, list->top,
                              count - kListRows);
    } else {
        for (int row = 0; row < kListRows; ++row) {
            TUI_GotoXY(list->x + kListWidth - 1, list->y + 1 + row);
            TUI_DrawString(" ");
        }
    }
}

int BrowserListKeyPress(tui_widget_t *, int key) {
    switch (key) {
    case TUI_KEY_UP:
        return MoveSelection(-1) ? 1 : 0;
    case TUI_KEY_DOWN:
        return MoveSelection(1) ? 1 : 0;
    case TUI_KEY_PGUP:
        MoveSelection(-(kListRows - 1));
        return 1;
    case TUI_KEY_PGDN:
        MoveSelection(kListRows - 1);
        return 1;
    case TUI_KEY_HOME:
        MoveSelection(-static_cast<int>(browser.lines.size()));
        return 1;
    case TUI_KEY_END:
        MoveSelection(static_cast<int>(browser.lines.size()));
        return 1;
    case TUI_KEY_ENTER:
        if (SelectedServer() >= 0) {
            ChooseServer(SelectedServer());
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void BrowserListMousePress(tui_widget_t *widget, int column, int row, int button) {
    auto *list = static_cast<browser_list_t *>(widget);
    const int x = column - list->x;
    const int y = row - list->y;
    const int count = static_cast<int>(browser.lines.size());
    if (button == TUI_MOUSE_SCROLLUP || button == TUI_MOUSE_SCROLLDOWN) {
        const int last_top = std::max(0, count - kListRows);
        list->top = std::clamp(
            list->top + (button == TUI_MOUSE_SCROLLUP ? -kWheelRows : kWheelRows), 0, last_top);
        return;
    }
    if (button != TUI_MOUSE_LEFT) {
        return;
    }
    if (y == 0) {
        const int sort = SortAtColumn(x);
        if (sort >= 0) {
            ChooseSort(sort, true);
        }
        return;
    }
    if (x == kListWidth - 1 && count > kListRows) {
        // The scroll bar: its arrows step, the track pages.
        const int bar = y - 1;
        const int step = bar == 0               ? -1
                         : bar == kListRows - 1 ? 1
                         : bar < kListRows / 2  ? -kListRows
                                                : kListRows;
        list->top = std::clamp(list->top + step, 0, count - kListRows);
        return;
    }
    const int i = list->top + y - 1;
    if (i < 0 || i >= count || browser.lines[static_cast<size_t>(i)].heading != nullptr) {
        return;
    }
    const int server = browser.lines[static_cast<size_t>(i)].server;
    if (x == kColFavourite) {
        const std::string address = browser.servers[static_cast<size_t>(server)].address;
        SetFavouriteServer(address, !IsFavouriteServer(address));
        list->selected = i;
        BuildView();
        return;
    }
    // A double click joins: a second click on the same line soon after.
    const std::uint32_t now = I_ClockMS();
    if (i == list->selected && i == list->clicked_line &&
        now - list->clicked_at <= kDoubleClickMs) {
        list->clicked_line = -1;
        ChooseServer(server);
        return;
    }
    list->selected = i;
    list->clicked_line = i;
    list->clicked_at = now;
    ShowDetails();
}

// What is said for a server as the selection reaches it, from what its line
// shows: "address, 3 of 4 players, 12ms, description" (players only when
// anyone plays; a server without an answer says why, as its line does).
std::string ServerWords(const browser_server_t &s) {
    std::string words = s.address;
    if (IsFavouriteServer(s.address)) {
        words += ", favourite";
    }
    if (!s.answered) {
        words += !s.problem.empty()  ? ", name not found: " + s.problem
                 : browser.searching ? ", waiting for an answer"
                                     : ", down";
        return words;
    }
    char facts[64];
    if (s.player_count > 0) {
        TUI_snprintf(facts, sizeof(facts), ", %u of %u players", s.player_count, s.player_limit);
        words += facts;
    }
    TUI_snprintf(facts, sizeof(facts), ", %dms", std::min(s.ping, kMaxPingShown));
    words += facts;
    if (!s.description.empty()) {
        words += ", " + s.description;
    }
    if (s.iwad_missing) {
        words +=
            ", " + std::string(IwadFileForGame(s.game_mission, s.game_mode)) + " not installed";
    }
    return words;
}

void BrowserListDescribe(tui_widget_t *, tui_widget_description_t *out) {
    out->kind = "server list";
    const int server = SelectedServer();
    if (server >= 0) {
        out->value = ServerWords(browser.servers[static_cast<size_t>(server)]);
    }
}

void BrowserListDestroy(tui_widget_t *) {}

const tui_widget_class_t browser_list_class = {
    TUI_AlwaysSelectable, BrowserListSize,       BrowserListDraw, BrowserListKeyPress,
    BrowserListDestroy,   BrowserListMousePress, nullptr,         nullptr,
    BrowserListDescribe,
};

browser_list_t *CreateBrowserList() {
    auto *list = static_cast<browser_list_t *>(std::calloc(1, sizeof(browser_list_t)));
    TUI_InitWidget(list, &browser_list_class);
    list->top = 0;
    list->selected = -1;
    list->clicked_line = -1;
    return list;
}

// ---------------------------------------------------------------- status and details

std::string FilterSummary() {
    std::vector<std::string> parts;
    if (choices.hide_empty) {
        parts.emplace_back("no empty");
    }
    if (choices.hide_full) {
        parts.emplace_back("no full");
    }
    if (choices.this_game_only) {
        parts.push_back(std::string(GetGameTitle()) + " only");
    }
    if (!browser.filter_text.empty()) {
        parts.push_back("\"" + browser.filter_text + "\"");
    }
    std::string text;
    for (const std::string &part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

void SetLabel(tui_label_t *label, std::string &shown, const std::string &text) {
    if (label != nullptr && text != shown) {
        shown = text;
        TUI_SetLabelText(label, FitText(text, kListWidth).c_str());
    }
}

std::string ComposeStatus() {
    const net_search_progress_t progress = NET_SearchProgress();
    std::string text = BrowserStatusText(progress, !browser.searching);
    if (browser.lan) {
        if (browser.searching) {
            text = "Searching the local network...";
        } else {
            text = std::to_string(progress.answered) + " found on the local network";
        }
    }
    const std::string filters = FilterSummary();
    if (!filters.empty()) {
        text += "; " + std::to_string(browser.shown) + " shown (" + filters + ")";
    }
    return text;
}

void ShowStatus() {
    SetLabel(browser.status, browser.status_text, ComposeStatus());
}

std::vector<std::string> DetailsFor(int index) {
    if (index < 0) {
        return {"", ""};
    }
    const browser_server_t &s = browser.servers[static_cast<size_t>(index)];
    if (!s.answered) {
        std::string why = !s.problem.empty()  ? "The name could not be looked up: " + s.problem
                          : browser.searching ? "Waiting for an answer..."
                                              : "No answer: the server seems to be down.";
        return {s.address, why};
    }
    char facts[160];
    TUI_snprintf(facts, sizeof(facts), "%s (%s), version %s, %u/%u players, %dms",
                 IwadTitleForGame(s.game_mission, s.game_mode), ModeName(s.game_mode),
                 s.version.empty() ? "?" : s.version.c_str(), s.player_count, s.player_limit,
                 s.ping);
    std::string second = facts;
    if (s.game_running != 0) {
        second += "; game in progress";
    } else if (s.iwad_missing) {
        second +=
            std::string("; ") + IwadFileForGame(s.game_mission, s.game_mode) + " not installed";
    }
    return {BrowserDescriptionText(s.description.c_str(), kListWidth), second};
}

void ShowDetails() {
    const std::vector<std::string> lines = DetailsFor(SelectedServer());
    for (int i = 0; i < 2; ++i) {
        SetLabel(browser.details[i], browser.details_text[i], lines[static_cast<size_t>(i)]);
    }
}

void ShowSortChoice() {
    if (browser.sort_action != nullptr) {
        browser.sort_action->label =
            std::string("Sort: ") + kSortNames[choices.sort] + (choices.descending ? " (rev)" : "");
    }
}

// ---------------------------------------------------------------- search

void PollSearch(void *);

void ShowSavedServersMessage() {
    const std::string message = TakeSavedServersMessage();
    if (!message.empty()) {
        TUI_MessageBox("Favourite servers", "%s", message.c_str());
    }
}

void StartSearch() {
    if (browser.lan) {
        NET_BeginLANSearch();
    } else {
        NET_BeginInternetSearch();
    }
    for (browser_server_t &server : browser.servers) {
        server.fresh = false;
    }
    AddSavedRows();
    for (const std::vector<std::string> *list :
         {&SavedServers().favourites, &SavedServers().recent}) {
        for (const std::string &address : *list) {
            NET_AddSearchServer(address.c_str());
        }
    }
    browser.searching = true;
    TUI_SetPeriodicCallback(PollSearch, nullptr, kSearchPollMs);
    BuildView();
    TUI_Speak(browser.status_text.c_str()); // what the search starts with
}

void EndSearch() {
    browser.searching = false;
    const net_search_progress_t progress = NET_SearchProgress();
    for (const auto &[name, reason] : progress.unresolved) {
        const auto known = browser.server_index.find(name);
        if (known != browser.server_index.end()) {
            browser.servers[known->second].problem = reason;
        }
    }
    // A server gone since the last search leaves the list; a kept one stays,
    // shown as down.
    std::vector<browser_server_t> kept;
    for (browser_server_t &server : browser.servers) {
        if (server.fresh || IsSaved(server.address)) {
            if (!server.fresh) {
                server.answered = false;
            }
            kept.push_back(std::move(server));
        }
    }
    browser.servers = std::move(kept);
    ReindexServers();
    TUI_SetPeriodicCallback(PollSearch, nullptr, kIdlePollMs);
    BuildView();
    // The status line's count is said once, now: while the search runs it
    // stays quiet, or it would talk over every server.
    TUI_Speak(browser.status_text.c_str());
}

// The filter typed so far counts at once, before Enter.
bool TakeTypedFilter() {
    const std::string typed = browser.filter_box != nullptr && browser.filter_box->editing
                                  ? browser.filter_box->buffer
                                  : choices.filter.value_or("");
    if (typed == browser.filter_text) {
        return false;
    }
    browser.filter_text = typed;
    return true;
}

void PollSearch(void *) {
    if (browser.window == nullptr) {
        return;
    }
    const bool typed = TakeTypedFilter();
    if (browser.searching) {
        if (NET_QueryStep(AddResult, nullptr) == 0) {
            EndSearch();
            return;
        }
        // The status line moves with every query.
        browser.dirty = true;
        const int period =
            NET_SearchQueryDueInMs() <= kSearchPollMs ? kSearchPollMs : kSearchWaitPollMs;
        TUI_SetPeriodicCallback(PollSearch, nullptr, period);
    }
    // Replies come up to a hundred a second; the view and the status line
    // follow at a pace the eye can, and most steps draw nothing.
    if (typed || (browser.dirty && I_ClockMS() - browser.built_at >= kRedrawGapMs)) {
        BuildView();
        return;
    }
    TUI_PeriodicUnchanged();
}

void StopSearch(tui_widget_t *, void *) {
    TUI_SetPeriodicCallback(nullptr, nullptr, 0);
    browser = browser_t{};
}

void ChooseServer(int index) {
    const browser_server_t row = browser.servers[static_cast<size_t>(index)];
    if (row.answered && row.game_running != 0) {
        TUI_MessageBox("Cannot connect to server",
                       "Gameplay is already in progress\non this server.");
        return;
    }
    launch_settings.connect_address = row.address;

    // An empty server has not learned its game yet.
    if (row.answered && row.player_count > 0) {
        const int game = FindListedGame(row.game_mission, row.game_mode);
        if (game >= 0) {
            launch_settings.game_index = game;
            launch_settings.game_file =
                std::string(LaunchGameList()[static_cast<size_t>(game)]->file_name);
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

// ---------------------------------------------------------------- window

void ToggleFavourite() {
    const int server = SelectedServer();
    if (server < 0) {
        return;
    }
    const std::string address = browser.servers[static_cast<size_t>(server)].address;
    SetFavouriteServer(address, !IsFavouriteServer(address));
    BuildView();
    ShowSavedServersMessage();
}

void RefreshPressed(tui_widget_t *, void *) {
    StartSearch();
}

void SortPressed(tui_widget_t *, void *) {
    ChooseSort((choices.sort + 1) % BROWSER_NUM_SORTS, false);
}

void FiltersChanged(tui_widget_t *, void *) {
    TakeTypedFilter();
    BuildView();
}

int BrowserKeys(tui_window_t *, int key, void *) {
    if (key == TUI_KEY_F2) {
        ToggleFavourite();
        return 1;
    }
    if (key == TUI_KEY_F3 && TUI_GetModifierState(TUI_MOD_SHIFT)) {
        ChooseSort(choices.sort, true);
        return 1;
    }
    // Typing on the list goes to the filter: the box opens with the key.
    if (key > TUI_KEY_SPACE && key < 127 && browser.list != nullptr && browser.list->focused &&
        browser.filter_box != nullptr && !browser.filter_box->editing) {
        TUI_SelectWidget(browser.window, browser.filter_box);
        TUI_WidgetKeyPress(browser.filter_box, TUI_KEY_ENTER);
        TUI_WidgetKeyPress(browser.filter_box, key);
        return 1;
    }
    return 0;
}

void OpenBrowser(const char *title, bool lan) {
    browser = browser_t{};
    browser.lan = lan;
    browser.window = TUI_CreateWindow(title);
    TUI_SetWindowHelpPage(browser.window, kHelpPage);

    browser.filter_box = TUI_CreateInputBox(&choices.filter, 20);
    TUI_Connect(browser.filter_box, "changed", FiltersChanged, nullptr);
    tui_checkbox_t *empty = TUI_CreateCheckBox("Hide empty", &choices.hide_empty);
    tui_checkbox_t *full = TUI_CreateCheckBox("Hide full", &choices.hide_full);
    const std::string only = std::string(GetGameTitle()) + " only";
    tui_checkbox_t *game = TUI_CreateCheckBox(only.c_str(), &choices.this_game_only);
    for (tui_widget_t *box : {static_cast<tui_widget_t *>(empty), static_cast<tui_widget_t *>(full),
                              static_cast<tui_widget_t *>(game)}) {
        TUI_Connect(box, "changed", FiltersChanged, nullptr);
    }
    TUI_AppendWidget(browser.window,
                     TUI_CreateHorizBox(TUI_CreateLabel("Filter: "), browser.filter_box,
                                        TUI_CreateLabel(" "), empty, full, game, nullptr));
    browser.list = CreateBrowserList();
    TUI_AppendWidget(browser.window, browser.list);
    browser.status = TUI_CreateLabel("");
    browser.details[0] = TUI_CreateLabel("");
    browser.details[1] = TUI_CreateLabel("");
    for (tui_label_t *label : {browser.status, browser.details[0], browser.details[1]}) {
        TUI_SetLabelText(label, FitText("", kListWidth).c_str());
        TUI_AppendWidget(browser.window, label);
    }
    TUI_SetFGColor(browser.status, TUI_COLOR_BRIGHT_CYAN);
    // Quiet lines: the status is said when a search starts and ends, the
    // details are in what the selected server says.
    for (tui_label_t *label : {browser.status, browser.details[0], browser.details[1]}) {
        TUI_SetWidgetSpeechText(label, "");
    }
    tui_label_t *hint = TUI_CreateLabel(
        FitText("ENTER=Join  F2=Favourite  Type to filter  Click a heading to sort", kListWidth)
            .c_str());
    TUI_SetFGColor(hint, TUI_COLOR_GREY);
    TUI_AppendWidget(browser.window, hint);

    browser.sort_action = TUI_CreateWindowAction(TUI_KEY_F3, "Sort");
    TUI_Connect(browser.sort_action, "pressed", SortPressed, nullptr);
    TUI_SetWindowAction(browser.window, TUI_WINDOW_CENTER, browser.sort_action);
    tui_window_action_t *refresh = TUI_CreateWindowAction(TUI_KEY_F5, "Refresh");
    TUI_Connect(refresh, "pressed", RefreshPressed, nullptr);
    TUI_SetWindowAction(browser.window, TUI_WINDOW_RIGHT, refresh);
    ShowSortChoice();
    TUI_SetWindowKeyListener(browser.window, BrowserKeys, nullptr);
    TUI_SelectWidget(browser.window, browser.list);
    TUI_Connect(browser.window, "closed", StopSearch, nullptr);

    browser.filter_text = choices.filter.value_or("");
    StartSearch();
    ShowSavedServersMessage();
}

} // namespace

std::string BrowserStatusText(const net_search_progress_t &progress, bool finished) {
    const std::string master = MasterName(progress.master_address);
    if (progress.master_lookup) {
        return "Looking up " + master + "...";
    }
    if (!progress.master_problem.empty() && progress.answered == 0) {
        return "Master server " + master + ": " + progress.master_problem;
    }
    char text[96];
    if (!finished) {
        TUI_snprintf(text, sizeof(text), "Querying %zu of %zu servers", progress.queried,
                     progress.servers);
    } else {
        TUI_snprintf(text, sizeof(text), "%zu server%s, %zu answered", progress.servers,
                     progress.servers == 1 ? "" : "s", progress.answered);
    }
    return text;
}

std::string BrowserDescriptionText(const char *description, int width) {
    return TrimRight(FitText(CleanText(description), width));
}

void ResetBrowserChoices() {
    choices = browser_choices_t{};
}

std::string BrowserHeaderText() {
    return browser.window != nullptr ? TrimRight(HeaderLine()) : "";
}

std::vector<std::string> BrowserListTexts() {
    std::vector<std::string> texts;
    if (browser.window == nullptr) {
        return texts;
    }
    for (const browser_line_t &line : browser.lines) {
        texts.push_back(TrimRight(LineText(line)));
    }
    return texts;
}

std::string BrowserSelectedText() {
    if (browser.window == nullptr || browser.list == nullptr || browser.list->selected < 0 ||
        browser.list->selected >= static_cast<int>(browser.lines.size())) {
        return "";
    }
    return TrimRight(LineText(browser.lines[static_cast<size_t>(browser.list->selected)]));
}

std::string BrowserStatusLine() {
    return browser.window != nullptr ? browser.status_text : "";
}

std::vector<std::string> BrowserDetailsLines() {
    if (browser.window == nullptr) {
        return {};
    }
    return {browser.details_text[0], browser.details_text[1]};
}

void OpenLANBrowser(tui_widget_t *, void *) {
    OpenBrowser("Find LAN server", true);
}

void OpenInternetBrowser(tui_widget_t *, void *) {
    // The master's name is looked up off this thread; the window says so.
    OpenBrowser("Find Internet server", false);
}
