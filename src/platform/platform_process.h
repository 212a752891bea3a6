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
    // The child's exit status, or -1 when it could not be started, could not
    // be waited for, or was ended by a signal.
    int exit_code;
    // Why exit_code is -1 (for example "No such file or directory" or
    // "killed by signal 11"); empty otherwise.
    std::string error;
};

// Runs `program` (a UTF-8 path) with `args` after the program name and waits
// until it ends. The child inherits the environment and current folder.
plat_process_result_t PLAT_RunProcess(const std::string &program,
                                      const std::vector<std::string> &args);
