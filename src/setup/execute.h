// Starting the game engine: the response file that carries its parameters,
// running the current game's executable with it, the control test on
// temporary copies of the settings, and opening folders with the desktop.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/i_system.h"

// One response file being written: created by OpenResponseFile, consumed
// (closed, used and deleted) by RunGameWithResponseFile.
struct response_file_t {
    std::string path;
    FILE *stream;
};

// Creates a new, uniquely named response file ("quillvan....rsp") in the
// temporary folder. When none can be created, this is the fatal error (I_Error)
// "Error opening response file" with the folder and the reason on the next
// line: standard error, a message box unless -nogui, exit status -1.
std::unique_ptr<response_file_t> OpenResponseFile();

// Prints the formatted text and a line break into the file.
void WriteResponseLine(response_file_t *file, const char *format, ...) QV_PRINTF(2, 3);

// The text that the response-file reader turns back into exactly this one
// argument: the argument itself, or the argument between double quotes when
// it contains white space or is empty. No value when the file format cannot
// carry it (there is no escape, so a double quote together with white space,
// a line break, or a leading double quote cannot be written).
std::optional<std::string> ResponseFileArgument(const std::string &arg);
// Which of those rules the argument breaks, as a clause for a warning
// ("it starts with a double quote"); null when it can be carried.
const char *ResponseFileArgumentProblem(const std::string &arg);

// Writes one argument on a line of its own. An argument the format cannot
// carry is left out with a warning on standard error naming it; returns
// whether it was written.
bool WriteResponseArgument(response_file_t *file, const std::string &arg);

// Writes the setup's own arguments (myargv from entry 1 on), one per line.
void WriteSetupArguments(response_file_t *file);

// Runs the current game's executable, from the setup's own folder, with the
// single parameter "@" and the file's path, and waits until it ends. Returns
// the game's exit code (128 + the signal number when a signal ended it, which
// is also said on standard error), or -1 when it could not be started or
// could not be waited for (GetLaunchError says why). The file is always
// deleted.
int RunGameWithResponseFile(std::unique_ptr<response_file_t> file);

// Why the last RunGameWithResponseFile returned -1, naming the executable
// ("/opt/qv/quillvane-doom: No such file or directory"); empty otherwise.
const std::string &GetLaunchError();

// Full path of the current game's executable: the setup's own folder (the
// real executable's, or the override below) and GetGameExecutable.
std::string GetGameExecutablePath();

// Replaces the folder the game executables are taken from; no value goes
// back to the running executable's folder. For tests.
void SetGameExecutableDir(std::optional<std::string> dir);

// The control test: saves the current, unsaved settings into two new
// temporary configuration files ("tmp....cfg" and "extratmp....cfg"), runs
// the game with "-testcontrols" and those files, and deletes them when the
// game has ended. The real configuration files are not touched. Returns what
// RunGameWithResponseFile returned, or -1 when a temporary file or the
// response file could not be made (GetLaunchError says why); no file it made
// is left behind on any path, and it never ends the program. The "Test"
// window action (execute_window.h) wraps it.
int RunControlTest();

// Opens a folder or address with the desktop's handler and waits for the
// handler; true when it started and finished successfully.
bool OpenWithShell(const char *target);
