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
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves it to the program to declare this; both spawns pass it on, so a child gets the
// environment as it is at that moment.
extern char **environ;
#endif

namespace {

#if !defined(_WIN32)
// A child ended by signal n reports 128 + n, as the shells do.
constexpr int kSignalExitBase = 128;
// How long a helper told to stop has before it is killed.
constexpr int kStopGraceMs = 1000;
// How often a captured helper is looked at while it prints nothing.
constexpr int kCapturePollMs = 50;

// The program's name and arguments as exec wants them; `owned` keeps the text.
std::vector<char *> PLAT_ArgumentVector(const std::string &program,
                                        const std::vector<std::string> &args,
                                        std::vector<std::string> &owned) {
    owned.clear();
    // The pointers are taken only once this vector is full: adding to it later could move the
    // strings and leave argv dangling. The caller must keep `owned` alive and unchanged until the
    // spawn has returned.
    owned.reserve(args.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char *> argv;
    argv.reserve(owned.size() + 1);
    for (std::string &arg : owned) {
        argv.push_back(arg.data());
    }
    // exec finds the end of the list by this null pointer; a program with two arguments gives four
    // entries.
    argv.push_back(nullptr);
    return argv;
}

// What a wait status says.
plat_process_result_t PLAT_EndedWith(int status) {
    // Only the low eight bits of the child's status arrive, so the result is 0 to 255.
    if (WIFEXITED(status)) {
        return {WEXITSTATUS(status), "", 0, {}};
    }
    if (WIFSIGNALED(status)) {
        // It ran: a crash is how it ended, not a failure to start it.
        const int signal = WTERMSIG(status);
        // The text may sit in a buffer that a later call overwrites, so it is copied into the
        // result. Signal 11, a segmentation fault on Linux, gives exit code 139.
        const char *name = strsignal(signal);
        return {kSignalExitBase + signal, "", signal, name != nullptr ? name : ""};
    }
    return {-1, "ended abnormally", 0, {}};
}
#endif

#if defined(_WIN32)
// One argument quoted the way CommandLineToArgvW and the C runtime split it
// again: backslashes are literal except before a quote, where they double.
std::wstring PLAT_QuoteArgument(const std::wstring &arg) {
    // Quotes go round every argument, needed or not, so that an empty one still arrives as an
    // argument and spaces never split one.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // One backslash before a quote becomes three: the first two are read back as one
            // backslash, the third makes the quote literal.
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
    // Inserts are ignored because no values are supplied for them. A message that does not fit the
    // buffer gives length 0, and the number is reported instead.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, buffer, sizeof(buffer), nullptr);
    // System messages end in a full stop and a line break; without them the text can be put after
    // a prefix such as "waiting failed: ".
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
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold only part of it; the read is repeated with twice the room.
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
    // For a program directly in the root the part before the slash is empty, so "/" is returned,
    // the one result that ends in a separator.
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
        // Without a colon the count is npos, which takes all the rest. "/usr/bin::bin:/usr/bin"
        // yields just "/usr/bin".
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
    // The regular-file test is needed because a folder one may enter also passes X_OK. stat
    // follows symbolic links, so a link to a program counts.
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
    // The program is named separately from the command line, so the system does not have to guess
    // where its name ends. The command line is passed as writable text because CreateProcessW may
    // modify it.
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
            // A crash code such as 0xC0000005 turns negative here, so on Windows a failure to run
            // is told by `error`, not by the sign.
            result.exit_code = static_cast<int>(code);
            break;
        }
    }
    CloseHandle(process_info.hProcess);
    CloseHandle(process_info.hThread);
    return result;
#else
    std::vector<std::string> owned;
    std::vector<char *> argv = PLAT_ArgumentVector(program, args, owned);

    // glibc's posix_spawn reports a failed exec (missing file, no execute
    // permission) as its own result, so that case never looks like a game exit.
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, and does not search $PATH: a
    // bare name would mean a file in the current folder.
    int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        return {-1, std::strerror(err), 0, {}};
    }

    int status = 0;
    // A signal handled by this process can interrupt the wait; giving up then would leave the
    // child running and never reaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return {-1, std::string("waiting failed: ") + std::strerror(errno), 0, {}};
        }
    }
    return PLAT_EndedWith(status);
#endif
}

std::optional<std::string> PLAT_FindProgram(const std::string &name) {
    for (const std::string &folder : PLAT_ProgramSearchPath()) {
        std::string candidate = folder + "/" + name;
        if (PLAT_IsRunnableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

plat_capture_result_t PLAT_RunCapture(const std::string &program,
                                      const std::vector<std::string> &args, std::size_t max_output,
                                      const std::atomic<bool> *stop) {
    plat_capture_result_t capture = {{-1, "", 0, {}}, "", false, false};
#if defined(_WIN32)
    (void)program;
    (void)args;
    (void)max_output;
    (void)stop;
    capture.process.error = "helpers are not run on this system";
    return capture;
#else
    int fds[2];
    // Close-on-exec keeps both ends out of programs started meanwhile by other threads. The copy
    // made by dup2 lacks the flag, so the helper keeps its standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        capture.process.error = std::strerror(errno);
        return capture;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> owned;
    std::vector<char *> argv = PLAT_ArgumentVector(program, args, owned);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a writing end, reading could never report the end of the output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        capture.process.error = std::strerror(spawned);
        return capture;
    }
    int out = fds[0];
    // read_available empties the pipe until nothing is left, which would block without this; the
    // waiting is done by poll.
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);

    // Reads what is there without waiting; false once nothing more can come.
    const auto read_available = [&]() {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(out, buffer, sizeof(buffer));
            if (got > 0) {
                // Checked before appending, so `output` never exceeds the limit: with 90 bytes
                // held and a limit of 100, 10 more fit and 11 do not.
                if (capture.output.size() + static_cast<std::size_t>(got) > max_output) {
                    capture.too_much = true;
                    return false;
                }
                capture.output.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // An empty pipe gives true; the end of the output or a real error gives false.
            return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    };

    using clock = std::chrono::steady_clock;
    std::optional<clock::time_point> told_at;
    bool killed = false;
    int status = 0;
    for (;;) {
        // Once this returns the pid, the child is reaped and its number may be reused, so the
        // signals below are sent only in passes where it has not.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Everything it printed is in the pipe by now; a child of its
            // own that still holds the pipe open is not waited for.
            if (out >= 0) {
                // This last read can still exceed the limit, so `too_much` may be set while
                // `stopped` is not.
                read_available();
            }
            break;
        }
        if (done < 0 && errno != EINTR) {
            capture.process.error = std::string("waiting failed: ") + std::strerror(errno);
            if (out >= 0) {
                close(out);
            }
            return capture;
        }
        // `told_at` makes this happen once and starts the grace period; `stop` is looked at again
        // at least about every 50 ms.
        if (!told_at && ((stop != nullptr && stop->load()) || capture.too_much)) {
            kill(pid, SIGTERM);
            told_at = clock::now();
            capture.stopped = true;
        }
        if (told_at && !killed &&
            clock::now() - *told_at >= std::chrono::milliseconds(kStopGraceMs)) {
            kill(pid, SIGKILL);
            killed = true;
        }
        pollfd poll_fd = {out, POLLIN, 0};
        // With the pipe closed, poll watches nothing and merely sleeps. Were it kept open after
        // its end, poll would return at once each time and the loop would spin.
        const int ready = poll(&poll_fd, out >= 0 ? 1 : 0, kCapturePollMs);
        if (ready > 0 && out >= 0 && !read_available()) {
            // The end of its output, or more of it than anyone would read:
            // the helper is left to end, or told to.
            close(out);
            out = -1;
        }
    }
    if (out >= 0) {
        close(out);
    }
    if (capture.too_much) {
        capture.output.clear();
        capture.output.shrink_to_fit();
    }
    // A helper that was told to stop usually shows the signal here: 143 for SIGTERM, 137 for
    // SIGKILL.
    capture.process = PLAT_EndedWith(status);
    return capture;
#endif
}
