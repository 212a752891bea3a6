// Helpers shared by the setup tests: private temporary folders, the
// argument vector, environment overrides, whole-file reads, child
// processes and a stand-in game engine.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/m_argv.h"
#include "gamedata/iwad.h"
#include "setup/core/mode.h"
#include "setup/launching/execute.h"
#include "setup/network/launch.h"
#include "setup/network/multiplayer.h"
#include "support/test_child.h"
#include "support/test_platform.h"
#include "support/test_scope.h"

namespace setup_test {

using qv_test::ScopedEnv;
using qv_test::TempDir;

// Replaces myargv for one scope.
class ScopedArgs {
  public:
    explicit ScopedArgs(std::vector<std::string> args) : old_(myargv) { myargv = std::move(args); }
    ~ScopedArgs() { myargv = old_; }
    ScopedArgs(const ScopedArgs &) = delete;
    ScopedArgs &operator=(const ScopedArgs &) = delete;

  private:
    std::vector<std::string> old_;
};

// The folders a whole start-up may touch (home, data and configuration),
// all inside one private folder `dir`, for one scope.
struct PrivateHome {
    TempDir dir;
    ScopedEnv home{"HOME", dir.path()};
    ScopedEnv data{"XDG_DATA_HOME", dir / "data"};
    ScopedEnv config{"XDG_CONFIG_HOME", dir / "config"};
};

// Puts a variable back as it was at the end of the scope, also when a
// failed ASSERT ends the test early.
template <typename T> class ScopedRestore {
  public:
    explicit ScopedRestore(T &variable) : variable_(variable), saved_(variable) {}
    ~ScopedRestore() { variable_ = saved_; }
    ScopedRestore(const ScopedRestore &) = delete;
    ScopedRestore &operator=(const ScopedRestore &) = delete;

  private:
    T &variable_;
    const T saved_;
};

inline std::optional<std::string> ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Runs body in a child process, so that a whole start-up (which sets the
// game and binds variables for good) leaves this process as it was. Returns
// the child's exit status, or -1 when it did not exit normally.
using qv_test::RunInChild;

// Installs the stand-in engine (tests/platform/engine) at `path`: it records
// its program path ("program"), its argument count ("argc") and arguments
// ("arg0", ...), the response file ("response") and the two configuration
// files that file names ("main.cfg", "extra.cfg") into $QV_ENGINE_RECORD,
// and exits with $QV_ENGINE_EXIT, or kills itself when that is "signal"
// (not on Windows).
inline void InstallRecordingEngine(const std::string &path) {
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::absolute(QV_STAND_IN_ENGINE),
                               qv_test::FromUtf8(path),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        ADD_FAILURE() << "cannot install the stand-in engine at " << path << ": "
                      << error.message();
    }
}

// A launch test's world for one scope: a recording engine for every game in
// `engines`, where the game executables are taken from, a private TMPDIR
// `tmp`, and `record` for what the engines record.
class EngineWorld {
  public:
    EngineWorld() {
        for (const game_entry_t &game : game_table) {
            InstallRecordingEngine(EnginePath(game.executable));
        }
        SetGameExecutableDir(engines.path());
    }
    ~EngineWorld() { SetGameExecutableDir(std::nullopt); }
    EngineWorld(const EngineWorld &) = delete;
    EngineWorld &operator=(const EngineWorld &) = delete;

    // Where the setup runs the engine of that name from: in the engines'
    // folder, joined as the program joins paths, with the system's suffix.
    std::string EnginePath(const std::string &executable) const {
        return engines.path() + qv_test::kDirSeparator + executable + qv_test::kExeSuffix;
    }

    // What the engine recorded under `name`, or "<missing name>".
    std::string Recorded(const std::string &name) const {
        return ReadFile(record / name).value_or("<missing " + name + ">");
    }

    TempDir engines;
    TempDir tmp;
    TempDir record;
    ScopedEnv tmpdir{qv_test::kTempDirVariable, tmp.path()};
    ScopedEnv record_env{"QV_ENGINE_RECORD", record.path()};
    ScopedEnv exit_env{"QV_ENGINE_EXIT", std::nullopt};
};

// IWADs of the named files, and nothing else of the machine's, for one scope.
class InstalledIwads {
  public:
    explicit InstalledIwads(const std::vector<std::string> &files) {
        for (const std::string &name : files) {
            WriteFile(wads_ / name, std::string("IWAD\0\0\0\0\0\0\0\0", 12));
        }
        iwad_search_sources_t sources;
        sources.layout = IWAD_LAYOUT_UNIX;
        const std::string dir = wads_.path();
        sources.env = [dir](const char *name) -> std::optional<std::string> {
            if (std::string(name) == "DOOMWADDIR") {
                return dir;
            }
            return std::nullopt;
        };
        sources.registry = [](const char *, const char *) { return std::nullopt; };
        sources.exe_dir = empty_.path();
        sources.home = empty_.path();
        sources.root = empty_.path();
        SetIwadSearchSources(sources);
    }
    ~InstalledIwads() {
        SetIwadSearchSources(DefaultIwadSearchSources());
        SetGame(&game_table[0]);
    }
    InstalledIwads(const InstalledIwads &) = delete;
    InstalledIwads &operator=(const InstalledIwads &) = delete;

  private:
    TempDir wads_;
    TempDir empty_;
};

// The network windows' game list as if the IWADs of these files were the
// installed ones, in this order; the other launch settings start afresh.
inline void UseLaunchGames(const std::vector<std::string> &files) {
    ResetLaunchSettings();
    launch_settings_t &s = launch_settings;
    for (const std::string &file : files) {
        const iwad_entry_t *found = nullptr;
        for (const iwad_entry_t &entry : IwadTable()) {
            if (file == entry.file_name) {
                found = &entry;
                break;
            }
        }
        if (found == nullptr) {
            ADD_FAILURE() << "no IWAD " << file;
            continue;
        }
        s.games.push_back(found);
        s.game_titles.push_back(found->title);
    }
}

} // namespace setup_test
