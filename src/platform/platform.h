// What differs between Linux and Windows, behind one narrow interface.
// Each concern lives in its own module (platform_*.h); this header names
// the rules about names and paths that every caller needs.
#pragma once


#if defined(_WIN32)
#define DIR_SEPARATOR '\\'
#define DIR_SEPARATOR_S "\\"
#define PATH_SEPARATOR ';'
// The suffix a program's file carries.
inline constexpr const char *PLAT_EXE_SUFFIX = ".exe";
// Whether two file names that differ only in letter case name one file.
inline constexpr bool PLAT_FILE_NAMES_IGNORE_CASE = true;
#else
#define DIR_SEPARATOR '/'
#define DIR_SEPARATOR_S "/"
#define PATH_SEPARATOR ':'
inline constexpr const char *PLAT_EXE_SUFFIX = "";
inline constexpr bool PLAT_FILE_NAMES_IGNORE_CASE = false;
#endif

// Whether c separates folders in a path: "/" everywhere, "\" too on Windows.
inline bool PLAT_IsPathSeparator(char c) {
#if defined(_WIN32)
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}
