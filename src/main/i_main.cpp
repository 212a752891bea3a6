// Program entry: keeps the command line, answers -version and -help, rewrites the
// command line and hands over to the setup start-up.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "base/m_argv.h"
#include "base/m_dropped.h"
#include "base/m_usage.h"
#include "gamedata/iwad.h"
#include "platform/platform_system.h"
#include "setup/setup.h"

int main(int argc, char **argv) {
    M_InitArgv(argc, argv);

    // Shown where the user can see them: a Windows desktop program has no
    // console of its own.
    if (M_HasParm("-version") || M_HasParm("--version")) {
        PLAT_ShowUserText("Quillvane Setup", "Quillvane Doom 3.1.0\n");
        std::exit(0);
    }
    if (M_HasParm("-help") || M_HasParm("--help")) {
        PLAT_ShowUserText("Quillvane Setup", M_UsageText());
        std::exit(0);
    }

    // Files dropped onto the executable become game parameters.
    M_ConvertLooseFiles(IsIwadFileName);

    M_ExpandResponseFiles();
    M_SetExeDir();

    SDL_SetHint("SDL_NO_SIGNAL_HANDLERS", "1");

    RunSetup();
    return 0;
}
