// The per-user preference folder and the configuration folder of each platform.
#include "platform/platform_paths.h"

#include <SDL.h>

namespace {
constexpr const char *kPrefOrganisation = "";
constexpr const char *kPrefApplication = "quillvane-doom";
} // namespace

std::optional<std::string> PLAT_PrefPath() {
    char *path = SDL_GetPrefPath(kPrefOrganisation, kPrefApplication);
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
