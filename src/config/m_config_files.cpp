// The configuration files on disk: loading and saving a collection.
#include "config/m_config_files.h"

#include <cerrno>
#include <cstring>

#include "base/m_misc.h"
#include "config/m_config_text.h"

opened_config_t M_OpenConfigFile(const std::string &path) {
    opened_config_t opened;
    errno = 0;
    // Only a regular file: a FIFO would block start-up, a device such as
    // /dev/zero would never end.
    opened.file = M_OpenRegularFile(path.c_str(), opened.status);
    if (opened.file == nullptr) {
        opened.error = errno;
    }
    return opened;
}

void M_LoadCollection(config_collection_t &collection, const std::string &path,
                      const opened_config_t &opened) {
    collection.unreadable = false;
    collection.unreadable_reason.clear();
    auto report_unreadable = [&](std::string reason) {
        collection.unreadable = true;
        collection.unreadable_reason = std::move(reason);
        std::fprintf(stderr, "M_LoadConfig: unable to read %s: %s\n", path.c_str(),
                     collection.unreadable_reason.c_str());
    };
    FILE *file = opened.file;
    if (file == nullptr) {
        // A missing file is the first run; any other failure means settings
        // that exist but were not read.
        if (opened.error == EINVAL) {
            report_unreadable("it is not a regular file");
        } else if (opened.error != 0 && opened.error != ENOENT) {
            report_unreadable(std::strerror(opened.error));
        }
        return;
    }
    if (opened.status.size > static_cast<long long>(kMaxConfigFileBytes)) {
        std::fclose(file);
        report_unreadable("it is larger than " + std::to_string(kMaxConfigFileBytes / 1024) +
                          " KiB, far more than settings take");
        return;
    }
    // One byte past the limit is read: the file may grow while it is read,
    // and only a file longer than the limit is too long.
    const bool at_limit =
        M_ParseConfigStream(collection, file, kMaxConfigFileBytes + 1, path, opened.status.size);
    std::fclose(file);
    if (at_limit) {
        report_unreadable("it grew past " + std::to_string(kMaxConfigFileBytes / 1024) +
                          " KiB while it was read");
    }
}

void M_LoadCollectionFromText(config_collection_t &collection, std::string_view text,
                              const std::string &name) {
    collection.unreadable = false;
    collection.unreadable_reason.clear();
    if (text.size() > kMaxConfigFileBytes) {
        collection.unreadable = true;
        collection.unreadable_reason = "it is larger than " +
                                       std::to_string(kMaxConfigFileBytes / 1024) +
                                       " KiB, far more than settings take";
        return;
    }
    M_ParseConfigText(collection, text, name);
}

bool M_SaveCollection(const config_collection_t &collection, const std::string &path,
                      config_file_save_t &report) {
    report = config_file_save_t{path, false, {}};
    if (collection.unreadable && path == collection.filename) {
        report.reason =
            "it could not be read (" + collection.unreadable_reason + "), so it is not overwritten";
        std::fprintf(stderr, "M_SaveConfig: %s could not be read, so it is not overwritten\n",
                     path.c_str());
        return false;
    }
    const std::string text = M_FormatCollection(collection);
    m_save_failure_t failure;
    if (!M_SaveFile(path.c_str(), text.data(), text.size(), &failure)) {
        const int error = failure.error;
        const std::string why = error != 0 ? std::strerror(error) : "the write failed";
        if (failure.read_only) {
            // The player's own way of keeping a file as it is.
            report.reason = "it is read-only (its owner may not write it), so it is left as it is";
        } else if ((error == ENOENT || error == ELOOP) && M_IsSymbolicLink(path.c_str())) {
            report.reason = error == ELOOP
                                ? "it is a symbolic link in a loop; the link is kept"
                                : "it is a symbolic link into a folder that does not exist; "
                                  "the link is kept";
        } else if (!failure.folder.empty()) {
            // Saving makes a new file in the folder first; the folder is what
            // to mend, unless the file could have been written over in place.
            report.reason =
                M_PathExists(path.c_str())
                    ? "no new file can be made in the folder " + failure.folder + " (" + why +
                          "), and the file itself cannot be written"
                    : "no file can be made in the folder " + failure.folder + " (" + why + ")";
        } else {
            report.reason = why;
        }
        std::fprintf(stderr, "M_SaveConfig: unable to write %s: %s\n", path.c_str(),
                     report.reason.c_str());
        return false;
    }
    report.saved = true;
    return true;
}
