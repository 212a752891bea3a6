// Display density for the toolkit's automatic font choice.
#include "platform/platform_display.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <SDL.h>

#include <cmath>

#if defined(QV_PLATFORM_X11)
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#endif
#endif

#if !defined(_WIN32)
namespace {

// Densities outside this range are no setting a desktop makes, nor a
// monitor's real size.
constexpr double kMinDPI = 1.0;
constexpr double kMaxDPI = 10000.0;

bool UsableDensity(double value, int *dpi) {
    if (!std::isfinite(value) || value < kMinDPI || value > kMaxDPI) {
        return false;
    }
    *dpi = static_cast<int>(std::lround(value));
    return true;
}

#if defined(QV_PLATFORM_X11)
// The most of a rejected value shown in its warning.
constexpr std::size_t kShownValueChars = 40;

// A plain number with white space around it, read the same way in every
// locale.
bool ParseDensity(std::string_view text, int *dpi) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const char *begin = text.data();
    const char *end = begin + text.size();
    while (begin < end && blank(*begin)) {
        ++begin;
    }
    while (end > begin && blank(end[-1])) {
        --end;
    }
    double value = 0.0;
    auto [stop, error] = std::from_chars(begin, end, value);
    return begin != end && error == std::errc() && stop == end && UsableDensity(value, dpi);
}

// What the X desktop tells applications, when SDL shows its windows on X.
bool DesktopDPI(int *dpi) {
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || SDL_strcasecmp(driver, "x11") != 0) {
        return false;
    }
    // SDL opens the display DISPLAY names; so does this.
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    int found = PLAT_DPIFromXResources(XResourceManagerString(display), dpi);
    XCloseDisplay(display);
    return found != 0;
}
#endif

} // namespace
#endif

int PLAT_DPIFromXResources(const char *resources, int *dpi) {
#if defined(QV_PLATFORM_X11)
    if (resources == nullptr || resources[0] == '\0') {
        return 0;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) {
        return 0;
    }
    char *type = nullptr;
    XrmValue value = {0, nullptr};
    int found = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 &&
        value.addr != nullptr) {
        std::string_view text(value.addr, strnlen(value.addr, value.size));
        found = ParseDensity(text, dpi) ? 1 : 0;
        if (found == 0) {
            std::string shown(text.substr(0, kShownValueChars));
            for (char &c : shown) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    c = '?';
                }
            }
            std::fprintf(stderr,
                         "The X resource Xft.dpi holds \"%s%s\", not a density in dots per "
                         "inch; it is ignored.\n",
                         shown.c_str(), text.size() > shown.size() ? "..." : "");
        }
    }
    XrmDestroyDatabase(database);
    return found;
#else
    (void)resources;
    (void)dpi;
    return 0;
#endif
}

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
#if defined(QV_PLATFORM_X11)
    // SDL works from the monitor's physical size, which many X screens (and
    // every Xvfb) do not report, and knows nothing of the desktop's scaling;
    // the desktop's own setting wins.
    if (DesktopDPI(dpi)) {
        return 1;
    }
#endif
    // Offscreen and dummy drivers cannot tell; the caller then takes its
    // "unknown density" path.
    float hdpi = 0.0f;
    if (SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) != 0) {
        return 0;
    }
    return UsableDensity(hdpi, dpi) ? 1 : 0;
#endif
}
