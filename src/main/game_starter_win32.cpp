// The per-game entry points on Windows (quillvane-doom-setup.exe and its
// siblings). Windows has no links that run as programs, so each of these
// starts quillvane-setup.exe from its own folder with the command line it was
// given, unchanged: the setup's argv[0] is then this file's name and picks
// the game by it, as a link's name does on Linux. Waits for the setup and
// hands back its exit status.
#include <string>

#include "platform/platform_win32.h"

namespace {

constexpr wchar_t kSetupName[] = L"quillvane-setup.exe";
constexpr wchar_t kTitle[] = L"Quillvane Setup";

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring setup = PLAT_OwnModulePath().value_or(L"");
    size_t slash = setup.find_last_of(L"\\/");
    setup.erase(slash == std::wstring::npos ? 0 : slash + 1);
    setup += kSetupName;

    // CreateProcessW may write into the command line it is given.
    std::wstring command = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Output redirected to a file or a pipe reaches it from the setup too.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(setup.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::wstring message =
            L"Cannot start " + setup + L".\nIt belongs in the same folder as this program.";
        MessageBoxW(nullptr, message.c_str(), kTitle, MB_OK | MB_ICONERROR);
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
