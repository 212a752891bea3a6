// The IWAD table, the search list and the search itself.
#include "gamedata/iwad.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "gamedata/steam_library.h"
#include "platform/platform.h"
#include "platform/platform_registry.h"

namespace fs = std::filesystem;

namespace {

// Finds installed game data files by turning environment variables, registry values and well-known
// install folders into one ordered folder list, then trying file names in each folder. The sources
// of that information are replaceable; the list is built from them on the first lookup and kept in
// a shared state until new sources are set. Lookups walk the list in order, so earlier folders
// win, and fall back to a path match that ignores case. The table below supplies names and titles,
// and its row order decides which file stands for a game and how installed games are listed.
constexpr iwad_entry_t kIwads[] = {
    {"doom2.wad", MISSION_DOOM2, MODE_COMMERCIAL, "Doom II"},
    {"plutonia.wad", MISSION_PLUTONIA, MODE_COMMERCIAL, "Final Doom: Plutonia Experiment"},
    {"tnt.wad", MISSION_TNT, MODE_COMMERCIAL, "Final Doom: TNT: Evilution"},
    {"doom.wad", MISSION_DOOM, MODE_RETAIL, "Doom"},
    {"doom1.wad", MISSION_DOOM, MODE_SHAREWARE, "Doom Shareware"},
    {"doom2f.wad", MISSION_DOOM2, MODE_COMMERCIAL, "Doom II: L'Enfer sur Terre"},
    {"chex.wad", MISSION_CHEX, MODE_RETAIL, "Chex Quest"},
    {"hacx.wad", MISSION_HACX, MODE_COMMERCIAL, "Hacx"},
    {"freedoom2.wad", MISSION_DOOM2, MODE_COMMERCIAL, "Freedoom: Phase 2"},
    {"freedoom1.wad", MISSION_DOOM, MODE_RETAIL, "Freedoom: Phase 1"},
    {"freedm.wad", MISSION_DOOM2, MODE_COMMERCIAL, "FreeDM"},
    {"heretic.wad", MISSION_HERETIC, MODE_RETAIL, "Heretic"},
    {"heretic1.wad", MISSION_HERETIC, MODE_SHAREWARE, "Heretic Shareware"},
    {"hexen.wad", MISSION_HEXEN, MODE_COMMERCIAL, "Hexen"},
    {"strife1.wad", MISSION_STRIFE, MODE_COMMERCIAL, "Strife"},
};

// The Windows 95 editions' uninstallers run "<install dir>\uninstl.exe /S <install dir>".
constexpr const char *kUninstallerKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ultimate Doom for Windows 95",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Doom II for Windows 95",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Final Doom for Windows 95",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Doom Shareware for Windows 95",
};
constexpr const char *kUninstallerValue = "UninstallString";
constexpr std::string_view kUninstallerMarker = "\\uninstl.exe /S ";

constexpr const char *kCollectorsEditionKey =
    "Software\\Activision\\DOOM Collector's Edition\\v1.0";
constexpr const char *kCollectorsEditionValue = "INSTALLPATH";

// GOG.com keeps one key per product; the Doom family's products in search order.
constexpr const char *kGameStorePrefix = "Software\\GOG.com\\Games\\";
constexpr const char *kGameStoreProducts[] = {
    "1435848814", "1135892318", "1435848742", "1435827232",
    "1432899949", "1290366318", "1247951670", "1983497091",
};
constexpr const char *kGameStoreValue = "PATH";

// The "." entry keeps the install folder itself in the search, ahead of its sub-folders.
constexpr const char *kInstallSubdirs[] = {
    ".", "Doom2", "Final Doom", "Ultimate Doom", "Plutonia", "TNT", "base\\wads",
};

constexpr const char *kSteamKey = "Software\\Valve\\Steam";
constexpr const char *kSteamValue = "InstallPath";

// Written with "\"; the UNIX layout swaps in "/".
constexpr const char *kSteamSubdirs[] = {
    "steamapps\\common\\doom 2\\base",
    "steamapps\\common\\doom 2\\finaldoombase",
    "steamapps\\common\\final doom\\base",
    "steamapps\\common\\ultimate doom\\base",
    "steamapps\\common\\heretic shadow of the serpent riders\\base",
    "steamapps\\common\\hexen\\base",
    "steamapps\\common\\hexen deathkings of the dark citadel\\base",
    "steamapps\\common\\DOOM 3 BFG Edition\\base\\wads",
    "steamapps\\common\\Strife",
};

// Where the DOS versions installed themselves, from the drive's root.
constexpr const char *kDosDirs[] = {
    "\\doom2",  "\\plutonia", "\\tnt",      "\\doom_se", "\\doom",    "\\dooms",
    "\\doomsw", "\\heretic",  "\\hrtic_se", "\\hexen",   "\\hexendk", "\\strife",
};

// Steam's locations under the home folder: the classic link, the usual
// data folder and the Flatpak sandbox.
constexpr const char *kSteamHomeRoots[] = {
    ".steam/steam",
    ".local/share/Steam",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
};
constexpr const char *kSteamLibraryList = "steamapps/libraryfolders.vdf";
// A library list is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxSteamLibraryListBytes = 1 << 20;

constexpr const char *kXdgGamesSubdir = "games/doom";
constexpr const char *kXdgDefaultDataDirs[] = {"/usr/local/share", "/usr/share"};

// Paths are UTF-8 everywhere in the program; say so to the file-system
// library. Text that is not UTF-8 names no file: the empty path, which every
// query below answers with "nothing there", instead of the exception the
// library throws where it converts to the system's wide names.
fs::path ToFsPath(std::string_view path) {
    try {
        return fs::path(std::u8string(path.begin(), path.end()));
    } catch (const std::system_error &) {
        return fs::path();
    }
}

// A name read from a folder as UTF-8; no value for one that has no UTF-8
// form (a Windows name with an unpaired surrogate).
std::optional<std::string> FromFsName(const fs::path &path) {
    try {
        std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::system_error &) {
        return std::nullopt;
    }
}

bool ExistsOnDisk(const std::string &path) {
    // The error_code overload turns a failed query, such as a denied folder, into false instead of
    // an exception.
    std::error_code ec;
    return fs::exists(ToFsPath(path), ec);
}

bool IsRegularFile(const std::string &path) {
    std::error_code ec;
    return fs::is_regular_file(ToFsPath(path), ec);
}

bool IsDirectory(const std::string &path) {
    std::error_code ec;
    return fs::is_directory(ToFsPath(path), ec);
}

// An empty dir gives the bare name, which is relative to the current folder; adding a separator
// there would point at the root instead.
std::string JoinPath(const std::string &dir, std::string_view name, char separator) {
    if (dir.empty()) {
        return std::string(name);
    }
    std::string out = dir;
    if (out.back() != separator) {
        out += separator;
    }
    out += name;
    return out;
}

// An existing regular file at path, its name part in any case.
std::optional<std::string> FindIwadFile(const std::string &path) {
    // Where the system's names ignore case, the path as written finds the
    // file whatever its spelling on disk: one look instead of a look for
    // each spelling and a read of each folder on the way.
    if (PLAT_FILE_NAMES_IGNORE_CASE) {
        if (IsRegularFile(path)) {
            return path;
        }
        return std::nullopt;
    }
    std::optional<std::string> found = M_FindFileAnyCase(path.c_str());
    if (!found || !IsRegularFile(*found)) {
        found = FindPathIgnoringCase(path);
    }
    if (found && IsRegularFile(*found)) {
        return found;
    }
    return std::nullopt;
}

// Collects folders in order of priority. Entries are neither tested for existence nor compared
// with each other, so order of insertion is all that matters, and the size limit costs the latest
// ones.
class search_list_t {
  public:
    explicit search_list_t(char separator) : separator_(separator) {}

    void Add(std::string dir) {
        // A full list drops what comes later, quietly.
        if (dirs_.size() < kMaxIwadSearchDirs) {
            dirs_.push_back(std::move(dir));
        }
    }

    // base, the separator, then each given sub-folder (written with "\").
    template <size_t N> void AddWithSubdirs(const std::string &base, const char *const (&subs)[N]) {
        for (const char *sub : subs) {
            std::string tail = sub;
            for (char &c : tail) {
                if (c == '\\') {
                    c = separator_;
                }
            }
            // With '/' as separator, base "/s" and "steamapps\common\Strife" give
            // "/s/steamapps/common/Strife". The base is expected without a trailing separator,
            // since one is added regardless.
            Add(base + separator_ + tail);
        }
    }

    // Moves the folders out, so call it last.
    std::vector<std::string> Take() { return std::move(dirs_); }

  private:
    char separator_;
    std::vector<std::string> dirs_;
};

// Adds the pieces of text in order. With keep_empty, "a;;b" gives "a", "" and "b", and an empty
// text gives one empty piece; without it, empty pieces vanish.
void SplitInto(search_list_t &list, const std::string &text, char separator, bool keep_empty) {
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        // Without a further separator, npos as the length takes the rest of the text.
        std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
        if (keep_empty || !piece.empty()) {
            list.Add(std::move(piece));
        }
        if (end == std::string::npos) {
            return;
        }
        // After a trailing separator, start equals the text's length, which substr still accepts:
        // the last piece is then empty.
        start = end + 1;
    }
}

std::vector<std::string> ReadSteamLibraries(const std::string &steam_root) {
    std::string list_path = JoinPath(steam_root, kSteamLibraryList, '/');
    const std::optional<std::string> text =
        M_ReadFileBounded(list_path.c_str(), kMaxSteamLibraryListBytes);
    return text ? ParseSteamLibraryPaths(*text) : std::vector<std::string>{};
}

void AddWindowsDirs(search_list_t &list, const iwad_search_sources_t &sources) {
    if (!sources.registry) {
        return;
    }

    for (const char *key : kUninstallerKeys) {
        std::optional<std::string> value = sources.registry(key, kUninstallerValue);
        if (!value) {
            continue;
        }
        size_t marker = value->find(kUninstallerMarker);
        if (marker != std::string::npos) {
            list.Add(value->substr(marker + kUninstallerMarker.size()));
        }
    }

    if (std::optional<std::string> value =
            sources.registry(kCollectorsEditionKey, kCollectorsEditionValue)) {
        list.AddWithSubdirs(*value, kInstallSubdirs);
    }
    for (const char *product : kGameStoreProducts) {
        std::string key = std::string(kGameStorePrefix) + product;
        if (std::optional<std::string> value = sources.registry(key.c_str(), kGameStoreValue)) {
            list.AddWithSubdirs(*value, kInstallSubdirs);
        }
    }

    if (std::optional<std::string> value = sources.registry(kSteamKey, kSteamValue)) {
        list.AddWithSubdirs(*value, kSteamSubdirs);
        // Games moved to another drive live in Steam's other libraries; the
        // list names Steam's own folder again, searched once.
        for (const std::string &library : ReadSteamLibraries(*value)) {
            if (!M_StringCaseEqual(library, *value)) {
                list.AddWithSubdirs(library, kSteamSubdirs);
            }
        }
    }

    for (const char *dir : kDosDirs) {
        list.Add(sources.root + dir);
    }
}

// Adds the user's data folder, then the shared data folders, then Steam's. The Steam part needs a
// home folder; the shared folders do not.
void AddUnixDirs(search_list_t &list, const iwad_search_sources_t &sources) {
    auto env = [&](const char *name) -> std::optional<std::string> {
        if (!sources.env) {
            return std::nullopt;
        }
        std::optional<std::string> value = sources.env(name);
        // The XDG rules treat an empty value as unset.
        if (value && value->empty()) {
            return std::nullopt;
        }
        return value;
    };

    if (std::optional<std::string> data_home = env("XDG_DATA_HOME")) {
        list.Add(JoinPath(*data_home, kXdgGamesSubdir, '/'));
    } else if (!sources.home.empty()) {
        // Home "/home/u" gives "/home/u/.local/share/games/doom".
        list.Add(JoinPath(JoinPath(sources.home, ".local/share", '/'), kXdgGamesSubdir, '/'));
    }

    if (std::optional<std::string> data_dirs = env("XDG_DATA_DIRS")) {
        // A temporary list serves as the splitter, because each piece still needs the games
        // sub-folder before it goes into the real list.
        search_list_t pieces('/');
        SplitInto(pieces, *data_dirs, ':', false);
        for (const std::string &dir : pieces.Take()) {
            list.Add(JoinPath(dir, kXdgGamesSubdir, '/'));
        }
    } else {
        for (const char *dir : kXdgDefaultDataDirs) {
            // The root prefix applies to these built-in defaults only; folders from the variables
            // are used as given.
            list.Add(JoinPath(sources.root + dir, kXdgGamesSubdir, '/'));
        }
    }

    if (sources.home.empty()) {
        return;
    }
    // ~/.steam/steam is usually a link to one of the others, and every
    // library list names Steam's own folder again: search each folder once.
    std::vector<fs::path> seen;
    // Tests and records in one step: true means the folder exists and was not seen before, and it
    // now counts as seen. A folder that does not exist is not recorded.
    auto first_visit = [&](const std::string &dir) {
        if (!IsDirectory(dir)) {
            return false;
        }
        std::error_code ec;
        for (const fs::path &old : seen) {
            // Compares the folders themselves rather than their spelling, so a link and its target
            // count as one. If the comparison fails, the folders are treated as different.
            if (fs::equivalent(old, ToFsPath(dir), ec)) {
                return false;
            }
        }
        seen.push_back(ToFsPath(dir));
        return true;
    };
    for (const char *home_root : kSteamHomeRoots) {
        std::string steam_root = JoinPath(sources.home, home_root, '/');
        // Skipping a repeated root also skips its library list, which was already read on the
        // first visit.
        if (!first_visit(steam_root)) {
            continue;
        }
        list.AddWithSubdirs(steam_root, kSteamSubdirs);
        for (const std::string &library : ReadSteamLibraries(steam_root)) {
            if (first_visit(library)) {
                list.AddWithSubdirs(library, kSteamSubdirs);
            }
        }
    }
}

// The dirs and separator mean something only while built is true. Empty sources mean that none
// were set, and the defaults are then filled in at the first build.
struct search_state_t {
    std::optional<iwad_search_sources_t> sources;
    std::vector<std::string> dirs;
    char separator = DIR_SEPARATOR;
    bool built = false;
};

search_state_t &State() {
    // A function-local static is constructed on first use, so callers need not worry about the
    // order in which globals are initialized.
    static search_state_t state;
    return state;
}

// Follows the chosen layout rather than the host system, so either layout's list can be produced
// anywhere.
char SeparatorOf(iwad_layout_t layout) {
    return layout == IWAD_LAYOUT_WINDOWS ? '\\' : '/';
}

} // namespace

std::span<const iwad_entry_t> IwadTable() {
    // The span refers to a static table, so it and pointers to its rows stay valid for the whole
    // run.
    return kIwads;
}

// Compares the whole string, ignoring case: "DOOM2.WAD" matches, but a name with a folder in front
// does not.
bool IsIwadFileName(const char *name) {
    if (name == nullptr) {
        return false;
    }
    for (const iwad_entry_t &iwad : kIwads) {
        if (M_StringCaseEqual(name, iwad.file_name)) {
            return true;
        }
    }
    return false;
}

// The first matching row wins, so Doom II in commercial mode gives doom2.wad although
// freedoom2.wad has the same pair. The result is never null: registered Doom, which has no row,
// gives the fallback name.
const char *IwadFileForGame(int mission, int mode) {
    for (const iwad_entry_t &iwad : kIwads) {
        if (iwad.mission == mission && iwad.mode == mode) {
            return iwad.file_name;
        }
    }
    return "unknown.wad";
}

const char *IwadTitleForGame(int mission, int mode) {
    for (const iwad_entry_t &iwad : kIwads) {
        // An undetermined mode matches the mission's first row, so Doom gives "Doom" rather than
        // "Doom Shareware".
        if (iwad.mission == mission && (mode == MODE_UNDETERMINED || iwad.mode == mode)) {
            return iwad.title;
        }
    }
    return "Unknown game?";
}

iwad_search_sources_t DefaultIwadSearchSources() {
    iwad_search_sources_t sources;
    // The system's own way of naming paths says which layout it keeps.
    sources.layout = DIR_SEPARATOR == '\\' ? IWAD_LAYOUT_WINDOWS : IWAD_LAYOUT_UNIX;
    sources.env = [](const char *name) -> std::optional<std::string> {
        const char *value = M_EnvLookup(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    };
    sources.registry = [](const char *key, const char *value) {
        bool unusable = false;
        std::optional<std::string> text =
            ReadRegistryString(REGISTRY_LOCAL_MACHINE, key, value, &unusable);
        if (unusable) {
            std::fprintf(stderr,
                         "Warning: the registry value %s of HKEY_LOCAL_MACHINE\\%s is not "
                         "valid text; it is skipped.\n",
                         value, key);
        }
        return text;
    };

    if (!exe_dir.empty()) {
        sources.exe_dir = exe_dir;
        // exe_dir carries one trailing separator; a bare root keeps it.
        if (sources.exe_dir.size() > 1 && PLAT_IsPathSeparator(sources.exe_dir.back())) {
            sources.exe_dir.pop_back();
        }
    } else if (!myargv.empty()) {
        sources.exe_dir = M_ParentDir(myargv[0]);
    } else {
        // Built from a character, not a literal: MinGW's GCC 12 warns of an
        // overlapping copy (-Wrestrict) in the literal assignment at -O2,
        // wrongly.
        sources.exe_dir = std::string(1, '.');
    }

    // Only the UNIX layout looks in the home folder (XDG, Steam).
    if (const char *home = M_EnvLookup("HOME");
        home != nullptr && sources.layout == IWAD_LAYOUT_UNIX) {
        sources.home = home;
    }
    return sources;
}

// Builds the list without touching the cached state. Order is priority: current folder, program
// folder, the two environment variables, then the platform's usual places, which are also the
// first to be lost when the list is full.
std::vector<std::string> ListIwadSearchDirs(const iwad_search_sources_t &sources) {
    const bool windows = sources.layout == IWAD_LAYOUT_WINDOWS;
    search_list_t list(SeparatorOf(sources.layout));

    list.Add(".");
    list.Add(sources.exe_dir);

    if (sources.env) {
        if (std::optional<std::string> dir = sources.env("DOOMWADDIR")) {
            list.Add(*dir);
        }
        if (std::optional<std::string> path = sources.env("DOOMWADPATH")) {
            // Windows paths contain ':' after the drive letter, hence ';' there. Empty pieces are
            // kept because they mean the current folder.
            SplitInto(list, *path, windows ? ';' : ':', true);
        }
    }

    if (windows) {
        AddWindowsDirs(list, sources);
    } else {
        AddUnixDirs(list, sources);
    }
    return list.Take();
}

// Does its work once; later calls return at once until SetIwadSearchSources clears the flag.
// Lookups call it themselves, so an explicit call is optional.
void BuildIwadSearchDirs() {
    search_state_t &state = State();
    if (state.built) {
        return;
    }
    if (!state.sources) {
        state.sources = DefaultIwadSearchSources();
    }
    state.dirs = ListIwadSearchDirs(*state.sources);
    state.separator = SeparatorOf(state.sources->layout);
    state.built = true;
}

// The reference is to the shared list, whose contents change when new sources are set and the list
// is rebuilt; copy it to keep an old list.
const std::vector<std::string> &IwadSearchDirs() {
    BuildIwadSearchDirs();
    return State().dirs;
}

// Only discards the old list; the new one is built at the next lookup.
void SetIwadSearchSources(const iwad_search_sources_t &sources) {
    search_state_t &state = State();
    state.sources = sources;
    state.dirs.clear();
    state.built = false;
}

namespace {

// Which search folders are there, each looked at once per search: a missing
// folder (most of the DOS ones) then costs one look in all, not one for each
// name and spelling. An empty entry stands for the current folder. Where
// names keep their case, a folder spelled otherwise on disk counts too.
std::vector<bool> ExistingDirs(const std::vector<std::string> &dirs) {
    std::vector<bool> existing;
    existing.reserve(dirs.size());
    for (const std::string &dir : dirs) {
        const std::string folder = dir.empty() ? std::string(1, '.') : dir;
        bool there = IsDirectory(folder);
        if (!there && !PLAT_FILE_NAMES_IGNORE_CASE) {
            const std::optional<std::string> spelled = FindPathIgnoringCase(folder);
            there = spelled && IsDirectory(*spelled);
        }
        existing.push_back(there);
    }
    return existing;
}

std::optional<std::string> FindInDirs(const char *name, const std::vector<bool> &existing) {
    const search_state_t &state = State();
    for (size_t i = 0; i < state.dirs.size(); ++i) {
        const std::string &dir = state.dirs[i];
        // A path-list entry may name the IWAD file itself.
        if (dir.find_first_of("/\\") != std::string::npos &&
            M_StringCaseEqual(M_FileNamePart(dir.c_str()), name)) {
            if (std::optional<std::string> found = FindIwadFile(dir)) {
                return found;
            }
        }
        if (!existing[i]) {
            continue;
        }
        // An empty entry (as in "a;;b") stands for the current folder, not
        // for the root.
        if (std::optional<std::string> found = FindIwadFile(JoinPath(dir, name, state.separator))) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> FindInIwadDirs(const char *name) {
    if (name == nullptr || *name == '\0') {
        return std::nullopt;
    }
    BuildIwadSearchDirs();
    return FindInDirs(name, ExistingDirs(State().dirs));
}

std::vector<const iwad_entry_t *> ListInstalledIwads(int mission_mask) {
    BuildIwadSearchDirs();
    const std::vector<bool> existing = ExistingDirs(State().dirs);
    std::vector<const iwad_entry_t *> found;
    found.reserve(std::size(kIwads));
    for (const iwad_entry_t &iwad : kIwads) {
        if ((mission_mask & MissionBit(iwad.mission)) == 0) {
            continue;
        }
        if (FindIwadFile(iwad.file_name) || FindInDirs(iwad.file_name, existing)) {
            found.push_back(&iwad);
        }
    }
    return found;
}

std::optional<std::string> FindPathIgnoringCase(const std::string &path) {
    if (path.empty()) {
        return std::nullopt;
    }
    if (ExistsOnDisk(path)) {
        return path;
    }

    std::string current;
    size_t pos = 0;
    if (PLAT_IsPathSeparator(path[0])) {
        current = path.substr(0, 1);
        pos = 1;
    }
    while (pos < path.size()) {
        size_t end = pos;
        while (end < path.size() && !PLAT_IsPathSeparator(path[end])) {
            ++end;
        }
        std::string_view part(path.data() + pos, end - pos);
        pos = end + 1;
        if (part.empty()) {
            continue;
        }

        std::string exact = JoinPath(current, part, DIR_SEPARATOR);
        if (part == "." || part == ".." || ExistsOnDisk(exact)) {
            current = std::move(exact);
            continue;
        }

        std::error_code ec;
        fs::directory_iterator it(ToFsPath(current.empty() ? "." : current), ec);
        std::optional<std::string> match;
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::optional<std::string> entry_name = FromFsName(it->path().filename());
            if (entry_name && M_StringCaseEqual(*entry_name, part)) {
                match = std::move(entry_name);
                break;
            }
        }
        if (!match) {
            return std::nullopt;
        }
        current = JoinPath(current, *match, DIR_SEPARATOR);
    }
    if (current.empty() || !ExistsOnDisk(current)) {
        return std::nullopt;
    }
    return current;
}
