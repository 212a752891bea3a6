// The usage summary. It follows the synopsis and the options of the manual
// page; the install tests compare the two.
#include "base/m_usage.h"

#include <string>

#include "platform/platform_paths.h"

const char *M_UsageText() {
    // Where the files are is the system's to say: the manual page on Linux,
    // the folders themselves on Windows, where no manual page is installed.
    static const std::string text = std::string("Usage: quillvane-setup [-game game] [-config file] [-extraconfig file]\n"
           "                       [-savedir folder] [-cdrom] [-port port] [-nogui]\n"
           "                       [-speech]\n"
           "                       [game-parameter ...] [@file ...] [-response file]\n"
           "       quillvane-setup -game game -preset name [-nogui]\n"
           "       quillvane-setup dropped-file ...\n"
           "       quillvane-setup -version | --version\n"
           "       quillvane-setup -help | --help\n"
           "\n"
           "  -game game             configure doom, heretic, hexen or strife\n"
           "  -config file           the main configuration file (such as default.cfg)\n"
           "  -extraconfig file      the engine's extra configuration file\n"
           "  -savedir folder        Hexen's save-game folder\n"
           "  -cdrom                 Hexen's saves in the configuration folder\n"
           "  -port port             UDP port of the game servers (2342 by default)\n"
           "  -preset name           launch the game's mod preset of that name at once,\n"
           "                         without a window; the exit status is the game's\n"
           "  -nogui                 report fatal errors without a message box\n"
           "  -speech                speak the screen aloud (also QUILLVANE_SPEECH=1;\n"
           "                         on by itself while a screen reader runs; F11\n"
           "                         says again where you are, F12 reads a window's\n"
           "                         keys)\n"
           "  @file, -response file  read more arguments from file\n"
           "  -version, --version    print the version and exit\n"
           "  -help, --help          print this summary and exit\n"
           "\n"
           "Other arguments are passed on to the game when it is launched. Dropped\n"
           "files (absolute paths only) become -iwad, -merge, -deh and -playdemo.\n") +
        PLAT_HelpFilesText();
    return text.c_str();
}
