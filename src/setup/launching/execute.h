// Starting the game engine: the response file that carries its parameters,
// running the current game's executable with it, the control test on
// temporary copies of the settings, and opening folders with the desktop.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One line of the game's response file. A line made from what the user gave
// also says what to call it, so that a line the file cannot carry is named
// to the user before anything is saved or started.
struct launch_line_t {
    std::string text;              // as the response file gets it
    const char *problem = nullptr; // why the file cannot carry it; null when it can
    const char *what = nullptr;    // "The WAD file", "The argument", ...
    std::string given;             // the user's text, as the refusal shows it
    const char *remedy = nullptr;  // how to mend it, the refusal's last sentence
};

// Why the text cannot be one line of a response file: it holds a line
// break, or opens a double quote that it never closes, or (given the
// arguments it stands for) the game's reader would not give back exactly
// those. Null when it can. The one rule every launch line is held to.
const char *ResponseLineProblem(std::string_view line,
                                const std::vector<std::string> *arguments = nullptr);

// A line the program composes itself, an option and a number: carried as is.
launch_line_t FixedLaunchLine(std::string text);

// A line made from what the user gave: `text` as it will be written and, when
// it stands for exactly these `arguments`, those (null: any text the reader
// takes is fine, as in an extra parameter that holds an option and its value).
launch_line_t UserLaunchLine(std::string text, const std::vector<std::string> *arguments,
                             const char *what, std::string given, const char *remedy);

// The text that the response-file reader turns back into exactly this one
// argument: the argument itself, or the argument between double quotes when
// it contains white space or is empty. No value when the file format cannot
// carry it (there is no escape, so a double quote together with white space,
// a line break, or a leading double quote cannot be written).
std::optional<std::string> ResponseFileArgument(const std::string &arg);

// The setup's own arguments (myargv from entry 1 on), a line each; the
// `skip_count` entries from `skip_from` on are left out (an option meant for
// the setup alone, such as -preset and its name).
std::vector<launch_line_t> SetupArgumentLines(size_t skip_from = 0, size_t skip_count = 0);

// The first of the lines that the response file cannot carry, or null.
const launch_line_t *FirstRefusedLine(const std::vector<launch_line_t> &lines);

// Writes the lines, one each. When one of them cannot be carried it writes
// nothing and returns false: a launch refuses such a line before it opens the
// file, so that the game never starts on parameters other than the user's.
bool WriteLaunchLines(response_file_t *file, const std::vector<launch_line_t> &lines);

// WriteLaunchLines with the setup's own arguments.
bool WriteSetupArguments(response_file_t *file);

// Runs the current game's executable (GetGameExecutablePath) with the single
// parameter "@" and the file's path, and waits until it ends. Returns
// the game's exit code (128 + the signal number when a signal ended it, which
// is also said on standard error), or -1 when it could not be started or
// could not be waited for (GetLaunchError says why). The file is always
// deleted.
int RunGameWithResponseFile(std::unique_ptr<response_file_t> file);

// Why the last RunGameWithResponseFile returned -1, naming the executable
// ("/opt/qv/quillvane-doom: Permission denied"), or where it was looked for
// when it was not found (two lines: beside the setup, and on PATH); empty
// otherwise.
const std::string &GetLaunchError();

// Full path of the current game's executable (GetGameExecutable): beside the
// setup (its real executable's folder, or the override below) when it is
// there, else on Linux the first folder of PATH that holds it; the one beside
// the setup when it is nowhere.
std::string GetGameExecutablePath();

// Replaces the setup's folder, where the game executables are looked for
// first; no value goes back to the running executable's folder. For tests.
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
