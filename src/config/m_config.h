// The configuration store: every setting the engines know, by name and type;
// binding settings to the setup's own variables; reading and writing the
// game's main and extra configuration files.
//
// Bound storage by type:
//   DEFAULT_INT, DEFAULT_INT_HEX, DEFAULT_KEY   int
//   DEFAULT_FLOAT                               float
//   DEFAULT_STRING                              std::optional<std::string>
// A string variable without a value (no text at all) is std::nullopt; it is
// written as "" and M_LookupString returns null for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum default_type_t {
    DEFAULT_INT = 0,
    DEFAULT_INT_HEX = 1,
    DEFAULT_STRING = 2,
    DEFAULT_FLOAT = 3,
    DEFAULT_KEY = 4,
};

// Storage of a bound string variable.
using config_string_t = std::optional<std::string>;

struct config_variable_t {
    const char *name; // unique over both collections
    void *location;   // bound storage (see above), null until bound
    default_type_t type;
    int untranslated; // DEFAULT_KEY: scan code last read from the file, 0 when none
    int translated;   // DEFAULT_KEY: key code that scan code gave at load
    int bound;        // 1 once bound
};

struct config_collection_t {
    config_variable_t *variables;
    int numvariables;
    std::string filename; // set by M_LoadConfig; where M_SaveConfig writes
    // The file at `filename` is there but could not be read, so its content
    // was never loaded: saving must not write the defaults over it.
    bool unreadable = false;
    std::string unreadable_reason; // why, e.g. "Permission denied"
};

// How saving one file went.
struct config_file_save_t {
    std::string path;
    bool saved = false;
    std::string reason; // why it was not saved, e.g. "Is a directory"
};
// How the last M_SaveConfig or M_SaveConfigAs went, file by file.
struct config_save_report_t {
    config_file_save_t main;
    config_file_save_t extra;
};

// The two collections; their order is the order of the lines in each file.
extern config_collection_t main_variables;  // 77 variables, main file
extern config_collection_t extra_variables; // 182 variables, extra file

// Keyboard scan code 0..127 -> key code; 0 for codes without a key.
extern const int scan_to_key[128];

// The folder of both files, with a trailing separator (M_ChooseConfigDir).
extern std::string config_dir;

// Binding. The name must be in the catalogue (fatal error otherwise) and of a
// matching type (assertion otherwise). Binding again replaces the location.
void M_BindInt(const char *name, int *location);                // INT, INT_HEX, KEY
void M_BindFloat(const char *name, float *location);            // FLOAT
void M_BindString(const char *name, config_string_t *location); // STRING

// Lookup; an unknown name is the fatal error "Unknown configuration variable".
config_variable_t *M_FindVariable(const char *name);
// Sets a bound variable from text exactly as the loader does; 1 when bound, else 0.
int M_SetVariableFromText(const char *name, const char *text);
// Current text of a bound string variable; null when unbound, of another
// type, or without a value. Valid until the variable next changes.
const char *M_LookupString(const char *name);

// The name of a bound variable stored at `location` (the first in table
// order when several share it); null when none is bound there.
const char *M_NameOfBoundVariable(const void *location);

// The selected game's file names, e.g. "default.cfg" and "quillvane-doom.cfg",
// and its name for a per-user folder of its own ("doom").
void M_SetConfigFilenames(const char *main_filename, const char *extra_filename,
                          const char *game = "doom");
// Chooses config_dir (Linux: the per-user preference folder; Windows: the
// executable's folder while it takes new files, else the per-user folder
// %APPDATA%\Quillvane\<game>) and creates it when missing.
void M_ChooseConfigDir();
// Whether the files are in the per-user folder because the program's own
// takes no new files (Windows): an engine must then be given their paths.
bool M_ConfigInPerUserFolder();
// Whether this start made that per-user folder: its first use.
bool M_ConfigFolderIsNew();
// Picks both paths (-config / -extraconfig override) and loads both files.
void M_LoadConfig();
// The two files' format without the files, for tests and the fuzzer: loads
// two texts as M_LoadConfig loads files holding them, and gives the texts
// M_SaveConfig would write. The same parsing and formatting code serves both.
void M_LoadConfigFromText(std::string_view main_text, std::string_view extra_text);
void M_SaveConfigToText(std::string &main_text, std::string &extra_text);
// Writes the main file, then the extra file, to the paths chosen at load.
// Each file is replaced only once completely written; an unwritable file keeps
// its old content. Returns true when both were written.
bool M_SaveConfig();
// As M_SaveConfig, to other paths; the load paths are kept.
bool M_SaveConfigAs(const char *main_path, const char *extra_path);
// What the last save did with each file (reasons are also on standard error).
const config_save_report_t &M_GetSaveReport();
// The paths chosen by M_LoadConfig ("" before it runs).
const std::string &M_GetMainConfigPath();
const std::string &M_GetExtraConfigPath();

// Prepares the per-user music-pack folder and its README.txt and gives an
// empty music_pack_path that folder.
void M_SetMusicPackDir();
// Default save folder for an IWAD (Hexen's savedir): -savedir, -cdrom, or "".
std::string M_SaveGameDirFor(const char *iwad_name);

// Unbinds every variable and forgets the scan codes read; for tests and for
// starting over with another game.
void M_UnbindAllVariables();
