// The loose-file pass: sorts dropped files into the IWAD, WADs and lumps to
// merge, patches and a demo, each group behind its parameter.
#include "base/m_dropped.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "platform/platform_paths.h"

namespace {

// The kinds sort into the order the new command line takes.
enum loose_kind_t {
    LOOSE_OTHER = 0,
    LOOSE_IWAD_PARM = 1,
    LOOSE_IWAD = 2,
    LOOSE_MERGE_PARM = 3,
    LOOSE_MERGE = 4,
    LOOSE_DEH_PARM = 7,
    LOOSE_DEH = 8,
    LOOSE_PLAYDEMO_PARM = 15,
    LOOSE_DEMO = 16,
};

struct loose_file_t {
    std::string arg;
    loose_kind_t kind;
    size_t position; // 0 for the inserted parameters
};

// A demo's header starts with either skill, episode and map (the oldest
// versions), or the version number followed by them.
constexpr size_t kDemoHeaderBytes = 12;

// Dropped files always come with full paths, written as Explorer writes
// them: a drive ("C:\") or a network share ("\\server") on every system
// (Wine hands them to a Linux build so), and "/..." where "/" is the root.
bool IsDroppedPath(const std::string &arg) {
    if (arg.size() >= 3 && std::isalpha(static_cast<unsigned char>(arg[0])) && arg[1] == ':' &&
        arg[2] == '\\') {
        return true;
    }
    if (arg.size() >= 2 && arg[0] == '\\' && arg[1] == '\\') {
        return true;
    }
    return !arg.empty() && arg[0] == '/' && PLAT_IsAbsolutePath("/");
}

bool IsDroppedFile(const std::string &arg) {
    return arg.size() > 2 && arg[0] != '-' && arg[0] != '@' && IsDroppedPath(arg);
}

bool HasDemoHeader(const std::string &path) {
    // Anything the user could drop that is not a plain file (a FIFO, a
    // device) would stall start-up here; it is merged unread instead.
    FILE *file = M_OpenRegularFile(path.c_str());
    if (file == nullptr) {
        return false;
    }
    unsigned char header[kDemoHeaderBytes];
    size_t got = std::fread(header, 1, sizeof(header), file);
    std::fclose(file);
    if (got != sizeof(header)) {
        return false;
    }

    const unsigned b0 = header[0], b1 = header[1], b2 = header[2], b3 = header[3];
    if (b0 <= 4 && b1 <= 9 && b2 <= 99) {
        return true; // skill, episode, map
    }
    const bool known_version = (b0 >= 104 && b0 <= 109) || b0 == 111;
    return known_version && b1 <= 5 && b2 <= 9 && b3 <= 99; // version, skill, episode, map
}

} // namespace

void M_ConvertLooseFiles(iwad_name_predicate_t is_iwad_name) {
    if (myargv.size() < 2) {
        return;
    }
    for (size_t i = 1; i < myargv.size(); ++i) {
        if (!IsDroppedFile(myargv[i])) {
            return;
        }
    }

    // Only the first IWAD and the first demo are taken as such; later ones
    // are merged.
    bool iwad_taken = false;
    bool demo_taken = false;
    bool seen[LOOSE_DEMO + 1] = {};
    std::vector<loose_file_t> files;
    files.reserve(myargv.size() + 4);

    for (size_t i = 1; i < myargv.size(); ++i) {
        std::string name = M_FileNamePart(myargv[i].c_str());
        M_MakeLowerCase(name);

        loose_kind_t kind = LOOSE_OTHER;
        if (!iwad_taken && is_iwad_name != nullptr && is_iwad_name(name.c_str())) {
            kind = LOOSE_IWAD;
            iwad_taken = true;
        } else if (M_HasSuffix(name, ".wad")) {
            kind = LOOSE_MERGE;
        } else if (M_HasSuffix(name, ".lmp")) {
            if (!demo_taken && HasDemoHeader(myargv[i])) {
                kind = LOOSE_DEMO;
                demo_taken = true;
            } else {
                kind = LOOSE_MERGE;
            }
        } else if (M_HasSuffix(name, ".deh") || M_HasSuffix(name, ".hhe") ||
                   M_HasSuffix(name, ".seh")) {
            kind = LOOSE_DEH;
        }
        files.push_back({std::move(myargv[i]), kind, i});
        seen[kind] = true;
    }

    const std::pair<loose_kind_t, loose_kind_t> parms[] = {
        {LOOSE_IWAD, LOOSE_IWAD_PARM},
        {LOOSE_MERGE, LOOSE_MERGE_PARM},
        {LOOSE_DEH, LOOSE_DEH_PARM},
        {LOOSE_DEMO, LOOSE_PLAYDEMO_PARM},
    };
    const char *const parm_names[] = {"-iwad", "-merge", "-deh", "-playdemo"};
    for (size_t p = 0; p < std::size(parms); ++p) {
        if (seen[parms[p].first]) {
            files.push_back({parm_names[p], parms[p].second, 0});
        }
    }

    std::stable_sort(files.begin(), files.end(), [](const loose_file_t &a, const loose_file_t &b) {
        return a.kind != b.kind ? a.kind < b.kind : a.position < b.position;
    });

    std::vector<std::string> rewritten;
    rewritten.reserve(files.size() + 1);
    rewritten.push_back(std::move(myargv[0]));
    for (loose_file_t &file : files) {
        rewritten.push_back(std::move(file.arg));
    }
    myargv = std::move(rewritten);
}
