// Steam's list of library folders (steamapps/libraryfolders.vdf), a nested
// text format of quoted keys and values with braces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every value of a "path" key, in file order; a malformed text gives the
// paths read before the fault.
std::vector<std::string> ParseSteamLibraryPaths(std::string_view text);
