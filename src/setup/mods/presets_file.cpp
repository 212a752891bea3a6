// Reading and saving the presets file.
#include "setup/mods/presets_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "base/m_misc.h"
#include "config/m_config.h"

namespace {

// Far beyond any list of presets a player keeps; a bigger file is not ours.
constexpr size_t kMaxFileBytes = 1024 * 1024;

struct store_t {
    bool loaded = false;
    bool writable = true; // false: the file must not be replaced
    std::string not_writable_reason;
    std::string path;
    preset_list_t list;
    std::string message;
};
store_t store;

void Note(const std::string &message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    store.message += (store.message.empty() ? "" : "\n") + message;
}

// Reads the whole file; no value when it cannot be read (errno says why).
std::optional<std::string> ReadWholeFile(const std::string &path, bool &too_long) {
    too_long = false;
    FILE *stream = M_OpenRegularFile(path.c_str());
    if (stream == nullptr) {
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), stream)) > 0) {
        text.append(chunk, got);
        if (text.size() > kMaxFileBytes) {
            too_long = true;
            break;
        }
    }
    const bool failed = std::ferror(stream) != 0;
    const int saved_errno = errno;
    std::fclose(stream);
    if (failed) {
        errno = saved_errno;
        return std::nullopt;
    }
    return text;
}

// Copies a damaged file aside before a save may replace it; when that
// fails, the file is not replaced at all.
void SetAside(const std::string &text, const std::string &what) {
    const std::string aside = store.path + ".damaged";
    if (M_SaveFile(aside.c_str(), text.data(), text.size())) {
        Note("The presets file " + store.path + " was damaged (" + what + "). It was copied to " +
             aside + ".");
        return;
    }
    store.writable = false;
    store.not_writable_reason = "it was damaged and could not be copied aside";
    Note("The presets file " + store.path + " was damaged (" + what + "), and " + aside +
         " could not be written, so the file is left as it is and changes are not saved.");
}

void Load() {
    if (store.loaded) {
        return;
    }
    store = store_t{};
    store.loaded = true;
    store.path = PresetsPath();
    errno = 0;
    bool too_long = false;
    const std::optional<std::string> text = ReadWholeFile(store.path, too_long);
    if (!text) {
        if (errno != ENOENT) {
            store.writable = false;
            store.not_writable_reason = "it could not be read";
            Note("The presets file " + store.path + " could not be read (" + std::strerror(errno) +
                 "); it is left as it is and changes are not saved.");
        }
        return;
    }
    if (M_IsWriteProtected(store.path.c_str())) {
        store.writable = false;
        store.not_writable_reason = "it is read-only";
    }
    if (too_long) {
        // Nothing of it is taken, so nothing may be written over it.
        store.writable = false;
        store.not_writable_reason = "it is too long to be a presets file";
        Note("The presets file " + store.path + " is larger than " +
             std::to_string(kMaxFileBytes / 1024) +
             " KiB, so it was not read; it is left as it is and changes are not saved.");
        return;
    }
    std::vector<preset_problem_t> problems;
    store.list = ParsePresets(*text, problems);
    if (problems.empty()) {
        return;
    }
    std::string what;
    for (size_t i = 0; i < problems.size() && i < 3; ++i) {
        what += (i == 0 ? "" : "; ") + std::string("line ") + std::to_string(problems[i].line) +
                ": " + problems[i].reason;
    }
    if (problems.size() > 3) {
        what += "; and " + std::to_string(problems.size() - 3) + " more";
    }
    SetAside(*text, what);
}

} // namespace

std::string PresetsPath() {
    return config_dir + PRESETS_FILENAME;
}

preset_list_t &Presets() {
    Load();
    return store.list;
}

bool SavePresets() {
    Load();
    if (!store.writable) {
        Note("The presets were not saved in " + store.path + ": " + store.not_writable_reason +
             ".");
        return false;
    }
    const std::string text = FormatPresets(store.list);
    m_save_failure_t failure;
    if (!M_SaveFile(store.path.c_str(), text.data(), text.size(), &failure)) {
        const std::string why =
            failure.error != 0 ? std::strerror(failure.error) : "the write failed";
        Note("The presets could not be saved in " + store.path + " (" + why + ").");
        return false;
    }
    return true;
}

std::string TakePresetsMessage() {
    std::string message;
    message.swap(store.message);
    return message;
}

void ResetPresets() {
    store = store_t{};
}
