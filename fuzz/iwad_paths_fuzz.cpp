// libFuzzer target: the IWAD search list built from DOOMWADDIR, DOOMWADPATH,
// the XDG folders and the registry, on both layouts; then, with every folder
// moved inside a scratch tree, the search itself and the case-blind path
// lookups it uses. The list never exceeds its limit and keeps the order of
// its sources; a found file is a regular file whose name matches the one
// asked for, ignoring case; nothing waits on the FIFO among the files.
//
// Input: fields separated by NUL bytes: flags (bit 0: Windows layout),
// DOOMWADDIR, DOOMWADPATH, XDG_DATA_DIRS, XDG_DATA_HOME, the registry's
// value, the IWAD name to find, a path for the case-blind lookups. A missing
// field is an unset variable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/m_misc.h"
#include "fuzz_scratch.h"
#include "gamedata/iwad.h"

namespace {

const std::string &Scratch() {
    static const std::string dir = [] {
        const std::string root = FuzzScratchDir("iwad-fuzz");
        for (const char *sub : {"/Games", "/games", "/games/doom", "/usr", "/usr/share",
                                "/usr/share/games", "/usr/share/games/doom", "/strife1.wad"}) {
            mkdir((root + sub).c_str(), 0700);
        }
        for (const char *file : {"/doom2.wad", "/HERETIC.WAD", "/Games/Hexen.WAD",
                                 "/games/doom/freedoom1.wad", "/usr/share/games/doom/TNT.WAD"}) {
            std::ofstream(root + file) << "IWAD";
        }
        if (mkfifo((root + "/doom.wad").c_str(), 0600) != 0 ||
            symlink("plutonia.wad", (root + "/plutonia.wad").c_str()) != 0) {
            std::abort();
        }
        return root;
    }();
    return dir;
}

std::vector<std::optional<std::string>> Fields(const std::uint8_t *data, std::size_t size) {
    std::vector<std::optional<std::string>> fields(8);
    std::size_t index = 0;
    std::string piece;
    for (std::size_t i = 0; i <= size && index < fields.size(); ++i) {
        if (i == size || data[i] == 0) {
            fields[index++] = piece;
            piece.clear();
        } else {
            piece += static_cast<char>(data[i]);
        }
    }
    return fields;
}

std::vector<std::string> Split(const std::string &text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

// The path with its "", "." and ".." parts dropped, inside the scratch tree.
std::string Confined(const std::string &path) {
    std::string out = Scratch();
    for (const std::string &part : Split(path, '/')) {
        if (!part.empty() && part != "." && part != "..") {
            out += "/" + part;
        }
    }
    return out;
}

std::string ConfinedList(const std::string &list) {
    std::string out;
    for (const std::string &piece : Split(list, ':')) {
        out += (out.empty() ? "" : ":") + Confined(piece);
    }
    return out;
}

bool IsRegular(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool InScratch(const std::string &path) {
    return path.compare(0, Scratch().size() + 1, Scratch() + "/") == 0;
}

iwad_search_sources_t Sources(bool windows, const std::map<std::string, std::string> &env,
                              const std::optional<std::string> &registry) {
    iwad_search_sources_t sources;
    sources.layout = windows ? IWAD_LAYOUT_WINDOWS : IWAD_LAYOUT_UNIX;
    sources.env = [env](const char *name) -> std::optional<std::string> {
        const auto found = env.find(name);
        return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    sources.registry = [registry](const char *, const char *) { return registry; };
    sources.exe_dir = Scratch() + "/Games";
    sources.home = Scratch();
    sources.root = Scratch();
    return sources;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::optional<std::string>> f = Fields(data, size);
    const bool windows = f[0] && !f[0]->empty() && ((*f[0])[0] & 1) != 0;
    const char *const kNames[] = {"DOOMWADDIR", "DOOMWADPATH", "XDG_DATA_DIRS", "XDG_DATA_HOME"};
    std::map<std::string, std::string> env;
    for (int i = 0; i < 4; ++i) {
        if (f[1 + i]) {
            env[kNames[i]] = *f[1 + i];
        }
    }

    // The list as given, on either layout: bounded, stable, in source order.
    const iwad_search_sources_t sources = Sources(windows, env, f[5]);
    const std::vector<std::string> dirs = ListIwadSearchDirs(sources);
    if (dirs.size() > kMaxIwadSearchDirs || dirs != ListIwadSearchDirs(sources) ||
        dirs.size() < 2 || dirs[0] != "." || dirs[1] != sources.exe_dir) {
        std::abort();
    }
    std::vector<std::string> expected;
    if (f[1]) {
        expected.push_back(*f[1]);
    }
    if (f[2]) {
        for (const std::string &piece : Split(*f[2], windows ? ';' : ':')) {
            expected.push_back(piece);
        }
    }
    for (std::size_t i = 0; i < expected.size() && 2 + i < dirs.size(); ++i) {
        if (dirs[2 + i] != expected[i]) {
            std::abort();
        }
    }
    if (windows) {
        return 0;
    }

    // The search inside the scratch tree.
    std::map<std::string, std::string> confined;
    for (const auto &[name, value] : env) {
        confined[name] = name == "DOOMWADPATH" || name == "XDG_DATA_DIRS" ? ConfinedList(value)
                                                                          : Confined(value);
    }
    SetIwadSearchSources(Sources(false, confined, std::nullopt));
    if (f[6] && f[6]->find('/') == std::string::npos) {
        if (const std::optional<std::string> found = FindInIwadDirs(f[6]->c_str())) {
            if (!IsRegular(*found) || !M_StringCaseEqual(M_FileNamePart(found->c_str()), *f[6]) ||
                (!InScratch(*found) && found->compare(0, 2, "./") != 0 &&
                 found->find('/') != std::string::npos)) {
                std::abort();
            }
        }
    }
    if (f[7]) {
        const std::string asked = Confined(*f[7]);
        if (const std::optional<std::string> found = FindPathIgnoringCase(asked)) {
            if (!M_StringCaseEqual(*found, asked) || access(found->c_str(), F_OK) != 0) {
                std::abort();
            }
        }
        if (const std::optional<std::string> found = M_FindFileAnyCase(asked.c_str())) {
            if (!M_StringCaseEqual(*found, asked) || !M_PathExists(found->c_str())) {
                std::abort();
            }
        }
    }
    return 0;
}
