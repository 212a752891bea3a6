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

// The configuration folder, with a trailing separator: on Windows the
// executable's folder (exe_dir); elsewhere the preference folder, falling back
// to exe_dir when there is none.
std::string PLAT_ConfigDir(const std::string &exe_dir);

// Whether the path is absolute as the platform takes it: a drive and its
// root ("C:" and a separator) or a share (two separators) on Windows, the
// root ("/") elsewhere.
bool PLAT_IsAbsolutePath(const std::string &path);

// The last lines of the usage summary: where the files are described (the
// manual page on Linux) or, on Windows, the files and folders themselves.
const char *PLAT_HelpFilesText();
