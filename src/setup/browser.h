// The server browser: a search of the local network or of the master
// server's list, run one step at a time from the toolkit's periodic
// callback, listing each compatible server as it answers. Choosing one fills
// in the join window's address and, when the server's game is known, picks
// the matching IWAD.
#pragma once

#include <string>

#include "net/net_search.h"
#include "tallowmere/tallowmere.h"

// "Find LAN server": a broadcast search of the local network.
void OpenLANBrowser(tui_widget_t *widget, void *user_data);
// "Find Internet server": the master server's list, each server queried.
void OpenInternetBrowser(tui_widget_t *widget, void *user_data);

// The third column of a result: "(players/limit) " when anyone plays, then
// the description, cut to at most 46 bytes on a character boundary. Anyone on
// the network writes descriptions, so control characters and broken UTF-8
// come out as "?".
std::string BrowserDescriptionText(unsigned player_count, unsigned player_limit,
                                   const char *description);

// The status line: what the search is doing ("Looking up <master>...",
// "Querying 37 of 200 servers", "200 servers, 183 answered"), or why the
// master gave nothing.
std::string BrowserStatusText(const net_search_progress_t &progress, bool finished);
