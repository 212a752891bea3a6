// The table of known IWADs (the games' main data files) and the search for
// the installed ones.
//
// The folders searched are listed once, on first use, from the current and
// the program's folders, DOOMWADDIR and DOOMWADPATH, then where each platform
// keeps games: on Windows the registry entries of several distributions and
// the old DOS folders; elsewhere the XDG data folders and Steam's libraries.
// The sources of that list can be replaced, so either layout can be checked
// on any machine.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gamedata/game_mode.h"

struct iwad_entry_t {
    const char *file_name;
    game_mission_t mission;
    game_mode_t mode;
    const char *title;
};

// All known IWADs, in the order every list built from them follows.
std::span<const iwad_entry_t> IwadTable();

// True when the name is one of the table's file names, ignoring letter case.
bool IsIwadFileName(const char *name);
// The file of the first entry with exactly that mission and mode, or "unknown.wad".
const char *IwadFileForGame(int mission, int mode);
// The title of the first entry with that mission and that mode (any mode for
// MODE_UNDETERMINED), or "Unknown game?".
const char *IwadTitleForGame(int mission, int mode);

// The search list holds at most this many entries; later ones are dropped.
constexpr size_t kMaxIwadSearchDirs = 128;

enum iwad_layout_t {
    IWAD_LAYOUT_WINDOWS, // "\" paths, ";" lists, registry and DOS folders
    IWAD_LAYOUT_UNIX,    // "/" paths, ":" lists, XDG and Steam folders
};

// Where the search list comes from.
struct iwad_search_sources_t {
    iwad_layout_t layout;
    // Environment variable by name; no value when unset.
    std::function<std::optional<std::string>(const char *name)> env;
    // String value under HKEY_LOCAL_MACHINE; no value when missing.
    std::function<std::optional<std::string>(const char *key, const char *value)> registry;
    // The program's folder, without a trailing separator.
    std::string exe_dir;
    // The user's home folder; empty when unknown.
    std::string home;
    // Prefix of the fixed system folders (DOS folders, default XDG data
    // folders); empty for the real root.
    std::string root;
};

// The sources of this process: its layout, environment, registry, home and
// the program's folder.
iwad_search_sources_t DefaultIwadSearchSources();

// The search list those sources give, in search order. Reads Steam's library
// lists from disk on the UNIX layout.
std::vector<std::string> ListIwadSearchDirs(const iwad_search_sources_t &sources);

// Builds the process's search list from its sources, once.
void BuildIwadSearchDirs();
// The process's search list (built if needed).
const std::vector<std::string> &IwadSearchDirs();
// Replaces the sources and forgets the list, so the next search rebuilds it.
void SetIwadSearchSources(const iwad_search_sources_t &sources);

// The path of the named file in the first search folder holding it, with the
// letter case found on disk, or no value.
std::optional<std::string> FindInIwadDirs(const char *name);

// The installed IWADs of the missions whose bits are set in the mask, in
// table order.
std::vector<const iwad_entry_t *> ListInstalledIwads(int mission_mask);

// The existing path that equals path when letter case is ignored in every
// component, preferring an exact match at each step; no value when none.
std::optional<std::string> FindPathIgnoringCase(const std::string &path);
