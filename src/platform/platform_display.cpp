// Display density for the toolkit's automatic font choice.
#include "platform/platform_display.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <SDL.h>
#endif

int PLAT_GetHorizontalDPI(int *dpi) {
#if defined(_WIN32)
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) {
        return 0;
    }
    *dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return 1;
#else
    // Offscreen and dummy drivers cannot tell; the caller then takes its
    // "unknown density" path.
    float hdpi = 0.0f;
    if (SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) != 0 || hdpi <= 0.0f) {
        return 0;
    }
    *dpi = static_cast<int>(hdpi + 0.5f);
    return 1;
#endif
}
