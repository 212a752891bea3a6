// Where the configuration lives on each platform.
#pragma once

#include <optional>
#include <string>

// Line ending of the text files the program writes (what text mode gives).
#if defined(_WIN32)
inline constexpr const char *PLAT_LINE_END = "\r\n";
#else
inline constexpr const char *PLAT_LINE_END = "\n";
#endif

// The per-user preference folder of "quillvane-doom", with a trailing
// separator, created if missing: SDL's preference path (organisation "") on
// Linux, the roaming application-data folder on Windows. No value when the
// system cannot provide one.
std::optional<std::string> PLAT_PrefPath();

// Where one game's settings files are kept.
struct plat_config_dir_t {
    std::string dir; // with a trailing separator; made if it was missing
    // The program's folder takes no new files (Program Files), so the
    // settings are in the per-user folder instead; an engine, which reads
    // its own folder by default, has to be told where they are.
    bool per_user = false;
    // The per-user folder was made just now: the first start that uses it.
    bool made = false;
};

// The configuration folder of a game ("doom", "heretic", "hexen", "strife"):
// on Windows the executable's folder (exe_dir) while new files can be made
// in it, as the zip and the classic layout have it, else the per-user folder
// %APPDATA%\Quillvane\<game>; elsewhere the preference folder, falling back
// to exe_dir when there is none.
plat_config_dir_t PLAT_ChooseConfigDir(const std::string &exe_dir, const char *game);

// Whether the path is absolute as the platform takes it: a drive and its
// root ("C:" and a separator) or a share (two separators) on Windows, the
// root ("/") elsewhere.
bool PLAT_IsAbsolutePath(const std::string &path);

// The last lines of the usage summary: where the files are described (the
// manual page on Linux) or, on Windows, the files and folders themselves.
const char *PLAT_HelpFilesText();
