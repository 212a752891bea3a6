// Desktop handler for addresses and folders: ShellExecute on Windows,
// xdg-open on Linux. The target is always passed as one argument and never
// through a shell, so no character in it can change what is run.
#include "platform/platform_shell.h"

#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

// After windows.h: shellapi.h uses its types without including it.
#include <shellapi.h>
#else
#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
extern char **environ;
#endif

namespace {

std::function<int(const char *)> &PLAT_TestOpener() {
    static std::function<int(const char *)> opener;
    return opener;
}

#if !defined(_WIN32)
constexpr const char *kOpener = "xdg-open";

// xdg-open reads a leading '-' as one of its options; a path that starts with
// one is made explicit as relative to the current folder instead.
std::string PLAT_ShellArgument(const char *target) {
    std::string arg(target);
    if (!arg.empty() && arg[0] == '-') {
        arg.insert(0, "./");
    }
    return arg;
}

// Starts the opener; returns its process id, or -1 when it could not start.
pid_t PLAT_SpawnOpener(const char *target) {
    std::string arg = PLAT_ShellArgument(target);
    char *argv[] = {const_cast<char *>(kOpener), arg.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, kOpener, nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    return pid;
}

// Waits for the child, retrying when a signal interrupts; returns its exit
// status, or -1 when it did not exit normally.
int PLAT_WaitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

} // namespace

bool PLAT_OpenWithShell(const char *target) {
    return PLAT_OpenWithShellWatched(target, nullptr);
}

bool PLAT_OpenWithShellWatched(const char *target, std::function<void(bool)> done) {
    if (target == nullptr || target[0] == '\0') {
        return false;
    }
    if (PLAT_TestOpener()) {
        const int status = PLAT_TestOpener()(target);
        if (status < 0) {
            return false;
        }
        if (done) {
            done(status == 0);
        }
        return true;
    }
#if defined(_WIN32)
    HINSTANCE result = ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(result) <= 32) {
        return false;
    }
    if (done) {
        done(true);
    }
    return true;
#else
    pid_t pid = PLAT_SpawnOpener(target);
    if (pid < 0) {
        return false;
    }
    // Reap the opener in the background so it never lingers as a zombie
    // and the caller carries on while it works.
    std::thread([pid, done = std::move(done)] {
        const bool opened = PLAT_WaitForChild(pid) == 0;
        if (done) {
            done(opened);
        }
    }).detach();
    return true;
#endif
}

bool PLAT_OpenWithShellAndWait(const char *target) {
    if (target == nullptr || target[0] == '\0') {
        return false;
    }
    if (PLAT_TestOpener()) {
        return PLAT_TestOpener()(target) == 0;
    }
#if defined(_WIN32)
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = "open";
    info.lpFile = target;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) {
        return false;
    }
    if (info.hProcess == nullptr) {
        // Handed to an already running program: started, nothing to wait for.
        return true;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 1;
    BOOL got = GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return got && code == 0;
#else
    pid_t pid = PLAT_SpawnOpener(target);
    if (pid < 0) {
        return false;
    }
    return PLAT_WaitForChild(pid) == 0;
#endif
}

void PLAT_SetShellOpenerForTest(std::function<int(const char *target)> opener) {
    PLAT_TestOpener() = std::move(opener);
}
