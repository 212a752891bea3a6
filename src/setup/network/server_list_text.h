// How the server browser's list reads, as text: the line of each server
// and heading, the header row and its columns, the words said for a server,
// the details of the selected one, and the text helpers they share (cleaning
// what peers send, cutting and wrapping to the window's columns).
#pragma once

#include <string>
#include <vector>

#include "setup/network/server_list.h"

// The list's columns: a header row, then one line per server or heading; the
// pane's scroll bar takes the last column of the list's width.
constexpr int kBrowserListWidth = 76;
constexpr int kBrowserLineWidth = kBrowserListWidth - 1;
constexpr int kBrowserColFavourite = 0; // "*" for a favourite
constexpr int kBrowserColIwad = 1;      // "!" when the server's IWAD is not installed
constexpr int kBrowserColPing = 2;
constexpr int kBrowserPingWidth = 6;
constexpr int kBrowserColAddress = 9;
constexpr int kBrowserAddressWidth = 21;
constexpr int kBrowserColPlayers = 31;
constexpr int kBrowserPlayersWidth = 7;
constexpr int kBrowserColGame = 39;
constexpr int kBrowserGameWidth = 10;
constexpr int kBrowserColDescription = 50;
constexpr int kBrowserDescriptionWidth = kBrowserLineWidth - kBrowserColDescription;
constexpr int kBrowserMaxPingShown = 9999;
// The rows under the list that show the selected server's details.
constexpr int kBrowserDetailsRows = 3;

// The text with control characters and broken UTF-8 shown as "?".
std::string BrowserCleanText(const char *text);
// The text cut to at most width characters, then padded with spaces to it.
std::string BrowserFitText(const std::string &text, int width);
std::string BrowserTrimRight(std::string text);
// The text broken at spaces into lines of at most width characters (a word
// longer than a line is cut), as many lines as it takes.
std::vector<std::string> BrowserWrapText(const std::string &text, int width);
// A server's description as the list and the details show it: cut to at
// most width characters on a character boundary. Anyone on the network
// writes descriptions, so control characters and broken UTF-8 come out as
// "?".
std::string BrowserDescriptionText(const char *description, int width);

// The game's title: the IWAD table's for this mission and mode, else the
// mission's own (a Heretic server is Heretic whatever mode it reports).
const char *BrowserGameTitle(int mission, int mode);

// A server's line in the columns; a server without an answer shows "..."
// while the search runs, "down" after it, "?" when its name was not found.
std::string BrowserServerLine(const browser_list_t &list, const browser_server_t &server,
                              bool searching);
// "── Favourites and recent ───...", the whole line wide.
std::string BrowserHeadingLine(const char *heading);
// The columns' names, the sorted one marked with an arrow (up: ascending).
std::string BrowserHeaderLine(int sort, bool descending);
// The sort a click at this column of the header asks for, or -1.
int BrowserSortAtColumn(int column);
// What is said for a server as the selection reaches it.
std::string BrowserServerWords(const browser_list_t &list, const browser_server_t &server,
                               bool searching);
// The selected server's details, at most kBrowserDetailsRows lines of the
// list's width: its description, wrapped over the rows its facts leave,
// then the facts wrapped (for one without an answer: its address and why).
// Empty for none.
std::vector<std::string> BrowserDetailsText(const browser_server_t *server, bool searching);
