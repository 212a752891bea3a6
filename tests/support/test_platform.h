// What the tests expect where Linux and Windows differ by design: the exit
// status of a fatal error, the line ending of text files, the separator the
// program puts into the paths it builds; and how a regular expression names
// a digit, since GoogleTest reads POSIX expressions on Linux and its own
// small syntax on Windows (no brackets there, no \d here).
#pragma once

#include <gmock/gmock.h>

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
inline constexpr const char *kExeSuffix = ".exe";
// The start of an absolute path ("C:/home/me" is one on Windows, not "/home/me").
inline constexpr const char *kAbsoluteRoot = "C:/";
#else
// The shell's view of exit(-1): the low eight bits.
inline constexpr int kFatalExitCode = 255;
inline constexpr const char *kLineEnd = "\n";
inline constexpr char kDirSeparator = '/';
inline constexpr const char *kDigitRe = "[0-9]";
inline constexpr const char *kTempDirVariable = "TMPDIR";
inline constexpr const char *kExeSuffix = "";
inline constexpr const char *kAbsoluteRoot = "/";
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

// Whether text fits pattern, where each '?' stands for one ASCII letter or
// digit (the random part of a temporary name) and every other character for
// itself: paths hold characters that each regular-expression syntax reads
// differently.
inline bool FitsNamePattern(const std::string &text, const std::string &pattern) {
    if (text.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (pattern[i] == '?' ? !alnum : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

MATCHER_P(FitsNamePatternOf, pattern,
          "fits \"" + std::string(pattern) + "\" ('?': one letter or digit)") {
    return FitsNamePattern(arg, pattern);
}

} // namespace qv_test
