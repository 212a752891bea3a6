// What the tests expect where Linux and Windows differ by design: the exit
// status of a fatal error, the line ending of text files, the separator the
// program puts into the paths it builds; and how a regular expression names
// a digit, since GoogleTest reads POSIX expressions on Linux and its own
// small syntax on Windows (no brackets there, no \d here).
#pragma once

#include <string>

namespace qv_test {

#if defined(_WIN32)
// exit(-1) is the process's exit code as it is.
inline constexpr int kFatalExitCode = -1;
inline constexpr const char *kLineEnd = "\r\n";
inline constexpr char kDirSeparator = '\\';
inline constexpr const char *kDigitRe = "\\d";
// Where the program takes its temporary folder from.
inline constexpr const char *kTempDirVariable = "TEMP";
#else
// The shell's view of exit(-1): the low eight bits.
inline constexpr int kFatalExitCode = 255;
inline constexpr const char *kLineEnd = "\n";
inline constexpr char kDirSeparator = '/';
inline constexpr const char *kDigitRe = "[0-9]";
inline constexpr const char *kTempDirVariable = "TMPDIR";
#endif

// text with every "\n" written as the platform's text-mode line ending.
inline std::string WithLineEnds(const std::string &text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') {
            result += kLineEnd;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace qv_test
