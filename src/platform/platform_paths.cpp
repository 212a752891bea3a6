// The per-user preference folder and the configuration folder of each platform.
#include "platform/platform_paths.h"

#include <SDL.h>

#include <cstdlib>
#if !defined(_WIN32)
#include <stdlib.h>
#endif

namespace {
constexpr const char *kPrefOrganisation = "";
constexpr const char *kPrefApplication = "quillvane-doom";
} // namespace

std::optional<std::string> PLAT_PrefPath() {
#if !defined(_WIN32)
    // An empty or relative XDG_DATA_HOME is invalid by the XDG rules and
    // must be ignored; SDL would use it as it is, putting the folder at the
    // file system's root or under the current folder. It is hidden from SDL
    // for the call only, so the game still sees the user's environment.
    std::optional<std::string> invalid_xdg;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] != '/') {
        invalid_xdg = xdg;
        unsetenv("XDG_DATA_HOME");
    }
    char *path = SDL_GetPrefPath(kPrefOrganisation, kPrefApplication);
    if (invalid_xdg) {
        setenv("XDG_DATA_HOME", invalid_xdg->c_str(), 1);
    }
#else
    char *path = SDL_GetPrefPath(kPrefOrganisation, kPrefApplication);
#endif
    if (path == nullptr) {
        return std::nullopt;
    }
    std::string result(path);
    SDL_free(path);
    return result;
}

std::string PLAT_ConfigDir(const std::string &exe_dir) {
#if defined(_WIN32)
    // The engines have always kept their files beside the executable here.
    return exe_dir;
#else
    if (auto pref = PLAT_PrefPath()) {
        return *pref;
    }
    return exe_dir;
#endif
}
