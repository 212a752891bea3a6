// Reading and saving the presets file.
#include "setup/mods/presets_file.h"

#include <cstring>
#include <optional>
#include <vector>

#include "base/m_misc.h"
#include "config/m_config.h"
#include "config/m_kept_file.h"

namespace {

// Far beyond any list of presets a player keeps; a bigger file is not ours.
constexpr size_t kMaxFileBytes = 1024 * 1024;

// The list sits beside the state of the file it came from, so assigning a fresh store_t resets
// both together.
struct store_t {
    bool loaded = false;
    kept_file_t file;
    preset_list_t list;
};
store_t store;

void Load() {
    if (store.loaded) {
        return;
    }
    store = store_t{};
    // Set before the read, so a file that could not be read is not tried again on every call: the
    // list stays empty until ResetPresets.
    store.loaded = true;
    const std::optional<std::string> text =
        M_ReadKeptFile(store.file, PresetsPath(), "The presets file", kMaxFileBytes);
    if (!text) {
        return;
    }
    std::vector<preset_problem_t> problems;
    store.list = ParsePresets(*text, problems);
    // Problems do not discard the list: what ParsePresets returned stays in use, and the text as
    // read is handed on for the copy.
    if (!problems.empty()) {
        M_KeepDamagedFile(store.file, *text, problems);
    }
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
    // The check below judges store.file, which is only filled in by loading.
    Load();
    if (!M_KeptFileMaySave(store.file)) {
        return false;
    }
    const std::string text = FormatPresets(store.list);
    m_save_failure_t failure;
    if (!M_SaveFile(store.file.path.c_str(), text.data(), text.size(), &failure)) {
        // An error of 0 means there is no system error to describe, so a plain phrase stands in
        // for strerror.
        const std::string why =
            failure.error != 0 ? std::strerror(failure.error) : "the write failed";
        M_NoteKeptFile(store.file,
                       "The presets could not be saved in " + store.file.path + " (" + why + ").");
        return false;
    }
    return true;
}

std::string TakePresetsMessage() {
    return M_TakeKeptFileMessage(store.file);
}

void ResetPresets() {
    store = store_t{};
}
