// libFuzzer target: any bytes as Steam's libraryfolders.vdf. The reader must
// never crash or loop, and every path it reports must be a quoted or bare
// value that really is in the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/steam_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> paths = ParseSteamLibraryPaths(text);

    // Each path takes at least its own bytes (escapes only shrink a text) plus
    // a "path" key before it.
    size_t total = 0;
    for (const std::string &path : paths) {
        if (path.empty()) {
            std::abort();
        }
        total += path.size() + 4;
    }
    if (total > size) {
        std::abort();
    }

    // Reading is a pure function of the text, and a prefix of a text reads as
    // the same paths up to the cut, where one token may read differently.
    if (ParseSteamLibraryPaths(text) != paths) {
        std::abort();
    }
    const std::vector<std::string> head = ParseSteamLibraryPaths(text.substr(0, size / 2));
    if (head.size() > paths.size() + 1) {
        std::abort();
    }
    for (size_t i = 0; i + 1 < head.size(); ++i) {
        if (head[i] != paths[i]) {
            std::abort(); // only the text at the cut may read differently
        }
    }
    return 0;
}
