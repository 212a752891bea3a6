// Favourite and recent servers and the file that keeps them.
//
// The file holds one entry a line, "favourite ADDRESS" or "recent ADDRESS",
// recent ones most recent first; blank lines and lines starting with "#"
// are ignored. It is kept by the rule of the setup's own files
// (config/m_kept_file.h): a line not of this form is left out and the file
// as it was copied aside before it is written again; a file that exists but
// cannot be read is never written over.
#include "setup/network/saved_servers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "config/m_config.h"
#include "config/m_kept_file.h"
#include "platform/platform_paths.h"

namespace {

constexpr std::size_t kMaxAddressLength = 255; // a host name's limit
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr const char *kFavouriteWord = "favourite";
constexpr const char *kRecentWord = "recent";
constexpr const char *kHeaderLines[] = {
    "# Quillvane Setup: favourite and recent servers, one \"favourite ADDRESS\" or",
    "# \"recent ADDRESS\" a line (recent ones most recent first).",
};

struct store_t {
    bool loaded = false;
    kept_file_t file;
    saved_servers_t servers;
};
store_t store;

// Takes the entries of the file's text; a line that is not one is left out
// and named in `problems`.
saved_servers_t ParseServers(const std::string &text, std::vector<kept_file_problem_t> &problems) {
    saved_servers_t out;
    int line_number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // written on Windows, or edited there
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string address = space == std::string::npos ? "" : line.substr(space + 1);
        std::vector<std::string> *list = word == kFavouriteWord ? &out.favourites
                                         : word == kRecentWord  ? &out.recent
                                                                : nullptr;
        if (list == nullptr || !SavedServerAddressValid(address)) {
            problems.push_back({line_number, list == nullptr
                                                 ? "not \"favourite\" or \"recent\" followed by "
                                                   "an address"
                                                 : "not a server address"});
            continue;
        }
        const std::size_t limit = list == &out.recent ? kMaxRecentServers : kMaxFavouriteServers;
        if (std::find(list->begin(), list->end(), address) == list->end() && list->size() < limit) {
            list->push_back(address);
        }
    }
    return out;
}

void Load() {
    if (store.loaded) {
        return;
    }
    store = store_t{};
    store.loaded = true;
    const std::optional<std::string> text = M_ReadKeptFile(
        store.file, SavedServersPath(), "The file of favourite and recent servers", kMaxFileBytes);
    if (!text) {
        return;
    }
    std::vector<kept_file_problem_t> problems;
    store.servers = ParseServers(*text, problems);
    if (!problems.empty()) {
        M_KeepDamagedFile(store.file, *text, problems);
    }
}

bool Save() {
    if (!M_KeptFileMaySave(store.file)) {
        return false;
    }
    const bool saved = M_WriteFileAtomically(store.file.path.c_str(), [](FILE *stream) {
        // Lines end as the settings files' do (CRLF on Windows), so the
        // user's editor shows them alike.
        std::string text;
        for (const char *line : kHeaderLines) {
            text += std::string(line) + PLAT_LINE_END;
        }
        for (const std::string &address : store.servers.favourites) {
            text += std::string(kFavouriteWord) + " " + address + PLAT_LINE_END;
        }
        for (const std::string &address : store.servers.recent) {
            text += std::string(kRecentWord) + " " + address + PLAT_LINE_END;
        }
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    });
    if (!saved) {
        M_NoteKeptFile(store.file, "The favourite and recent servers could not be saved in " +
                                       store.file.path + " (" + std::strerror(errno) + ").");
    }
    return saved;
}

} // namespace

std::string TrimmedServerAddress(const std::string &address) {
    // The blanks a response file would split at: what is left is what the
    // engine is given.
    const auto blank = [](char c) { return M_IsResponseSpace(c); };
    const auto first = std::find_if_not(address.begin(), address.end(), blank);
    const auto last = std::find_if_not(address.rbegin(), address.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

bool SavedServerAddressValid(const std::string &address) {
    if (address.empty() || address.size() > kMaxAddressLength) {
        return false;
    }
    const std::size_t colon = address.find(':');
    const std::string host = address.substr(0, colon);
    // Labels of letters, digits, "-" and "_" joined by single dots (a
    // dotted quad is one such name).
    std::size_t label = 0;
    for (const char c : host) {
        if (c == '.') {
            if (label == 0) {
                return false;
            }
            label = 0;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
            ++label;
        } else {
            return false;
        }
    }
    if (label == 0) {
        return false; // empty, or ending in a dot
    }
    if (colon == std::string::npos) {
        return true;
    }
    const std::string port = address.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return false;
    }
    const long number = std::stol(port);
    return number >= 1 && number <= 65535;
}

std::string SavedServersPath() {
    return config_dir + SAVED_SERVERS_FILENAME;
}

const saved_servers_t &SavedServers() {
    Load();
    return store.servers;
}

bool IsFavouriteServer(const std::string &address) {
    const std::vector<std::string> &list = SavedServers().favourites;
    return std::find(list.begin(), list.end(), address) != list.end();
}

bool IsRecentServer(const std::string &address) {
    const std::vector<std::string> &list = SavedServers().recent;
    return std::find(list.begin(), list.end(), address) != list.end();
}

bool SetFavouriteServer(const std::string &address, bool favourite) {
    Load();
    if (!SavedServerAddressValid(address)) {
        return false;
    }
    std::vector<std::string> &list = store.servers.favourites;
    const auto found = std::find(list.begin(), list.end(), address);
    if (favourite == (found != list.end())) {
        return true;
    }
    if (favourite) {
        if (list.size() >= kMaxFavouriteServers) {
            M_NoteKeptFile(store.file, "At most " + std::to_string(kMaxFavouriteServers) +
                                           " favourite servers are kept.");
            return false;
        }
        list.push_back(address);
    } else {
        list.erase(found);
    }
    return Save();
}

bool RecordRecentServer(const std::string &address) {
    Load();
    if (!SavedServerAddressValid(address)) {
        return false;
    }
    std::vector<std::string> &list = store.servers.recent;
    list.erase(std::remove(list.begin(), list.end(), address), list.end());
    list.insert(list.begin(), address);
    if (list.size() > kMaxRecentServers) {
        list.resize(kMaxRecentServers);
    }
    return Save();
}

std::string TakeSavedServersMessage() {
    return M_TakeKeptFileMessage(store.file);
}

void ResetSavedServers() {
    store = store_t{};
}
