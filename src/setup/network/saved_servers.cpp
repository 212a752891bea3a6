// Favourite and recent servers and the file that keeps them.
//
// The file holds one entry a line, "favourite ADDRESS" or "recent ADDRESS",
// recent ones most recent first; blank lines and lines starting with "#"
// are ignored. A file that is not of this form is copied aside as
// "<file>.damaged" and the lists start afresh; a file that exists but cannot
// be read is never written over.
#include "setup/network/saved_servers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "config/m_config.h"
#include "platform/platform_paths.h"

namespace {

constexpr std::size_t kMaxAddressLength = 255; // a host name's limit
constexpr long kMaxFileBytes = 64 * 1024;
constexpr const char *kFavouriteWord = "favourite";
constexpr const char *kRecentWord = "recent";
constexpr const char *kHeaderLines[] = {
    "# Quillvane Setup: favourite and recent servers, one \"favourite ADDRESS\" or",
    "# \"recent ADDRESS\" a line (recent ones most recent first).",
};

struct store_t {
    bool loaded = false;
    bool writable = true; // false: the file exists but could not be read
    std::string path;
    saved_servers_t servers;
    std::string message;
};
store_t store;

void Note(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    store.message = message;
}

// Reads the whole file; no value when it cannot be read (errno says why).
std::optional<std::string> ReadWholeFile(const std::string &path) {
    FILE *stream = M_OpenRegularFile(path.c_str());
    if (stream == nullptr) {
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), stream)) > 0) {
        text.append(chunk, got);
        if (text.size() > static_cast<std::size_t>(kMaxFileBytes)) {
            break; // reported as damage by the caller
        }
    }
    const bool failed = std::ferror(stream) != 0;
    const int saved_errno = errno;
    std::fclose(stream);
    if (failed) {
        errno = saved_errno;
        return std::nullopt;
    }
    return text;
}

// Parses the file's text; on damage returns false with the line and reason.
bool ParseServers(const std::string &text, saved_servers_t &out, int &bad_line,
                  std::string &reason) {
    if (text.size() > static_cast<std::size_t>(kMaxFileBytes)) {
        bad_line = 0;
        reason = "the file is too long";
        return false;
    }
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
            bad_line = line_number;
            reason = list == nullptr ? "not \"favourite\" or \"recent\" followed by an address"
                                     : "not a server address";
            return false;
        }
        const std::size_t limit = list == &out.recent ? kMaxRecentServers : kMaxFavouriteServers;
        if (std::find(list->begin(), list->end(), address) == list->end() && list->size() < limit) {
            list->push_back(address);
        }
    }
    return true;
}

void Load() {
    if (store.loaded) {
        return;
    }
    store = store_t{};
    store.loaded = true;
    store.path = SavedServersPath();
    errno = 0;
    const std::optional<std::string> text = ReadWholeFile(store.path);
    if (!text) {
        if (errno != ENOENT) {
            store.writable = false;
            Note("The favourite and recent servers in " + store.path + " could not be read (" +
                 std::strerror(errno) + "); they are left as they are and not saved this time.");
        }
        return;
    }
    int bad_line = 0;
    std::string reason;
    saved_servers_t parsed;
    if (ParseServers(*text, parsed, bad_line, reason)) {
        store.servers = std::move(parsed);
        return;
    }
    const std::string aside = store.path + ".damaged";
    const bool kept = M_SaveFile(aside.c_str(), text->data(), text->size());
    const std::string where = bad_line > 0 ? "line " + std::to_string(bad_line) + ": " : "";
    Note("The favourite and recent servers in " + store.path + " were damaged (" + where + reason +
         "). " +
         (kept ? "The file was kept as " + aside + " and the lists start afresh."
               : "The lists start afresh; the file is left as it was (" + aside +
                     " could not be written)."));
    if (!kept) {
        store.writable = false;
    }
}

bool Save() {
    if (!store.writable) {
        return false;
    }
    const bool saved = M_WriteFileAtomically(store.path.c_str(), [](FILE *stream) {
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
        Note("The favourite and recent servers could not be saved in " + store.path + " (" +
             std::strerror(errno) + ").");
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
            Note("At most " + std::to_string(kMaxFavouriteServers) +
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
    std::string message;
    message.swap(store.message);
    return message;
}

void ResetSavedServers() {
    store = store_t{};
}
