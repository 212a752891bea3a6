// The configuration store: binding, lookup, the paths of the two files and
// loading and saving them (their text in m_config_text, the files on disk in
// m_config_files, the catalogue in m_variables).
#include "config/m_config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/i_system.h"
#include "base/m_argv.h"
#include "base/m_misc.h"
#include "config/m_config_text.h"
#include "platform/platform.h"
#include "platform/platform_paths.h"

// A wrong-type binding is a programming error; it must stop the program even
// in release builds, so this does not depend on NDEBUG.
#define M_CONFIG_ASSERT(condition)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "m_config: %s:%d: Assertion `%s' failed.\n", __FILE__, __LINE__,  \
                         #condition);                                                              \
            std::fflush(stderr);                                                                   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace {

// Keeps its trailing slash, because M_SetMusicPackDir appends the rest of the page's path directly
// after it.
constexpr const char *kHelpSiteBase = "https://www.quillvane.org/";

// Bare names, without a folder. M_LoadConfig puts config_dir in front of them unless the command
// line names a file. These initial values hold until M_SetConfigFilenames replaces them.
std::string main_filename = "default.cfg";
std::string extra_filename = "quillvane-doom.cfg";
// The game's name for its per-user folder ("doom", "hexen", ...).
std::string config_game = "doom";
// Where M_ChooseConfigDir put the files, and why.
plat_config_dir_t config_dir_choice;

// autoload_path is not shown by the setup; it only passes through the file.
config_string_t autoload_path_value;

// One report for the whole program, overwritten by every M_SaveConfigAs. M_GetSaveReport hands out
// a reference to it, so a caller that needs an earlier result must copy it before the next save.
config_save_report_t save_report;

// Runs before each load, so the parser finds the variable bound and a second load does not start
// with the path left by the first.
void BindAutoloadPath() {
    autoload_path_value = std::string();
    M_BindString("autoload_path", &autoload_path_value);
}

} // namespace

// Empty until M_ChooseConfigDir runs. File names are appended to it with no separator between, so
// the value must already end in one.
std::string config_dir;

// Searches the main catalogue first, so a name present in both would resolve to the main one.
// Nothing is returned after I_Error, so that call must not come back; callers use the result
// without a null check.
config_variable_t *M_FindVariable(const char *name) {
    if (config_variable_t *variable = M_FindInCollection(main_variables, name)) {
        return variable;
    }
    if (config_variable_t *variable = M_FindInCollection(extra_variables, name)) {
        return variable;
    }
    I_Error("Unknown configuration variable: '%s'", name);
}

// Keeps the pointer, not the value: the int must outlive the binding, which lasts until the name
// is bound again or M_UnbindAllVariables runs.
void M_BindInt(const char *name, int *location) {
    config_variable_t *variable = M_FindVariable(name);
    // The location is stored without its C++ type, and later code casts it back by the catalogue
    // type alone. This check is what keeps an int from being read as a float or a string.
    M_CONFIG_ASSERT(variable->type == DEFAULT_INT || variable->type == DEFAULT_INT_HEX ||
                    variable->type == DEFAULT_KEY);
    variable->location = location;
    variable->bound = 1;
}

void M_BindFloat(const char *name, float *location) {
    config_variable_t *variable = M_FindVariable(name);
    M_CONFIG_ASSERT(variable->type == DEFAULT_FLOAT);
    variable->location = location;
    variable->bound = 1;
}

void M_BindString(const char *name, config_string_t *location) {
    config_variable_t *variable = M_FindVariable(name);
    M_CONFIG_ASSERT(variable->type == DEFAULT_STRING);
    variable->location = location;
    variable->bound = 1;
}

// The return value tells only whether the variable was bound. It does not report a text that fails
// to parse, and an unknown name ends in I_Error rather than 0.
int M_SetVariableFromText(const char *name, const char *text) {
    config_variable_t *variable = M_FindVariable(name);
    if (!variable->bound) {
        return 0;
    }
    M_SetVariableFromSource(*variable, text);
    return 1;
}

const char *M_LookupString(const char *name) {
    config_variable_t *variable = M_FindVariable(name);
    if (!variable->bound || variable->type != DEFAULT_STRING) {
        return nullptr;
    }
    // The cast relies on M_BindString having accepted only DEFAULT_STRING variables, which is why
    // the type is tested above.
    const auto &text = *static_cast<const config_string_t *>(variable->location);
    return text ? text->c_str() : nullptr;
}

// Compares addresses only. Unbound entries are skipped, so a null location does not match one that
// was never bound.
const char *M_NameOfBoundVariable(const void *location) {
    for (const config_collection_t *collection : {&main_variables, &extra_variables}) {
        for (int i = 0; i < collection->numvariables; ++i) {
            const config_variable_t &variable = collection->variables[i];
            if (variable.bound && variable.location == location) {
                return variable.name;
            }
        }
    }
    return nullptr;
}

// Call this before M_ChooseConfigDir, which uses the game's name, and before M_LoadConfig, which
// uses the file names. Neither file name may be null, as both are assigned to a std::string; only
// the game may be null, and it then becomes "doom".
void M_SetConfigFilenames(const char *main_name, const char *extra_name, const char *game) {
    main_filename = main_name;
    extra_filename = extra_name;
    config_game = game != nullptr ? game : "doom";
}

void M_ChooseConfigDir() {
    config_dir_choice = PLAT_ChooseConfigDir(exe_dir, config_game.c_str());
    config_dir = config_dir_choice.dir;
    M_CreateDirectory(config_dir.c_str());
}

bool M_ConfigInPerUserFolder() {
    return config_dir_choice.per_user;
}

bool M_ConfigFolderIsNew() {
    return config_dir_choice.per_user && config_dir_choice.made;
}

// The paths are written straight into each collection's filename through references. That is where
// M_SaveConfig and the path getters find them later, so loading has to come before saving. Without
// -config and -extraconfig, config_dir must have been chosen first.
void M_LoadConfig() {
    BindAutoloadPath();

    std::string &main_path = main_variables.filename;
    int p = M_FindParmWithValues("-config", 1);
    if (p > 0) {
        main_path = myargv[p + 1];
        I_PrintMessage("\tdefault file: %s\n", main_path.c_str());
    } else {
        main_path = config_dir + main_filename;
    }

    std::string &extra_path = extra_variables.filename;
    p = M_FindParmWithValues("-extraconfig", 1);
    if (p > 0) {
        extra_path = myargv[p + 1];
        I_PrintMessage("        extra configuration file: %s\n", extra_path.c_str());
    } else {
        extra_path = config_dir + extra_filename;
    }

    // Both files are opened before either is parsed, so the comparison below can stop the program
    // while the settings are still untouched.
    opened_config_t main_file = M_OpenConfigFile(main_path);
    opened_config_t extra_file = M_OpenConfigFile(extra_path);
    // Each save would write one collection over the other, and the main
    // settings would be lost without a word. Two names that both opened are
    // one file when device and inode agree; otherwise the names tell.
    const bool same = main_file.status.has_identity && extra_file.status.has_identity
                          ? main_file.status.device == extra_file.status.device &&
                                main_file.status.inode == extra_file.status.inode
                          : M_SameFile(main_path.c_str(), extra_path.c_str());
    if (same) {
        for (FILE *file : {main_file.file, extra_file.file}) {
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        I_Error("The main configuration file %s and the extra configuration file %s are the "
                "same file.\nName two different files with -config and -extraconfig.",
                main_path.c_str(), extra_path.c_str());
    }

    // From here M_LoadCollection owns each open file and closes it; a failed open is passed on
    // too, for it to tell a missing file from an unreadable one.
    M_LoadCollection(main_variables, main_path, main_file);
    M_LoadCollection(extra_variables, extra_path, extra_file);
}

// Leaves the collections' filenames alone, so loading from text does not change where M_SaveConfig
// writes.
void M_LoadConfigFromText(std::string_view main_text, std::string_view extra_text) {
    BindAutoloadPath();
    M_LoadCollectionFromText(main_variables, main_text, "the main configuration text");
    M_LoadCollectionFromText(extra_variables, extra_text, "the extra configuration text");
}

void M_SaveConfigToText(std::string &main_text, std::string &extra_text) {
    main_text = M_FormatCollection(main_variables);
    extra_text = M_FormatCollection(extra_variables);
}

bool M_SaveConfig() {
    // Said when it happens: at start nothing is saved yet, and a run that
    // leaves without saving saves nothing.
    I_PrintMessage("saving config in %s\n", main_variables.filename.c_str());
    return M_SaveConfigAs(main_variables.filename.c_str(), extra_variables.filename.c_str());
}

bool M_SaveConfigAs(const char *main_as, const char *extra_as) {
    // Each result goes into its own variable so that a failed main file does not keep the extra
    // file from being saved. Joining the two calls with && would skip the second.
    bool main_ok = M_SaveCollection(main_variables, main_as, save_report.main);
    bool extra_ok = M_SaveCollection(extra_variables, extra_as, save_report.extra);
    return main_ok && extra_ok;
}

const config_save_report_t &M_GetSaveReport() {
    return save_report;
}

const std::string &M_GetMainConfigPath() {
    return main_variables.filename;
}
const std::string &M_GetExtraConfigPath() {
    return extra_variables.filename;
}

// Run it after M_LoadConfig, or a folder set in the file would not be seen yet. A non-empty
// setting ends it early, with no folder or README.txt made. When the variable is unbound, both are
// still prepared but no setting changes.
void M_SetMusicPackDir() {
    config_variable_t *variable = M_FindVariable(kMusicPackPathName);
    if (variable->bound && variable->type == DEFAULT_STRING) {
        const auto &current = *static_cast<const config_string_t *>(variable->location);
        if (current && !current->empty()) {
            return;
        }
    }

    std::optional<std::string> pref = PLAT_PrefPath();
    if (!pref) {
        I_PrintMessage("M_SetMusicPackDir: SDL_GetPrefPath failed, music pack directory not set\n");
        return;
    }
    // The preference path must end in a separator, since the name is appended directly: "/a/b/"
    // gives "/a/b/music-packs". The parent is created first because the new folder lies inside it.
    std::string music_dir = *pref + "music-packs";
    M_CreateDirectory(pref->c_str());
    M_CreateDirectory(music_dir.c_str());

    if (variable->bound) {
        M_SetVariableFromText(kMusicPackPathName, music_dir.c_str());
    }

    std::string readme = M_StringJoin({
        "Extract music packs into this directory in .flac or .ogg format;\n",
        "they will be automatically loaded based on filename to replace the\n",
        "in-game music with high quality versions.\n",
        "\n",
        "For more information check here:\n",
        "\n",
        "  <",
        kHelpSiteBase,
        "wiki/index.php/Digital_music_packs>\n",
        "\n",
    });
    std::string readme_path = music_dir + DIR_SEPARATOR_S + "README.txt";
    // Written again only when it differs: a save reaches the disk before it
    // returns, which each start would otherwise wait for.
    if (M_ReadFileBounded(readme_path.c_str(), readme.size()) == readme) {
        return;
    }
    M_SaveFile(readme_path.c_str(), readme.data(), readme.size());
}

// The argument plays no part in the result. -savedir wins over -cdrom, and without either the
// result is empty. For example, "-savedir saves" gives "saves/" where the separator is a slash.
std::string M_SaveGameDirFor([[maybe_unused]] const char *iwad_name) {
    int p = M_FindParmWithValues("-savedir", 1);
    if (p > 0 && myargv[p + 1].empty()) {
        // Joined with the separator it would name the root folder.
        std::fprintf(stderr, "Warning: ignoring -savedir with an empty folder name.\n");
        // Treated as if the option were absent, so -cdrom still gets its turn below.
        p = 0;
    }
    if (p > 0) {
        std::string dir = myargv[p + 1];
        // The whole path: a new nested folder needs every level made.
        if (!M_PathExists(dir.c_str()) && !M_CreateDirectories(dir.c_str())) {
            std::fprintf(stderr, "Save directory not changed: %s could not be made: %s\n",
                         dir.c_str(), std::strerror(errno));
            // Returns at once, so -cdrom is not tried after a named folder could not be made.
            return std::string();
        }
        std::string result = dir + DIR_SEPARATOR_S;
        I_PrintMessage("Save directory changed to %s.\n", result.c_str());
        return result;
    }
    if (M_HasParm("-cdrom")) {
        // Already ends in a separator, unlike the folder from -savedir, which has one added.
        return config_dir;
    }
    return std::string();
}

// The caller's own variables keep their values; only the links to them go. The collections'
// filenames and unreadable marks also stay as they are until the next load. Bind again before
// looking up or setting values, since both treat an unbound variable as having none.
void M_UnbindAllVariables() {
    for (config_collection_t *collection : {&main_variables, &extra_variables}) {
        for (int i = 0; i < collection->numvariables; ++i) {
            config_variable_t &variable = collection->variables[i];
            variable.location = nullptr;
            variable.bound = 0;
            variable.untranslated = 0;
            variable.translated = 0;
        }
    }
}
