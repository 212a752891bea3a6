// Program entry: keeps the command line, answers -version and -help, rewrites the
// command line and hands over to the setup start-up.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "base/i_system.h"
#include "base/m_argv.h"
#include "base/m_dropped.h"
#include "base/m_usage.h"
#include "gamedata/iwad.h"
#include "net/net_sdl.h"
#include "platform/platform_system.h"
#include "qv_version.h"
#include "setup/core/setup.h"

int main(int argc, char **argv) {
    M_InitArgv(argc, argv);
    // Fatal errors show a box unless -nogui, from here on; told again once
    // response files may have added it.
    I_SetErrorBoxShown(!M_HasParm("-nogui"));

    // Shown where the user can see them: a Windows desktop program has no
    // console of its own.
    if (M_HasParm("-version") || M_HasParm("--version")) {
        PLAT_ShowUserText("Quillvane Setup", "Quillvane Setup " QV_VERSION "\n");
        std::exit(0);
    }
    if (M_HasParm("-help") || M_HasParm("--help")) {
        PLAT_ShowUserText("Quillvane Setup", M_UsageText());
        std::exit(0);
    }

    // Files dropped onto the executable become game parameters.
    M_ConvertLooseFiles(IsIwadFileName);

    M_ExpandResponseFiles();
    I_SetErrorBoxShown(!M_HasParm("-nogui"));
    M_SetExeDir();

    // An option that takes a value but ends the command line would otherwise
    // be ignored without a word.
    static const struct {
        const char *name;
        const char *value;
    } kValued[] = {
        {"-game", "a game: one of doom, heretic, hexen, strife"},
        {"-port", "a UDP port from 1 to 65535"},
        {"-config", "a file name"},
        {"-extraconfig", "a file name"},
        {"-savedir", "a folder"},
    };
    for (const auto &option : kValued) {
        if (M_FindParm(option.name) != 0 && M_FindParmWithValues(option.name, 1) == 0) {
            I_Error("Invalid parameter - '%s' is given without its value: it takes %s", option.name,
                    option.value);
        }
    }

    // Refused at once, as the multiplayer window refuses such a port, rather
    // than ignored when a search starts.
    if (NET_SDL_PortParameter() < 0) {
        I_Error("Invalid parameter - '-port %s': UDP ports are numbered from 1 to 65535",
                myargv[static_cast<size_t>(M_FindParmWithValues("-port", 1)) + 1].c_str());
    }

    SDL_SetHint("SDL_NO_SIGNAL_HANDLERS", "1");

    RunSetup();
    return 0;
}
