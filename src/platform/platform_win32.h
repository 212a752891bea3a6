// Windows only: the wide-text rules every Win32 call of the program shares,
// and the program's own file. Kept in one header so that the per-game
// starters, which link nothing else of the program, use the same code.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Strict UTF-8 -> UTF-16 for a Win32 call: no value when the text is not
// valid UTF-8, so that the caller says so instead of handing Windows an
// empty name. Empty text gives an empty result.
inline std::optional<std::wstring> PLAT_ToWide(std::string_view text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                            static_cast<int>(text.size()), wide.data(), length) != length) {
        return std::nullopt;
    }
    return wide;
}

// Lenient, for text only shown to the user (a message cut to fit its buffer
// may end in half a character): what is not UTF-8 shows as U+FFFD.
inline std::wstring PLAT_ToWideForDisplay(std::string_view text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// Strict UTF-16 -> UTF-8: no value for an unpaired surrogate.
inline std::optional<std::string> PLAT_FromWide(std::wstring_view text) {
    if (text.empty()) {
        return std::string();
    }
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                            static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::nullopt;
    }
    std::string utf8(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                            static_cast<int>(text.size()), utf8.data(), length, nullptr,
                            nullptr) != length) {
        return std::nullopt;
    }
    return utf8;
}

// The running program's own file, whatever was typed to start it (a name
// found on PATH has no folder in argv[0]); paths may be longer than MAX_PATH.
inline std::optional<std::wstring> PLAT_OwnModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
#endif
