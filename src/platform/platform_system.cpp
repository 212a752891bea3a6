// Ticks, the error box and media shutdown: SDL on Linux, Win32 on Windows
// (the Windows build of the core libraries has no SDL at all).
#include "platform/platform_system.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/platform_files.h"
#endif

#if !defined(_WIN32) || defined(QV_PLATFORM_SDL)
#include <SDL.h>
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
    std::u16string wide_title;
    std::u16string wide_message;
    if (!PLAT_Utf8ToUtf16(title, wide_title) || !PLAT_Utf8ToUtf16(message, wide_message)) {
        return -1;
    }
    int pressed = MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(wide_message.c_str()),
                              reinterpret_cast<const wchar_t *>(wide_title.c_str()),
                              MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return pressed != 0 ? 0 : -1;
#else
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
#endif
}

void PLAT_ShutdownMedia() {
#if !defined(_WIN32) || defined(QV_PLATFORM_SDL)
    SDL_Quit();
#endif
}
