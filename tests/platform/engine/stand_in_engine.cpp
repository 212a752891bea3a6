// A stand-in game engine for the process tests on Windows: writes the
// arguments it received (as the C runtime splits its command line), each as
// UTF-8 followed by a NUL, to the file QV_ENGINE_OUT names, and exits with
// the status QV_ENGINE_STATUS holds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t **argv) {
    const wchar_t *out_path = _wgetenv(L"QV_ENGINE_OUT");
    if (out_path == nullptr) {
        return 100;
    }
    FILE *out = _wfopen(out_path, L"wb");
    if (out == nullptr) {
        return 101;
    }
    for (int i = 1; i < argc; ++i) {
        int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<size_t>(length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text.data(), length, nullptr, nullptr);
        std::fwrite(text.data(), 1, text.size(), out); // the NUL included
    }
    std::fclose(out);
    const wchar_t *status = _wgetenv(L"QV_ENGINE_STATUS");
    return status != nullptr ? _wtoi(status) : 0;
}
