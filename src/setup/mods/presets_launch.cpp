// Launching a preset, from its window or from the command line.
#include "setup/mods/presets_launch.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "config/m_config.h"
#include "platform/platform_paths.h"
#include "setup/core/mode.h"
#include "setup/launching/execute_window.h"
#include "setup/mods/presets_file.h"

namespace {

// Turns a preset into the lines of a response file, and runs the -preset command from its
// arguments to the game's exit status. PresetLaunchProblem looks for missing files first and then
// for a line that cannot be passed on; it builds its lines with PresetResponseLines, as the launch
// does, so both work by the same rules. RunPresetCommand settles the game, finds the preset by
// name, asks for a problem, and only then records the launch and starts the game. Each step that
// fails before the start reports its reason and returns 1.
constexpr const char *kPresetOption = "-preset";
constexpr const char *kPresetCommandTitle = "Cannot launch the preset";

} // namespace

std::vector<launch_line_t> PresetResponseLines(const preset_t &preset) {
    std::vector<launch_line_t> lines = PresetLaunchLines(preset);
    // -preset names a preset of the setup's: the game has no use for it.
    const int at = M_FindParmWithValues(kPresetOption, 1);
    // Leaves out two arguments from the option on: with -preset at 3, arguments 3 and 4 (the
    // option and its name) are dropped and the others kept. An index of 0 means there is no
    // -preset with a value, so all are passed on.
    const std::vector<launch_line_t> own =
        at > 0 ? SetupArgumentLines(static_cast<size_t>(at), 2) : SetupArgumentLines();
    lines.insert(lines.end(), own.begin(), own.end());
    return lines;
}

std::vector<std::string> MissingPresetFiles(const preset_t &preset) {
    return PresetMissingFiles(preset, FindPresetIwad,
                              [](const std::string &path) { return M_PathExists(path.c_str()); });
}

std::string PresetLaunchProblem(const preset_t &preset) {
    const std::vector<std::string> missing = MissingPresetFiles(preset);
    if (!missing.empty()) {
        std::string text =
            "The preset \"" + preset.name + "\" was not launched: " +
            (missing.size() == 1 ? "this file is missing:" : "these files are missing:");
        for (const std::string &path : missing) {
            text += "\n  " + path;
            // Only an IWAD that is not an absolute path gets the note, since that is the kind the
            // search looks for; for an absolute path the file itself is missing.
            if (path == preset.iwad && !PLAT_IsAbsolutePath(path)) {
                text += " (the IWAD search did not find it)";
            }
        }
        return text;
    }
    const std::vector<launch_line_t> lines = PresetResponseLines(preset);
    if (const launch_line_t *refused = FirstRefusedLine(lines)) {
        return "The preset \"" + preset.name + "\" was not launched.\n" + refused->what + "\n  " +
               refused->given + "\ncannot be given to the game: " + refused->problem + ".\n" +
               refused->remedy;
    }
    return "";
}

bool PresetCommandGiven() {
    // Asks for the option alone, without a value, so that a bare -preset still reaches
    // RunPresetCommand and gets its error message there.
    return M_FindParm(kPresetOption) > 0;
}

int RunPresetCommand() {
    const int at = M_FindParmWithValues(kPresetOption, 1);
    if (at == 0) {
        ReportOutsideWindows(kPresetCommandTitle, "-preset needs the name of a preset.");
        return 1;
    }
    // The search above asked for one value after the option, so this index is within myargv.
    const std::string name = myargv[static_cast<size_t>(at) + 1];
    const game_entry_t *game = GameFromCommandLine();
    if (game == nullptr) {
        ReportOutsideWindows(kPresetCommandTitle,
                             "-preset needs the game: -game doom, heretic, hexen or strife.");
        return 1;
    }
    SetGame(game);
    // Must come before the first Presets() call: PresetsPath() is built from config_dir, and the
    // list is read only once.
    M_ChooseConfigDir();

    preset_list_t &list = Presets();
    const std::optional<size_t> index = FindPreset(list, game->name, name);
    if (!index) {
        std::string text = std::string(game->title) + " has no preset named \"" + name + "\".";
        const std::vector<size_t> presets = PresetsOfGame(list, game->name);
        if (presets.empty()) {
            text +=
                "\nThere are no " + std::string(game->title) + " presets in " + PresetsPath() + ".";
        } else {
            text += "\nThe " + std::string(game->title) + " presets are:";
            for (size_t i : presets) {
                text += "\n  " + list.presets[i].name;
            }
        }
        ReportOutsideWindows(kPresetCommandTitle, text);
        return 1;
    }
    const std::string problem = PresetLaunchProblem(list.presets[*index]);
    if (!problem.empty()) {
        ReportOutsideWindows(kPresetCommandTitle, problem);
        return 1;
    }

    // Marked and saved before the game runs, so the record does not depend on how the game ends.
    MarkPresetLaunched(list, *index);
    SavePresets(); // a failure is said; the game starts all the same
    std::unique_ptr<response_file_t> file = OpenResponseFile();
    WriteLaunchLines(file.get(), PresetResponseLines(list.presets[*index]));
    const int status = RunGameWithResponseFile(std::move(file));
    // A status of -1 stands for a game that did not start; any other value is handed back as it
    // is, so a 1 can also be the game's own.
    if (status == -1) {
        ReportOutsideWindows("Failed to start the game",
                             "The game could not be started:\n" + GetLaunchError());
        return 1;
    }
    return status;
}
