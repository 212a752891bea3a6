// Mod presets: a name, an IWAD, files in load order (each switched on or
// off), a few options and extra parameters, kept per game in
// quillvane-setup-presets.txt beside the configuration files, and the game
// parameters a preset becomes. The rules live here, without the toolkit; the
// "Play with mods" windows (presets_window.h) show them.
//
// The file, one preset a section:
//   # comments and blank lines
//   [Sigil co-op]
//   game doom
//   iwad doom.wad
//   wad /home/me/wads/sigil.wad
//   off /home/me/wads/music.wad
//   deh /home/me/wads/fix.deh
//   skill 4
//   warp 1 5
//   nomonsters
//   parameters -timer 10 -avg
// The folder is shared by the four games, so a preset names its game; one
// without a "game" line belongs to the game of its IWAD, else to Doom.
// Lines not understood are kept as they are when the file is written again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/m_kept_file.h"
#include "setup/launching/execute.h"

constexpr const char *PRESETS_FILENAME = "quillvane-setup-presets.txt";
constexpr int kMinPresetSkill = 1;
constexpr int kMaxPresetSkill = 5;
constexpr int kMaxPresetWarpEpisode = 9;
constexpr int kMaxPresetWarpMap = 99;
// Long enough for any title, short enough to show in the list.
constexpr size_t kMaxPresetNameLength = 40;

enum preset_file_kind_t {
    PRESET_FILE_WAD, // a WAD or lump, after -merge
    PRESET_FILE_DEH, // a patch, after -deh
};

struct preset_file_t {
    std::string path; // absolute
    preset_file_kind_t kind = PRESET_FILE_WAD;
    bool enabled = true; // off: kept in the list, not given to the game

    bool operator==(const preset_file_t &) const = default;
};

struct preset_t {
    std::string name;
    std::string game; // the -game name: "doom", "heretic", "hexen" or "strife"
    // An IWAD's file name (found by the IWAD search) or an absolute path;
    // empty: the engine chooses.
    std::string iwad;
    std::vector<preset_file_t> files; // in load order
    int skill = 0;                    // 1 to 5; 0: not given
    int warp_episode = 0;             // 0: a map number alone
    int warp_map = 0;                 // 0: no warp
    bool no_monsters = false;
    bool fast = false;
    bool respawn = false;
    std::string parameters;               // response-file syntax, as typed
    bool last_launched = false;           // the game's preset launched last
    std::vector<std::string> other_lines; // not understood; written back as they were

    bool operator==(const preset_t &) const = default;
};

struct preset_list_t {
    std::vector<preset_t> presets; // every game's, in file order
    // Lines before the first preset that are not understood (a comment of
    // the user's), written back at the top.
    std::vector<std::string> header_lines;
    // After a game launched from the window ends, the setup comes back to
    // the window; off: the setup ends with the launch, as the main menu's.
    bool return_after_game = true;

    bool operator==(const preset_list_t &) const = default;
};

// Something in the file that could not be taken: its line (1 on) and why.
using preset_problem_t = kept_file_problem_t;

// Reads the file's text. A line that cannot be taken is left out and
// reported; everything else is kept (a second preset of a name is renamed).
preset_list_t ParsePresets(std::string_view text, std::vector<preset_problem_t> &problems);
// The file's text, with the platform's line ends.
std::string FormatPresets(const preset_list_t &list);

// The kind a file is added as: a patch by its extension (.deh, .bex, .hhe,
// .seh), a WAD or lump otherwise.
preset_file_kind_t PresetFileKindOf(const std::string &path);

// The indexes of the game's presets, in file order.
std::vector<size_t> PresetsOfGame(const preset_list_t &list, const std::string &game);
// The game's preset of that name (letter case ignored), or no value.
std::optional<size_t> FindPreset(const preset_list_t &list, const std::string &game,
                                 const std::string &name);
// The game's preset launched last, else its first; no value when it has none.
std::optional<size_t> LastLaunchedPreset(const preset_list_t &list, const std::string &game);

// Why the name cannot be given to a preset of the game (empty, too long, a
// control character, or another of the game's presets has it, letter case
// ignored; `except` is the preset being renamed); null when it can.
const char *PresetNameProblem(const preset_list_t &list, const std::string &game,
                              const std::string &name, std::optional<size_t> except = std::nullopt);
// The name without the white space around it.
std::string TrimmedPresetName(const std::string &name);

// Editing the list. Each returns the index of the preset it made, or no
// value (and changes nothing) when the name is refused.
std::optional<size_t> AddPreset(preset_list_t &list, const std::string &game,
                                const std::string &name);
bool RenamePreset(preset_list_t &list, size_t index, const std::string &name);
// A copy named "NAME (copy)" ("(copy 2)", ... while taken), right after it.
std::optional<size_t> DuplicatePreset(preset_list_t &list, size_t index);
void DeletePreset(preset_list_t &list, size_t index);
// Marks the preset as its game's last launched.
void MarkPresetLaunched(preset_list_t &list, size_t index);

// Why the path cannot be added to the preset's files (not absolute, a
// control character in it, or listed already), for the user; null when it
// can.
const char *PresetFileProblem(const preset_t &preset, const std::string &path);
// Editing the file list. Paths PresetFileProblem refuses are skipped;
// returns how many were added, inserted at `at` (the end by default), in
// their order.
size_t AddPresetFiles(preset_t &preset, const std::vector<std::string> &paths,
                      size_t at = SIZE_MAX);
// Moves the file one place up (-1) or down (+1); returns its new index.
size_t MovePresetFile(preset_t &preset, size_t index, int delta);

// Where the IWAD of a preset is: the absolute path when it exists, or the
// file the IWAD search finds for a name; no value when it is not there.
using preset_iwad_lookup_t = std::function<std::optional<std::string>(const std::string &iwad)>;
// The lookup through the IWAD search (the current folder, then the search
// folders).
std::optional<std::string> FindPresetIwad(const std::string &iwad);
// Whether the file is there.
using preset_file_exists_t = std::function<bool(const std::string &path)>;

// What the game would not find: the IWAD, then each file switched on, in
// order; files switched off are not needed.
std::vector<std::string> PresetMissingFiles(const preset_t &preset,
                                            const preset_iwad_lookup_t &find_iwad,
                                            const preset_file_exists_t &exists);

// The game parameters in the order the engine takes them: -iwad, -merge and
// the files switched on, -deh and the patches switched on, -skill, -warp,
// -nomonsters, -fast, -respawn, then the extra parameters. A line the
// response file cannot carry comes with its problem set.
std::vector<launch_line_t> PresetLaunchLines(const preset_t &preset);
