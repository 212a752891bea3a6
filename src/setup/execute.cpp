// Launching the game engine with a response file, and the control test.
//
// The response file and the control test's configuration copies are new,
// exclusively created files with random names in the temporary folder: a
// fixed name there would let another user plant a link and have the setup
// write through it.
#include "setup/execute.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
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
#include "setup/mode.h"

namespace {

constexpr const char *kResponsePrefix = "quillvan";
constexpr const char *kResponseSuffix = ".rsp";
constexpr const char *kTestConfigPrefix = "tmp";
constexpr const char *kTestExtraConfigPrefix = "extratmp";
constexpr const char *kTestConfigSuffix = ".cfg";

// True when the path can stand between the double quotes of an option line.
bool QuotablePath(const std::string &path) {
    return path.find('"') == std::string::npos && path.find('\n') == std::string::npos;
}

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

const char *ResponseFileArgumentProblem(const std::string &arg) {
    if (arg.find('\n') != std::string::npos) {
        return "it holds a line break";
    }
    if (HasResponseSpace(arg) && arg.find('"') != std::string::npos) {
        return "it holds a double quote and white space";
    }
    if (!arg.empty() && arg[0] == '"') {
        return "it starts with a double quote";
    }
    return nullptr;
}

std::optional<std::string> ResponseFileArgument(const std::string &arg) {
    if (ResponseFileArgumentProblem(arg) != nullptr) {
        return std::nullopt;
    }
    // An empty line reads back as no argument at all, so an empty argument
    // is kept as an empty quoted one.
    if (arg.empty() || HasResponseSpace(arg)) {
        return "\"" + arg + "\"";
    }
    return arg;
}

bool WriteResponseArgument(response_file_t *file, const std::string &arg) {
    std::optional<std::string> text = ResponseFileArgument(arg);
    if (!text) {
        // Writing it anyway would split it or glue it to its neighbours, so
        // the game would see different parameters than the user gave.
        std::fprintf(stderr,
                     "Warning: the argument '%s' cannot be passed to the game (%s); left out.\n",
                     arg.c_str(), ResponseFileArgumentProblem(arg));
        return false;
    }
    WriteResponseLine(file, "%s", text->c_str());
    return true;
}

void WriteSetupArguments(response_file_t *file) {
    for (size_t i = 1; i < myargv.size(); ++i) {
        WriteResponseArgument(file, myargv[i]);
    }
}

void SetGameExecutableDir(std::optional<std::string> dir) {
    executable_dir_override = std::move(dir);
}

std::string GetGameExecutablePath() {
    std::string dir;
    if (executable_dir_override) {
        dir = *executable_dir_override;
    } else if (std::optional<std::string> own = PLAT_GetExecutableDir()) {
        dir = *own;
    } else {
        dir = exe_dir;
    }
    while (!dir.empty() && (dir.back() == '/' || dir.back() == DIR_SEPARATOR)) {
        dir.pop_back();
    }
    return dir + DIR_SEPARATOR_S + GetGameExecutable();
}

int RunGameWithResponseFile(std::unique_ptr<response_file_t> file) {
    // A file cut short (a full disk) would start the game with some of its
    // parameters missing, so that is a failed launch, not a launch.
    const bool written = std::ferror(file->stream) == 0;
    const bool closed = std::fclose(file->stream) == 0;
    file->stream = nullptr;

    const std::string program = GetGameExecutablePath();
    if (!written || !closed) {
        launch_error = program + ": the response file " + file->path + " could not be written";
        M_RemoveFile(file->path.c_str());
        return -1;
    }
    const std::string argument = M_StringJoin({"@", file->path});

    // The game shares our standard streams; what we printed comes first.
    std::fflush(nullptr);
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

    if (!QuotablePath(main_file.path) || !QuotablePath(extra_file.path)) {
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
    WriteResponseLine(response.get(), "-testcontrols");
    WriteResponseLine(response.get(), "-config \"%s\"", main_file.path.c_str());
    WriteResponseLine(response.get(), "-extraconfig \"%s\"", extra_file.path.c_str());
    return RunGameWithResponseFile(std::move(response));
}

bool OpenWithShell(const char *target) {
    return PLAT_OpenWithShellAndWait(target);
}
