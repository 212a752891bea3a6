// Linux's choosers: the desktop portal first, and when none answers the
// helper programs zenity or kdialog, found on PATH as the engine is. A
// helper prints the chosen names one a line; they go through the rule every
// chooser's names do, and a helper that hangs, prints without end or leaves
// a child holding its output is stopped or left behind, never waited for.
#if !defined(_WIN32)

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/platform_chooser.h"
#include "platform/platform_filechooser.h"
#include "platform/platform_process.h"

namespace {

// More output than any list of names: a helper printing it is broken.
constexpr std::size_t kMaxHelperOutput = 1024 * 1024;

std::vector<std::string> PLAT_ZenityArguments(const plat_chooser_ask_t &request) {
    std::vector<std::string> args = {"--file-selection", "--title=" + request.title};
    if (request.directory) {
        args.emplace_back("--directory");
    } else if (request.multiple) {
        args.emplace_back("--multiple");
    }
    // One path per line: "|", the default, may be part of a name.
    args.emplace_back("--separator=\n");
    if (!request.folder.empty()) {
        args.push_back("--filename=" + request.folder + "/");
    }
    if (!request.directory && !request.extensions.empty()) {
        std::string patterns;
        for (const std::string &extension : request.extensions) {
            patterns += " " + PLAT_CaseFreePattern(extension);
        }
        args.push_back("--file-filter=" + PLAT_FilterName(request.extensions) + " |" + patterns);
        args.emplace_back("--file-filter=All files | *");
    }
    return args;
}

std::vector<std::string> PLAT_KdialogArguments(const plat_chooser_ask_t &request) {
    std::vector<std::string> args = {"--title", request.title};
    if (request.parent.rfind("x11:", 0) == 0) {
        args.emplace_back("--attach");
        args.push_back("0x" + request.parent.substr(4));
    }
    // The start folder is a full path, so it never reads as an option.
    const std::string folder = !request.folder.empty() ? request.folder + "/" : "";
    if (request.directory) {
        args.emplace_back("--getexistingdirectory");
        args.push_back(folder.empty() ? "." : folder);
        return args;
    }
    args.emplace_back("--getopenfilename");
    args.push_back(folder.empty() ? "." : folder);
    std::string filter;
    for (const std::string &extension : request.extensions) {
        filter += (filter.empty() ? "" : " ") + PLAT_CaseFreePattern(extension);
    }
    if (!filter.empty()) {
        args.push_back(filter + "|" + PLAT_FilterName(request.extensions));
    }
    if (request.multiple) {
        args.emplace_back("--multiple");
        args.emplace_back("--separate-output");
    }
    return args;
}

// Runs the helper and reads its answer; stops it when the request is
// abandoned. The arguments go straight to the program, never through a shell.
plat_file_chooser_result_t PLAT_RunHelper(const std::string &program, const char *name,
                                          const std::vector<std::string> &args,
                                          const plat_chooser_ask_t &request,
                                          plat_chooser_state_t &state) {
    const plat_capture_result_t run =
        PLAT_RunCapture(program, args, kMaxHelperOutput, &state.abandoned);
    if (state.abandoned) {
        return PLAT_ChooserFailure(PLAT_CHOOSER_CANCELLED, "");
    }
    if (run.process.exit_code < 0) {
        PLAT_ChooserLogDetail((std::string(name) + " could not be started").c_str(),
                              run.process.error);
        return PLAT_ChooserFailure(PLAT_CHOOSER_FAILED, std::string("The file chooser ") + name +
                                                            " could not be started.");
    }
    if (run.too_much) {
        return PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                   std::string("The file chooser ") + name +
                                       " printed more than a list of names (over 1 MiB); "
                                       "nothing of it was taken.");
    }
    // Status 1: the dialog was cancelled or closed.
    if (run.process.exit_code == 1) {
        return PLAT_ChooserFailure(PLAT_CHOOSER_CANCELLED, "");
    }
    if (run.process.exit_code != 0) {
        PLAT_ChooserLogDetail((std::string(name) + " ended with status").c_str(),
                              std::to_string(run.process.exit_code));
        return PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                   std::string("The file chooser ") + name + " failed.");
    }
    const bool multiple = request.multiple && !request.directory;
    return PLAT_ChooserResultFromNames(PLAT_ChooserNamesFromOutput(run.output, multiple),
                                       request.directory);
}

} // namespace

std::string PLAT_CaseFreePattern(const std::string &extension) {
    std::string pattern = "*.";
    for (char c : extension) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(u));
            pattern += static_cast<char>(std::toupper(u));
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

std::string PLAT_FilterName(const std::vector<std::string> &extensions) {
    std::string name;
    for (const std::string &extension : extensions) {
        if (!name.empty()) {
            name += ", ";
        }
        name += "*." + extension;
    }
    return name;
}

std::string PLAT_ChooserParentId(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window != nullptr) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
            char text[32];
            std::snprintf(text, sizeof(text), "x11:%lx",
                          static_cast<unsigned long>(info.info.x11.window));
            return text;
        }
    }
#else
    (void)window;
#endif
    // Not an X11 window: a Wayland surface would first have to be exported.
    return "";
}

plat_file_chooser_result_t PLAT_RunSystemChooser(plat_chooser_state_t &state,
                                                 const plat_chooser_ask_t &request) {
    plat_file_chooser_result_t result;
    std::string why_not;
    if (PLAT_AskPortal(request, state, result, why_not) || state.abandoned) {
        return result;
    }
    if (std::optional<std::string> zenity = PLAT_FindProgram("zenity")) {
        return PLAT_RunHelper(*zenity, "zenity", PLAT_ZenityArguments(request), request, state);
    }
    if (std::optional<std::string> kdialog = PLAT_FindProgram("kdialog")) {
        return PLAT_RunHelper(*kdialog, "kdialog", PLAT_KdialogArguments(request), request, state);
    }
    return PLAT_ChooserFailure(PLAT_CHOOSER_UNAVAILABLE,
                               "No file chooser is available:\n" + why_not +
                                   ",\nand neither zenity nor kdialog is installed.");
}

void PLAT_CloseSystemChooser(plat_chooser_state_t &) {
    // The chooser's own thread sees the request abandoned and closes it.
}

#endif
