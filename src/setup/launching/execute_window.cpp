// The Test action, the launches that end the setup, and the box that says
// the settings could not be saved.
#include "setup/launching/execute_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/m_argv.h"
#include "config/m_config.h"
#include "platform/platform.h"
#include "platform/platform_system.h"
#include "setup/core/mode.h"
#include "setup/core/speech.h"
#include "setup/launching/execute.h"

namespace {

constexpr const char *kLaunchFailureTitle = "Failed to start the game";
constexpr const char *kRefusedLaunchTitle = "Cannot start the game";

} // namespace

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters, not bytes: a path may hold UTF-8.
size_t CharCount(const std::string &text) {
    size_t count = 0;
    for (char c : text) {
        count += IsContinuationByte(c) ? 0 : 1;
    }
    return count;
}

} // namespace

std::string FitMessageLine(const std::string &text, size_t width) {
    const size_t count = CharCount(text);
    if (count <= width || width <= 3) {
        return text;
    }
    // The last width - 3 characters, whole.
    size_t start = 0;
    for (size_t skip = count - (width - 3); skip > 0; --skip) {
        ++start;
        while (start < text.size() && IsContinuationByte(text[start])) {
            ++start;
        }
    }
    return "..." + text.substr(start);
}

std::string WrapMessageText(const std::string &text, size_t width, const std::string &indent) {
    std::string wrapped;
    size_t line_length = 0; // characters on the current line
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            // Only a word wider than a line is cut: a path.
            const std::string word = FitMessageLine(text.substr(start, end - start), width);
            const size_t length = CharCount(word);
            if (line_length == 0) {
                wrapped += word;
                line_length = length;
            } else if (line_length + 1 + length <= width) {
                wrapped += ' ' + word;
                line_length += 1 + length;
            } else {
                wrapped += "\n" + indent + word;
                line_length = length;
            }
        }
        start = end + 1;
    }
    return wrapped;
}

std::string SystemBoxText(const std::string &text, size_t width) {
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line;
        size_t length = 0; // characters on `line`
        const auto flush = [&] {
            out += line + "\n";
            line.clear();
            length = 0;
        };
        size_t word_start = start;
        while (word_start <= end) {
            size_t word_end = text.find(' ', word_start);
            if (word_end == std::string::npos || word_end > end) {
                word_end = end;
            }
            std::string word = text.substr(word_start, word_end - word_start);
            word_start = word_end + 1;
            if (length > 0 && length + 1 + CharCount(word) > width) {
                flush();
            } else if (length > 0) {
                line += ' ';
                ++length;
            }
            // A word wider than a line goes on in pieces, each ending after
            // the last path separator that fits, else the last '/', else
            // where the line is full, on whole characters.
            while (length + CharCount(word) > width) {
                size_t fits = 0;
                size_t count = 0;
                size_t after_separator = 0;
                size_t after_slash = 0;
                for (size_t i = 0; i < word.size(); ++i) {
                    if (!IsContinuationByte(word[i])) {
                        if (length + count == width) {
                            break;
                        }
                        ++count;
                    }
                    fits = i + 1;
                    if (word[i] == PATH_SEPARATOR) {
                        after_separator = fits;
                    } else if (word[i] == '/') {
                        after_slash = fits;
                    }
                }
                while (fits < word.size() && IsContinuationByte(word[fits])) {
                    ++fits;
                }
                const size_t take = after_separator > 0 ? after_separator
                                    : after_slash > 0   ? after_slash
                                                        : fits;
                line += word.substr(0, take);
                word.erase(0, take);
                flush();
            }
            line += word;
            length += CharCount(word);
        }
        out += line;
        if (end == text.size()) {
            break;
        }
        out += "\n";
        start = end + 1;
    }
    return out;
}

tui_window_t *OpenMessageWindow(const char *title, const std::string &text) {
    return TUI_MessageBoxText(title, text);
}

void TestControls(tui_widget_t *, void *) {
    // The game being configured, whichever it is, is the one started.
    const char *game = GetGameTitle();
    tui_window_t *box = TUI_MessageBox(("Starting " + std::string(game)).c_str(),
                                       "Starting %s to test the\nsettings.  Please wait.", game);
    TUI_DrawDesktop();

    int result = RunControlTest();

    TUI_CloseWindow(box);
    if (result == -1) {
        OpenMessageWindow(kLaunchFailureTitle,
                          "The game could not be started:\n" + GetLaunchError());
    }
}

tui_window_action_t *CreateTestAction() {
    tui_window_action_t *action = TUI_CreateWindowAction('t', "Test");
    TUI_Connect(action, "pressed", TestControls, nullptr);
    return action;
}

void RunGameAndExit(std::unique_ptr<response_file_t> file) {
    if (RunGameWithResponseFile(std::move(file)) != -1) {
        StopSetupSpeech();
        std::exit(0);
    }
    const std::string &reason = GetLaunchError();
    std::fprintf(stderr, "Failed to run the game: %s\n", reason.c_str());
    const std::string message = "The game could not be started:\n" + reason;
    SpeakLastWords(std::string(kLaunchFailureTitle) + ". " + message);
    if (!M_HasParm("-nogui")) {
        // The program's own error box: on Windows a wide-text one, so a
        // reason naming a path outside ASCII reads right.
        PLAT_ShowErrorBox(kLaunchFailureTitle, SystemBoxText(message).c_str());
    }
    std::exit(1);
}

void ReportOutsideWindows(const char *title, const std::string &text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    SpeakLastWords(std::string(title) + ". " + text);
    if (!M_HasParm("-nogui")) {
        PLAT_ShowErrorBox(title, SystemBoxText(text).c_str());
    }
}

// Saving failed: a file not saved keeps its old content, so the user stays
// to choose again rather than losing the changes without a word. When one
// file was written, the box says which, so "No" is not taken to leave both
// files as they were.
void ReportSaveFailure(const char *consequence, const char *partial_consequence) {
    if (partial_consequence == nullptr) {
        partial_consequence = consequence;
    }
    const config_save_report_t &report = M_GetSaveReport();
    std::string text;
    if (report.main.saved != report.extra.saved) {
        const config_file_save_t &saved = report.main.saved ? report.main : report.extra;
        const config_file_save_t &failed = report.main.saved ? report.extra : report.main;
        text = "Only part of the settings could be saved.\n\nSaved:     " +
               FitMessageLine(saved.path, kBoxPathWidth) +
               "\nNot saved: " + FitMessageLine(failed.path, kBoxPathWidth) + "\n           " +
               WrapMessageText(failed.reason, kBoxPathWidth, "           ") + "\n\n" +
               partial_consequence;
        OpenMessageWindow("Settings partly saved", text);
        return;
    }
    text = "The settings could not be saved.\n";
    for (const config_file_save_t *file : {&report.main, &report.extra}) {
        text += "\n" + FitMessageLine(file->path, kBoxPathWidth) + "\n  " +
                WrapMessageText(file->reason, kBoxPathWidth, "  ");
    }
    text += "\n\n";
    text += consequence;
    OpenMessageWindow("Settings not saved", text);
}

// The way out: the windows go first (this runs inside one of their buttons,
// and never returns to it), then the toolkit. Speech stays for the words
// that follow (a launch that fails); the program ends it as it leaves.
void CloseWindowsAndShutdown() {
    TUI_CloseAllWindows();
    TUI_Shutdown();
}

void ReportRefusedLaunchLine(const launch_line_t &line) {
    std::string shown = line.given;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    OpenMessageWindow(kRefusedLaunchTitle, std::string(line.what) + "\n\n" + FitMessageLine(shown) +
                                               "\n\ncannot be given to the game: " + line.problem +
                                               ".\n" + line.remedy);
}

void LaunchGameWithParameters(const std::vector<launch_line_t> &parameters) {
    std::vector<launch_line_t> lines = parameters;
    std::vector<launch_line_t> own = SetupArgumentLines();
    lines.insert(lines.end(), own.begin(), own.end());
    // Before anything is saved or started: the user can still mend it.
    if (const launch_line_t *refused = FirstRefusedLine(lines)) {
        ReportRefusedLaunchLine(*refused);
        return;
    }
    // The game reads the files we write; starting it on the old ones would
    // lose the user's changes without a word.
    if (!M_SaveConfig()) {
        ReportSaveFailure("The game was not started.");
        return;
    }
    SpeakSetupWords(std::string("Settings saved. Starting ") + GetGameTitle() + ".");
    CloseWindowsAndShutdown();

    std::unique_ptr<response_file_t> file = OpenResponseFile();
    WriteLaunchLines(file.get(), lines);
    RunGameAndExit(std::move(file));
}
