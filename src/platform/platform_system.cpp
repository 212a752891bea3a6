// Ticks, the error box and media shutdown: SDL on Linux, Win32 where
// Windows does it better (a wide-character box, the system's tick count).
#include "platform/platform_system.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#endif

#include <SDL.h>

#if defined(_WIN32)
namespace {

// Lenient on purpose: the message was cut to fit its buffer and may end in
// half a character, or quote a name that is not UTF-8; a box showing a
// replacement character beats no box at all.
std::wstring PLAT_BoxText(const char *text) {
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) {
        return L"";
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.pop_back(); // the terminator the call counted
    return wide;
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
    // user's code page.
    int pressed = MessageBoxW(nullptr, PLAT_BoxText(message).c_str(), PLAT_BoxText(title).c_str(),
                              MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return pressed != 0 ? 0 : -1;
#else
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
#endif
}

void PLAT_ShutdownMedia() {
    SDL_Quit();
}
