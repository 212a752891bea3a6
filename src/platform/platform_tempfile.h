// The temporary folder and uniquely named temporary files in it: the game's
// response file and the control test's configuration copies.
#pragma once

#include <cstdio>
#include <string>

// TMPDIR, else "/tmp" on Linux; TEMP, else "." on Windows. Read fresh on
// every call (never cached) and returned without a trailing separator.
std::string PLAT_GetTempDir();

// A newly created temporary file: its UTF-8 path and, when asked for, the
// stream open for writing in text mode.
struct plat_temp_file_t {
    std::string path;
    FILE *stream; // null when the caller asked for the name only
};

// Creates a new file in `dir` named `prefix`, a random part and `suffix`
// (for example "quillvanK3xQ9a.rsp"). The file is created exclusively with
// permissions for its owner only, so no existing file or planted link is
// ever opened. With keep_open the stream is returned open for writing;
// otherwise the empty file is closed and only its name is kept. False (with
// errno set) when no file could be created.
bool PLAT_CreateTempFile(const std::string &dir, const char *prefix, const char *suffix,
                         bool keep_open, plat_temp_file_t &out);
