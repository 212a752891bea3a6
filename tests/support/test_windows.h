// Helpers of the tests of the Windows branches. Windows only.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform_files.h"

namespace qv_test {

// Tests that change the machine (the registry, the user's application-data
// folder) run only under Wine, whose prefix belongs to the test run.
inline bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

#define QV_REQUIRE_WINE()                                                                          \
    if (!qv_test::RunningUnderWine()) {                                                            \
        GTEST_SKIP() << "changes the machine; runs only in the Wine prefix of a test run";         \
    }

// Sets a variable to a UTF-8 value through the wide environment; the narrow
// one would pass it through the ANSI code page.
inline void SetWideEnv(const char *name, const std::string &value) {
    std::u16string wide_name;
    std::u16string wide_value;
    ASSERT_TRUE(PLAT_Utf8ToUtf16(name, wide_name));
    ASSERT_TRUE(PLAT_Utf8ToUtf16(value.c_str(), wide_value));
    _wputenv_s(reinterpret_cast<const wchar_t *>(wide_name.c_str()),
               reinterpret_cast<const wchar_t *>(wide_value.c_str()));
}

} // namespace qv_test
#endif
