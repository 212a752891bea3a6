// Launching the game engine with a response file, and the control test.
//
// The response file and the control test's configuration copies are new,
// exclusively created files with random names in the temporary folder: a
// fixed name there would let another user plant a link and have the setup
// write through it.
#include "setup/launching/execute.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "config/m_config.h"
#include "platform/platform.h"
#include "platform/platform_process.h"
#include "platform/platform_shell.h"
#include "platform/platform_tempfile.h"
#include "setup/core/mode.h"

namespace {

constexpr const char *kResponsePrefix = "quillvan";
constexpr const char *kResponseSuffix = ".rsp";
constexpr const char *kTestConfigPrefix = "tmp";
constexpr const char *kTestExtraConfigPrefix = "extratmp";
constexpr const char *kTestConfigSuffix = ".cfg";

std::optional<std::string> executable_dir_override;
std::string launch_error;

// A new response file, or null (errno set) when none can be created.
std::unique_ptr<response_file_t> CreateResponseFile() {
    plat_temp_file_t temp{};
    if (!PLAT_CreateTempFile(PLAT_GetTempDir(), kResponsePrefix, kResponseSuffix, true, temp)) {
        return nullptr;
    }
    auto file = std::make_unique<response_file_t>();
    file->path = temp.path;
    file->stream = temp.stream;
    return file;
}

// The files a control test made, removed again on every way out of it.
struct temp_files_t {
    std::vector<std::string> paths;
    temp_files_t() = default;
    temp_files_t(const temp_files_t &) = delete;
    temp_files_t &operator=(const temp_files_t &) = delete;
    ~temp_files_t() {
        for (const std::string &path : paths) {
            M_RemoveFile(path.c_str());
        }
    }
};

// Sets the launch error for a file that could not be made in `dir`, naming
// the game it was for; reads errno, so call it first.
void SetCannotCreateError(const char *what, const std::string &dir) {
    const std::string reason = std::strerror(errno);
    launch_error =
        GetGameExecutablePath() + ": cannot create " + what + " in " + dir + ": " + reason;
}

bool HasResponseSpace(const std::string &arg) {
    return std::any_of(arg.begin(), arg.end(), M_IsResponseSpace);
}

// An option and a temporary file's path between double quotes, on one line.
launch_line_t TemporaryFileLine(const char *option, const std::string &path) {
    const std::vector<std::string> arguments = {option, path};
    return UserLaunchLine(std::string(option) + " \"" + path + "\"", &arguments,
                          "The temporary file", path, "Set TMPDIR to another folder.");
}

} // namespace

std::unique_ptr<response_file_t> OpenResponseFile() {
    std::unique_ptr<response_file_t> file = CreateResponseFile();
    if (!file) {
        // Fatal, as the launches that need it are their program's end; the
        // box says so when the setup was started from the desktop.
        const std::string reason = std::strerror(errno);
        I_Error("Error opening response file\n%s: %s", PLAT_GetTempDir().c_str(), reason.c_str());
    }
    return file;
}

void WriteResponseLine(response_file_t *file, const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(file->stream, format, args);
    va_end(args);
    std::fputc('\n', file->stream);
}

const char *ResponseLineProblem(std::string_view line, const std::vector<std::string> *arguments) {
    if (line.find('\n') != std::string_view::npos) {
        return "it holds a line break";
    }
    // Read back as the game will read it: there is no escape, so the quotes
    // decide where arguments start and end.
    std::vector<std::string> read;
    if (M_SplitResponseText(line, read, SIZE_MAX) == RESPONSE_QUOTES_UNCLOSED) {
        return "it opens a double quote it never closes";
    }
    if (arguments != nullptr && read != *arguments) {
        if (line.find('\0') != std::string_view::npos) {
            return "it holds a NUL byte";
        }
        return "its double quotes would be misread";
    }
    return nullptr;
}

launch_line_t FixedLaunchLine(std::string text) {
    launch_line_t line;
    line.text = std::move(text);
    return line;
}

launch_line_t UserLaunchLine(std::string text, const std::vector<std::string> *arguments,
                             const char *what, std::string given, const char *remedy) {
    launch_line_t line;
    line.problem = ResponseLineProblem(text, arguments);
    line.text = std::move(text);
    line.what = what;
    line.given = std::move(given);
    line.remedy = remedy;
    return line;
}

namespace {

// The argument, quoted when the reader would otherwise split it or (empty)
// drop it; whether that text carries it is for ResponseLineProblem to say.
std::string QuotedWhereNeeded(const std::string &arg) {
    // An empty line reads back as no argument at all, so an empty argument
    // is kept as an empty quoted one.
    if (arg.empty() || HasResponseSpace(arg)) {
        return "\"" + arg + "\"";
    }
    return arg;
}

} // namespace

std::optional<std::string> ResponseFileArgument(const std::string &arg) {
    std::string text = QuotedWhereNeeded(arg);
    const std::vector<std::string> arguments = {arg};
    if (ResponseLineProblem(text, &arguments) != nullptr) {
        return std::nullopt;
    }
    return text;
}

std::vector<launch_line_t> SetupArgumentLines(size_t skip_from, size_t skip_count) {
    std::vector<launch_line_t> lines;
    // Settings kept in the per-user folder are not where the engine looks by
    // default (its own folder): it is told, unless the user named the files.
    if (M_ConfigInPerUserFolder()) {
        const struct {
            const char *option;
            const std::string &path;
        } files[] = {{"-config", main_variables.filename},
                     {"-extraconfig", extra_variables.filename}};
        for (const auto &file : files) {
            if (M_FindParmWithValues(file.option, 1) == 0) {
                const std::vector<std::string> arguments = {file.option, file.path};
                lines.push_back(UserLaunchLine(std::string(file.option) + " \"" + file.path + "\"",
                                               &arguments, "The settings file", file.path,
                                               "Start the setup with -config and -extraconfig."));
            }
        }
    }
    for (size_t i = 1; i < myargv.size(); ++i) {
        if (i >= skip_from && i - skip_from < skip_count) {
            continue;
        }
        const std::vector<std::string> arguments = {myargv[i]};
        lines.push_back(UserLaunchLine(QuotedWhereNeeded(myargv[i]), &arguments, "The argument",
                                       myargv[i], "Start the setup again without it."));
    }
    return lines;
}

const launch_line_t *FirstRefusedLine(const std::vector<launch_line_t> &lines) {
    for (const launch_line_t &line : lines) {
        if (line.problem != nullptr) {
            return &line;
        }
    }
    return nullptr;
}

bool WriteLaunchLines(response_file_t *file, const std::vector<launch_line_t> &lines) {
    if (FirstRefusedLine(lines) != nullptr) {
        return false;
    }
    for (const launch_line_t &line : lines) {
        WriteResponseLine(file, "%s", line.text.c_str());
    }
    return true;
}

bool WriteSetupArguments(response_file_t *file) {
    return WriteLaunchLines(file, SetupArgumentLines());
}

void SetGameExecutableDir(std::optional<std::string> dir) {
    executable_dir_override = std::move(dir);
}

namespace {

// The folder beside the setup: its own executable's (or the override's),
// without a trailing separator.
std::string SetupFolder() {
    std::string dir;
    if (executable_dir_override) {
        dir = *executable_dir_override;
    } else if (std::optional<std::string> own = PLAT_GetExecutableDir()) {
        dir = *own;
    } else {
        dir = exe_dir;
    }
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == DIR_SEPARATOR)) {
        dir.pop_back();
    }
    return dir;
}

std::string InFolder(const std::string &dir, const char *name) {
    return dir + (dir.empty() || dir.back() == DIR_SEPARATOR ? "" : DIR_SEPARATOR_S) + name;
}

// Where the engine was looked for, and what was found.
struct engine_search_t {
    std::string path; // the engine to run: the first one found, else the one beside the setup
    bool found = false;
    std::string setup_folder;
    std::vector<std::string> path_folders;
};

// Beside the setup first, which is where a build or an unpacked archive
// keeps it, then (Linux) on PATH, where an installed package puts it: a
// distribution's engines live in /usr/games, not beside /usr/bin's setup.
engine_search_t FindGameExecutable() {
    engine_search_t search;
    search.setup_folder = SetupFolder();
    search.path_folders = PLAT_ProgramSearchPath();
    const std::string beside = InFolder(search.setup_folder, GetGameExecutable());
    if (PLAT_IsRunnableFile(beside)) {
        search.path = beside;
        search.found = true;
        return search;
    }
    for (const std::string &folder : search.path_folders) {
        std::string candidate = InFolder(folder, GetGameExecutable());
        if (PLAT_IsRunnableFile(candidate)) {
            search.path = std::move(candidate);
            search.found = true;
            return search;
        }
    }
    // One beside the setup that cannot be run is still the one meant: the
    // attempt says why it did not start.
    search.path = beside;
    search.found = M_PathExists(beside.c_str());
    return search;
}

// "quillvane-doom was not found beside the setup, in /usr/bin, nor in a
// folder of PATH: ..." on two lines.
std::string NotFoundText(const engine_search_t &search) {
    std::string text = std::string(GetGameExecutable()) + " was not found beside the setup, in " +
                       search.setup_folder;
    if (!search.path_folders.empty()) {
        std::string folders;
        for (const std::string &folder : search.path_folders) {
            folders += (folders.empty() ? "" : std::string(1, PATH_SEPARATOR)) + folder;
        }
        text += ",\nnor in a folder of PATH: " + folders;
    }
    return text;
}

} // namespace

std::string GetGameExecutablePath() {
    return FindGameExecutable().path;
}

int RunGameWithResponseFile(std::unique_ptr<response_file_t> file) {
    // A file cut short (a full disk) would start the game with some of its
    // parameters missing, so that is a failed launch, not a launch.
    const bool written = std::ferror(file->stream) == 0;
    const bool closed = std::fclose(file->stream) == 0;
    file->stream = nullptr;

    const engine_search_t engine = FindGameExecutable();
    const std::string &program = engine.path;
    if (!written || !closed) {
        launch_error = program + ": the response file " + file->path + " could not be written";
        M_RemoveFile(file->path.c_str());
        return -1;
    }
    if (!engine.found) {
        launch_error = NotFoundText(engine);
        M_RemoveFile(file->path.c_str());
        return -1;
    }
    const std::string argument = M_StringJoin({"@", file->path});

    // The game shares our standard streams; what we printed comes first.
    // Only these two: flushing every stream would wait on one that another
    // thread is reading (the speech service's connection).
    std::fflush(stdout);
    std::fflush(stderr);
    plat_process_result_t result = PLAT_RunProcess(program, {argument});

    launch_error.clear();
    if (result.exit_code == -1) {
        launch_error = program + ": " + result.error;
    } else if (result.signal != 0) {
        std::fprintf(stderr, "%s: the game ended with signal %d (%s)\n", program.c_str(),
                     result.signal, result.signal_name.c_str());
    }
    M_RemoveFile(file->path.c_str());
    return result.exit_code;
}

const std::string &GetLaunchError() {
    return launch_error;
}

int RunControlTest() {
    const std::string dir = PLAT_GetTempDir();
    temp_files_t made;

    plat_temp_file_t main_file{};
    if (!PLAT_CreateTempFile(dir, kTestConfigPrefix, kTestConfigSuffix, false, main_file)) {
        SetCannotCreateError("a temporary configuration file", dir);
        return -1;
    }
    made.paths.push_back(main_file.path);
    plat_temp_file_t extra_file{};
    if (!PLAT_CreateTempFile(dir, kTestExtraConfigPrefix, kTestConfigSuffix, false, extra_file)) {
        SetCannotCreateError("a temporary configuration file", dir);
        return -1;
    }
    made.paths.push_back(extra_file.path);

    const std::vector<launch_line_t> lines = {
        FixedLaunchLine("-testcontrols"),
        TemporaryFileLine("-config", main_file.path),
        TemporaryFileLine("-extraconfig", extra_file.path),
    };
    if (FirstRefusedLine(lines) != nullptr) {
        launch_error = GetGameExecutablePath() + ": the temporary folder " + dir +
                       " cannot be passed to the game";
        return -1;
    }

    // A file that cannot be written stays empty; the game starts anyway.
    M_SaveConfigAs(main_file.path.c_str(), extra_file.path.c_str());

    // Unlike the launches that end the setup, the test returns to its
    // window: ending the program here would lose the unsaved settings.
    std::unique_ptr<response_file_t> response = CreateResponseFile();
    if (!response) {
        SetCannotCreateError("the response file", dir);
        return -1;
    }
    WriteLaunchLines(response.get(), lines);
    return RunGameWithResponseFile(std::move(response));
}

bool OpenWithShell(const char *target) {
    return PLAT_OpenWithShellAndWait(target);
}
