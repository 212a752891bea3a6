// File-system calls and text encoding, the parts that differ between Linux
// and Windows. Paths reach these functions already in the platform's native
// form: UTF-8 bytes on Linux, UTF-16 on Windows (base/m_misc converts).
#pragma once

#include <cstdio>
#include <string>

#if defined(_WIN32)
using plat_char_t = wchar_t;
#define PLAT_TEXT(s) L##s
#else
using plat_char_t = char;
#define PLAT_TEXT(s) s
#endif
using plat_path_t = std::basic_string<plat_char_t>;

// Strict UTF-8 -> UTF-16: overlong forms, surrogate code points, values above
// U+10FFFF and cut-off sequences are rejected (false, output untouched).
bool PLAT_Utf8ToUtf16(const char *text, std::u16string &out);
// Strict UTF-16 -> UTF-8: an unpaired surrogate is rejected.
bool PLAT_Utf16ToUtf8(const char16_t *text, std::string &out);
// A UTF-8 path in the form the file calls take, and back: the bytes as they
// are on Linux, UTF-16 on Windows. False (output untouched) when the text
// has no such form.
bool PLAT_ToNativePath(const char *utf8, plat_path_t &out);
bool PLAT_FromNativePath(const plat_char_t *native, std::string &out);

// fopen; a directory never opens as a stream (null with errno EISDIR).
FILE *PLAT_OpenFile(const plat_char_t *path, const plat_char_t *mode);
// Opens an existing regular file for binary reading and never blocks doing
// so: a FIFO, device, socket or folder gives null with errno EINVAL (EISDIR
// for a folder), as does anything that is not a file once opened.
FILE *PLAT_OpenRegularFile(const plat_char_t *path);
// What the open of a regular file learned about it, so that callers need not
// ask the file system again.
struct plat_file_status_t {
    long long size = -1; // bytes when opened; -1 when unknown
    // Device and inode: equal for two names of one file (links followed).
    // Left unset where the platform gives none (Windows).
    bool has_identity = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
// PLAT_OpenRegularFile that also fills `status`: the identity even when the
// path opened but is no regular file, the size when it is one. The stream
// reads unbuffered, for callers with a buffer of their own.
FILE *PLAT_OpenRegularFile(const plat_char_t *path, plat_file_status_t &status);
// remove(): 0 on success, -1 with errno set otherwise.
int PLAT_RemoveFile(const plat_char_t *path);
// One directory level; 0 on success, -1 with errno set otherwise.
int PLAT_MakeDirectory(const plat_char_t *path);
// The folder and every missing folder above it; 0 when the folder exists
// afterwards, -1 with errno set otherwise.
int PLAT_MakeDirectories(const plat_char_t *path);
// The variable's value or null. Names match ignoring ASCII case on every
// platform; the result points into the process environment.
const plat_char_t *PLAT_GetEnv(const plat_char_t *name);

// The path a write to `path` really lands on: a symbolic link is followed so
// that replacing the file keeps the link, also a link whose file does not
// exist yet as long as the folder it points into does. False (errno ENOENT,
// or ELOOP for a loop) when that folder is missing: replacing the link with
// a plain file would silently cut it from where the user keeps the file.
bool PLAT_ResolveWriteTarget(const plat_char_t *path, plat_path_t &target);
// Whether the path itself is a symbolic link (resolving or not).
bool PLAT_IsSymbolicLink(const plat_char_t *path);
// Whether the file exists and its owner may not write it (mode without the
// owner's write bit; on Windows the read-only attribute). Players set that
// to keep a file as it is, and it must hold whoever runs the program: root,
// or anyone who may write the folder, could otherwise replace it.
bool PLAT_IsWriteProtected(const plat_char_t *path);
// Creates a new, exclusively owned file in the folder of `target` (never an
// existing one), opened for binary writing; its name goes to `tmp_path`.
// The new file takes the permissions of `target` when that exists.
FILE *PLAT_CreateTempFileBeside(const plat_char_t *target, plat_path_t &tmp_path);
// Removes files that PLAT_CreateTempFileBeside made beside `target` (its
// name, a dot, the random part, ".tmp") and that have not changed for
// `min_age_seconds`: left by a save that was killed half-way. Nothing of
// another name is touched; failures are ignored.
void PLAT_RemoveStaleTempFiles(const plat_char_t *target, int min_age_seconds);
// Opens an existing regular file for writing over its bytes, neither
// creating nor truncating it, unbuffered (one write goes out as one). Null
// with errno set otherwise.
FILE *PLAT_OpenForRewrite(const plat_char_t *path);
// Cuts the open file to `length` bytes; false with errno set on failure.
bool PLAT_TruncateFile(FILE *stream, long long length);
// Flushes the stream to the disk and closes it; false if any step failed
// (the stream is closed either way).
bool PLAT_SyncAndClose(FILE *stream);
// Renames `from` over `to` in one step; 0 on success, -1 with errno set.
int PLAT_ReplaceFile(const plat_char_t *from, const plat_char_t *to);
// Whether both paths lead to the same file: the same file on disk when both
// exist (links followed), else the same place once links and "." and ".."
// in the folders are resolved.
bool PLAT_SameFile(const plat_char_t *a, const plat_char_t *b);
