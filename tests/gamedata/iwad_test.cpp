/*
 * Exercises the IWAD table and the folder search. The pure list tests hand ListIwadSearchDirs a
 * set of sources whose environment and registry are lambdas over maps, and compare the whole
 * ordered list. The disk tests build folders in a temporary directory, install their sources with
 * SetIwadSearchSources and then ask FindInIwadDirs and ListInstalledIwads. Those sources, and the
 * list built from them, outlast a test, so each test that sets them also replaces them at its end.
 * On Windows a last group writes real registry values and searches with the default sources.
 */
#include "gamedata/iwad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/test_scope.h"
#include "support/test_windows.h"

namespace fs = std::filesystem;

namespace {

using string_map_t = std::map<std::string, std::string>;

// Windows names ignore case: there a file is found under the spelling
// searched for, which may differ from the one on disk.
::testing::AssertionResult SamePath(const std::optional<std::string> &found,
                                    const std::string &expected) {
    // An empty result must return here, because the lines below dereference it.
    if (!found) {
        return ::testing::AssertionFailure() << "nothing found, expected " << expected;
    }
#if defined(_WIN32)
    // The sizes are compared first: this form of std::equal reads as many characters from expected
    // as found has, and would run past the end of a shorter one.
    bool same = found->size() == expected.size() &&
                std::equal(found->begin(), found->end(), expected.begin(), [](char a, char b) {
                    // std::tolower is defined for unsigned char values only (and EOF), and a UTF-8
                    // byte such as 0xC3 is negative where char is signed.
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                });
#else
    bool same = *found == expected;
#endif
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "found " << *found << ", expected " << expected;
}

// The returned lookup owns the map, so it stays usable after the caller's temporary is gone. A
// variable missing from the map gives nullopt, while one set to "" gives an empty string; the Unix
// tests rely on that difference.
std::function<std::optional<std::string>(const char *)> FakeEnv(string_map_t vars) {
    return [vars = std::move(vars)](const char *name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// Keys are "<key path>|<value name>".
std::function<std::optional<std::string>(const char *, const char *)>
FakeRegistry(string_map_t values) {
    // The lookup is exact, case included, unlike the real registry. A value is therefore found
    // only if the search asks with the spelling used in the test, such as "PATH" for GOG.com and
    // "InstallPath" for Steam.
    return [values = std::move(values)](const char *key,
                                        const char *value) -> std::optional<std::string> {
        auto it = values.find(std::string(key) + "|" + value);
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// Joins by plain concatenation and keeps the order, so each entry of subs must bring its own
// leading separator: "C:\\DCE" and "\\." give "C:\\DCE\\.".
std::vector<std::string> WithSubdirs(const std::string &base,
                                     const std::vector<std::string> &subs) {
    std::vector<std::string> out;
    for (const std::string &sub : subs) {
        out.push_back(base + sub);
    }
    return out;
}

// The order counts, since the tests compare complete lists. The first entry is the install folder
// itself, written with a trailing dot, and one install folder gives seven search folders.
const std::vector<std::string> kStoreSubdirs = {
    "\\.", "\\Doom2", "\\Final Doom", "\\Ultimate Doom", "\\Plutonia", "\\TNT", "\\base\\wads",
};

// Shared by both layouts: the Windows test uses the entries as they are, the Unix test through
// SteamSubdirsUnix. A change here changes what both expect.
const std::vector<std::string> kSteamSubdirsWindows = {
    "\\steamapps\\common\\doom 2\\base",
    "\\steamapps\\common\\doom 2\\finaldoombase",
    "\\steamapps\\common\\final doom\\base",
    "\\steamapps\\common\\ultimate doom\\base",
    "\\steamapps\\common\\heretic shadow of the serpent riders\\base",
    "\\steamapps\\common\\hexen\\base",
    "\\steamapps\\common\\hexen deathkings of the dark citadel\\base",
    "\\steamapps\\common\\DOOM 3 BFG Edition\\base\\wads",
    "\\steamapps\\common\\Strife",
};

std::vector<std::string> SteamSubdirsUnix(const std::string &base) {
    std::vector<std::string> out;
    // Each entry is copied, so turning its backslashes round leaves the shared table alone. The
    // base is added afterwards and never rewritten: "/lib" and "\\steamapps\\common\\Strife" give
    // "/lib/steamapps/common/Strife".
    for (std::string sub : kSteamSubdirsWindows) {
        for (char &c : sub) {
            if (c == '\\') {
                c = '/';
            }
        }
        out.push_back(base + sub);
    }
    return out;
}

// These close the Windows list, each with the sources' root in front. With root "Z:" the first one
// becomes "Z:\\doom2".
const std::vector<std::string> kDosDirs = {
    "\\doom2",  "\\plutonia", "\\tnt",      "\\doom_se", "\\doom",    "\\dooms",
    "\\doomsw", "\\heretic",  "\\hrtic_se", "\\hexen",   "\\hexendk", "\\strife",
};

void Append(std::vector<std::string> &to, const std::vector<std::string> &more) {
    to.insert(to.end(), more.begin(), more.end());
}

TEST(IwadTableTest, NamesFilesAndTitles) {
    // ASSERT ends the test on a wrong count, so front() and back() are not called on an empty
    // table. A new table entry has to be counted here.
    ASSERT_EQ(IwadTable().size(), 15u);
    EXPECT_STREQ(IwadTable().front().file_name, "doom2.wad");
    EXPECT_STREQ(IwadTable().back().file_name, "strife1.wad");

    // The whole name has to match, with only case ignored: a further suffix, a missing extension
    // or a folder in front makes it something else.
    const struct {
        const char *name;
        bool iwad;
    } names[] = {
        {"doom2.wad", true},    {"DOOM2.WAD", true},  {"FreeDoom1.Wad", true},
        {"strife1.wad", true},  {"doom3.wad", false}, {"doom2.wad.bak", false},
        {"doom2", false},       {"", false},          {"/usr/share/doom2.wad", false},
        {"heretic1.wad", true},
    };
    for (const auto &c : names) {
        EXPECT_EQ(IsIwadFileName(c.name), c.iwad) << c.name;
    }
    EXPECT_FALSE(IsIwadFileName(nullptr));

    // File name and title fall back differently. With MODE_UNDETERMINED there is no file, yet the
    // mission alone still gives a title, "Doom" for MISSION_DOOM. MODE_REGISTERED with that
    // mission gets neither, and nor does the unknown mission 42.
    const struct {
        int mission;
        int mode;
        const char *file;
        const char *title;
    } games[] = {
        {MISSION_DOOM2, MODE_COMMERCIAL, "doom2.wad", "Doom II"},
        {MISSION_DOOM2, MODE_UNDETERMINED, "unknown.wad", "Doom II"},
        {MISSION_DOOM, MODE_REGISTERED, "unknown.wad", "Unknown game?"},
        {MISSION_DOOM, MODE_RETAIL, "doom.wad", "Doom"},
        {MISSION_DOOM, MODE_SHAREWARE, "doom1.wad", "Doom Shareware"},
        {MISSION_DOOM, MODE_UNDETERMINED, "unknown.wad", "Doom"},
        {MISSION_HERETIC, MODE_SHAREWARE, "heretic1.wad", "Heretic Shareware"},
        {MISSION_HEXEN, MODE_COMMERCIAL, "hexen.wad", "Hexen"},
        {MISSION_STRIFE, MODE_COMMERCIAL, "strife1.wad", "Strife"},
        {MISSION_CHEX, MODE_RETAIL, "chex.wad", "Chex Quest"},
        {MISSION_TNT, MODE_COMMERCIAL, "tnt.wad", "Final Doom: TNT: Evilution"},
        {42, MODE_COMMERCIAL, "unknown.wad", "Unknown game?"},
    };
    for (const auto &c : games) {
        EXPECT_STREQ(IwadFileForGame(c.mission, c.mode), c.file)
            << "mission " << c.mission << " mode " << c.mode;
        EXPECT_STREQ(IwadTitleForGame(c.mission, c.mode), c.title)
            << "mission " << c.mission << " mode " << c.mode;
    }
}

TEST(IwadSearchDirsTest, WindowsOrderFromRegistryAndEnvironment) {
    iwad_search_sources_t sources;
    sources.layout = IWAD_LAYOUT_WINDOWS;
    sources.exe_dir = "C:\\Games\\Setup";
    // The path list is split at semicolons and its empty pieces are kept: "D:\\one;E:\\two;" gives
    // three entries, the last of them the "" in the expected list.
    sources.env = FakeEnv({{"DOOMWADDIR", "C:\\wads"}, {"DOOMWADPATH", "D:\\one;E:\\two;"}});
    const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    // The install folder is what follows "uninstl.exe /S ", spaces included, and not the folder
    // the uninstaller lies in: the shareware value names C:\\SW but yields "C:\\Shareware Doom".
    // Final Doom has only a value of another name, so it adds nothing.
    sources.registry = FakeRegistry({
        {uninstall + "Ultimate Doom for Windows 95|UninstallString",
         "C:\\DOOM95\\uninstl.exe /S C:\\DOOM95"},
        // Without the marker the value says nothing about the install folder.
        {uninstall + "Doom II for Windows 95|UninstallString", "C:\\DOOM2\\remove.exe C:\\DOOM2"},
        {uninstall + "Doom Shareware for Windows 95|UninstallString",
         "C:\\SW\\uninstl.exe /S C:\\Shareware Doom"},
        {uninstall + "Final Doom for Windows 95|InstallPath", "C:\\wrong value name"},
        {"Software\\Activision\\DOOM Collector's Edition\\v1.0|INSTALLPATH", "C:\\DCE"},
        {"Software\\GOG.com\\Games\\1983497091|PATH", "C:\\GOG\\Final"},
        {"Software\\GOG.com\\Games\\1435848814|PATH", "C:\\GOG\\Doom"},
        {"Software\\Valve\\Steam|InstallPath", "C:\\Steam"},
    });

    std::vector<std::string> expected = {
        ".", "C:\\Games\\Setup", "C:\\wads",           "D:\\one", "E:\\two",
        "",  "C:\\DOOM95",       "C:\\Shareware Doom",
    };
    Append(expected, WithSubdirs("C:\\DCE", kStoreSubdirs));
    // The GOG.com folders come in the search's own order, not in the order they were given to the
    // fake registry, where the Final one is written first.
    Append(expected, WithSubdirs("C:\\GOG\\Doom", kStoreSubdirs));
    Append(expected, WithSubdirs("C:\\GOG\\Final", kStoreSubdirs));
    Append(expected, WithSubdirs("C:\\Steam", kSteamSubdirsWindows));
    // Root was left unset, so these stand without a drive. They bring the list to 50 entries: 8
    // written out, 3 times 7 store folders, 9 for Steam and these 12.
    Append(expected, kDosDirs);

    EXPECT_EQ(ListIwadSearchDirs(sources), expected);
}

TEST(IwadSearchDirsTest, WindowsWithoutRegistryOrEnvironment) {
    iwad_search_sources_t sources;
    sources.layout = IWAD_LAYOUT_WINDOWS;
    sources.exe_dir = "C:\\Setup";
    sources.env = FakeEnv({});
    sources.registry = FakeRegistry({});
    sources.root = "Z:";

    // An unset DOOMWADPATH adds no entry at all, not even the empty one that a trailing separator
    // would leave. What remains is the two fixed folders and the 12 DOS ones.
    std::vector<std::string> expected = {".", "C:\\Setup"};
    Append(expected, WithSubdirs("Z:", kDosDirs));
    EXPECT_EQ(ListIwadSearchDirs(sources), expected);
}

TEST(IwadSearchDirsTest, ListStopsAtItsLimit) {
    std::string path;
    for (int i = 0; i < 200; ++i) {
        // The separator goes only between entries, so the list holds exactly 200 folders and no
        // empty one that would shift the indexes checked below.
        path += (i ? ";" : "") + std::string("D:\\w") + std::to_string(i);
    }
    iwad_search_sources_t sources;
    sources.layout = IWAD_LAYOUT_WINDOWS;
    sources.exe_dir = "C:\\Setup";
    sources.env = FakeEnv({{"DOOMWADPATH", path}});
    sources.registry = FakeRegistry({{"Software\\Valve\\Steam|InstallPath", "C:\\Steam"}});

    std::vector<std::string> dirs = ListIwadSearchDirs(sources);
    ASSERT_EQ(dirs.size(), kMaxIwadSearchDirs);
    EXPECT_EQ(dirs[2], "D:\\w0");
    // Two entries, "." and the program's folder, come before the path list, so w0 has index 2 and
    // w125 index 127: the list is full at 128. The remaining path entries and the Steam folder are
    // dropped without an error.
    EXPECT_EQ(dirs.back(), "D:\\w125");
}

// Gives each test its own home, program and root folder below one temporary directory, so that
// IWADs installed on the machine don't show up in the results. The exception is the working
// directory, which is searched as "." and must hold no IWADs.
class IwadDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = dir_ + "/home";
        fs::create_directories(home_);
    }

    // The installed sources carry the test's fake environment with them. Replacing them keeps a
    // DOOMWADDIR or DOOMWADPATH of one test out of the next.
    void TearDown() override { SetIwadSearchSources(UnixSources({})); }

    iwad_search_sources_t UnixSources(string_map_t env) const {
        iwad_search_sources_t sources;
        sources.layout = IWAD_LAYOUT_UNIX;
        sources.exe_dir = dir_ + "/bin";
        sources.env = FakeEnv(std::move(env));
        sources.registry = FakeRegistry({});
        sources.home = home_;
        sources.root = dir_ + "/root";
        return sources;
    }

    // The layout of the system the tests run on; its list separator.
    iwad_search_sources_t NativeSources(string_map_t env) const {
        iwad_search_sources_t sources = UnixSources(std::move(env));
#if defined(_WIN32)
        // Only the layout and the home folder change. The program's folder and root still point
        // into the temporary directory, and the registry stays an empty fake.
        sources.layout = IWAD_LAYOUT_WINDOWS;
        sources.home.clear();
#endif
        return sources;
    }
#if defined(_WIN32)
    // A Windows path has a colon after its drive letter, so a colon can't separate the entries
    // there.
    static constexpr const char *kListSeparator = ";";
#else
    static constexpr const char *kListSeparator = ":";
#endif

    // Makes the missing parent folders first, since opening a stream doesn't create them. The
    // stream is a temporary that closes at the end of its statement, so the file is complete when
    // this returns.
    static void Touch(const std::string &path, const std::string &content = "IWAD") {
        fs::create_directories(qv_test::FromUtf8(path).parent_path());
        std::ofstream(qv_test::FromUtf8(path), std::ios::binary) << content;
    }

    // Must stay declared ahead of dir_, which is bound to its path: members are initialised in the
    // order of their declaration.
    qv_test::TempDir temp_{"qv-iwad"};
    const std::string &dir_ = temp_.path();
    std::string home_;
};

TEST_F(IwadDiskTest, UnixOrderWithXdgDefaultsAndSteamLibraries) {
#if defined(_WIN32)
    GTEST_SKIP() << "needs a folder link (Steam's ~/.steam/steam), which Windows gives no "
                    "unprivileged user";
#endif
    const std::string steam = home_ + "/.local/share/Steam";
    const std::string library = dir_ + "/games/SteamLibrary";
    fs::create_directories(steam + "/steamapps");
    fs::create_directories(library);
    fs::create_directories(home_ + "/.steam");
    // The classic link points at the real folder: it is searched once, by its
    // first name.
    fs::create_directory_symlink(steam, home_ + "/.steam/steam");
    // Library "0" is the Steam folder itself, already reached through the link, so it must not be
    // listed again. Library "1" exists and is added; "2" names a folder that was never made and is
    // left out.
    std::ofstream(steam + "/steamapps/libraryfolders.vdf")
        << "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" << steam
        << "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" << library
        << "\"\n\t}\n\t\"2\"\n\t{\n\t\t\"path\"\t\t\"" << dir_ << "/unplugged\"\n\t}\n}\n";

    // "/a::/b" keeps its empty middle piece as "". An XDG_DATA_HOME that is set but empty counts
    // as unset, which gives the default below the home folder. Unlike Steam's libraries, these
    // folders are listed without having to exist.
    std::vector<std::string> expected = {
        ".",
        dir_ + "/bin",
        "/srv/wads",
        "/a",
        "",
        "/b",
        home_ + "/.local/share/games/doom",
        dir_ + "/root/usr/local/share/games/doom",
        dir_ + "/root/usr/share/games/doom",
    };
    Append(expected, SteamSubdirsUnix(home_ + "/.steam/steam"));
    Append(expected, SteamSubdirsUnix(library));

    EXPECT_EQ(ListIwadSearchDirs(UnixSources(
                  {{"DOOMWADDIR", "/srv/wads"}, {"DOOMWADPATH", "/a::/b"}, {"XDG_DATA_HOME", ""}})),
              expected);
}

TEST_F(IwadDiskTest, UnixXdgVariablesReplaceDefaults) {
    std::vector<std::string> dirs = ListIwadSearchDirs(
        UnixSources({{"XDG_DATA_HOME", "/xdg/home"}, {"XDG_DATA_DIRS", "/xdg/one::/xdg/two/"}}));
    // Here an empty piece between two colons is dropped, where DOOMWADPATH would keep it, and the
    // slash that ends "/xdg/two/" is not doubled. Folders named by the variables get no root in
    // front; only the system defaults do.
    const std::vector<std::string> expected = {
        ".", dir_ + "/bin", "/xdg/home/games/doom", "/xdg/one/games/doom", "/xdg/two/games/doom",
    };
    EXPECT_EQ(dirs, expected);

    // Without a home folder the data folder below it goes too, instead of turning into a path that
    // starts at the root. The system folders stay.
    iwad_search_sources_t homeless = UnixSources({});
    homeless.home.clear();
    const std::vector<std::string> expected_homeless = {
        ".",
        dir_ + "/bin",
        dir_ + "/root/usr/local/share/games/doom",
        dir_ + "/root/usr/share/games/doom",
    };
    EXPECT_EQ(ListIwadSearchDirs(homeless), expected_homeless);
}

TEST_F(IwadDiskTest, FindsIwadsWhateverTheirCase) {
    // Spelled "SteamApps/Common/Doom 2" on purpose, where the search's own subfolder is
    // "steamapps/common/doom 2": the folders on the way have to match without regard to case, not
    // just the file name.
    const std::string steam_doom2 =
        home_ + "/.var/app/com.valvesoftware.Steam/.local/share/Steam/SteamApps/Common/Doom 2/"
                "base/DOOM2.WAD";
    Touch(steam_doom2);
    const std::string heretic = home_ + "/.local/share/games/doom/Heretic.WAD";
    Touch(heretic);
    // A folder that merely carries an IWAD's name is not that IWAD.
    fs::create_directories(dir_ + "/root/usr/share/games/doom/tnt.wad");
    SetIwadSearchSources(UnixSources({}));

    EXPECT_TRUE(SamePath(FindInIwadDirs("doom2.wad"), steam_doom2));
    EXPECT_TRUE(SamePath(FindInIwadDirs("heretic.wad"), heretic));
    EXPECT_EQ(FindInIwadDirs("tnt.wad"), std::nullopt);
    EXPECT_EQ(FindInIwadDirs("hexen.wad"), std::nullopt);

    // Masks can be combined, and an empty mask lists nothing. The names come from the table's
    // entries, so DOOM2.WAD on the disk is reported as "doom2.wad".
    const struct {
        int mask;
        std::vector<std::string> files;
    } lists[] = {
        {kDoomMissionMask, {"doom2.wad"}},
        {kHereticMissionMask, {"heretic.wad"}},
        {kDoomMissionMask | kHereticMissionMask, {"doom2.wad", "heretic.wad"}},
        {kHexenMissionMask, {}},
        {0, {}},
    };
    for (const auto &c : lists) {
        std::vector<std::string> files;
        for (const iwad_entry_t *iwad : ListInstalledIwads(c.mask)) {
            files.push_back(iwad->file_name);
        }
        EXPECT_EQ(files, c.files) << "mask " << c.mask;
    }
}

TEST_F(IwadDiskTest, PathListMayNameTheFileItself) {
    const std::string file = dir_ + "/wads/DOOM2.WAD";
    const std::string other = dir_ + "/other/doom2.wad";
    Touch(file);
    Touch(other);
    SetIwadSearchSources(NativeSources({{"DOOMWADPATH", file + kListSeparator + dir_ + "/other"}}));

    // The first entry matches by its own file name, with case ignored, and comes back as it was
    // written in the list. It also wins over the exact "doom2.wad" in the folder after it.
    EXPECT_EQ(FindInIwadDirs("doom2.wad"), file);
    // The entry names a file, not a folder: nothing else is found through it.
    EXPECT_EQ(FindInIwadDirs("doom.wad"), std::nullopt);
}

TEST_F(IwadDiskTest, ListIsBuiltOnce) {
    Touch(dir_ + "/late/hexen.wad");
    // Shared between the test and the lambda, so the environment can change after the sources were
    // handed over. A FakeEnv would own its map out of the test's reach.
    auto env = std::make_shared<string_map_t>();
    iwad_search_sources_t sources = UnixSources({});
    sources.env = [env](const char *name) -> std::optional<std::string> {
        auto it = env->find(name);
        return it == env->end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    SetIwadSearchSources(sources);
    BuildIwadSearchDirs();
    // Kept as a copy. A reference to the search's own list would make the comparison below compare
    // that list with itself.
    const std::vector<std::string> before = IwadSearchDirs();

    (*env)["DOOMWADDIR"] = dir_ + "/late";
    BuildIwadSearchDirs();
    EXPECT_EQ(IwadSearchDirs(), before);
    EXPECT_EQ(FindInIwadDirs("hexen.wad"), std::nullopt);

    // New sources start a new list.
    SetIwadSearchSources(sources);
    // The changed environment shows only now. No build call is needed in between: setting the
    // sources drops the old list, and the lookup makes the new one.
    EXPECT_EQ(FindInIwadDirs("hexen.wad"), dir_ + "/late/hexen.wad");
}

TEST_F(IwadDiskTest, PathsMatchedIgnoringCase) {
    Touch(dir_ + "/Games/Doom 2/Base/Doom2.Wad");
    fs::create_directories(dir_ + "/Games/empty");
    // A found path takes the spelling on the disk. Doubled and trailing slashes vanish, while "."
    // and ".." stay as written. Only case is forgiven: "doom2" doesn't match the folder "Doom 2",
    // and an empty path finds nothing.
    const struct {
        std::string path;
        std::optional<std::string> found;
    } cases[] = {
        {dir_ + "/Games/Doom 2/Base/Doom2.Wad", dir_ + "/Games/Doom 2/Base/Doom2.Wad"},
        {dir_ + "/games/doom 2/base/doom2.wad", dir_ + "/Games/Doom 2/Base/Doom2.Wad"},
        {dir_ + "/GAMES//DOOM 2/BASE/", dir_ + "/Games/Doom 2/Base"},
        {dir_ + "/games/./empty/../doom 2", dir_ + "/Games/./empty/../Doom 2"},
        {dir_ + "/games/doom2/base/doom2.wad", std::nullopt},
        {dir_ + "/games/empty/doom2.wad", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
#if defined(_WIN32)
        // Every spelling exists as it is written.
        const std::optional<std::string> expected = c.found ? std::optional(c.path) : std::nullopt;
#else
        const std::optional<std::string> &expected = c.found;
#endif
        EXPECT_EQ(FindPathIgnoringCase(c.path), expected) << c.path;
    }
}

// Debian's freedoom package installs both phases under /usr/share/games/doom:
// stand-ins there are found as installed Doom IWADs (no package is needed).
TEST_F(IwadDiskTest, FindsFreedoomInTheSystemDataFolder) {
#if defined(_WIN32)
    GTEST_SKIP() << "the Windows search has no system data folders to look in";
#endif
    const std::string system_doom = dir_ + "/root/usr/share/games/doom";
    Touch(system_doom + "/freedoom1.wad");
    Touch(system_doom + "/freedoom2.wad");
    SetIwadSearchSources(UnixSources({}));

    std::vector<std::string> files;
    for (const iwad_entry_t *iwad : ListInstalledIwads(kDoomMissionMask)) {
        files.push_back(iwad->file_name);
    }
    // The second phase is listed first, although its file was made last and sorts last by name:
    // neither decides the order of the result.
    EXPECT_EQ(files, (std::vector<std::string>{"freedoom2.wad", "freedoom1.wad"}));
    EXPECT_TRUE(SamePath(FindInIwadDirs("freedoom1.wad"), system_doom + "/freedoom1.wad"));
    EXPECT_TRUE(ListInstalledIwads(kStrifeMissionMask).empty());
}

#if defined(_WIN32)
// Installed games recorded in the registry reach the search, read through
// the system's real registry. The games' installers are 32-bit programs, so
// what they record is in the 32-bit view.
bool KeyExists(const char *path) {
    HKEY key;
    // The helpers here must all name the same registry view. Without the flag a 64-bit build would
    // look into the other one and miss the keys that SetWideString makes.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Stores wide text, as the installers do: what a value holds outside ASCII
// is then the same whatever the user's code page.
bool SetWideString(const char *path, const char *name, const std::u16string &value) {
    HKEY key;
    // Creates the missing keys along the path too, and opens the key if it is already there, so no
    // parent has to be made first.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    std::u16string wide_name;
    // The size of a REG_SZ value is given in bytes and includes the closing zero: four characters
    // make (4 + 1) * 2 = 10. The name is converted as well, since the wide call takes both as
    // UTF-16.
    bool ok =
        PLAT_Utf8ToUtf16(name, wide_name) &&
        RegSetValueExW(key, reinterpret_cast<const wchar_t *>(wide_name.c_str()), 0, REG_SZ,
                       reinterpret_cast<const BYTE *>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// Fails if the value can't be converted, so it can't store broken text; a test that needs such a
// value calls SetWideString itself.
bool SetString(const char *path, const char *name, const std::string &value) {
    std::u16string wide;
    return PLAT_Utf8ToUtf16(value.c_str(), wide) && SetWideString(path, name, wide);
}

// The Valve and GOG.com keys are the topmost ones the tests create, so checking and deleting them
// covers all that lies below. The uninstall key is named in full because its parent is shared with
// other programs.
constexpr const char *kValveKey = "Software\\Valve";
constexpr const char *kSteamKey = "Software\\Valve\\Steam";
constexpr const char *kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Doom II for Windows 95";
constexpr const char *kGogKey = "Software\\GOG.com";
constexpr const char *kGogHereticKey = "Software\\GOG.com\\Games\\1290366318";

void DeleteTree(const char *path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key) ==
        ERROR_SUCCESS) {
        // With no subkey named, this empties the opened key but leaves the key itself, which the
        // call after it removes. That call can't delete a key that still has subkeys, so the order
        // matters.
        RegDeleteTreeA(key, nullptr);
        RegCloseKey(key);
    }
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY, 0);
}

// Works on the machine-wide registry, so it runs only where none of the keys it would write exist
// yet, and deletes them again afterwards.
class IwadRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QV_REQUIRE_WINE();
        if (KeyExists(kValveKey) || KeyExists(kUninstallKey) || KeyExists(kGogKey)) {
            GTEST_SKIP() << "this machine records real installations; they are left alone";
        }
        // GoogleTest calls TearDown even when SetUp has skipped the test. Without this flag, the
        // keys of a real installation would be deleted right after being found.
        owns_keys_ = true;
    }
    void TearDown() override {
        if (owns_keys_) {
            DeleteTree(kValveKey);
            DeleteTree(kGogKey);
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY, 0);
        }
        SetIwadSearchSources(DefaultIwadSearchSources());
    }

    static void Touch(const std::string &path) {
        fs::create_directories(qv_test::FromUtf8(path).parent_path());
        std::ofstream(qv_test::FromUtf8(path), std::ios::binary) << "IWAD";
    }

    qv_test::TempDir dir_{"qv-registry"};
    bool owns_keys_ = false;
};

TEST_F(IwadRegistryTest, InstallationsRecordedThereAreSearched) {
    const std::string steam = dir_.path() + "\\Steam";
    const std::string doom2 = steam + "\\steamapps\\common\\doom 2\\base\\DOOM2.WAD";
    const std::string windows95 = dir_.path() + "\\Doom II 95";
    Touch(doom2);
    Touch(windows95 + "\\doom2f.wad");
    ASSERT_TRUE(SetString(kSteamKey, "InstallPath", steam));
    ASSERT_TRUE(
        SetString(kUninstallKey, "UninstallString", windows95 + "\\uninstl.exe /S " + windows95));

    // Set after the registry values are written, so that the list, built on its first use below,
    // can include them.
    SetIwadSearchSources(DefaultIwadSearchSources());
    const std::vector<std::string> &dirs = IwadSearchDirs();
    // Only the presence of these folders is checked, not the whole list, because the default
    // sources also bring in folders that depend on the machine.
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), windows95), dirs.end());
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), steam + "\\steamapps\\common\\doom 2\\base"),
              dirs.end());

    std::vector<std::string> files;
    for (const iwad_entry_t *iwad : ListInstalledIwads(kDoomMissionMask)) {
        files.push_back(iwad->file_name);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"doom2.wad", "doom2f.wad"}));
    EXPECT_TRUE(SamePath(FindInIwadDirs("doom2.wad"), doom2));
}

// Folders outside ASCII, as a German Windows names them, are read from the
// registry as the text they are; Steam's other libraries are searched too; a
// value that is no text is skipped with a word, and nothing throws.
TEST_F(IwadRegistryTest, ValuesOutsideAsciiAreUsedAndUnusableOnesSkipped) {
    // The escapes spell the UTF-8 bytes of the umlauts. A \x escape swallows every hex digit that
    // follows, so the next letter must not be one of a to f; g, t and m end it here.
    const std::string steam = dir_.path() + "\\Pr\xC3\xB6gram Files\\Steam";
    const std::string library = dir_.path() + "\\Sp\xC3\xA4ter\\SteamLibrary";
    const std::string gog = dir_.path() + "\\GOG G\xC3\xA4mes\\Heretic";
    Touch(steam + "\\steamapps\\common\\doom 2\\base\\doom2.wad");
    Touch(library + "\\steamapps\\common\\hexen\\base\\hexen.wad");
    Touch(gog + "\\heretic.wad");
    // Steam writes its list in UTF-8 with backslashes escaped, its own
    // folder first.
    auto escaped = [](std::string path) {
        // Stepping by two passes both the inserted backslash and the one it was put before; a
        // smaller step would find the same one again and never end. "C:\\a" has its backslash at
        // 2, and the search goes on from 4.
        for (size_t at = 0; (at = path.find('\\', at)) != std::string::npos; at += 2) {
            path.insert(at, 1, '\\');
        }
        return path;
    };
    std::ofstream(qv_test::FromUtf8(steam + "\\steamapps\\libraryfolders.vdf"), std::ios::binary)
        << "\"libraryfolders\"\r\n{\r\n\t\"0\"\r\n\t{\r\n\t\t\"path\"\t\t\"" << escaped(steam)
        << "\"\r\n\t}\r\n\t\"1\"\r\n\t{\r\n\t\t\"path\"\t\t\"" << escaped(library)
        << "\"\r\n\t}\r\n}\r\n";
    ASSERT_TRUE(SetString(kSteamKey, "InstallPath", steam));
    ASSERT_TRUE(SetString(kGogHereticKey, "PATH", gog));
    // An unpaired surrogate: no UTF-8 text names that folder.
    ASSERT_TRUE(
        SetWideString(kUninstallKey, "UninstallString", u"C:\\x\\uninstl.exe /S C:\\\xD800"));

    SetIwadSearchSources(DefaultIwadSearchSources());
    // Capturing starts after the sources are set, so the warning has to come from building the
    // list in the next call. It is read back before any check, so a failure message still reaches
    // the real stderr.
    testing::internal::CaptureStderr();
    const std::vector<std::string> dirs = IwadSearchDirs();
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("Warning: the registry value UninstallString of HKEY_LOCAL_MACHINE\\" +
                            std::string(kUninstallKey) + " is not valid text; it is skipped."),
              std::string::npos)
        << warnings;
    for (const std::string &expected :
         {steam + "\\steamapps\\common\\doom 2\\base", library + "\\steamapps\\common\\hexen\\base",
          gog + "\\."}) {
        // Exactly one: the Steam folder is reached both from the registry and as library "0" of
        // its own list, and must not be searched twice.
        EXPECT_EQ(std::count(dirs.begin(), dirs.end(), expected), 1) << expected;
    }

    const struct {
        int mask;
        const char *file;
        std::string path;
    } games[] = {
        {kDoomMissionMask, "doom2.wad", steam + "\\steamapps\\common\\doom 2\\base\\doom2.wad"},
        {kHexenMissionMask, "hexen.wad", library + "\\steamapps\\common\\hexen\\base\\hexen.wad"},
        {kHereticMissionMask, "heretic.wad", gog + "\\.\\heretic.wad"},
    };
    for (const auto &game : games) {
        const std::vector<const iwad_entry_t *> found = ListInstalledIwads(game.mask);
        // Stops before found[0] is read from an empty list. The count also shows that each game
        // was found under its own mask and nothing else was.
        ASSERT_EQ(found.size(), 1u) << game.file;
        EXPECT_STREQ(found[0]->file_name, game.file);
        EXPECT_TRUE(SamePath(FindInIwadDirs(game.file), game.path));
    }
}

#endif

// The file-system library throws where text that is not UTF-8 becomes a
// Windows name; whatever the sources give, the search finds nothing there
// and carries on.
TEST(IwadSearchTest, TextThatIsNoUtf8NamesNothing) {
    qv_test::TempDir dir("qv-iwad-bytes");
    iwad_search_sources_t sources;
    sources.layout = IWAD_LAYOUT_WINDOWS;
    sources.exe_dir = dir.path();
    // None of these is valid UTF-8: 0xF6 is a lone Latin-1 letter, 0xFF never occurs in UTF-8, and
    // 0xC3 starts a two-byte sequence that breaks off.
    sources.env = FakeEnv({{"DOOMWADDIR", "C:\\Pr\xF6gram"}, {"DOOMWADPATH", "\xFF;\xC3"}});
    sources.registry =
        FakeRegistry({{"Software\\Valve\\Steam|InstallPath", "C:\\Pr\xF6gram Files\\Steam"}});
    // Points the DOS folders into the empty temporary directory too, so that a \\doom2 on the
    // machine can't supply a file.
    sources.root = dir.path();
    SetIwadSearchSources(sources);
    EXPECT_TRUE(ListInstalledIwads(kDoomMissionMask).empty());
    EXPECT_FALSE(FindInIwadDirs("doom2.wad"));
    // There is no fixture to do this. The checks above use EXPECT, not ASSERT, so this line is
    // reached even when one of them fails.
    SetIwadSearchSources(DefaultIwadSearchSources());
}

} // namespace
