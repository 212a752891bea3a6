// The Test action and the launches that end the setup.
#include "setup/execute_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/m_argv.h"
#include "setup/execute.h"

namespace {

// A message box line longer than this would not fit on the 80-column
// screen; longer reasons are cut at the front, where the folders are.
constexpr size_t kMaxBoxLine = 70;

constexpr const char *kLaunchFailureTitle = "Failed to start the game";

std::string FitLine(const std::string &text) {
    if (text.size() <= kMaxBoxLine) {
        return text;
    }
    return "..." + text.substr(text.size() - (kMaxBoxLine - 3));
}

} // namespace

void TestControls(tui_widget_t *, void *) {
    tui_window_t *box =
        TUI_MessageBox("Starting Doom", "Starting Doom to test the\nsettings.  Please wait.");
    TUI_DrawDesktop();

    int result = RunControlTest();

    TUI_CloseWindow(box);
    if (result == -1) {
        TUI_MessageBox(kLaunchFailureTitle, "The game could not be started:\n%s",
                       FitLine(GetLaunchError()).c_str());
    }
}

tui_window_action_t *CreateTestAction() {
    tui_window_action_t *action = TUI_CreateWindowAction('t', "Test");
    TUI_Connect(action, "pressed", TestControls, nullptr);
    return action;
}

void RunGameAndExit(std::unique_ptr<response_file_t> file) {
    if (RunGameWithResponseFile(std::move(file)) != -1) {
        std::exit(0);
    }
    const std::string &reason = GetLaunchError();
    std::fprintf(stderr, "Failed to run the game: %s\n", reason.c_str());
    if (!M_HasParm("-nogui")) {
        const std::string message = "The game could not be started:\n" + reason;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kLaunchFailureTitle, message.c_str(),
                                 nullptr);
    }
    std::exit(1);
}
