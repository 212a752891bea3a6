// Starting another program and waiting for it to end: how the setup runs a
// game engine. No shell is ever involved, so no character of an argument can
// change what is run.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The folder of the running executable (the real file, symbolic links
// followed), without a trailing separator; no value when it cannot be known.
std::optional<std::string> PLAT_GetExecutableDir();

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
