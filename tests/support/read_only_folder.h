// A folder that refuses new files while some files in it stay writable: the
// state of a settings folder the user may not write to. Linux only (Windows
// ignores a folder's read-only attribute). Call it in a child process (a
// death test): as root it builds the view in a mount namespace of its own,
// which must not outlive the test.
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv_test {

// Makes `folder` refuse new files; the names in `writable` stay writable,
// every other file in it does not. False when this process cannot arrange
// it (no mount namespace for root).
inline bool MakeFolderReadOnly([[maybe_unused]] const std::string &folder,
                               [[maybe_unused]] const std::vector<std::string> &writable,
                               [[maybe_unused]] const std::vector<std::string> &read_only) {
#if defined(_WIN32)
    return false;
#else
    if (geteuid() != 0) {
        for (const std::string &name : writable) {
            chmod((folder + "/" + name).c_str(), 0644);
        }
        for (const std::string &name : read_only) {
            chmod((folder + "/" + name).c_str(), 0444);
        }
        return chmod(folder.c_str(), 0555) == 0;
    }
    // Root passes every permission check: the folder becomes a read-only
    // mount instead, each writable file a writable mount of its own on top.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return false;
    }
    for (const std::string &name : writable) {
        const std::string path = folder + "/" + name;
        if (mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return false;
        }
    }
    return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
#endif
}

// Makes `folder` a file system with room for exactly the files given (name
// and content) and no other: a full disk, where no new file can be made but
// the files there can still be opened. Root only (a tmpfs mounted in a
// mount namespace of this process); false when that cannot be arranged.
inline bool
MakeFolderFull([[maybe_unused]] const std::string &folder,
               [[maybe_unused]] const std::vector<std::pair<std::string, std::string>> &files) {
#if defined(_WIN32)
    return false;
#else
    // The folder itself takes one inode, each file one.
    const std::string options = "nr_inodes=" + std::to_string(files.size() + 1) + ",size=1m";
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return false;
    }
    for (const auto &[name, content] : files) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << content;
        if (!out.flush()) {
            return false;
        }
    }
    return true;
#endif
}

} // namespace qv_test
