// File, path, encoding and string utilities used by every subsystem.
#include "base/m_misc.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <new>

#include "base/i_system.h"
#include "platform/platform_files.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Runs one of the platform's UTF-8/UTF-16 converters; running out of memory
// is fatal, a text that cannot be converted sets errno and says so.
template <typename Out, typename In>
std::optional<Out> ConvertEncoding(bool (*convert)(const In *, Out &), const In *text,
                                   const char *allocation_failure, const char *conversion_failure) {
    Out result;
    bool ok;
    try {
        ok = convert(text, result);
    } catch (const std::bad_alloc &) {
        I_Error("%s", allocation_failure);
    }
    if (!ok) {
        errno = EINVAL;
        I_PrintMessage("%s", conversion_failure);
        return std::nullopt;
    }
    return result;
}

// A UTF-8 path in the form the platform's file calls take. On Linux the bytes
// are used as they are; on Windows they become UTF-16.
bool ToNativePath(const char *path, plat_path_t &out) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    std::optional<plat_path_t> native = ConvertEncoding(
        PLAT_ToNativePath, path, "ConvertMultiByteToWide: Failed to allocate new string.",
        "ConvertMultiByteToWide: Failed to convert path to wide encoding.\n");
    if (!native) {
        return false;
    }
    out = std::move(*native);
    return true;
}

// A native path or name back in UTF-8, as the rest of the program speaks.
std::optional<std::string> FromNativePath(const plat_char_t *native) {
    return ConvertEncoding(
        PLAT_FromNativePath, native, "ConvertWideToMultiByte: Failed to allocate new string.",
        "ConvertWideToMultiByte: Failed to convert path to multibyte encoding.\n");
}

struct env_entry_t {
    std::optional<std::string> value; // no value: the variable is unset
    std::string name;
};

// A deque keeps every cached value at its address, so the pointers handed
// out stay valid while the cache grows.
std::deque<env_entry_t> env_cache;

} // namespace

std::optional<std::u16string> ConvertMultiByteToWide(const char *text) {
    return ConvertEncoding(PLAT_Utf8ToUtf16, text,
                           "ConvertMultiByteToWide: Failed to allocate new string.",
                           "ConvertMultiByteToWide: Failed to convert path to wide encoding.\n");
}

std::optional<std::string> ConvertWideToMultiByte(const char16_t *text) {
    return ConvertEncoding(
        PLAT_Utf16ToUtf8, text, "ConvertWideToMultiByte: Failed to allocate new string.",
        "ConvertWideToMultiByte: Failed to convert path to multibyte encoding.\n");
}

FILE *M_OpenFile(const char *path, const char *mode) {
    plat_path_t native_path;
    plat_path_t native_mode;
    if (!ToNativePath(path, native_path) || !ToNativePath(mode, native_mode)) {
        return nullptr;
    }
    return PLAT_OpenFile(native_path.c_str(), native_mode.c_str());
}

FILE *M_OpenRegularFile(const char *path) {
    plat_path_t native_path;
    if (!ToNativePath(path, native_path)) {
        return nullptr;
    }
    return PLAT_OpenRegularFile(native_path.c_str());
}

FILE *M_OpenRegularFile(const char *path, plat_file_status_t &status) {
    status = plat_file_status_t{};
    plat_path_t native_path;
    if (!ToNativePath(path, native_path)) {
        return nullptr;
    }
    return PLAT_OpenRegularFile(native_path.c_str(), status);
}

int M_RemoveFile(const char *path) {
    plat_path_t native;
    if (!ToNativePath(path, native)) {
        // A path that cannot be named was not removed; say so.
        return -1;
    }
    return PLAT_RemoveFile(native.c_str());
}

void M_CreateDirectory(const char *path) {
    plat_path_t native;
    if (ToNativePath(path, native)) {
        // An existing folder is what the caller wants; other failures show
        // up when the folder is used.
        (void)PLAT_MakeDirectory(native.c_str());
    }
}

bool M_CreateDirectories(const char *path) {
    plat_path_t native;
    return ToNativePath(path, native) && PLAT_MakeDirectories(native.c_str()) == 0;
}

bool M_PathExists(const char *path) {
    // A path the system cannot be given names nothing; its EINVAL must not
    // pass for that of a FIFO or device below.
    plat_path_t native;
    if (!ToNativePath(path, native)) {
        return false;
    }
    // Opened without blocking: a FIFO among the IWADs would otherwise stall
    // the search until something writes to it. It still exists.
    FILE *stream = PLAT_OpenRegularFile(native.c_str());
    if (stream != nullptr) {
        std::fclose(stream);
        return true;
    }
    return errno == EISDIR || errno == EINVAL;
}

bool M_SameFile(const char *a, const char *b) {
    plat_path_t native_a;
    plat_path_t native_b;
    return ToNativePath(a, native_a) && ToNativePath(b, native_b) &&
           PLAT_SameFile(native_a.c_str(), native_b.c_str());
}

std::optional<std::string> M_FindFileAnyCase(const char *path) {
    std::string candidate = M_DuplicateString(path);

    auto exists = [&candidate]() { return M_PathExists(candidate.c_str()); };

    if (exists()) {
        return candidate;
    }

    const size_t name_start =
        static_cast<size_t>(M_FileNamePart(candidate.c_str()) - candidate.c_str());

    for (size_t i = name_start; i < candidate.size(); ++i) {
        candidate[i] = ToLowerAscii(candidate[i]);
    }
    if (exists()) {
        return candidate;
    }

    for (size_t i = name_start; i < candidate.size(); ++i) {
        candidate[i] = ToUpperAscii(candidate[i]);
    }
    if (exists()) {
        return candidate;
    }

    // Upper-case name, lower-case extension.
    size_t dot = candidate.find_last_of('.');
    if (dot != std::string::npos && dot > name_start) {
        for (size_t i = dot + 1; i < candidate.size(); ++i) {
            candidate[i] = ToLowerAscii(candidate[i]);
        }
        if (exists()) {
            return candidate;
        }
    }

    // Only the first letter upper-case.
    if (candidate.size() - name_start > 1) {
        for (size_t i = name_start + 1; i < candidate.size(); ++i) {
            candidate[i] = ToLowerAscii(candidate[i]);
        }
        if (exists()) {
            return candidate;
        }
    }

    return std::nullopt;
}

long M_FileSize(FILE *stream) {
    long saved = std::ftell(stream);
    if (saved < 0) {
        return -1;
    }
    if (std::fseek(stream, 0, SEEK_END) != 0) {
        return -1;
    }
    long length = std::ftell(stream);
    std::fseek(stream, saved, SEEK_SET);
    return length;
}

std::optional<std::string> M_ReadStreamBounded(FILE *stream, size_t limit,
                                               m_read_failure_t *failure) {
    m_read_failure_t ignored;
    failure = failure != nullptr ? failure : &ignored;
    *failure = m_read_failure_t{};
    limit = std::min(limit, SIZE_MAX - 1); // room for the byte past it
    std::string text;
    char chunk[16 * 1024];
    errno = 0;
    try {
        // One byte past the limit tells a file of exactly `limit` bytes from
        // a longer one.
        while (text.size() <= limit) {
            const size_t want = std::min(sizeof(chunk), limit + 1 - text.size());
            const size_t got = std::fread(chunk, 1, want, stream);
            text.append(chunk, got);
            if (got < want) {
                break;
            }
        }
    } catch (const std::bad_alloc &) {
        failure->error = ENOMEM;
    }
    if (failure->error == 0 && std::ferror(stream) != 0) {
        failure->error = errno != 0 ? errno : EIO;
    }
    if (failure->error == 0 && text.size() > limit) {
        failure->too_long = true;
    }
    if (failure->error != 0 || failure->too_long) {
        errno = failure->error != 0 ? failure->error : EFBIG;
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> M_ReadFileBounded(const char *path, size_t limit,
                                             m_read_failure_t *failure) {
    m_read_failure_t ignored;
    failure = failure != nullptr ? failure : &ignored;
    *failure = m_read_failure_t{};
    errno = 0;
    FILE *stream = M_OpenRegularFile(path);
    if (stream == nullptr) {
        failure->error = errno != 0 ? errno : EINVAL;
        errno = failure->error;
        return std::nullopt;
    }
    std::optional<std::string> text = M_ReadStreamBounded(stream, limit, failure);
    const int saved = errno;
    std::fclose(stream);
    errno = saved;
    return text;
}

namespace {

// A leftover of our own naming, older than this, is from a save that was
// killed; a younger one may belong to a save still running in another setup.
constexpr int kStaleTempFileSeconds = 60;

// Where a save writes and its leftovers: the path as given, the file a
// symbolic link leads to. False when the path cannot be taken or the file
// is write-protected (errno set; `read_only` for the latter).
bool PrepareSave(const char *path, plat_path_t &target, bool *read_only = nullptr) {
    plat_path_t native;
    if (!ToNativePath(path, native) || !PLAT_ResolveWriteTarget(native.c_str(), target)) {
        return false;
    }
    if (PLAT_IsWriteProtected(target.c_str())) {
        if (read_only != nullptr) {
            *read_only = true;
        }
        errno = EACCES;
        return false;
    }
    PLAT_RemoveStaleTempFiles(target.c_str(), kStaleTempFileSeconds);
    return true;
}

// Fills the temporary file and puts it in the target's place; the target is
// untouched on every failure (errno set).
bool ReplaceWith(FILE *stream, const plat_path_t &tmp_path, const plat_path_t &target,
                 const std::function<bool(FILE *)> &write) {
    bool ok = write(stream);
    int saved = errno;
    // Closed in every case, so the temporary can be removed on failure.
    if (!PLAT_SyncAndClose(stream)) {
        saved = errno;
        ok = false;
    }
    if (ok && PLAT_ReplaceFile(tmp_path.c_str(), target.c_str()) != 0) {
        saved = errno;
        ok = false;
    }
    if (!ok) {
        PLAT_RemoveFile(tmp_path.c_str());
        errno = saved;
    }
    return ok;
}

std::string FolderOf(const plat_path_t &target) {
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (folder.empty()) {
        folder = PLAT_TEXT(".");
    }
    std::optional<std::string> text = FromNativePath(folder.native().c_str());
    return text ? *text : std::string();
}

} // namespace

bool M_WriteFileAtomically(const char *path, const std::function<bool(FILE *)> &write) {
    plat_path_t target;
    if (!PrepareSave(path, target)) {
        return false;
    }
    plat_path_t tmp_path;
    FILE *stream = PLAT_CreateTempFileBeside(target.c_str(), tmp_path);
    if (stream == nullptr) {
        return false;
    }
    return ReplaceWith(stream, tmp_path, target, write);
}

bool M_IsSymbolicLink(const char *path) {
    plat_path_t native;
    return ToNativePath(path, native) && PLAT_IsSymbolicLink(native.c_str());
}

bool M_IsWriteProtected(const char *path) {
    plat_path_t native;
    return ToNativePath(path, native) && PLAT_IsWriteProtected(native.c_str());
}

bool M_SaveFile(const char *path, const void *data, size_t length, m_save_failure_t *failure) {
    m_save_failure_t ignored;
    failure = failure != nullptr ? failure : &ignored;
    *failure = m_save_failure_t{};
    const auto write_all = [data, length](FILE *stream) {
        return length == 0 || std::fwrite(data, 1, length, stream) == length;
    };
    plat_path_t target;
    if (!PrepareSave(path, target, &failure->read_only)) {
        failure->error = errno;
        return false;
    }
    plat_path_t tmp_path;
    if (FILE *stream = PLAT_CreateTempFileBeside(target.c_str(), tmp_path)) {
        if (!ReplaceWith(stream, tmp_path, target, write_all)) {
            failure->error = errno;
            return false;
        }
        return true;
    }
    // No new file in the folder (one the user may not write to), but the
    // file itself may be writable: then it is written over in place. Not
    // all or nothing as a replacement is, so the whole text goes out in one
    // write and reaches the disk before the call returns.
    const int folder_error = errno;
    // Only when the folder refuses: a full disk is no reason to give up the
    // old file's safety, as a rewrite that runs out of room is half a file.
    const bool refused = folder_error == EACCES || folder_error == EPERM || folder_error == EROFS;
    FILE *stream = refused ? PLAT_OpenForRewrite(target.c_str()) : nullptr;
    if (stream == nullptr) {
        failure->error = folder_error;
        // The folder is what to mend when it refused or is missing.
        if (refused || folder_error == ENOENT) {
            failure->folder = FolderOf(target);
        }
        errno = folder_error;
        return false;
    }
    bool ok = write_all(stream) && PLAT_TruncateFile(stream, static_cast<long long>(length));
    int saved = errno;
    if (!PLAT_SyncAndClose(stream)) {
        saved = errno;
        ok = false;
    }
    if (!ok) {
        failure->error = saved;
        errno = saved;
    }
    return ok;
}

const char *M_EnvLookup(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const env_entry_t &entry : env_cache) {
        if (M_StringCaseEqual(entry.name, name)) {
            return entry.value ? entry.value->c_str() : nullptr;
        }
    }

    plat_path_t native;
    if (!ToNativePath(name, native)) {
        return nullptr;
    }
    std::optional<std::string> value;
    if (const plat_char_t *found = PLAT_GetEnv(native.c_str()); found != nullptr) {
        value = FromNativePath(found);
    }

    try {
        env_cache.push_back({std::move(value), std::string(name)});
    } catch (const std::bad_alloc &) {
        I_Error("Failed to duplicate string (length %zu)\n", std::strlen(name));
    }
    const env_entry_t &entry = env_cache.back();
    return entry.value ? entry.value->c_str() : nullptr;
}

std::string M_ParentDir(std::string_view path) {
    size_t sep = path.find_last_of("/\\");
    if (sep == std::string_view::npos) {
        return ".";
    }
    return std::string(path.substr(0, sep));
}

const char *M_FileNamePart(const char *path) {
    const char *name = path;
    for (const char *p = path; *p != '\0'; ++p) {
        if (IsSeparator(*p)) {
            name = p + 1;
        }
    }
    return name;
}

std::string M_DuplicateString(const char *text) {
    if (text == nullptr) {
        return std::string();
    }
    try {
        return std::string(text);
    } catch (const std::bad_alloc &) {
        I_Error("Failed to duplicate string (length %zu)\n", std::strlen(text));
    }
}

std::string M_StringJoin(std::initializer_list<std::string_view> parts) {
    try {
        size_t total = 0;
        for (std::string_view part : parts) {
            total += part.size();
        }
        std::string result;
        result.reserve(total);
        for (std::string_view part : parts) {
            result += part;
        }
        return result;
    } catch (const std::bad_alloc &) {
        I_Error("M_StringJoin: Failed to allocate new string.");
    }
}

std::string M_StringReplace(std::string_view text, std::string_view pattern,
                            std::string_view replacement) {
    try {
        // An empty pattern occurs nowhere; replacing it would never end.
        if (pattern.empty()) {
            return std::string(text);
        }
        size_t count = 0;
        for (size_t at = text.find(pattern); at != std::string_view::npos;
             at = text.find(pattern, at + pattern.size())) {
            ++count;
        }
        std::string result;
        result.reserve(text.size() - count * pattern.size() + count * replacement.size());
        size_t from = 0;
        for (size_t at = text.find(pattern); at != std::string_view::npos;
             at = text.find(pattern, from)) {
            result.append(text.substr(from, at - from));
            result.append(replacement);
            from = at + pattern.size();
        }
        result.append(text.substr(from));
        return result;
    } catch (const std::bad_alloc &) {
        I_Error("M_StringReplace: Failed to allocate new string");
    }
}

bool M_CopyString(char *dest, const char *src, size_t dest_size) {
    if (dest_size == 0) {
        return false;
    }
    size_t len = std::strlen(src);
    size_t n = len < dest_size - 1 ? len : dest_size - 1;
    std::memmove(dest, src, n);
    dest[n] = '\0';
    return n == len;
}

bool M_AppendString(char *dest, const char *src, size_t dest_size) {
    size_t used = strnlen(dest, dest_size);
    if (used >= dest_size) {
        return false;
    }
    return M_CopyString(dest + used, src, dest_size - used);
}

bool M_HasPrefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool M_HasSuffix(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool M_StringCaseEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

void M_MakeLowerCase(char *text) {
    for (char *p = text; *p != '\0'; ++p) {
        *p = ToLowerAscii(*p);
    }
}

void M_MakeLowerCase(std::string &text) {
    for (char &c : text) {
        c = ToLowerAscii(c);
    }
}

int M_FormatStringV(char *buf, size_t size, const char *format, va_list args) {
    return PLAT_FormatStringV(buf, size, format, args);
}

int M_FormatString(char *buf, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int result = M_FormatStringV(buf, size, format, args);
    va_end(args);
    return result;
}
