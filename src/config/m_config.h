// The configuration store: every setting the engines know, by name and type;
// binding settings to the setup's own variables; reading and writing the
// game's main and extra configuration files.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/m_config_files.h"
#include "config/m_variables.h"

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
