// The process-wide argument vector, its lookups, response-file expansion and exe_dir.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Every entry is an owned UTF-8 copy; entry 0 is the program path as given.
extern std::vector<std::string> myargv;

// The executable's folder followed by the platform separator; also the
// configuration folder on Windows.
extern std::string exe_dir;

// Index of the first argument from 1 on equal to name (ASCII case ignored), else 0.
int M_FindParm(const char *name);
// As M_FindParm, but only a match followed by at least n more arguments counts.
int M_FindParmWithValues(const char *name, int n);
// 1 when the name is present from index 1 on, else 0.
int M_HasParm(const char *name);

// Copies argv into myargv.
void M_InitArgv(int argc, char **argv);
// The "@file" pass, then the "-response file" pass.
void M_ExpandResponseFiles();
// Splices the arguments of a response file in at position p, replacing entry p.
void M_ReadResponseFile(int p, const char *filename);
// Sets exe_dir from the running program's own file (from myargv[0] only
// where the system cannot tell).
void M_SetExeDir();

enum response_split_t {
    RESPONSE_OK,
    RESPONSE_QUOTES_UNCLOSED, // a newline or the end came before the closing quote
    RESPONSE_TOO_MANY,        // another argument would make args exceed max_entries
};
// The white space that separates arguments in a response file; whoever
// writes one for another program splits on the same bytes.
bool M_IsResponseSpace(char c);
// Splits a response file's text into arguments appended to args: whitespace
// separates them; a leading double quote runs to the next one (no escapes);
// a NUL byte ends an argument.
response_split_t M_SplitResponseText(std::string_view text, std::vector<std::string> &args,
                                     size_t max_entries);
