// The setup program's start-up: chooses the game and prepares its settings.
// The toolkit's start (palette, icon, title, main loop) joins here.
#include "setup/setup.h"

#include "setup/mode.h"

void RunSetup() {
    SelectGame(StartSetupForGame);
}
