// The per-user preference folder and the configuration folder of each platform.
#include "platform/platform_paths.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// After windows.h: shlobj.h uses its types without including it.
#include <shlobj.h>

#include <string>
#endif

#include "platform/platform_files.h"

#if !defined(_WIN32)
#include <SDL.h>

#include <cstdlib>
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
    if (path == nullptr) {
        return std::nullopt;
    }
    std::string result(path);
    SDL_free(path);
    return result;
#else
    // The roaming application-data folder, as every Windows program keeps
    // its per-user files; with no organisation the folder is the
    // application's name alone.
    (void)kPrefOrganisation;
    wchar_t app_data[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         app_data) != S_OK) {
        return std::nullopt;
    }
    std::wstring folder = std::wstring(app_data) + L"\\";
    for (const char *c = kPrefApplication; *c != '\0'; ++c) {
        folder += static_cast<wchar_t>(*c);
    }
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return std::nullopt;
    }
    std::string result;
    if (!PLAT_Utf16ToUtf8(reinterpret_cast<const char16_t *>(folder.c_str()), result)) {
        return std::nullopt;
    }
    return result + "\\";
#endif
}

#if defined(_WIN32)
namespace {

// The per-user folders of every Quillvane program live under one folder of
// that name, as Windows programs keep theirs under their maker's name.
constexpr const wchar_t *kPerUserOrganisation = L"Quillvane";

// Whether a new file can be made in the folder: a file made and deleted at
// once. Windows ignores a folder's read-only attribute; what refuses is the
// folder's access rights (Program Files for a user who is no administrator).
bool PLAT_FolderTakesNewFiles(const std::wstring &folder) {
    std::wstring probe = folder;
    if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/') {
        probe += L'\\';
    }
    probe += L"quillvane-write-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(GetTickCount64()) + L".tmp";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

} // namespace
#endif

plat_config_dir_t PLAT_ChooseConfigDir(const std::string &exe_dir, const char *game) {
    plat_config_dir_t choice;
    choice.dir = exe_dir;
#if defined(_WIN32)
    // The engines have always kept their files beside the executable here.
    plat_path_t native;
    if (!PLAT_ToNativePath(exe_dir.c_str(), native)) {
        return choice;
    }
    (void)PLAT_MakeDirectories(native.c_str());
    if (PLAT_FolderTakesNewFiles(native)) {
        return choice;
    }
    wchar_t app_data[MAX_PATH];
    plat_path_t game_name;
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         app_data) != S_OK ||
        !PLAT_ToNativePath(game != nullptr ? game : "doom", game_name)) {
        return choice;
    }
    const std::wstring folder =
        std::wstring(app_data) + L"\\" + kPerUserOrganisation + L"\\" + game_name;
    const bool existed = GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::string utf8;
    if (PLAT_MakeDirectories(folder.c_str()) != 0 || !PLAT_FromNativePath(folder.c_str(), utf8)) {
        return choice;
    }
    choice.dir = utf8 + "\\";
    choice.per_user = true;
    choice.made = !existed;
    return choice;
#else
    (void)game;
    if (auto pref = PLAT_PrefPath()) {
        choice.dir = *pref;
    }
    return choice;
#endif
}

bool PLAT_IsAbsolutePath(const std::string &path) {
#if defined(_WIN32)
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (path.size() >= 3 && letter(path[0]) && path[1] == ':' &&
        (path[2] == '\\' || path[2] == '/')) {
        return true;
    }
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
           (path[1] == '\\' || path[1] == '/');
#else
    return !path.empty() && path[0] == '/';
#endif
}

const char *PLAT_HelpFilesText() {
#if defined(_WIN32)
    return "Settings are saved beside quillvane-setup.exe (default.cfg, heretic.cfg,\n"
           "hexen.cfg, strife.cfg and each engine's quillvane-GAME.cfg) while that folder\n"
           "can be written; otherwise (as in Program Files) in the folder\n"
           "%APPDATA%\\Quillvane\\GAME, GAME being doom, heretic, hexen or strife. The\n"
           "engines, quillvane-doom.exe and its siblings, belong beside the program.\n"
           "IWADs are found in the current folder, the program's, DOOMWADDIR,\n"
           "DOOMWADPATH, and where Steam, GOG and the DOS versions installed them.\n"
           "README.txt beside the program tells more.\n";
#else
    return "The manual page quillvane-setup(6) describes the files and the environment.\n";
#endif
}
