// The server browser's list, apart from any window: every server heard from
// or kept by the player, the sort and filters the player chose, the view they
// make (a section of favourite and recent servers, then the others) and the
// selected line. It knows neither SDL nor the toolkit; the browser window
// shows it and forwards keys to it.
//
// One rule holds after every change (replies arriving, a search begun or
// ended, a sort or filter chosen, a favourite added or dropped): the
// selection is on the same server while it is listed, else on the server
// line nearest to where it was, else on none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gamedata/game_mode.h"

// The columns the list sorts by; the choice holds for the session.
enum browser_sort_t : int {
    BROWSER_SORT_PING = 0,
    BROWSER_SORT_PLAYERS = 1,
    BROWSER_SORT_GAME = 2,
    BROWSER_SORT_DESCRIPTION = 3,
    BROWSER_SORT_ADDRESS = 4,
    BROWSER_NUM_SORTS = 5,
};

// What a reply says of a server, as the list keeps it.
struct browser_server_info_t {
    int ping = 0; // milliseconds
    std::uint32_t game_running = 0;
    std::uint32_t player_count = 0;
    std::uint32_t player_limit = 0;
    std::int32_t game_mode = MODE_UNDETERMINED;
    std::int32_t game_mission = MISSION_DOOM;
    std::string version;       // cleaned for drawing
    std::string description;   // cleaned for drawing
    bool iwad_missing = false; // its game is known and its IWAD is not installed
};

// One server, as the list needs it: a copy, since the search table may move
// while the window is open.
struct browser_server_t : browser_server_info_t {
    std::string address;   // the key: as the player keeps it, else as the search gives it
    bool answered = false; // has information (from this search or an earlier one)
    bool fresh = false;    // answered the current search
    std::string problem;   // why its name could not be looked up, or empty
};

// A reply: what it says of the server (iwad_missing decided by whoever knows
// the installed games), and whether it is one to list.
struct browser_reply_t : browser_server_info_t {
    bool compatible = true; // speaks our protocol; else counted, never listed
};

struct browser_choices_t {
    int sort = BROWSER_SORT_PING;
    bool descending = false;
    bool hide_empty = false;
    bool hide_full = false;
    int games = 0;    // MissionBit set of the games shown; 0 for all
    std::string text; // shown only when the description holds it, in any case
};

// A line of the view: a section heading or a server.
struct browser_line_t {
    const char *heading; // null for a server
    int server;          // index into Servers(); -1 for a heading
};

constexpr const char *kBrowserFavouritesHeading = "Favourites and recent";
constexpr const char *kBrowserServersHeading = "Servers";

// What the search says of itself, for the status line.
struct browser_search_state_t {
    bool lan = false;
    bool searching = false;
    std::string master;         // as a player names it ("host", or "host:port")
    bool master_lookup = false; // its name is still being looked up
    std::string master_problem; // why it gave no list, or empty
    std::size_t servers = 0;    // servers the search knows of
    std::size_t queried = 0;    // of them asked at least once
};

// The ordering rules, public so they can be tested on their own. Servers
// that answered come first, those whose IWAD is missing after them, then
// those without an answer; within a group the chosen column (ascending:
// fewest players, lowest ping, A before Z), ties by ping, then by address.
int BrowserSortGroup(const browser_server_t &server);
bool BrowserSortsBefore(const browser_server_t &a, const browser_server_t &b,
                        const browser_choices_t &choices);
// Whether the filters let the server through; a kept server that has not
// answered always shows (the point is to see that it is down).
bool BrowserShown(const browser_server_t &server, bool kept, const browser_choices_t &choices);
// A short name for the game column ("Doom II"); "?" for an unknown mission.
const char *BrowserGameName(int mission);

class browser_list_t {
  public:
    // The servers the player keeps; their rows exist before they answer and
    // stay when they do not.
    void SetKept(const std::vector<std::string> &favourites,
                 const std::vector<std::string> &recent);
    bool IsFavourite(const std::string &address) const;
    bool IsKept(const std::string &address) const;

    // A search starts: every row waits for a fresh answer.
    void BeginSearch();
    // A reply: the row is made or updated in place (the view follows at the
    // next Rebuild, so a flood of replies costs one view).
    void AddReply(const std::string &address, const browser_reply_t &reply);
    // A kept server whose name could not be looked up.
    void SetProblem(const std::string &address, const std::string &reason);
    // The search ended: a server that did not answer leaves the list unless
    // the player keeps it (it then shows as down).
    void EndSearch();

    const browser_choices_t &Choices() const { return choices_; }
    void SetChoices(const browser_choices_t &choices);

    // The view made again from the rows and the choices.
    void Rebuild();
    // True when rows changed since the view was made.
    bool Stale() const { return stale_; }

    const std::vector<browser_server_t> &Servers() const { return servers_; }
    const std::vector<browser_line_t> &Lines() const { return lines_; }
    std::size_t ShownCount() const { return shown_; }
    // Replies this search that carried our protocol, and those that did not.
    std::size_t AnsweredCount() const;
    std::size_t LeftOutCount() const { return left_out_.size(); }

    // The selected line, or -1.
    int SelectedLine() const { return selected_; }
    // The selected server, or null.
    const browser_server_t *SelectedServer() const;
    // Selects a server line (false for a heading or out of range).
    bool SelectLine(int line);
    // Moves by delta server lines, headings stepped over, stopping at the
    // ends; false when it cannot move that way.
    bool MoveSelection(int delta);

    // The status line: what the search is doing or found, the master's
    // failure whenever there was one, what was left out and why, and what
    // the filters hide.
    std::string StatusText(const browser_search_state_t &search,
                           const std::string &game_title) const;

  private:
    browser_server_t &Row(const std::string &address);
    void Reindex();
    void Reselect(const std::string &address, int line);

    std::vector<browser_server_t> servers_;
    std::unordered_map<std::string, std::size_t> index_; // address -> row
    std::vector<std::string> favourites_;
    std::vector<std::string> recent_;
    std::vector<std::string> left_out_; // addresses of incompatible replies, this search
    browser_choices_t choices_;
    std::vector<browser_line_t> lines_;
    std::size_t shown_ = 0;
    int selected_ = -1;
    bool stale_ = false;
};
