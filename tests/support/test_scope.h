// Scoped helpers every test suite may use: a private temporary folder that
// goes away with everything in it, and an environment variable set for one
// scope. Header-only, standard library and GoogleTest only, so any test
// executable can include it whatever it links.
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

namespace qv_test {

// The system's temporary folder as it was when first asked, so folders made
// while a test points TMPDIR elsewhere still land outside that folder.
inline const std::filesystem::path &BaseTempDir() {
    static const std::filesystem::path base = std::filesystem::temp_directory_path();
    return base;
}

// A folder of its own for one test, removed with everything in it (even
// after the test took its write permission away).
class TempDir {
  public:
    explicit TempDir(const char *prefix = "qv-test") {
        std::string pattern = (BaseTempDir() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }
    std::string operator/(const std::string &name) const { return File(name); }

    // Writes name inside the folder; returns its full path.
    std::string Write(const std::string &name, const std::string &contents) const {
        std::string full = File(name);
        std::ofstream out(full, std::ios::binary);
        out << contents;
        return full;
    }

    std::string Read(const std::string &name) const {
        std::ifstream in(File(name), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    // The names in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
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
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace qv_test
