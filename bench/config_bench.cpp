// Loading and saving both configuration files of each game, against the
// floor of moving the same bytes with plain stdio: reading both files whole,
// and writing each to a new file that is flushed, synced, renamed over the
// old one and whose folder is synced, as the store does. Store and floor are
// timed in the same iterations (see RunPair).
//
// The files hold every variable the game binds, with their defaults, in a
// private temporary folder. The store's messages ("saving config in ...")
// go to /dev/null; the report goes to the original standard output.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/m_argv.h"
#include "config/m_config.h"
#include "config/m_controls.h"
#include "setup/core/mode.h"
#include "setup/core/startup.h"

namespace {

namespace fs = std::filesystem;

fs::path work_dir;

struct game_files_t {
    std::string main_path;
    std::string extra_path;
};

// Makes game `index` of the game table the bound one, with both files
// written from its defaults; returns their paths.
game_files_t UseGame(int index) {
    M_UnbindAllVariables();
    CTL_ResetDefaults();
    SetGame(&game_table[index]);
    const fs::path dir = work_dir / std::to_string(index);
    fs::create_directories(dir);
    game_files_t files{(dir / "main.cfg").string(), (dir / "extra.cfg").string()};
    myargv = {"config_bench", "-config", files.main_path, "-extraconfig", files.extra_path};
    BindAllVariables();
    M_LoadConfig();
    M_SaveConfig();
    return files;
}

std::string ReadWhole(const std::string &path) {
    std::string bytes;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
            bytes.append(chunk, n);
        }
        std::fclose(file);
    }
    return bytes;
}

void SyncDir(const std::string &path) {
    const int fd = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
}

bool WriteReplacing(const std::string &path, const std::string &bytes) {
    const std::string tmp = path + ".new";
    FILE *file = std::fopen(tmp.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok && fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    SyncDir(path);
    return ok;
}

double SecondsOf(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration does the store's work and the floor's, in alternating
// order, and times both: a busy moment of the machine or the disk (shared
// with other programs) then weighs on both alike. The iteration time is the
// store's; the counter "floor" is the floor's, in seconds per iteration.
void RunPair(benchmark::State &state, const std::function<bool()> &store,
             const std::function<bool()> &floor) {
    double floor_seconds = 0;
    bool ok = true;
    for (auto _ : state) {
        double store_seconds = 0;
        if (state.iterations() % 2 == 0) {
            store_seconds = SecondsOf([&] { ok = store() && ok; });
            floor_seconds += SecondsOf([&] { ok = floor() && ok; });
        } else {
            floor_seconds += SecondsOf([&] { ok = floor() && ok; });
            store_seconds = SecondsOf([&] { ok = store() && ok; });
        }
        state.SetIterationTime(store_seconds);
    }
    if (!ok) {
        state.SkipWithError("a load or save failed");
    }
    state.counters["floor"] = benchmark::Counter(floor_seconds, benchmark::Counter::kAvgIterations);
}

void BM_Load(benchmark::State &state, int game) {
    const game_files_t files = UseGame(game);
    RunPair(
        state,
        [] {
            M_LoadConfig();
            return true;
        },
        [&] {
            benchmark::DoNotOptimize(ReadWhole(files.main_path));
            benchmark::DoNotOptimize(ReadWhole(files.extra_path));
            return true;
        });
}

void BM_Save(benchmark::State &state, int game) {
    const game_files_t files = UseGame(game);
    const std::string main_bytes = ReadWhole(files.main_path);
    const std::string extra_bytes = ReadWhole(files.extra_path);
    RunPair(
        state, [] { return M_SaveConfig(); },
        [&] {
            return WriteReplacing(files.main_path, main_bytes) &&
                   WriteReplacing(files.extra_path, extra_bytes);
        });
}

const char *const kGameNames[] = {"doom", "heretic", "hexen", "strife"};

// Console output plus a closing summary of medians and ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const std::string name = run.run_name.function_name;
                medians_[name] = run.GetAdjustedRealTime();
                auto floor = run.counters.find("floor");
                if (floor != run.counters.end()) {
                    floors_[name] = floor->second.value * 1e6; // microseconds
                }
            }
        }
    }

    void PrintSummary(std::ostream &out) const {
        out << "\nmedians (microseconds per load or save of both files) and ratio to the floor:\n";
        char line[160];
        for (const char *game : kGameNames) {
            for (const char *what : {"Load", "Save"}) {
                const std::string name = std::string("BM_") + what + "/" + game;
                auto measured = medians_.find(name);
                auto floor = floors_.find(name);
                if (measured == medians_.end() || floor == floors_.end()) {
                    continue;
                }
                std::snprintf(
                    line, sizeof(line), "  %-7s %s %10.1f  floor %10.1f  ratio %.2f (goal <= 2)\n",
                    game, what, measured->second, floor->second, measured->second / floor->second);
                out << line;
            }
        }
    }

  private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> floors_;
};

} // namespace

int main(int argc, char **argv) {
    std::error_code ec;
    const char *tmp = std::getenv("TMPDIR");
    fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::temp_directory_path(ec);
    std::string pattern = (base / "qv-config-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("config_bench: mkdtemp");
        return 1;
    }
    work_dir = pattern;

    // The report keeps the real standard output; the store's lines go nowhere.
    std::fflush(stdout);
    const int report_fd = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (report_fd < 0 || null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) {
        std::perror("config_bench: redirecting output");
        return 1;
    }
    std::ofstream report("/dev/fd/" + std::to_string(report_fd));

    for (int game = 0; game < 4; ++game) {
        for (auto [prefix, fn] :
             {std::pair{"BM_Load/", &BM_Load}, std::pair{"BM_Save/", &BM_Save}}) {
            benchmark::RegisterBenchmark((std::string(prefix) + kGameNames[game]).c_str(), fn, game)
                ->UseManualTime()
                ->MinTime(0.2)
                ->Repetitions(9)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary(report);
    benchmark::Shutdown();
    report.flush();
    fs::remove_all(work_dir, ec);
    return 0;
}
