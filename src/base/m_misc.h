// File, path, encoding and string utilities used by every subsystem.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform_files.h"
#include "platform/platform_format.h"

// UTF-8 <-> UTF-16; no value on a conversion failure (errno is EINVAL).
std::optional<std::u16string> ConvertMultiByteToWide(const char *text);
std::optional<std::string> ConvertWideToMultiByte(const char16_t *text);

FILE *M_OpenFile(const char *path, const char *mode);
// Binary reading of a regular file only; never blocks on a FIFO or device
// (null with errno EINVAL, EISDIR for a folder).
FILE *M_OpenRegularFile(const char *path);
// The same, also telling what the open learned (see plat_file_status_t);
// the stream is unbuffered, for readers with a buffer of their own.
FILE *M_OpenRegularFile(const char *path, plat_file_status_t &status);
int M_RemoveFile(const char *path);
void M_CreateDirectory(const char *path);
// Creates the folder with every missing folder above it; true when it
// exists afterwards, else false with errno set.
bool M_CreateDirectories(const char *path);
bool M_PathExists(const char *path);
// Whether both paths lead to the same file (see PLAT_SameFile); false when
// either cannot be converted.
bool M_SameFile(const char *a, const char *b);
// The first case variant of path that exists, or no value.
std::optional<std::string> M_FindFileAnyCase(const char *path);
long M_FileSize(FILE *stream);
// Why M_ReadFileBounded or M_ReadStreamBounded gave no bytes.
struct m_read_failure_t {
    // errno of the open or the read (ENOENT: there is no such file; EINVAL:
    // not a regular file; ENOMEM: no room for the bytes); 0 when too long.
    int error = 0;
    bool too_long = false; // more than the limit: none of it is given
};
// The bytes of the stream from where it stands to its end, when they are at
// most `limit`; otherwise no value, and `failure` (when given) and errno say
// why. The stream is left open. A pipe is read to its end, or one byte past
// the limit.
std::optional<std::string> M_ReadStreamBounded(FILE *stream, size_t limit,
                                               m_read_failure_t *failure = nullptr);
// The same for a regular file, opened as M_OpenRegularFile opens it (so a
// FIFO or device never blocks) and closed again.
std::optional<std::string> M_ReadFileBounded(const char *path, size_t limit,
                                             m_read_failure_t *failure = nullptr);
// Why M_SaveFile failed.
struct m_save_failure_t {
    int error = 0; // errno of the step that failed
    // Set when this folder refused a new file or is missing (so the file
    // could not be replaced) and the file was not written in place either.
    std::string folder;
    // The file is write-protected (see PLAT_IsWriteProtected): left as it is.
    bool read_only = false;
};
// Replaces the file only once every byte is written and flushed. When the
// folder refuses a new file beside it (no permission, a read-only mount) but
// the file itself is writable, it is written over in place: the whole text
// in one write, flushed to the disk. A write-protected file is never
// replaced, whoever runs the program (errno EACCES). Leftover temporary
// files of this file older than a minute (from a save that was killed) are
// removed first.
bool M_SaveFile(const char *path, const void *data, size_t length,
                m_save_failure_t *failure = nullptr);
// Writes a file so that it is either wholly replaced or left as it was:
// `write` fills a new file beside `path` (returning false on any failure);
// only when it succeeds and the bytes reach the disk is the new file renamed
// over `path`. The old file is untouched on every failure; returns false then.
// A symbolic link is written through to its file, also one that does not
// exist yet; a link into a missing folder fails (errno ENOENT) and is kept.
// A write-protected file and old leftovers are treated as by M_SaveFile.
bool M_WriteFileAtomically(const char *path, const std::function<bool(FILE *)> &write);
bool M_IsSymbolicLink(const char *path);
// Whether the file exists and is marked read-only (see PLAT_IsWriteProtected).
bool M_IsWriteProtected(const char *path);
// Cached, case-insensitive; the result belongs to the cache; null when unset.
const char *M_EnvLookup(const char *name);

// Up to, not including, the last "/" or "\"; "." when there is none.
std::string M_ParentDir(std::string_view path);
// Points just after the last "/" or "\" of path, or at path itself.
const char *M_FileNamePart(const char *path);

std::string M_DuplicateString(const char *text);
std::string M_StringJoin(std::initializer_list<std::string_view> parts);
std::string M_StringReplace(std::string_view text, std::string_view pattern,
                            std::string_view replacement);
bool M_CopyString(char *dest, const char *src, size_t dest_size);
bool M_AppendString(char *dest, const char *src, size_t dest_size);
bool M_HasPrefix(std::string_view text, std::string_view prefix);
bool M_HasSuffix(std::string_view text, std::string_view suffix);
// True when both texts are equal ignoring the case of ASCII letters (other
// bytes, UTF-8 included, must match exactly; the C locale plays no part).
bool M_StringCaseEqual(std::string_view a, std::string_view b);
void M_MakeLowerCase(char *text);
void M_MakeLowerCase(std::string &text);
// Bounded formatting, as PLAT_FormatString.
int M_FormatString(char *buf, size_t size, const char *format, ...) QV_PRINTF(3, 4);
int M_FormatStringV(char *buf, size_t size, const char *format, va_list args);
