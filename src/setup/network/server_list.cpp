// The server browser's list: rows keyed by address, the view the player's
// choices make of them, and a selection that stays valid through every
// change.
#include "setup/network/server_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative char values, which bytes above 127 can be.
std::string Lower(const std::string &text) {
    std::string out = text;
    for (char &c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool Contains(const std::vector<std::string> &list, const std::string &address) {
    return std::find(list.begin(), list.end(), address) != list.end();
}

// -1, 0 or 1 as a is below, equal to or above b.
template <typename T> int Compare(const T &a, const T &b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

std::string Plural(std::size_t count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "master server HOST: why", or "master server HOST did not answer".
std::string MasterProblem(const browser_search_state_t &search) {
    std::string why = search.master_problem;
    // The text is continued with "; " in the status line, so a closing full stop would end up in
    // the middle of it.
    if (!why.empty() && why.back() == '.') {
        why.pop_back();
    }
    const std::string own = "The master server ";
    // A reason that is already a sentence about the master server gets the host spliced in: "The
    // master server did not answer." becomes "master server HOST did not answer". Both results
    // begin with a small "m", which StatusText relies on when it puts a capital in its place.
    if (why.rfind(own, 0) == 0) {
        return "master server " + search.master + " " + why.substr(own.size());
    }
    return "master server " + search.master + ": " + why;
}

} // namespace

// ---------------------------------------------------------------- rules

const char *BrowserGameName(int mission) {
    // Indexed by the mission number, so the order of the names matters; a number outside the table
    // gives "?".
    static const char *const names[] = {"Doom", "Doom II", "TNT",   "Plutonia", "Chex Quest",
                                        "Hacx", "Heretic", "Hexen", "Strife"};
    return mission >= 0 && mission < static_cast<int>(std::size(names)) ? names[mission] : "?";
}

// Lower groups are listed first: 0 answered and playable here, 1 answered but its IWAD is missing,
// 2 no answer.
int BrowserSortGroup(const browser_server_t &server) {
    return !server.answered ? 2 : server.iwad_missing ? 1 : 0;
}

// A strict order, as std::sort requires. The group decides first and ignores `descending`, so
// servers without an answer stay last either way. Equal keys fall back to the lower ping and then
// to the address, both ascending in either direction; as addresses are unique among the rows, no
// two rows tie and the order does not change from one rebuild to the next.
bool BrowserSortsBefore(const browser_server_t &a, const browser_server_t &b,
                        const browser_choices_t &choices) {
    if (BrowserSortGroup(a) != BrowserSortGroup(b)) {
        return BrowserSortGroup(a) < BrowserSortGroup(b);
    }
    int order = 0;
    switch (choices.sort) {
    case BROWSER_SORT_PLAYERS:
        order = Compare(a.player_count, b.player_count);
        break;
    case BROWSER_SORT_GAME:
        order = Compare(std::string(BrowserGameName(a.game_mission)),
                        std::string(BrowserGameName(b.game_mission)));
        break;
    case BROWSER_SORT_DESCRIPTION:
        order = Compare(Lower(a.description), Lower(b.description));
        break;
    case BROWSER_SORT_ADDRESS:
        order = Compare(a.address, b.address);
        break;
    default:
        order = Compare(a.ping, b.ping);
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

// The text filter applies to every server, the others only to servers that answered: a kept server
// without an answer has no player counts or game to judge by, so it stays listed.
bool BrowserShown(const browser_server_t &server, bool kept, const browser_choices_t &choices) {
    if (!choices.text.empty()) {
        const std::string text = Lower(choices.text);
        // A kept server that never answered has only its address to match.
        const bool matched =
            Lower(server.description).find(text) != std::string::npos ||
            (kept && !server.answered && Lower(server.address).find(text) != std::string::npos);
        if (!matched) {
            return false;
        }
    }
    if (!server.answered) {
        return kept;
    }
    if (choices.hide_empty && server.player_count == 0) {
        return false;
    }
    // A limit of 0 does not count as full; without this check 0 of 0 players would hide the
    // server.
    if (choices.hide_full && server.player_limit > 0 &&
        server.player_count >= server.player_limit) {
        return false;
    }
    // `games` is a set of mission bits, and an empty set lets every game through.
    return choices.games == 0 || (MissionBit(server.game_mission) & choices.games) != 0;
}

// ---------------------------------------------------------------- rows

void browser_list_t::SetKept(const std::vector<std::string> &favourites,
                             const std::vector<std::string> &recent) {
    favourites_ = favourites;
    recent_ = recent;
    // Every kept address gets a row, so it can be listed before it has answered. An address
    // dropped from both lists keeps its row for now: BrowserShown hides it if it has not answered,
    // and EndSearch removes it unless it is fresh.
    for (const std::vector<std::string> *list : {&favourites_, &recent_}) {
        for (const std::string &address : *list) {
            Row(address);
        }
    }
    Rebuild();
}

bool browser_list_t::IsFavourite(const std::string &address) const {
    return Contains(favourites_, address);
}

bool browser_list_t::IsKept(const std::string &address) const {
    return Contains(favourites_, address) || Contains(recent_, address);
}

// Thousands of replies each find their row: by an index, not a walk.
browser_server_t &browser_list_t::Row(const std::string &address) {
    const auto known = index_.find(address);
    if (known != index_.end()) {
        return servers_[known->second];
    }
    // The size before the push is the position the new row will have, so the index must be filled
    // first. The reference returned is good only until the next new row, which may move the
    // vector's storage.
    index_.emplace(address, servers_.size());
    servers_.push_back(browser_server_t{});
    servers_.back().address = address;
    stale_ = true;
    return servers_.back();
}

// Only `fresh` is cleared. `answered` stays, so the results of the last search remain listed until
// EndSearch drops those that did not reply again.
void browser_list_t::BeginSearch() {
    for (browser_server_t &server : servers_) {
        server.fresh = false;
        server.problem.clear();
    }
    left_out_.clear();
    stale_ = true;
}

void browser_list_t::AddReply(const std::string &address, const browser_reply_t &reply) {
    if (!reply.compatible) {
        // A server may reply more than once, but is counted once among those left out. A row it
        // already has is not marked fresh, so it does not count as answered in this search.
        if (!Contains(left_out_, address)) {
            left_out_.push_back(address);
        }
        return;
    }
    // A usable reply overrides an earlier incompatible one, so the server is not both listed and
    // counted as left out.
    left_out_.erase(std::remove(left_out_.begin(), left_out_.end(), address), left_out_.end());
    browser_server_t &row = Row(address);
    row.answered = row.fresh = true;
    row.problem.clear();
    // Assigns just the base part of the row; what browser_server_t adds to it is not touched.
    static_cast<browser_server_info_t &>(row) = reply;
    stale_ = true;
}

void browser_list_t::SetProblem(const std::string &address, const std::string &reason) {
    // An address without a row is ignored: a problem alone does not put a server in the list.
    const auto known = index_.find(address);
    if (known != index_.end()) {
        servers_[known->second].problem = reason;
        stale_ = true;
    }
}

// Needed whenever rows change position; otherwise Row and SetProblem would reach the wrong server.
void browser_list_t::Reindex() {
    index_.clear();
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        index_.emplace(servers_[i].address, i);
    }
}

void browser_list_t::EndSearch() {
    const browser_server_t *selected = SelectedServer();
    // A copy, since the pointer into servers_ does not survive the replacement of the rows below.
    const std::string address = selected != nullptr ? selected->address : "";
    const int line = selected_;
    std::vector<browser_server_t> kept;
    for (browser_server_t &server : servers_) {
        // A kept server that was silent this time stays, but as unanswered; any other silent
        // server goes.
        if (server.fresh || IsKept(server.address)) {
            server.answered = server.fresh;
            kept.push_back(std::move(server));
        }
    }
    // The rows shrank: no line may point past them, so the view is made
    // again at once, the selection found by address.
    servers_ = std::move(kept);
    Reindex();
    // Cleared before Rebuild, which begins by asking for the selected server: an old line could
    // hold an index past the shortened rows. Rebuild then selects the first server line, and the
    // Reselect after it puts back the real selection.
    lines_.clear();
    selected_ = -1;
    Rebuild();
    Reselect(address, line);
}

void browser_list_t::SetChoices(const browser_choices_t &choices) {
    choices_ = choices;
    Rebuild();
}

std::size_t browser_list_t::AnsweredCount() const {
    // Counts the replies of the current search, not `answered`, which may still date from the one
    // before.
    return static_cast<std::size_t>(std::count_if(
        servers_.begin(), servers_.end(), [](const browser_server_t &s) { return s.fresh; }));
}

// ---------------------------------------------------------------- view

void browser_list_t::Rebuild() {
    const browser_server_t *selected = SelectedServer();
    // Held by address because the line number is about to lose its meaning: sorting and filtering
    // can move the server to any line or hide it.
    const std::string address = selected != nullptr ? selected->address : "";
    std::vector<int> saved;
    std::vector<int> found;
    for (size_t i = 0; i < servers_.size(); ++i) {
        const bool kept = IsKept(servers_[i].address);
        if (BrowserShown(servers_[i], kept, choices_)) {
            (kept ? saved : found).push_back(static_cast<int>(i));
        }
    }
    const auto before = [this](int a, int b) {
        return BrowserSortsBefore(servers_[static_cast<size_t>(a)],
                                  servers_[static_cast<size_t>(b)], choices_);
    };
    std::sort(saved.begin(), saved.end(), before);
    std::sort(found.begin(), found.end(), before);
    lines_.clear();
    // Headings appear only when there are kept servers to set apart. With 2 kept and 3 others the
    // lines are heading, 2 servers, heading, 3 servers: 7 lines, of which `shown_` counts 5.
    if (!saved.empty()) {
        lines_.push_back({kBrowserFavouritesHeading, -1});
        for (int i : saved) {
            lines_.push_back({nullptr, i});
        }
        if (!found.empty()) {
            lines_.push_back({kBrowserServersHeading, -1});
        }
    }
    for (int i : found) {
        lines_.push_back({nullptr, i});
    }
    shown_ = saved.size() + found.size();
    stale_ = false;
    // `selected_` is still the line from the old view here, which serves as the place to look near
    // if the server is gone.
    Reselect(address, selected_);
}

// The same server while it is listed; else the server line nearest to the
// line selected before (the first when there was none); else none.
void browser_list_t::Reselect(const std::string &address, int line) {
    const int count = static_cast<int>(lines_.size());
    for (int i = 0; i < count && !address.empty(); ++i) {
        const browser_line_t &l = lines_[static_cast<size_t>(i)];
        if (l.heading == nullptr && servers_[static_cast<size_t>(l.server)].address == address) {
            selected_ = i;
            return;
        }
    }
    selected_ = -1;
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp requires the
    // bounds to be in order.
    const int start = std::clamp(line, 0, std::max(count - 1, 0));
    for (int distance = 0; distance < count; ++distance) {
        for (int i : {start + distance, start - distance}) {
            if (i >= 0 && i < count && lines_[static_cast<size_t>(i)].heading == nullptr) {
                selected_ = i;
                return;
            }
        }
    }
}

// The pointer leads into servers_, so it must not be kept across a call that adds or drops rows.
const browser_server_t *browser_list_t::SelectedServer() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(lines_.size())) {
        return nullptr;
    }
    const browser_line_t &line = lines_[static_cast<size_t>(selected_)];
    return line.heading == nullptr ? &servers_[static_cast<size_t>(line.server)] : nullptr;
}

// A heading or a line out of range is refused and leaves the selection as it was.
bool browser_list_t::SelectLine(int line) {
    if (line < 0 || line >= static_cast<int>(lines_.size()) ||
        lines_[static_cast<size_t>(line)].heading != nullptr) {
        return false;
    }
    selected_ = line;
    return true;
}

bool browser_list_t::MoveSelection(int delta) {
    const int count = static_cast<int>(lines_.size());
    const int step = delta > 0 ? 1 : -1;
    int target = selected_;
    int moved = 0;
    for (int i = selected_ + step; i >= 0 && i < count && moved != delta; i += step) {
        if (lines_[static_cast<size_t>(i)].heading == nullptr) {
            target = i;
            moved += step;
        }
    }
    if (delta == 0 || target == selected_) {
        return false;
    }
    selected_ = target;
    return true;
}

// ---------------------------------------------------------------- status

std::string browser_list_t::StatusText(const browser_search_state_t &search,
                                       const std::string &game_title) const {
    const std::size_t answered = AnsweredCount();
    std::string text;
    if (search.lan) {
        // The player's own servers are asked directly, wherever they are:
        // they are no find of the local network's.
        const std::size_t kept = static_cast<std::size_t>(
            std::count_if(servers_.begin(), servers_.end(), [this](const browser_server_t &s) {
                return s.fresh && IsKept(s.address);
            }));
        // `kept` counts a subset of the fresh rows that `answered` counts, so the difference
        // cannot drop below zero.
        text = search.searching ? "Searching the local network..."
                                : std::to_string(answered - kept) + " found on the local network";
        if (!search.searching && kept > 0) {
            text += "; " + std::to_string(kept) + " of the favourite and recent servers answered";
        }
    } else if (search.master_lookup) {
        text = "Looking up " + search.master + "...";
    } else if (!search.master_problem.empty() && answered == 0 && left_out_.empty()) {
        // The failure stands alone only when no server replied at all, not even an incompatible
        // one; otherwise it is added after the counts below.
        text = "M" + MasterProblem(search).substr(1);
    } else if (search.searching && search.servers == 0) {
        // Nothing to count yet: "Querying 0 of 0 servers" would say nothing.
        text = "Asking the master server " + search.master + "...";
    } else {
        char counts[96];
        if (search.searching) {
            std::snprintf(counts, sizeof(counts), "Querying %zu of %zu servers", search.queried,
                          search.servers);
        } else {
            std::snprintf(counts, sizeof(counts), "%s, %zu answered",
                          Plural(search.servers, "server", "servers").c_str(), answered);
        }
        text = counts;
        // The master's failure shows even when kept servers answered.
        if (!search.lan && !search.master_problem.empty()) {
            text += "; " + MasterProblem(search);
        }
    }
    // Every answer is accounted for: one that is not listed is counted, with why.
    if (!left_out_.empty() && !search.searching) {
        text += "; " + std::to_string(left_out_.size()) + " left out (unknown protocol)";
    }
    // The filters in force are named beside the number shown, for example "; 3 shown (no empty, no
    // full)". That number is from the last Rebuild, so replies since then are not in it.
    std::vector<std::string> parts;
    if (choices_.hide_empty) {
        parts.emplace_back("no empty");
    }
    if (choices_.hide_full) {
        parts.emplace_back("no full");
    }
    if (choices_.games != 0) {
        parts.push_back(game_title + " only");
    }
    if (!choices_.text.empty()) {
        parts.push_back("\"" + choices_.text + "\"");
    }
    if (!parts.empty()) {
        std::string filters;
        for (const std::string &part : parts) {
            filters += (filters.empty() ? "" : ", ") + part;
        }
        text += "; " + std::to_string(shown_) + " shown (" + filters + ")";
    }
    return text;
}
