// Temporary folder lookup and exclusive creation of uniquely named files.
// A fixed name in a shared folder would let another user plant a link there
// and have us write through it, so every name here is new and created with
// O_EXCL (mkstemp's guarantee) before anything is written.
#if defined(_WIN32)
#define _CRT_RAND_S // rand_s, the CRT's cryptographic generator
#endif

#include "platform/platform_tempfile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include "platform/platform_files.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Strips trailing separators so that joining adds exactly one; a bare root
// ("/") stays as it is.
std::string PLAT_TrimSeparators(std::string dir) {
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == DIR_SEPARATOR)) {
        dir.pop_back();
    }
    return dir;
}

#if defined(_WIN32)
constexpr int kCreateAttempts = 100;
constexpr char kNameChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomLength = 6;

// Each draw is reduced modulo 36, since sizeof counts the string's terminator and the minus one
// drops it: a value of 61 gives index 25, 'z'. Six characters make about 2.2 billion names.
std::string PLAT_RandomPart() {
    std::string part;
    for (int i = 0; i < kRandomLength; ++i) {
        unsigned int value = 0;
        rand_s(&value);
        part += kNameChars[value % (sizeof(kNameChars) - 1)];
    }
    return part;
}
#endif

} // namespace

std::string PLAT_GetTempDir() {
#if defined(_WIN32)
    // Read as UTF-16, because the narrow getenv would lose characters outside the user's code
    // page.
    const wchar_t *value = _wgetenv(L"TEMP");
    if (value == nullptr || *value == L'\0') {
        return ".";
    }
    std::string utf8;
    if (!PLAT_Utf16ToUtf8(reinterpret_cast<const char16_t *>(value), utf8)) {
        return ".";
    }
    return PLAT_TrimSeparators(utf8);
#else
    const char *value = std::getenv("TMPDIR");
    if (value == nullptr || *value == '\0') {
        return "/tmp";
    }
    return PLAT_TrimSeparators(value);
#endif
}

bool PLAT_CreateTempFile(const std::string &dir, const char *prefix, const char *suffix,
                         bool keep_open, plat_temp_file_t &out) {
    const std::string base = PLAT_TrimSeparators(dir) + DIR_SEPARATOR_S + prefix;
#if defined(_WIN32)
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string path = base + PLAT_RandomPart() + suffix;
        std::u16string wide;
        if (!PLAT_Utf8ToUtf16(path.c_str(), wide)) {
            errno = EINVAL;
            return false;
        }
        int fd = -1;
        // _O_EXCL with _O_CREAT makes an existing name fail with EEXIST instead of being opened;
        // _O_NOINHERIT keeps the descriptor out of child processes.
        errno_t err = _wsopen_s(&fd, reinterpret_cast<const wchar_t *>(wide.c_str()),
                                _O_CREAT | _O_EXCL | _O_WRONLY | _O_TEXT | _O_NOINHERIT, _SH_DENYNO,
                                _S_IREAD | _S_IWRITE);
        // Only a name collision is worth another draw; other errors, such as a missing folder, end
        // the search at once.
        if (err == EEXIST) {
            continue;
        }
        if (err != 0) {
            errno = err;
            return false;
        }
        FILE *stream = nullptr;
        if (keep_open) {
            // On success the stream owns the descriptor, so the caller's fclose closes both. On
            // failure the descriptor is still ours, and the new file is removed too.
            stream = _wfdopen(fd, L"w");
            if (stream == nullptr) {
                _close(fd);
                _wremove(reinterpret_cast<const wchar_t *>(wide.c_str()));
                return false;
            }
        } else {
            _close(fd);
        }
        out.path = path;
        out.stream = stream;
        return true;
    }
    errno = EEXIST;
    return false;
#else
    const std::string suffix_text = suffix;
    std::string pattern = base + "XXXXXX" + suffix_text;
    // mkostemps writes the chosen characters over the X's, so it needs a writable, terminated
    // buffer. The suffix length tells it where the X's end: 4 for "quillvanXXXXXX.rsp".
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemps(name.data(), static_cast<int>(suffix_text.size()), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    FILE *stream = nullptr;
    if (keep_open) {
        stream = fdopen(fd, "w");
        if (stream == nullptr) {
            // close and unlink may overwrite errno, and the caller is promised the reason fdopen
            // failed.
            int saved = errno;
            close(fd);
            unlink(name.data());
            errno = saved;
            return false;
        }
    } else {
        // The empty file stays on disk and so keeps the name taken; deleting it is left to the
        // caller.
        close(fd);
    }
    // The buffer now holds the final name. The out parameter is written only on success, so a
    // failed call leaves it untouched.
    out.path = name.data();
    out.stream = stream;
    return true;
#endif
}
