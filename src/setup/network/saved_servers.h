// The servers a player keeps: favourites, and the last servers joined. They
// live in a small file of the setup's own beside the configuration files
// (never in the engine's two files), read on first use and written
// atomically after every change.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr const char *SAVED_SERVERS_FILENAME = "quillvane-setup-servers.txt";
constexpr std::size_t kMaxRecentServers = 10;
// The file is the player's own, but a list this long is no longer a list of
// favourites, and every entry is queried at each search.
constexpr std::size_t kMaxFavouriteServers = 200;

struct saved_servers_t {
    std::vector<std::string> favourites; // in the order they were added
    std::vector<std::string> recent;     // most recent first
};

// The lists, loaded from the file on first use.
const saved_servers_t &SavedServers();
bool IsFavouriteServer(const std::string &address);
bool IsRecentServer(const std::string &address);
// Adds or removes a favourite and saves; false when the file could not be
// written (the message says why).
bool SetFavouriteServer(const std::string &address, bool favourite);
// Puts the address first in the recent list (the last 10 kept) and saves.
bool RecordRecentServer(const std::string &address);
// What the player should hear about the file since the last call (a damaged
// file set aside, a save that failed), or "" when all went well.
std::string TakeSavedServersMessage();
// Where the file is: beside the configuration files.
std::string SavedServersPath();
// Forgets what was loaded, so the next use reads the file again.
void ResetSavedServers();

// The address without the blanks around it (those a response file splits
// at); the join window's address is read through it too.
std::string TrimmedServerAddress(const std::string &address);
// Whether the text can be kept as a server address: a host name or dotted
// quad (labels of letters, digits, "-" and "_" joined by single dots),
// optionally ":port" with a port from 1 to 65535.
bool SavedServerAddressValid(const std::string &address);
