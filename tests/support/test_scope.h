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

#if defined(_WIN32)
#include <cstdio>
#include <functional>
#include <random>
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

#if defined(_WIN32)
// Death tests re-run the test in a new process on Windows, and that process
// dies before its folders are removed. So every folder of a test program
// lives in one run folder, which the process that made it removes at exit;
// the death-test processes find it through the environment.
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
        for (int attempt = 0; attempt < 100 && !owner_; ++attempt) {
            path_ = std::filesystem::temp_directory_path(error) /
                    ("qv-run-" + std::to_string(rng() % 100000000u));
            owner_ = std::filesystem::create_directory(path_, error);
        }
        if (owner_) {
            SetEnvVar(kVariable, Utf8Path(path_).c_str());
        }
    }
    ~RunDir() {
        if (owner_) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    const std::filesystem::path &path() const { return path_; }
    bool owner() const { return owner_; }

  private:
    static constexpr const char *kVariable = "QV_TEST_RUN_DIR";
    std::filesystem::path path_;
    bool owner_ = false;
};
#endif

#if defined(_WIN32)
inline const RunDir &TheRunDir() {
    static const RunDir run;
    return run;
}

// True in a process that a death test started (it found the run folder of
// the test program that started it).
inline bool InDeathTestProcess() {
    return !TheRunDir().owner();
}
#endif

// The system's temporary folder as it was when first asked, so folders made
// while a test points TMPDIR elsewhere still land outside that folder.
inline const std::filesystem::path &BaseTempDir() {
#if defined(_WIN32)
    return TheRunDir().path();
#else
    static const std::filesystem::path base = std::filesystem::temp_directory_path();
    return base;
#endif
}

#if defined(_WIN32)
// The folder name of the next TempDir of the running test: the same in a
// death-test process, which runs the test again from its start, so that
// files the test made and messages naming them agree between the two.
inline std::string NextTestDirName(const std::string &prefix) {
    static std::string current_test;
    static int made = 0;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                       : std::string("(no test)");
    if (test != current_test) {
        current_test = test;
        made = 0;
    }
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%08zx", std::hash<std::string>{}(test) % 0x100000000u);
    return prefix + "-" + hash + "-" + std::to_string(++made);
}
#endif

// Makes a new, empty folder named prefix and a unique part; returns its
// UTF-8 path, or the empty text when none could be made.
inline std::string MakeUniqueDir(const std::filesystem::path &parent, const std::string &prefix) {
#if defined(_WIN32)
    // Inside the private run folder the name need not be random, only
    // stable (see NextTestDirName). A folder left by an earlier repeat of
    // the test is emptied; a death-test process takes its parent's as it is.
    std::filesystem::path folder = parent / FromUtf8(NextTestDirName(prefix));
    std::error_code error;
    if (!InDeathTestProcess()) {
        std::filesystem::remove_all(folder, error);
    }
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        return "";
    }
    return Utf8Path(folder);
#else
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return "";
    }
    return pattern;
#endif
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
        std::error_code ignored;
        const std::filesystem::path native = FromUtf8(path_);
        std::filesystem::permissions(native, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(native, ignored);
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

} // namespace qv_test
