// The small files of the setup's own beside the configuration files (the
// presets, the saved servers), and the one rule they are kept by: read whole
// on first use, up to a limit; a file that is there but cannot be read, is
// too long or is marked read-only is never replaced; a file with lines that
// cannot be taken keeps what can, and is first copied aside as
// "<file>.damaged" (an earlier copy of other bytes is never written over:
// the next free "<file>.damaged.2" ... takes it), so a save that writes what
// was taken loses nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Something in the file that could not be taken: its line (1 on) and why.
struct kept_file_problem_t {
    int line;
    std::string reason;
};

struct kept_file_t {
    std::string path;
    std::string subject;             // the file in messages: "The presets file"
    bool writable = true;            // false: the file must not be replaced
    std::string not_writable_reason; // "it is read-only"
    std::string message;             // what the player has not been told yet
    bool refusal_said = false;       // a refused save has been said
};

// Copies that "<file>.damaged" and its numbered followers may hold.
constexpr int kMaxDamagedCopies = 9;

// Starts `file` afresh for the file at `path` and reads it: its bytes, or no
// value when there is none (writable) or it cannot be taken (not writable,
// with a message).
std::optional<std::string> M_ReadKeptFile(kept_file_t &file, const std::string &path,
                                          const std::string &subject, std::size_t limit);
// The file read had lines that could not be taken: they are named in the
// message, and unless the file may not be replaced anyway its bytes are
// kept aside first; when they cannot be, the file is not replaced.
void M_KeepDamagedFile(kept_file_t &file, const std::string &text,
                       const std::vector<kept_file_problem_t> &problems);
// Whether a save may replace the file; when not, says why (once a load).
bool M_KeptFileMaySave(kept_file_t &file);
// Adds a line to what the player should hear, and to standard error.
void M_NoteKeptFile(kept_file_t &file, const std::string &message);
// What the player should hear since the last call, or "".
std::string M_TakeKeptFileMessage(kept_file_t &file);
// Where the bytes of a damaged file are kept: the name that holds them
// already, else the first free one, else no value (all are taken).
std::optional<std::string> M_DamagedCopyPath(const std::string &path, const std::string &text);
