// Launching the game engine with a response file, and the control test.
//
// The response file and the control test's configuration copies are new,
// exclusively created files with random names in the temporary folder: a
// fixed name there would let another user plant a link and have the setup
// write through it.
#include "setup/execute.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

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

// White space as the response-file reader splits on it.
bool IsResponseSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// True when the path can stand between the double quotes of an option line.
bool QuotablePath(const std::string &path) {
    return path.find('"') == std::string::npos && path.find('\n') == std::string::npos;
}

std::optional<std::string> executable_dir_override;
std::string launch_error;

} // namespace

std::unique_ptr<response_file_t> OpenResponseFile() {
    plat_temp_file_t temp{};
    if (!PLAT_CreateTempFile(PLAT_GetTempDir(), kResponsePrefix, kResponseSuffix, true, temp)) {
        std::fprintf(stderr, "Error opening response file\n");
        std::exit(-1);
    }
    auto file = std::make_unique<response_file_t>();
    file->path = temp.path;
    file->stream = temp.stream;
    return file;
}

void WriteResponseLine(response_file_t *file, const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(file->stream, format, args);
    va_end(args);
    std::fputc('\n', file->stream);
}

std::optional<std::string> ResponseFileArgument(const std::string &arg) {
    // An empty line reads back as no argument at all, so an empty argument
    // is kept as an empty quoted one.
    if (arg.empty()) {
        return std::string("\"\"");
    }
    if (arg.find('\n') != std::string::npos) {
        return std::nullopt;
    }
    bool has_space = false;
    for (char c : arg) {
        has_space = has_space || IsResponseSpace(c);
    }
    if (has_space) {
        if (arg.find('"') != std::string::npos) {
            return std::nullopt;
        }
        return "\"" + arg + "\"";
    }
    if (arg[0] == '"') {
        return std::nullopt;
    }
    return arg;
}

bool WriteResponseArgument(response_file_t *file, const std::string &arg) {
    std::optional<std::string> text = ResponseFileArgument(arg);
    if (!text) {
        // Writing it anyway would split it or glue it to its neighbours, so
        // the game would see different parameters than the user gave.
        std::fprintf(stderr,
                     "Warning: the argument '%s' cannot be passed to the game "
                     "(a double quote with white space or a line break); left out.\n",
                     arg.c_str());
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
    }
    M_RemoveFile(file->path.c_str());
    return result.exit_code;
}

const std::string &GetLaunchError() {
    return launch_error;
}

void RunGameAndExit(std::unique_ptr<response_file_t> file) {
    if (RunGameWithResponseFile(std::move(file)) == -1) {
        // The message box beside this line comes with the windows.
        std::fprintf(stderr, "Failed to run the game: %s\n", launch_error.c_str());
        std::exit(1);
    }
    std::exit(0);
}

// The "Test" action (key t) of the keyboard, mouse and gamepad windows comes
// with the toolkit's windows: it shows "Starting Doom to test the settings",
// draws the desktop, calls this, closes the message and shows a message box
// naming the executable when this returns -1.
int RunControlTest() {
    const std::string dir = PLAT_GetTempDir();
    plat_temp_file_t main_file{};
    plat_temp_file_t extra_file{};
    if (!PLAT_CreateTempFile(dir, kTestConfigPrefix, kTestConfigSuffix, false, main_file)) {
        launch_error =
            "cannot create a temporary configuration file in " + dir + ": " + std::strerror(errno);
        return -1;
    }
    if (!PLAT_CreateTempFile(dir, kTestExtraConfigPrefix, kTestConfigSuffix, false, extra_file)) {
        launch_error =
            "cannot create a temporary configuration file in " + dir + ": " + std::strerror(errno);
        M_RemoveFile(main_file.path.c_str());
        return -1;
    }

    int result = -1;
    if (!QuotablePath(main_file.path) || !QuotablePath(extra_file.path)) {
        launch_error = "the temporary folder " + dir + " cannot be passed to the game";
    } else {
        // A file that cannot be written stays empty; the game starts anyway.
        M_SaveConfigAs(main_file.path.c_str(), extra_file.path.c_str());

        std::unique_ptr<response_file_t> response = OpenResponseFile();
        WriteResponseLine(response.get(), "-testcontrols");
        WriteResponseLine(response.get(), "-config \"%s\"", main_file.path.c_str());
        WriteResponseLine(response.get(), "-extraconfig \"%s\"", extra_file.path.c_str());
        result = RunGameWithResponseFile(std::move(response));
    }

    M_RemoveFile(main_file.path.c_str());
    M_RemoveFile(extra_file.path.c_str());
    return result;
}

bool OpenWithShell(const char *target) {
    return PLAT_OpenWithShellAndWait(target);
}
