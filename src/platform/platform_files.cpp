// File-system calls and text encoding for Linux (C library, own UTF codec)
// and Windows (wide-character runtime calls, Win32 conversions).
#include "platform/platform_files.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <random>
#include <system_error>
#include <type_traits>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <wchar.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
extern char **environ;
#endif

namespace {

// Enough attempts that a clash with other writers in the folder is never the
// reason a save fails, few enough that a folder we may not write to fails fast.
constexpr int kTempNameAttempts = 64;

#if !defined(_WIN32)
constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Decodes one UTF-8 sequence at s; returns its length, 0 if it is invalid.
int DecodeUtf8(const unsigned char *s, char32_t &out) {
    unsigned char b0 = s[0];
    int len;
    char32_t c;
    char32_t min;
    if (b0 < 0x80) {
        out = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        c = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        c = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < len; ++i) {
        // A terminating NUL is not a continuation byte, so a cut-off
        // sequence stops here without reading past the string.
        if ((s[i] & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (s[i] & 0x3F);
    }
    if (c < min || c > kMaxCodePoint || IsSurrogate(c)) {
        return 0;
    }
    out = c;
    return len;
}

bool EqualsIgnoringCase(const char *a, const char *b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') {
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        if (ca != cb) {
            return false;
        }
    }
    return true;
}
#endif

// A temporary file beside a target is named after it: the target's name, a
// dot, this many random letters and digits, ".tmp".
constexpr int kTempRandomChars = 8;
constexpr char kTempNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

plat_path_t RandomSuffix(std::mt19937 &rng) {
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(kTempNameChars)) - 2);
    plat_path_t suffix = PLAT_TEXT(".");
    for (int i = 0; i < kTempRandomChars; ++i) {
        suffix += static_cast<plat_char_t>(kTempNameChars[pick(rng)]);
    }
    suffix += PLAT_TEXT(".tmp");
    return suffix;
}

// Whether `name` is `base` followed by a suffix RandomSuffix makes.
bool IsTempNameFor(const plat_path_t &name, const plat_path_t &base) {
    const plat_path_t end = PLAT_TEXT(".tmp");
    if (name.size() != base.size() + 1 + kTempRandomChars + end.size() ||
        name.compare(0, base.size(), base) != 0 || name[base.size()] != PLAT_TEXT('.') ||
        name.compare(name.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    for (size_t i = base.size() + 1; i < base.size() + 1 + kTempRandomChars; ++i) {
        const auto c =
            static_cast<unsigned>(static_cast<std::make_unsigned_t<plat_char_t>>(name[i]));
        if (c == 0 || c > 127 || std::strchr(kTempNameChars, static_cast<int>(c)) == nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace

bool PLAT_Utf8ToUtf16(const char *text, std::u16string &out) {
    if (text == nullptr) {
        return false;
    }
#if defined(_WIN32)
    int len = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (len == 0) {
        return false;
    }
    std::u16string result(static_cast<size_t>(len), u'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1,
                            reinterpret_cast<wchar_t *>(result.data()), len) == 0) {
        return false;
    }
    result.pop_back(); // the terminator the call counted
    out = std::move(result);
    return true;
#else
    std::u16string result;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    while (*s != 0) {
        char32_t c;
        int len = DecodeUtf8(s, c);
        if (len == 0) {
            return false;
        }
        s += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (c >> 10));
            result += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            result += static_cast<char16_t>(c);
        }
    }
    out = std::move(result);
    return true;
#endif
}

bool PLAT_Utf16ToUtf8(const char16_t *text, std::string &out) {
    if (text == nullptr) {
        return false;
    }
#if defined(_WIN32)
    const wchar_t *wide = reinterpret_cast<const wchar_t *>(text);
    int len =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (len == 0) {
        return false;
    }
    std::string result(static_cast<size_t>(len), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, result.data(), len, nullptr,
                            nullptr) == 0) {
        return false;
    }
    result.pop_back();
    out = std::move(result);
    return true;
#else
    std::string result;
    for (const char16_t *p = text; *p != 0; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF) {
            char16_t low = p[1];
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else if (c < 0x800) {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (c >> 18));
            result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out = std::move(result);
    return true;
#endif
}

bool PLAT_ToNativePath(const char *utf8, plat_path_t &out) {
    if (utf8 == nullptr) {
        return false;
    }
#if defined(_WIN32)
    std::u16string wide;
    if (!PLAT_Utf8ToUtf16(utf8, wide)) {
        return false;
    }
    out.assign(reinterpret_cast<const wchar_t *>(wide.c_str()), wide.size());
#else
    out = utf8;
#endif
    return true;
}

bool PLAT_FromNativePath(const plat_char_t *native, std::string &out) {
    if (native == nullptr) {
        return false;
    }
#if defined(_WIN32)
    return PLAT_Utf16ToUtf8(reinterpret_cast<const char16_t *>(native), out);
#else
    out = native;
    return true;
#endif
}

FILE *PLAT_OpenFile(const plat_char_t *path, const plat_char_t *mode) {
#if defined(_WIN32)
    // The Windows runtime already refuses a directory (EACCES); report it the
    // way the rest of the program expects.
    FILE *stream = _wfopen(path, mode);
    if (stream == nullptr) {
        int saved = errno;
        DWORD attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            saved = EISDIR;
        }
        errno = saved;
    }
    return stream;
#else
    FILE *stream = std::fopen(path, mode);
    if (stream == nullptr) {
        return nullptr;
    }
    // glibc opens a directory for reading; a directory is not a file here.
    struct stat st;
    if (fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
#endif
}

namespace {

FILE *OpenRegularFile(const plat_char_t *path, plat_file_status_t &status, bool unbuffered) {
    status = plat_file_status_t{};
#if defined(_WIN32)
    struct _stat64 st;
    if (_wstat64(path, &st) != 0) {
        return nullptr;
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        errno = (st.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
        return nullptr;
    }
    FILE *stream = _wfopen(path, L"rb");
    if (stream != nullptr) {
        status.size = st.st_size;
        if (unbuffered) {
            std::setvbuf(stream, nullptr, _IONBF, 0);
        }
    }
    return stream;
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    // The one status query: kind, size and identity all come from it.
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    status.has_identity = true;
    status.device = static_cast<unsigned long long>(st.st_dev);
    status.inode = static_cast<unsigned long long>(st.st_ino);
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // Reads of a regular file never block; the flag only mattered for open.
    // The file was opened with no other status flag, so none is lost.
    if (fcntl(fd, F_SETFL, 0) != 0) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return nullptr;
    }
    FILE *stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return nullptr;
    }
    if (unbuffered) {
        // Stdio would ask for the status again to size its buffer.
        std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    status.size = static_cast<long long>(st.st_size);
    return stream;
#endif
}

} // namespace

FILE *PLAT_OpenRegularFile(const plat_char_t *path, plat_file_status_t &status) {
    return OpenRegularFile(path, status, true);
}

FILE *PLAT_OpenRegularFile(const plat_char_t *path) {
    plat_file_status_t status;
    return OpenRegularFile(path, status, false);
}

int PLAT_RemoveFile(const plat_char_t *path) {
#if defined(_WIN32)
    return _wremove(path);
#else
    return std::remove(path);
#endif
}

int PLAT_MakeDirectory(const plat_char_t *path) {
#if defined(_WIN32)
    return _wmkdir(path);
#else
    return mkdir(path, 0777);
#endif
}

int PLAT_MakeDirectories(const plat_char_t *path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (!ec && std::filesystem::is_directory(path, ec)) {
        return 0;
    }
    errno = ec ? ec.default_error_condition().value() : ENOTDIR;
    return -1;
}

const plat_char_t *PLAT_GetEnv(const plat_char_t *name) {
#if defined(_WIN32)
    return _wgetenv(name);
#else
    const char *value = std::getenv(name);
    if (value != nullptr) {
        return value;
    }
    // The variables keep their Windows names (TEMP, DOOMWADDIR) whatever case
    // the caller asks in.
    size_t len = std::strlen(name);
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (EqualsIgnoringCase(*entry, name, len) && (*entry)[len] == '=') {
            return *entry + len + 1;
        }
    }
    return nullptr;
#endif
}

bool PLAT_ResolveWriteTarget(const plat_char_t *path, plat_path_t &target) {
#if defined(_WIN32)
    target = path;
    return true;
#else
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) {
        target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr) {
        target = resolved;
        return true;
    }
    // A dangling link: follow it by hand to the name that does not exist.
    constexpr int kMaxLinkHops = 40;
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        if (lstat(current.c_str(), &st) != 0) {
            const size_t slash = current.find_last_of('/');
            const std::string folder =
                slash == std::string::npos ? "." : (slash == 0 ? "/" : current.substr(0, slash));
            struct stat folder_st;
            if (errno == ENOENT && stat(folder.c_str(), &folder_st) == 0 &&
                S_ISDIR(folder_st.st_mode)) {
                target = current;
                return true;
            }
            target = current;
            errno = ENOENT;
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            // Resolvable after all (it changed under us), or not a folder on
            // the way: let the write itself report it.
            target = current;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), link, sizeof(link) - 1);
        if (length < 0) {
            target = current;
            return false;
        }
        link[length] = '\0';
        if (link[0] == '/') {
            current = link;
        } else {
            const size_t slash = current.find_last_of('/');
            current =
                (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
    }
    target = current;
    errno = ELOOP;
    return false;
#endif
}

bool PLAT_IsSymbolicLink(const plat_char_t *path) {
#if defined(_WIN32)
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
#endif
}

bool PLAT_IsWriteProtected(const plat_char_t *path) {
#if defined(_WIN32)
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
#else
    struct stat st;
    return stat(path, &st) == 0 && (st.st_mode & S_IWUSR) == 0;
#endif
}

FILE *PLAT_CreateTempFileBeside(const plat_char_t *target, plat_path_t &tmp_path) {
    std::random_device seed;
    std::mt19937 rng(seed());
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        plat_path_t candidate = plat_path_t(target) + RandomSuffix(rng);
#if defined(_WIN32)
        int fd = -1;
        if (_wsopen_s(&fd, candidate.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                      _SH_DENYRW, _S_IREAD | _S_IWRITE) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return nullptr;
        }
        FILE *stream = _fdopen(fd, "wb");
        if (stream == nullptr) {
            _close(fd);
            _wremove(candidate.c_str());
            return nullptr;
        }
#else
        int fd =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return nullptr;
        }
        struct stat st;
        if (stat(target, &st) == 0 && S_ISREG(st.st_mode)) {
            // Keep the permissions the user gave the file being replaced.
            // Not fatal when it fails: the contents are still right.
            (void)fchmod(fd, st.st_mode & 07777);
        }
        FILE *stream = fdopen(fd, "wb");
        if (stream == nullptr) {
            int saved = errno;
            close(fd);
            unlink(candidate.c_str());
            errno = saved;
            return nullptr;
        }
#endif
        tmp_path = std::move(candidate);
        return stream;
    }
    errno = EEXIST;
    return nullptr;
}

void PLAT_RemoveStaleTempFiles(const plat_char_t *target, int min_age_seconds) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target_path(target);
    const plat_path_t base = target_path.filename().native();
    if (base.empty()) {
        return;
    }
    fs::path folder = target_path.parent_path();
    if (folder.empty()) {
        folder = PLAT_TEXT(".");
    }
    const auto oldest = fs::file_time_type::clock::now() - std::chrono::seconds(min_age_seconds);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path &path = it->path();
        if (!IsTempNameFor(path.filename().native(), base)) {
            continue;
        }
        std::error_code entry_ec;
        // Only a plain file: a link or a folder of that name is not ours.
        if (!it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) {
            continue;
        }
        const auto changed = it->last_write_time(entry_ec);
        if (!entry_ec && changed < oldest) {
            fs::remove(path, entry_ec);
        }
    }
}

FILE *PLAT_OpenForRewrite(const plat_char_t *path) {
    plat_file_status_t status;
    FILE *probe = PLAT_OpenRegularFile(path, status);
    if (probe == nullptr) {
        return nullptr;
    }
    std::fclose(probe);
    FILE *stream = PLAT_OpenFile(path, PLAT_TEXT("r+b"));
    if (stream != nullptr) {
        std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    return stream;
}

bool PLAT_TruncateFile(FILE *stream, long long length) {
    if (std::fflush(stream) != 0) {
        return false;
    }
#if defined(_WIN32)
    const errno_t error = _chsize_s(_fileno(stream), length);
    if (error != 0) {
        errno = error;
        return false;
    }
    return true;
#else
    return ftruncate(fileno(stream), static_cast<off_t>(length)) == 0;
#endif
}

bool PLAT_SyncAndClose(FILE *stream) {
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
#if defined(_WIN32)
    ok = ok && _commit(_fileno(stream)) == 0;
#else
    ok = ok && fsync(fileno(stream)) == 0;
#endif
    int saved = errno;
    if (std::fclose(stream) != 0) {
        ok = false;
    } else if (!ok) {
        errno = saved;
    }
    return ok;
}

int PLAT_ReplaceFile(const plat_char_t *from, const plat_char_t *to) {
#if defined(_WIN32)
    if (!MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        errno = EACCES;
        return -1;
    }
    return 0;
#else
    if (std::rename(from, to) != 0) {
        return -1;
    }
    // Make the new directory entry itself durable; a failure here does not
    // undo the rename, so it is not reported.
    std::string dir(to);
    size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
    return 0;
#endif
}

namespace {

// Two resolved paths name one place: byte for byte on Linux, ignoring case
// on Windows, whose file names do.
bool PLAT_SamePathText(const std::filesystem::path &a, const std::filesystem::path &b) {
#if defined(_WIN32)
    std::wstring x = a.native();
    std::wstring y = b.native();
    for (std::wstring *text : {&x, &y}) {
        for (wchar_t &c : *text) {
            c = static_cast<wchar_t>(std::towlower(c));
        }
    }
    return x == y;
#else
    return a == b;
#endif
}

} // namespace

bool PLAT_SameFile(const plat_char_t *a, const plat_char_t *b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute_a = fs::absolute(a, ec);
    if (ec) {
        return false;
    }
    const fs::path absolute_b = fs::absolute(b, ec);
    if (ec) {
        return false;
    }
    // One name given twice, even for a file that cannot be looked at (a
    // link loop). Not normalised: ".." after a linked folder leads elsewhere.
    if (PLAT_SamePathText(absolute_a, absolute_b)) {
        return true;
    }
    // Device and inode (file index on Windows): also catches hard links.
    if (fs::exists(absolute_a, ec) && fs::exists(absolute_b, ec)) {
        bool same = fs::equivalent(absolute_a, absolute_b, ec);
        if (!ec) {
            return same;
        }
    }
    const fs::path resolved_a = fs::weakly_canonical(absolute_a, ec);
    if (ec) {
        return false;
    }
    const fs::path resolved_b = fs::weakly_canonical(absolute_b, ec);
    if (ec) {
        return false;
    }
    return PLAT_SamePathText(resolved_a, resolved_b);
}
