// Ticks, the error box and media shutdown: SDL on Linux, Win32 where
// Windows does it better (a wide-character box, the system's tick count).
#include "platform/platform_system.h"

#if defined(_WIN32)
#include "platform/platform_win32.h"
#endif

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#if !defined(_WIN32)
namespace {

// A display the box could open on: an X server or a Wayland compositor
// named in the environment.
bool DisplayNamed() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace
#endif

std::uint32_t PLAT_GetTicks() {
#if defined(_WIN32)
    return static_cast<std::uint32_t>(GetTickCount());
#else
    return SDL_GetTicks();
#endif
}

int PLAT_ShowErrorBox(const char *title, const char *message) {
#if defined(_WIN32)
    // The texts are UTF-8; the ANSI box would garble anything outside the
    // user's code page. Lenient on purpose: the message was cut to fit its
    // buffer and may end in half a character, or quote a name that is not
    // UTF-8; a box showing a replacement character beats no box at all.
    int pressed =
        MessageBoxW(nullptr, PLAT_ToWideForDisplay(message).c_str(),
                    PLAT_ToWideForDisplay(title).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return pressed != 0 ? 0 : -1;
#else
    // Without a display no box can be shown, and the message is on standard
    // error already: SDL's tries (a helper program for Wayland, then X)
    // would only add complaints of their own after it.
    if (!DisplayNamed()) {
        return -1;
    }
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
#endif
}

void PLAT_ShowUserText(const char *title, const char *text) {
#if defined(_WIN32)
    // Output sent to a file or a pipe (or a console program's) goes there.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
        std::fputs(text, stdout);
        std::fflush(stdout);
        return;
    }
    const std::wstring wide = PLAT_ToWideForDisplay(text);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            // The shell does not wait for a desktop program and has printed
            // its prompt already: start on a line of our own. Wide text,
            // whatever the console's code page.
            DWORD written = 0;
            WriteConsoleW(console, L"\r\n", 2, &written, nullptr);
            WriteConsoleW(console, wide.c_str(), static_cast<DWORD>(wide.size()), &written,
                          nullptr);
            CloseHandle(console);
            FreeConsole();
            return;
        }
        FreeConsole();
    }
    MessageBoxW(nullptr, wide.c_str(), PLAT_ToWideForDisplay(title).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
#else
    (void)title;
    std::fputs(text, stdout);
    std::fflush(stdout);
#endif
}

void PLAT_ShutdownMedia() {
    SDL_Quit();
}
