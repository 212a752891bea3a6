// The server browser: a search of the local network or of the master
// server's list, run one step at a time from the toolkit's periodic
// callback, listing each compatible server as it answers. The list sorts by
// key or by a click on its header, filters, refreshes in place, and keeps
// the player's favourite and recent servers in a section of their own at the
// top, queried directly. Choosing one fills in the join window's address
// and, when the server's game is known, picks the matching IWAD.
#pragma once

#include <string>
#include <vector>

#include "setup/network/server_list.h"
#include "tallowmere/tallowmere.h"

// "Find LAN server": a broadcast search of the local network.
void OpenLANBrowser(tui_widget_t *widget, void *user_data);
// "Find Internet server": the master server's list, each server queried.
void OpenInternetBrowser(tui_widget_t *widget, void *user_data);

// Back to the choices a session starts with (sorted by ping, no filter).
void ResetBrowserChoices();

// What the open browser shows, as plain text for whoever reads it out (and
// for tests): the header, every line of the list in order (section headings
// included), the selected line, the status line and the details lines. All
// empty when no browser is open.
std::string BrowserHeaderText();
std::vector<std::string> BrowserListTexts();
std::string BrowserSelectedText();
std::string BrowserStatusLine();
std::vector<std::string> BrowserDetailsLines();
