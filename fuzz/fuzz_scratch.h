// A private scratch folder for fuzzers that need real files. The config
// writer syncs every file it replaces, so a memory-backed folder (/dev/shm
// when present, else TMPDIR, else /tmp) keeps the fuzzer fast.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

inline std::string FuzzScratchDir(const char *name) {
    // Memory first: a TMPDIR on disk made every save wait for the disk.
    std::string base = "/tmp";
    struct stat info {};
    if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK) == 0) {
        base = "/dev/shm";
    } else if (const char *tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
        base = tmpdir;
    }
    std::string pattern = base + "/qv-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    // One folder per process, removed when libFuzzer ends the run.
    static std::string made;
    made = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return pattern;
}
