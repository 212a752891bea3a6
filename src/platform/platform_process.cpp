// Running a game engine and waiting for it: posix_spawn and waitpid on
// Linux, CreateProcessW and WaitForSingleObject on Windows. The program and
// its arguments go to the system as separate strings; no shell reads them.
#include "platform/platform_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(_WIN32)
#include "platform/platform_win32.h"
#else
#include <climits>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace {

#if !defined(_WIN32)
// A child ended by signal n reports 128 + n, as the shells do.
constexpr int kSignalExitBase = 128;
#endif

#if defined(_WIN32)
// One argument quoted the way CommandLineToArgvW and the C runtime split it
// again: backslashes are literal except before a quote, where they double.
std::wstring PLAT_QuoteArgument(const std::wstring &arg) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::string PLAT_WindowsErrorText(DWORD code) {
    char buffer[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, buffer, sizeof(buffer), nullptr);
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r' ||
                          buffer[length - 1] == '.')) {
        buffer[--length] = '\0';
    }
    if (length == 0) {
        return "error " + std::to_string(code);
    }
    return buffer;
}
#endif

} // namespace

std::optional<std::string> PLAT_GetExecutablePath() {
#if defined(_WIN32)
    std::optional<std::wstring> path = PLAT_OwnModulePath();
    if (!path) {
        return std::nullopt;
    }
    return PLAT_FromWide(*path);
#else
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
#endif
}

std::optional<std::string> PLAT_GetExecutableDir() {
    std::optional<std::string> path = PLAT_GetExecutablePath();
    if (!path) {
        return std::nullopt;
    }
#if defined(_WIN32)
    size_t slash = path->find_last_of("\\/");
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    return path->substr(0, slash);
#else
    size_t slash = path->find_last_of('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    return slash == 0 ? std::string("/") : path->substr(0, slash);
#endif
}

std::vector<std::string> PLAT_ProgramSearchPath() {
    std::vector<std::string> folders;
#if !defined(_WIN32)
    const char *path = std::getenv("PATH");
    if (path == nullptr) {
        return folders;
    }
    std::string_view rest = path;
    for (;;) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // A folder named twice is looked in once.
        if (!folder.empty() && folder[0] == '/' &&
            std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.emplace_back(folder);
        }
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
#endif
    return folders;
}

bool PLAT_IsRunnableFile(const std::string &path) {
#if defined(_WIN32)
    std::optional<std::wstring> wide = PLAT_ToWide(path);
    if (!wide) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
#endif
}

plat_process_result_t PLAT_RunProcess(const std::string &program,
                                      const std::vector<std::string> &args) {
#if defined(_WIN32)
    std::optional<std::wstring> wide_program = PLAT_ToWide(program);
    if (!wide_program) {
        return {-1, "the program path is not valid UTF-8", 0, {}};
    }
    std::wstring command_line = PLAT_QuoteArgument(*wide_program);
    for (const std::string &arg : args) {
        std::optional<std::wstring> wide_arg = PLAT_ToWide(arg);
        if (!wide_arg) {
            return {-1, "an argument is not valid UTF-8", 0, {}};
        }
        command_line += L' ';
        command_line += PLAT_QuoteArgument(*wide_arg);
    }

    STARTUPINFOW startup_info = {};
    startup_info.cb = sizeof(startup_info);
    PROCESS_INFORMATION process_info = {};
    if (!CreateProcessW(wide_program->c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup_info, &process_info)) {
        return {-1, PLAT_WindowsErrorText(GetLastError()), 0, {}};
    }

    plat_process_result_t result = {-1, "", 0, {}};
    for (;;) {
        if (WaitForSingleObject(process_info.hProcess, INFINITE) == WAIT_FAILED) {
            result.error = "waiting failed: " + PLAT_WindowsErrorText(GetLastError());
            break;
        }
        DWORD code = 0;
        if (!GetExitCodeProcess(process_info.hProcess, &code)) {
            result.error = "no exit code: " + PLAT_WindowsErrorText(GetLastError());
            break;
        }
        if (code != STILL_ACTIVE) {
            result.exit_code = static_cast<int>(code);
            break;
        }
    }
    CloseHandle(process_info.hProcess);
    CloseHandle(process_info.hThread);
    return result;
#else
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char *> argv;
    argv.reserve(owned.size() + 1);
    for (std::string &arg : owned) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // glibc's posix_spawn reports a failed exec (missing file, no execute
    // permission) as its own result, so that case never looks like a game exit.
    pid_t pid = -1;
    int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        return {-1, std::strerror(err), 0, {}};
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return {-1, std::string("waiting failed: ") + std::strerror(errno), 0, {}};
        }
    }
    if (WIFEXITED(status)) {
        return {WEXITSTATUS(status), "", 0, {}};
    }
    if (WIFSIGNALED(status)) {
        // It ran: a crash is how it ended, not a failure to start it.
        const int signal = WTERMSIG(status);
        const char *name = strsignal(signal);
        return {kSignalExitBase + signal, "", signal, name != nullptr ? name : ""};
    }
    return {-1, "ended abnormally", 0, {}};
#endif
}
