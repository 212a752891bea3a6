// The server browser window: the search behind it, and the list model
// (server_list.h), as its text reads (server_list_text.h), shown in the
// toolkit's scroll pane, one line widget per line of the view.
//
// While a search runs, the periodic callback steps it and the view follows
// the replies at most every kRedrawGapMs, so a list of thousands costs little
// to keep current. Once it ends the callback is gone: keys and clicks drive
// everything else (the filter typed live included), so an idle list costs
// no wake-ups.
#include "setup/network/browser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/i_timer.h"
#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "net/net_sdl.h"
#include "net/net_search.h"
#include "setup/core/mode.h"
#include "setup/network/launch.h"
#include "setup/network/saved_servers.h"
#include "setup/network/server_list_text.h"
#include "tallowmere/tui_post.h"

namespace {

// While a search runs: every millisecond when a query is about to leave,
// else every other one (replies are read at most that late).
constexpr int kSearchPollMs = 1;
constexpr int kSearchWaitPollMs = 2;
// While a search runs the list and the status line are drawn at most this
// often (four times a second): replies come up to a hundred a second, and
// every frame costs more than a step of the search.
constexpr std::uint32_t kRedrawGapMs = 250;
constexpr const char *kHelpPage = "setup-server-browser";

// The window's geometry: a header row, the list's pane (its scroll bar in
// the last column), the status and the details below.
constexpr int kBrowserListWidth = 76;
constexpr int kBrowserLineWidth = kBrowserListWidth - 1;
constexpr int kListRows = 11;
constexpr int kStatusRows = 2;
constexpr std::uint32_t kDoubleClickMs = 500;

struct browser_line_widget_t;

// The one open browser.
struct browser_t {
    tui_window_t *window = nullptr;
    browser_list_t model;
    tui_scrollpane_t *pane = nullptr;
    tui_table_t *lines = nullptr; // the pane's child: one line widget a row
    tui_label_t *status[kStatusRows] = {};
    tui_label_t *details[kBrowserDetailsRows] = {};
    tui_inputbox_t *filter_box = nullptr;
    tui_window_action_t *sort_action = nullptr;
    bool lan = false;
    bool searching = false;
    std::uint32_t built_at = 0;
    std::string status_text;
    std::vector<std::string> details_text;
    int clicked_line = -1; // the line of the last click, for a double click
    std::uint32_t clicked_at = 0;
};
browser_t browser;

// The player's choices, kept for the session, as the window's widgets hold
// them.
struct browser_session_t {
    int sort = BROWSER_SORT_PING;
    bool descending = false;
    int hide_empty = 0;
    int hide_full = 0;
    int this_game_only = 0;
    tui_string_t filter = std::string();
};
browser_session_t session;

const char *const kSortNames[BROWSER_NUM_SORTS] = {"ping", "players", "game", "description",
                                                   "address"};

// ---------------------------------------------------------------- text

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

// ---------------------------------------------------------------- model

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

std::string TypedFilter() {
    return browser.filter_box != nullptr && browser.filter_box->editing
               ? browser.filter_box->buffer
               : session.filter.value_or("");
}

browser_choices_t SessionChoices() {
    browser_choices_t choices;
    choices.sort = session.sort;
    choices.descending = session.descending;
    choices.hide_empty = session.hide_empty != 0;
    choices.hide_full = session.hide_full != 0;
    if (session.this_game_only) {
        choices.games = current_mission == MISSION_HERETIC  ? kHereticMissionMask
                        : current_mission == MISSION_HEXEN  ? kHexenMissionMask
                        : current_mission == MISSION_STRIFE ? kStrifeMissionMask
                                                            : kDoomMissionMask;
    }
    choices.text = TypedFilter();
    return choices;
}

void TakeKeptServers() {
    browser.model.SetKept(SavedServers().favourites, SavedServers().recent);
}

void AddResult(net_endpoint_t *endpoint, net_server_info_t *info, int ping, void *) {
    if (browser.window == nullptr) {
        return;
    }
    const std::string *name = NET_SearchServerName(endpoint);
    browser_reply_t reply;
    reply.compatible = info->protocol != NET_PROTOCOL_UNKNOWN;
    reply.ping = ping;
    reply.game_running = info->game_running;
    reply.player_count = info->player_count;
    reply.player_limit = info->player_limit;
    reply.game_mode = info->game_mode;
    reply.game_mission = info->game_mission;
    reply.version = BrowserCleanText(info->version);
    reply.description = BrowserCleanText(info->description);
    // An empty server has not learned its game yet.
    reply.iwad_missing =
        reply.player_count > 0 && FindListedGame(reply.game_mission, reply.game_mode) < 0;
    browser.model.AddReply(name != nullptr ? *name : NET_EndpointText(endpoint), reply);
}

// ---------------------------------------------------------------- lines

std::string LineText(int index) {
    const browser_line_t &line = browser.model.Lines()[static_cast<size_t>(index)];
    return line.heading != nullptr
               ? BrowserHeadingLine(line.heading)
               : BrowserServerLine(browser.model,
                                   browser.model.Servers()[static_cast<size_t>(line.server)],
                                   browser.searching);
}

// What the list shows where it has no line.
std::string EmptyListText() {
    if (browser.searching) {
        return "";
    }
    return std::string(kBrowserColAddress, ' ') + (browser.model.Servers().empty()
                                                       ? "No compatible servers found."
                                                       : "No servers match the filters.");
}

// ---------------------------------------------------------------- status and details

void SetLabel(tui_label_t *label, const std::string &text) {
    if (label != nullptr) {
        TUI_SetLabelText(label, BrowserFitText(text, kBrowserListWidth).c_str());
    }
}

// Shows the text over the labels, wrapped; what does not fit is cut.
void SetLabels(tui_label_t *const *labels, int rows, const std::string &text) {
    const std::vector<std::string> lines = BrowserWrapText(text, kBrowserListWidth);
    for (int i = 0; i < rows; ++i) {
        SetLabel(labels[i],
                 i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)] : "");
    }
}

void ShowStatus() {
    browser_search_state_t search;
    search.lan = browser.lan;
    search.searching = browser.searching;
    if (!browser.lan) {
        const net_search_progress_t progress = NET_SearchProgress();
        search.master = MasterName(progress.master_address);
        search.master_lookup = progress.master_lookup;
        search.master_problem = progress.master_problem;
        search.servers = progress.servers;
        search.queried = progress.queried;
    }
    const std::string text = browser.model.StatusText(search, GetGameTitle());
    if (text != browser.status_text) {
        browser.status_text = text;
        SetLabels(browser.status, kStatusRows, text);
    }
}

void ShowDetails() {
    std::vector<std::string> lines =
        BrowserDetailsText(browser.model.SelectedServer(), browser.searching);
    lines.resize(kBrowserDetailsRows);
    if (lines != browser.details_text) {
        browser.details_text = lines;
        for (int i = 0; i < kBrowserDetailsRows; ++i) {
            SetLabel(browser.details[i], lines[static_cast<size_t>(i)]);
        }
    }
}

void ShowSortChoice() {
    if (browser.sort_action != nullptr) {
        browser.sort_action->label =
            std::string("Sort: ") + kSortNames[session.sort] + (session.descending ? " (rev)" : "");
    }
}

// ---------------------------------------------------------------- the list's lines

void ChooseServer(const browser_server_t &server);
void ToggleFavourite(const std::string &address);
void ShowSelection();

// One line of the list: a server, a section heading, or (line -1) the text
// of an empty list. Server lines are selectable; the selected one is grey
// when focused (cyan otherwise), a favourite is marked "*" in yellow, a
// server whose IWAD is missing "!" in red and drawn dark grey, headings are
// bright cyan. Enter or a double click joins; a click on the favourite
// column adds or removes a favourite; Home and End go to the ends. The pane
// and its table do the rest: arrows, PgUp, PgDn, the wheel, the scroll bar.
struct browser_line_widget_t : tui_widget_t {
    int line; // index into the model's lines, or -1
};

bool IsServerLine(int line) {
    return line >= 0 && line < static_cast<int>(browser.model.Lines().size()) &&
           browser.model.Lines()[static_cast<size_t>(line)].heading == nullptr;
}

const browser_server_t &ServerOfLine(int line) {
    const browser_line_t &l = browser.model.Lines()[static_cast<size_t>(line)];
    return browser.model.Servers()[static_cast<size_t>(l.server)];
}

int LineSelectable(tui_widget_t *widget) {
    // The empty list's line too: the list keeps the focus while it waits.
    const int line = static_cast<browser_line_widget_t *>(widget)->line;
    return line < 0 || IsServerLine(line) ? 1 : 0;
}

void LineSize(tui_widget_t *widget) {
    widget->w = kBrowserLineWidth;
    widget->h = 1;
}

void LineDraw(tui_widget_t *widget) {
    const int line = static_cast<browser_line_widget_t *>(widget)->line;
    // Of thousands of lines only those in the pane's view are drawn.
    const tui_scrollpane_t *pane = browser.pane;
    if (widget->y < pane->y || widget->y >= pane->y + pane->viewport_h) {
        return;
    }
    TUI_BGColor(TUI_COLOR_BLUE, 0);
    if (line < 0) {
        TUI_FGColor(TUI_COLOR_GREY);
        TUI_DrawString(BrowserFitText(EmptyListText(), kBrowserLineWidth).c_str());
        return;
    }
    const browser_line_t &l = browser.model.Lines()[static_cast<size_t>(line)];
    if (l.heading != nullptr) {
        TUI_FGColor(TUI_COLOR_BRIGHT_CYAN);
        TUI_DrawString(BrowserHeadingLine(l.heading).c_str());
        return;
    }
    const browser_server_t &server = ServerOfLine(line);
    const bool selected = line == browser.model.SelectedLine();
    if (selected) {
        TUI_BGColor(widget->focused ? TUI_COLOR_GREY : TUI_COLOR_CYAN, 0);
    }
    const std::string text = BrowserServerLine(browser.model, server, browser.searching);
    const bool dim = server.iwad_missing || !server.answered;
    TUI_FGColor(selected ? TUI_COLOR_BLACK : TUI_COLOR_YELLOW);
    TUI_DrawString(text.substr(kBrowserColFavourite, 1).c_str());
    TUI_FGColor(selected ? TUI_COLOR_BLACK : TUI_COLOR_BRIGHT_RED);
    TUI_DrawString(text.substr(kBrowserColIwad, 1).c_str());
    TUI_FGColor(selected ? TUI_COLOR_BLACK : dim ? TUI_COLOR_DARK_GREY : TUI_COLOR_WHITE);
    TUI_DrawString(text.substr(kBrowserColPing).c_str());
}

int LineKeyPress(tui_widget_t *widget, int key) {
    const int line = static_cast<browser_line_widget_t *>(widget)->line;
    switch (key) {
    case TUI_KEY_ENTER:
        if (IsServerLine(line)) {
            ChooseServer(browser_server_t(ServerOfLine(line)));
            return 1;
        }
        return 0;
    case TUI_KEY_HOME:
    case TUI_KEY_END: {
        const int lines = static_cast<int>(browser.model.Lines().size());
        browser.model.MoveSelection(key == TUI_KEY_HOME ? -lines : lines);
        if (key == TUI_KEY_HOME) {
            browser.pane->y_offset = 0; // the first heading too
        }
        ShowSelection();
        return 1;
    }
    default:
        return 0;
    }
}

void LineMousePress(tui_widget_t *widget, int column, int, int button) {
    const int line = static_cast<browser_line_widget_t *>(widget)->line;
    if (button != TUI_MOUSE_LEFT || !IsServerLine(line)) {
        return;
    }
    // The table has selected the line already.
    const browser_server_t server = ServerOfLine(line);
    if (column - widget->x == kBrowserColFavourite) {
        ToggleFavourite(server.address);
        return;
    }
    // A double click joins: a second click on the same line soon after.
    const std::uint32_t now = I_ClockMS();
    if (line == browser.clicked_line && now - browser.clicked_at <= kDoubleClickMs) {
        browser.clicked_line = -1;
        ChooseServer(server);
        return;
    }
    browser.clicked_line = line;
    browser.clicked_at = now;
}

void LineFocusChange(tui_widget_t *widget, int focused) {
    const int line = static_cast<browser_line_widget_t *>(widget)->line;
    if (focused && browser.model.SelectLine(line)) {
        ShowDetails();
    }
}

void LineDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    const int line = static_cast<browser_line_widget_t *>(widget)->line;
    if (IsServerLine(line)) {
        out->value = BrowserServerWords(browser.model, ServerOfLine(line), browser.searching);
    }
}

void LineDestroy(tui_widget_t *) {}

const tui_widget_class_t browser_line_class = {
    LineSelectable, LineSize, LineDraw,        LineKeyPress, LineDestroy,
    LineMousePress, nullptr,  LineFocusChange, LineDescribe,
};

browser_line_widget_t *CreateLine(int line) {
    auto *widget =
        static_cast<browser_line_widget_t *>(std::calloc(1, sizeof(browser_line_widget_t)));
    TUI_InitWidget(widget, &browser_line_class);
    widget->line = line;
    return widget;
}

// The line widgets in the table's rows (the first row holds its strut).
int LineWidgetCount() {
    return static_cast<int>(browser.lines->widgets.size()) - browser.lines->columns;
}

browser_line_widget_t *LineWidget(int line) {
    return static_cast<browser_line_widget_t *>(
        browser.lines->widgets[static_cast<size_t>(line + browser.lines->columns)]);
}

// The table follows the model's selection, and the pane shows it.
void ShowSelection() {
    const int line = browser.model.SelectedLine();
    if (line >= 0 && line < LineWidgetCount()) {
        TUI_SelectWidget(browser.lines, LineWidget(line));
        tui_scrollpane_t *pane = browser.pane;
        if (line < pane->y_offset) {
            pane->y_offset = line;
        } else if (line >= pane->y_offset + pane->viewport_h) {
            pane->y_offset = line - pane->viewport_h + 1;
        }
    }
    ShowDetails();
}

// The table gets one line widget for each line of the view (one for the
// message of an empty list); the widgets are kept from one view to the
// next, so the selection (and what is said of it) moves only when the
// selected server does.
void ShowModel() {
    if (browser.model.Stale()) {
        browser.model.Rebuild();
    }
    browser.built_at = I_ClockMS();
    const int count = static_cast<int>(browser.model.Lines().size());
    const int wanted = std::max(count, 1);
    while (LineWidgetCount() > wanted) {
        TUI_DestroyWidget(browser.lines->widgets.back());
        browser.lines->widgets.pop_back();
    }
    while (LineWidgetCount() < wanted) {
        TUI_AppendWidget(browser.lines, CreateLine(0));
    }
    for (int i = 0; i < wanted; ++i) {
        LineWidget(i)->line = i < count ? i : -1;
    }
    if (count == 0) {
        TUI_SelectWidget(browser.lines, LineWidget(0));
    }
    ShowSelection();
    ShowStatus();
}

// ---------------------------------------------------------------- the header

void ChooseSort(int sort, bool toggle) {
    if (toggle && sort == session.sort) {
        session.descending = !session.descending;
    } else {
        session.sort = sort;
        session.descending = false;
    }
    ShowSortChoice();
    browser.model.SetChoices(SessionChoices());
    ShowModel();
}

// The header row, white: a click on a column sorts by it, again reverses it.
void HeaderSize(tui_widget_t *widget) {
    widget->w = kBrowserListWidth;
    widget->h = 1;
}

void HeaderDraw(tui_widget_t *) {
    TUI_FGColor(TUI_COLOR_WHITE);
    TUI_DrawString(BrowserHeaderLine(session.sort, session.descending).c_str());
}

void HeaderMousePress(tui_widget_t *widget, int column, int, int button) {
    const int sort = BrowserSortAtColumn(column - widget->x);
    if (button == TUI_MOUSE_LEFT && sort >= 0) {
        ChooseSort(sort, true);
    }
}

void HeaderDestroy(tui_widget_t *) {}

const tui_widget_class_t browser_header_class = {
    nullptr,          HeaderSize, HeaderDraw, nullptr, HeaderDestroy,
    HeaderMousePress, nullptr,    nullptr,    nullptr,
};

tui_widget_t *CreateHeader() {
    auto *widget = static_cast<tui_widget_t *>(std::calloc(1, sizeof(tui_widget_t)));
    TUI_InitWidget(widget, &browser_header_class);
    return widget;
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
    browser.model.BeginSearch();
    TakeKeptServers();
    for (const std::vector<std::string> *list :
         {&SavedServers().favourites, &SavedServers().recent}) {
        for (const std::string &address : *list) {
            NET_AddSearchServer(address.c_str());
        }
    }
    browser.searching = true;
    TUI_SetPeriodicCallback(PollSearch, nullptr, kSearchPollMs);
    ShowModel();
    TUI_Speak(browser.status_text.c_str()); // what the search starts with
}

void EndSearch() {
    browser.searching = false;
    // Nothing is left to poll: from now on only the player's keys and clicks
    // change the list.
    TUI_SetPeriodicCallback(nullptr, nullptr, 0);
    const net_search_progress_t progress = NET_SearchProgress();
    for (const auto &[name, reason] : progress.unresolved) {
        browser.model.SetProblem(name, reason);
    }
    browser.model.EndSearch();
    ShowModel();
    // The status line's count is said once, now: while the search runs it
    // stays quiet, or it would talk over every server.
    TUI_Speak(browser.status_text.c_str());
}

void PollSearch(void *) {
    if (browser.window == nullptr) {
        return;
    }
    if (NET_QueryStep(AddResult, nullptr) == 0) {
        EndSearch();
        return;
    }
    const int period =
        NET_SearchQueryDueInMs() <= kSearchPollMs ? kSearchPollMs : kSearchWaitPollMs;
    TUI_SetPeriodicCallback(PollSearch, nullptr, period);
    // Replies come up to a hundred a second; the view and the status line
    // (which moves with every query) follow at a pace the eye can, and most
    // steps draw nothing.
    if (I_ClockMS() - browser.built_at >= kRedrawGapMs) {
        ShowModel();
        return;
    }
    TUI_PeriodicUnchanged();
}

void StopSearch(tui_widget_t *, void *) {
    TUI_SetPeriodicCallback(nullptr, nullptr, 0);
    browser = browser_t{};
}

void ChooseServer(const browser_server_t &row) {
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
                           BrowserGameTitle(row.game_mission, row.game_mode),
                           IwadFileForGame(row.game_mission, row.game_mode));
        }
    }
    TUI_CloseWindow(browser.window);
}

// ---------------------------------------------------------------- window

void ToggleFavourite(const std::string &address) {
    SetFavouriteServer(address, !IsFavouriteServer(address));
    TakeKeptServers();
    ShowModel();
    ShowSavedServersMessage();
}

void RefreshPressed(tui_widget_t *, void *) {
    StartSearch();
}

void SortPressed(tui_widget_t *, void *) {
    ChooseSort((session.sort + 1) % BROWSER_NUM_SORTS, false);
}

void FiltersChanged(tui_widget_t *, void *) {
    browser.model.SetChoices(SessionChoices());
    ShowModel();
}

// The filter as typed so far counts at once, before Enter: after each key
// the box has taken.
void TakeTypedFilter() {
    if (browser.window != nullptr && TypedFilter() != browser.model.Choices().text) {
        FiltersChanged(nullptr, nullptr);
    }
}

int BrowserKeys(tui_window_t *, int key, void *) {
    if (key == TUI_KEY_F2) {
        if (const browser_server_t *server = browser.model.SelectedServer()) {
            ToggleFavourite(server->address);
        }
        return 1;
    }
    if (key == TUI_KEY_F3 && TUI_GetModifierState(TUI_MOD_SHIFT)) {
        ChooseSort(session.sort, true);
        return 1;
    }
    // Typing on the list goes to the filter: the box opens with the key.
    if (key > TUI_KEY_SPACE && key < 127 && browser.pane != nullptr && browser.pane->focused &&
        browser.filter_box != nullptr && !browser.filter_box->editing) {
        // Outside a text box a key comes as the layout's character without
        // Shift: the box takes what the key typed ("!" for Shift+1).
        int typed = TUI_TypedKey();
        TUI_SelectWidget(browser.window, browser.filter_box);
        TUI_WidgetKeyPress(browser.filter_box, TUI_KEY_ENTER);
        TUI_WidgetKeyPress(browser.filter_box, typed);
        TakeTypedFilter();
        return 1;
    }
    if (browser.filter_box != nullptr && browser.filter_box->editing) {
        TUI_PostToMainLoop(TakeTypedFilter);
    }
    return 0;
}

void OpenBrowser(const char *title, bool lan) {
    browser = browser_t{};
    browser.lan = lan;
    browser.window = TUI_CreateWindow(title);
    TUI_SetWindowHelpPage(browser.window, kHelpPage);

    browser.filter_box = TUI_CreateInputBox(&session.filter, 20);
    TUI_Connect(browser.filter_box, "changed", FiltersChanged, nullptr);
    tui_checkbox_t *empty = TUI_CreateCheckBox("Hide empty", &session.hide_empty);
    tui_checkbox_t *full = TUI_CreateCheckBox("Hide full", &session.hide_full);
    const std::string only = std::string(GetGameTitle()) + " only";
    tui_checkbox_t *game = TUI_CreateCheckBox(only.c_str(), &session.this_game_only);
    for (tui_widget_t *box : {static_cast<tui_widget_t *>(empty), static_cast<tui_widget_t *>(full),
                              static_cast<tui_widget_t *>(game)}) {
        TUI_Connect(box, "changed", FiltersChanged, nullptr);
    }
    TUI_AppendWidget(browser.window,
                     TUI_CreateHorizBox(TUI_CreateLabel("Filter: "), browser.filter_box,
                                        TUI_CreateLabel(" "), empty, full, game, nullptr));
    TUI_AppendWidget(browser.window, CreateHeader());
    browser.lines = TUI_CreateTable(1);
    browser.pane = TUI_CreateScrollPane(kBrowserLineWidth, kListRows, browser.lines);
    TUI_AppendWidget(browser.window, browser.pane);
    for (tui_label_t *&label : browser.status) {
        label = TUI_CreateLabel("");
        TUI_SetFGColor(label, TUI_COLOR_BRIGHT_CYAN);
    }
    for (tui_label_t *&label : browser.details) {
        label = TUI_CreateLabel("");
    }
    // Quiet lines: the status is said when a search starts and ends, the
    // details are in what the selected server says.
    for (tui_label_t *label : browser.status) {
        SetLabel(label, "");
        TUI_SetWidgetSpeechText(label, "");
        TUI_AppendWidget(browser.window, label);
    }
    for (tui_label_t *label : browser.details) {
        SetLabel(label, "");
        TUI_SetWidgetSpeechText(label, "");
        TUI_AppendWidget(browser.window, label);
    }
    tui_label_t *hint = TUI_CreateLabel(
        BrowserFitText("ENTER=Join  F2=Favourite  Type to filter  Click a heading to sort",
                       kBrowserListWidth)
            .c_str());
    TUI_SetFGColor(hint, TUI_COLOR_GREY);
    // In words, and without the mouse's part (a heading's click is F3 by key).
    TUI_SetWidgetSpeechText(hint, "Enter, join. F2, favourite. Type to filter. F3, sort.");
    TUI_AppendWidget(browser.window, hint);

    browser.sort_action = TUI_CreateWindowAction(TUI_KEY_F3, "Sort");
    TUI_Connect(browser.sort_action, "pressed", SortPressed, nullptr);
    TUI_SetWindowAction(browser.window, TUI_WINDOW_CENTER, browser.sort_action);
    tui_window_action_t *refresh = TUI_CreateWindowAction(TUI_KEY_F5, "Refresh");
    TUI_Connect(refresh, "pressed", RefreshPressed, nullptr);
    TUI_SetWindowAction(browser.window, TUI_WINDOW_RIGHT, refresh);
    ShowSortChoice();
    TUI_SetWindowKeyListener(browser.window, BrowserKeys, nullptr);
    TUI_SetWindowTypesText(browser.window, 1);
    TUI_Connect(browser.window, "closed", StopSearch, nullptr);

    browser.model.SetChoices(SessionChoices());
    StartSearch();
    TUI_SelectWidget(browser.window, browser.pane);
    ShowSavedServersMessage();
}

} // namespace

void ResetBrowserChoices() {
    session = browser_session_t{};
}

std::string BrowserHeaderText() {
    return browser.window != nullptr
               ? BrowserTrimRight(BrowserHeaderLine(session.sort, session.descending))
               : "";
}

std::vector<std::string> BrowserListTexts() {
    std::vector<std::string> texts;
    if (browser.window == nullptr) {
        return texts;
    }
    for (size_t i = 0; i < browser.model.Lines().size(); ++i) {
        texts.push_back(BrowserTrimRight(LineText(static_cast<int>(i))));
    }
    return texts;
}

std::string BrowserSelectedText() {
    if (browser.window == nullptr || browser.model.SelectedLine() < 0) {
        return "";
    }
    return BrowserTrimRight(LineText(browser.model.SelectedLine()));
}

std::string BrowserStatusLine() {
    return browser.window != nullptr ? browser.status_text : "";
}

std::vector<std::string> BrowserDetailsLines() {
    if (browser.window == nullptr) {
        return {};
    }
    std::vector<std::string> lines = browser.details_text;
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

void OpenLANBrowser(tui_widget_t *, void *) {
    OpenBrowser("Find LAN server", true);
}

void OpenInternetBrowser(tui_widget_t *, void *) {
    // The master's name is looked up off this thread; the window says so.
    OpenBrowser("Find Internet server", false);
}
