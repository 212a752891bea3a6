// Starting another program and waiting for it to end: how the setup runs a
// game engine. No shell is ever involved, so no character of an argument can
// change what is run.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The running executable's own path (the real file, symbolic links
// followed); no value when it cannot be known.
std::optional<std::string> PLAT_GetExecutablePath();

// The folder of the running executable (the real file, symbolic links
// followed), without a trailing separator; no value when it cannot be known.
std::optional<std::string> PLAT_GetExecutableDir();

// The folders a program given by name alone is looked for in, in order: on
// Linux the folders of $PATH, read afresh at each call, leaving out empty and
// relative entries (they name whatever folder the setup was started from,
// where anyone may have left a program of that name); none on Windows, where
// the setup's programs live in its own folder.
std::vector<std::string> PLAT_ProgramSearchPath();

// True when the path is a regular file this process may run.
bool PLAT_IsRunnableFile(const std::string &path);

// The full path of the program `name` in the first folder of
// PLAT_ProgramSearchPath that holds a runnable file of that name; no value
// when none does. The one way the setup finds a program by name.
std::optional<std::string> PLAT_FindProgram(const std::string &name);

// How a child process ended.
struct plat_process_result_t {
    // The child's exit status; 128 + the signal number when a signal ended
    // it (as a shell reports it); -1 when it could not be started or could
    // not be waited for.
    int exit_code;
    // Why exit_code is -1 (for example "No such file or directory"); empty
    // otherwise.
    std::string error;
    // The signal that ended the child and its name ("Segmentation fault"),
    // or 0 and empty.
    int signal;
    std::string signal_name;
};

// Runs `program` (a UTF-8 path) with `args` after the program name and waits
// until it ends. The child inherits the environment and current folder.
plat_process_result_t PLAT_RunProcess(const std::string &program,
                                      const std::vector<std::string> &args);

// How a helper that prints its answer ended, and what it printed.
struct plat_capture_result_t {
    plat_process_result_t process;
    std::string output; // its standard output, when it was read whole
    bool stopped;       // it was told to stop (asked to, or too much output)
    bool too_much;      // it printed more than the limit; output is empty
};

// Runs `program` as PLAT_RunProcess does, with standard input empty, and
// reads its standard output. Reading ends when the program has ended, even
// when a child of its own still holds the output open. When `stop` becomes
// true, or the output grows beyond `max_output` bytes, the program is asked
// to end and, after a short grace, made to. Linux only; elsewhere it
// reports that it cannot run.
plat_capture_result_t PLAT_RunCapture(const std::string &program,
                                      const std::vector<std::string> &args, std::size_t max_output,
                                      const std::atomic<bool> *stop);
