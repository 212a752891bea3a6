// Scoped helpers every test suite may use: a private temporary folder that
// goes away with everything in it, and an environment variable set for one
// scope. Header-only, standard library and GoogleTest only, so any test
// executable can include it whatever it links. Paths are UTF-8 on every
// system.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <cstdio>
#include <functional>
#include <random>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace qv_test {

// Sets an environment variable, or removes it (null). Windows cannot hold
// an empty value: there the empty text removes the variable too.
inline void SetEnvVar(const char *name, const char *value) {
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

// A path as UTF-8 text, whatever the system's own encoding of paths.
inline std::string Utf8Path(const std::filesystem::path &path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A UTF-8 path as the system's path type.
inline std::filesystem::path FromUtf8(const std::string &text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Death tests on Windows, and the child processes of RunInChild
// (support/test_child.h) everywhere, run the test again in a new process,
// which ends before its folders are removed. So every folder of a test
// program lives in one run folder, which the process that made it removes
// at exit; the processes it starts find it through the environment.
class RunDir {
  public:
    RunDir() {
        if (const char *inherited = getenv(kVariable); inherited != nullptr && *inherited != '\0') {
            path_ = FromUtf8(inherited);
            return;
        }
        std::random_device seed;
        std::mt19937 rng(seed());
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        for (int attempt = 0; attempt < 100 && !owner_; ++attempt) {
            // Short: some tests put sockets, whose paths have a small limit, in here.
            char name[16];
            std::snprintf(name, sizeof(name), "qv-run-%06x",
                          static_cast<unsigned>(rng() % 0x1000000u));
            path_ = base / name;
            owner_ = std::filesystem::create_directory(path_, error);
        }
        if (owner_) {
            owner_pid_ = CurrentProcessId();
            SetEnvVar(kVariable, Utf8Path(path_).c_str());
        }
    }
    ~RunDir() {
        // A death test forked from the owner ends through exit() too; only
        // the owner itself removes the folder.
        if (owner_ && owner_pid_ == CurrentProcessId()) {
            std::error_code ignored;
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
            RemoveAllWritable(path_);
        }
    }
    const std::filesystem::path &path() const { return path_; }
    bool owner() const { return owner_ && owner_pid_ == CurrentProcessId(); }

    // Removes path with everything in it, giving folders back the write
    // permission a test may have taken away.
    static void RemoveAllWritable(const std::filesystem::path &path) {
        std::error_code ignored;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored))) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
            for (const auto &entry : std::filesystem::directory_iterator(path, ignored)) {
                RemoveAllWritable(entry.path());
            }
        }
        std::filesystem::remove_all(path, ignored);
    }

  private:
    static long CurrentProcessId() {
#if defined(_WIN32)
        return static_cast<long>(_getpid());
#else
        return static_cast<long>(getpid());
#endif
    }
    static constexpr const char *kVariable = "QV_TEST_RUN_DIR";
    std::filesystem::path path_;
    bool owner_ = false;
    long owner_pid_ = 0;
};

inline const RunDir &TheRunDir() {
    static const RunDir run;
    return run;
}

// True in a process that the test program started to run a test again (a
// death test on Windows, a RunInChild child): it found the run folder of
// the test program that started it.
inline bool InDeathTestProcess() {
    return !TheRunDir().owner();
}

// The folder every test folder goes into.
inline const std::filesystem::path &BaseTempDir() {
    return TheRunDir().path();
}

// The name of the running test, as --gtest_filter takes it.
inline std::string CurrentTestName() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                           : std::string("(no test)");
}

// What this process knows of the running test: the folders it made and the
// child processes it started (support/test_child.h), with their statuses.
struct TestProcessState {
    std::string test;
    int dirs_made = 0;
    int child_calls = 0;
    std::vector<int> child_statuses;
};

inline TestProcessState &CurrentTestState() {
    static TestProcessState state;
    std::string test = CurrentTestName();
    if (test != state.test) {
        state = TestProcessState{};
        state.test = std::move(test);
    }
    return state;
}

// The folder name of the next TempDir of the running test: the same in a
// process that runs the test again from its start, so that files the test
// made and messages naming them agree between the two.
inline std::string NextTestDirName(const std::string &prefix) {
    TestProcessState &state = CurrentTestState();
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%08zx", std::hash<std::string>{}(state.test) % 0x100000000u);
    return prefix + "-" + hash + "-" + std::to_string(++state.dirs_made);
}

// Makes a new, empty folder named prefix and a part unique within the run;
// returns its UTF-8 path, or the empty text when none could be made.
inline std::string MakeUniqueDir(const std::filesystem::path &parent, const std::string &prefix) {
    // Inside the private run folder the name need not be random, only
    // stable (see NextTestDirName). A folder left by an earlier repeat of
    // the test is emptied; a process running the test again takes its
    // parent's as it is.
    std::filesystem::path folder = parent / FromUtf8(NextTestDirName(prefix));
    std::error_code error;
    if (!InDeathTestProcess()) {
        RunDir::RemoveAllWritable(folder);
    }
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        return "";
    }
    return Utf8Path(folder);
}

// A folder of its own for one test, removed with everything in it (even
// after the test took its write permission away).
class TempDir {
  public:
    explicit TempDir(const char *prefix = "qv-test") {
        path_ = MakeUniqueDir(BaseTempDir(), prefix);
        if (path_.empty()) {
            ADD_FAILURE() << "cannot create a temporary folder " << prefix << " in "
                          << Utf8Path(BaseTempDir());
        }
    }
    ~TempDir() {
        // A process running the test again leaves its parent's folders be; a
        // test with such children keeps them for the next child.
        if (path_.empty() || InDeathTestProcess() || CurrentTestState().child_calls > 0) {
            return;
        }
        RunDir::RemoveAllWritable(FromUtf8(path_));
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }
    std::string operator/(const std::string &name) const { return File(name); }

    // Writes name inside the folder; returns its full path.
    std::string Write(const std::string &name, const std::string &contents) const {
        std::string full = File(name);
        std::ofstream out(FromUtf8(full), std::ios::binary);
        out << contents;
        return full;
    }

    std::string Read(const std::string &name) const {
        std::ifstream in(FromUtf8(File(name)), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    // The names in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(FromUtf8(path_))) {
            names.push_back(Utf8Path(entry.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::string path_;
};

// Sets an environment variable for one scope, or removes it (null, or no
// value); the old value comes back at the end.
class ScopedEnv {
  public:
    ScopedEnv(const char *name, std::optional<std::string> value) : name_(name) {
        if (const char *old = getenv(name)) {
            old_ = std::string(old);
        }
        Apply(value);
    }
    ScopedEnv(const char *name, const char *value)
        : ScopedEnv(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt) {}
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    void Apply(const std::optional<std::string> &value) {
        SetEnvVar(name_.c_str(), value ? value->c_str() : nullptr);
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Makes path a symbolic link to itself: a file that is there but that no
// one, root included, can read. Also when it is there already (a child
// process runs the test again). False where links need a privilege the
// tests do not have (Windows) or could not be made.
inline bool MakeLinkLoop(const std::string &path) {
#if defined(_WIN32)
    (void)path;
    return false;
#else
    const std::filesystem::path link = FromUtf8(path);
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, error))) {
        return true;
    }
    std::filesystem::create_symlink(link.filename(), link, error);
    return !error;
#endif
}

} // namespace qv_test
