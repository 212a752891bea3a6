// Files dropped onto the executable: the system starts the program with
// nothing but their absolute paths, and this pass turns them into the game
// parameters they stand for (-iwad, -merge, -deh, -playdemo).
#pragma once

// Says whether a lower-case file name is one of the games' main data files.
using iwad_name_predicate_t = bool (*)(const char *name);

// Rewrites myargv when every argument after the program is the absolute path
// of a file; any other command line is left as it is.
void M_ConvertLooseFiles(iwad_name_predicate_t is_iwad_name);
