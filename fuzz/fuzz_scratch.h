// A private scratch folder for fuzzers that need real files. The config
// writer syncs every file it replaces, so a memory-backed folder (TMPDIR, or
// /dev/shm when present) keeps the fuzzer fast.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

inline std::string FuzzScratchDir(const char *name) {
    std::string base;
    if (const char *tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
        base = tmpdir;
    } else {
        struct stat info {};
        base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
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
