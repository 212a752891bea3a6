// The Test action and the launches that end the setup.
#include "setup/execute_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/m_argv.h"
#include "setup/execute.h"

namespace {

// Runs the game from the setup in two ways. The Test action shows a waiting box, blocks in
// RunControlTest and comes back to its window, so a failure is told in another box there.
// RunGameAndExit hands the response file over and never returns: it ends the process with status 0
// or 1. Both take the reason from GetLaunchError after a result of -1.
constexpr const char *kLaunchFailureTitle = "Failed to start the game";

} // namespace

std::string FitMessageLine(const std::string &text, size_t width) {
    if (text.size() <= width || width <= 3) {
        return text;
    }
    // The end of a path tells more than its start: at width 10, a 16-byte text becomes three dots
    // and its last 7 bytes.
    return "..." + text.substr(text.size() - (width - 3));
}

tui_window_t *OpenMessageWindow(const char *title, const std::string &text) {
    tui_window_t *window = TUI_CreateWindow(title);
    TUI_AppendWidget(window, TUI_CreateLabel(text.c_str()));
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateCloseAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
    return window;
}

void TestControls(tui_widget_t *, void *) {
    tui_window_t *box =
        TUI_MessageBox("Starting Doom", "Starting Doom to test the\nsettings.  Please wait.");
    // Drawn by hand because RunControlTest blocks until the game ends.
    TUI_DrawDesktop();

    int result = RunControlTest();

    TUI_CloseWindow(box);
    if (result == -1) {
        TUI_MessageBox(kLaunchFailureTitle, "The game could not be started:\n%s",
                       FitMessageLine(GetLaunchError()).c_str());
    }
}

tui_window_action_t *CreateTestAction() {
    tui_window_action_t *action = TUI_CreateWindowAction('t', "Test");
    TUI_Connect(action, "pressed", TestControls, nullptr);
    return action;
}

void RunGameAndExit(std::unique_ptr<response_file_t> file) {
    if (RunGameWithResponseFile(std::move(file)) != -1) {
        // Whatever exit code the game itself returned, the setup ends with 0; only -1 means a
        // failed launch.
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
