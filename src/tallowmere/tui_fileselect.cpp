// File selector: a path in a text input box behind a "≡ " mark, and the
// desktop's own chooser behind F4 and the mark. The chooser runs beside the
// main loop (platform_filechooser); its answer comes back as a posted task,
// so the screen keeps drawing and Escape in the waiting window gives up.
#include "tallowmere/tui_fileselect.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/platform_filechooser.h"
#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_post.h"
#include "tallowmere/tui_screen.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

constexpr int kMaxPathChars = 1024;
constexpr int kMarkWidth = 2;
// How much of a refused name the message shows.
constexpr std::size_t kShownNameChars = 60;

// The one chooser that may be open at a time, and the window that says so.
struct tui_pending_browse_t {
    std::uint64_t serial;         // which browse the answer belongs to
    std::uint64_t id;             // the platform's, for abandoning
    tui_fileselector_t *selector; // null once the selector is gone
    tui_window_t *window;
};
std::optional<tui_pending_browse_t> tui_pending_browse;
std::uint64_t tui_browse_serial = 0;

// The selector on the top window's focus path, for the Browse action.
tui_fileselector_t *tui_focused_selector = nullptr;

void TUI_FileSelectorSize(tui_widget_t *widget) {
    auto *selector = static_cast<tui_fileselector_t *>(widget);
    TUI_CalcWidgetSize(selector->inputbox);
    selector->w = selector->size;
    selector->h = selector->inputbox->h;
}

void TUI_FileSelectorDraw(tui_widget_t *widget) {
    auto *selector = static_cast<tui_fileselector_t *>(widget);
    tui_inputbox_t *box = selector->inputbox;
    box->x = selector->x + kMarkWidth;
    box->y = selector->y;
    box->w = selector->w - kMarkWidth;
    box->h = selector->h;
    TUI_GotoXY(selector->x, selector->y);
    const char mark[3] = {static_cast<char>(TUI_GLYPH_TRIPLE_BAR), ' ', '\0'};
    TUI_DrawCodePageString(mark);
    TUI_BGColor(TUI_COLOR_BLACK, 0);
    TUI_DrawWidget(box);
}

int TUI_FileSelectorKeyPress(tui_widget_t *widget, int key) {
    auto *selector = static_cast<tui_fileselector_t *>(widget);
    if (key == TUI_KEY_F4) {
        TUI_BrowseFileSelector(selector);
        return 1;
    }
    return TUI_WidgetKeyPress(selector->inputbox, key);
}

void TUI_FileSelectorMousePress(tui_widget_t *widget, int column, int row, int button) {
    auto *selector = static_cast<tui_fileselector_t *>(widget);
    if (button == TUI_MOUSE_LEFT && column < selector->x + kMarkWidth) {
        TUI_BrowseFileSelector(selector);
        return;
    }
    TUI_WidgetMousePress(selector->inputbox, column, row, button);
}

void TUI_FileSelectorFocusChange(tui_widget_t *widget, int focused) {
    auto *selector = static_cast<tui_fileselector_t *>(widget);
    if (focused) {
        tui_focused_selector = selector;
    } else if (tui_focused_selector == selector) {
        tui_focused_selector = nullptr;
    }
    TUI_SetWidgetFocus(selector->inputbox, focused);
}

void TUI_FileSelectorDestroy(tui_widget_t *widget) {
    auto *selector = static_cast<tui_fileselector_t *>(widget);
    if (tui_focused_selector == selector) {
        tui_focused_selector = nullptr;
    }
    if (tui_pending_browse && tui_pending_browse->selector == selector) {
        // The answer has nowhere to go; the waiting window stays until it
        // comes or is closed.
        tui_pending_browse->selector = nullptr;
    }
    TUI_DestroyWidget(selector->inputbox);
}

void TUI_FileSelectorChanged(tui_widget_t *, void *user_data) {
    TUI_EmitSignal(static_cast<tui_fileselector_t *>(user_data), "changed");
}

// The path its box shows, as a file.
void TUI_FileSelectorDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    *out = TUI_DescribeWidgetKind(static_cast<tui_fileselector_t *>(widget)->inputbox);
    out->kind = "file";
}

const tui_widget_class_t tui_fileselector_class = {
    TUI_AlwaysSelectable,
    TUI_FileSelectorSize,
    TUI_FileSelectorDraw,
    TUI_FileSelectorKeyPress,
    TUI_FileSelectorDestroy,
    TUI_FileSelectorMousePress,
    nullptr,
    TUI_FileSelectorFocusChange,
    TUI_FileSelectorDescribe,
};

bool TUI_IsDirectoryList(const char **extensions) {
    return extensions == TUI_DIRECTORY || (extensions != nullptr && extensions[0] != nullptr &&
                                           std::strcmp(extensions[0], TUI_DIRECTORY[0]) == 0);
}

// The name as one line of a box: its line breaks and other control bytes
// shown as "?", and "..." with the end of a name too long to show whole.
std::string TUI_ShownName(const std::string &name) {
    std::string shown = name;
    for (char &c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    if (shown.size() <= kShownNameChars) {
        return shown;
    }
    return "..." + shown.substr(shown.size() - (kShownNameChars - 3));
}

void TUI_ApplyChooserResult(tui_fileselector_t *selector,
                            const plat_file_chooser_result_t &result) {
    switch (result.status) {
    case PLAT_CHOOSER_CANCELLED:
        return; // Escape or closing the chooser changes nothing
    case PLAT_CHOOSER_UNAVAILABLE:
        TUI_MessageBox("Browse", "%s\n\nType the path into the box instead.",
                       result.message.c_str());
        return;
    case PLAT_CHOOSER_FAILED:
        if (result.refused.empty()) {
            TUI_MessageBox("Browse", "%s", result.message.c_str());
            return;
        }
        break;
    case PLAT_CHOOSER_CHOSEN:
        break;
    }
    if (selector != nullptr && selector->chosen != nullptr) {
        selector->chosen(selector, result.paths, result.refused, selector->chosen_data);
        return;
    }
    if (selector != nullptr && !result.paths.empty()) {
        TUI_SetFileSelectorPath(selector, result.paths.front());
    }
    if (!result.refused.empty()) {
        TUI_ShowRefusedFiles("Browse", result.refused);
    }
}

// Runs on the main loop when the chooser has answered.
void TUI_ChooserAnswered(std::uint64_t serial, const plat_file_chooser_result_t &result) {
    if (!tui_pending_browse || tui_pending_browse->serial != serial) {
        return; // abandoned meanwhile
    }
    tui_pending_browse_t pending = *tui_pending_browse;
    tui_pending_browse.reset();
    TUI_CloseWindow(pending.window);
    TUI_ApplyChooserResult(pending.selector, result);
}

// The waiting window closed (Escape, or the program closing everything):
// stop waiting for the chooser.
void TUI_BrowseWaitClosed(tui_widget_t *window, void *) {
    if (tui_pending_browse && tui_pending_browse->window == window) {
        const std::uint64_t id = tui_pending_browse->id;
        tui_pending_browse.reset();
        PLAT_AbandonFileChooser(id);
    }
}

tui_window_t *TUI_OpenBrowseWaitWindow(const char *title) {
    tui_window_t *window = TUI_CreateWindow(title);
    TUI_AppendWidget(window, TUI_CreateLabel("The file chooser is open: choose there.\n"
                                             "Escape here stops waiting for it."));
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, TUI_CreateAbortAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
    TUI_Connect(window, "closed", TUI_BrowseWaitClosed, nullptr);
    return window;
}

tui_window_t *TUI_WindowOf(tui_widget_t *widget) {
    tui_widget_t *top = widget;
    while (top->parent != nullptr) {
        top = top->parent;
    }
    return TUI_GetTopWindow() == top ? TUI_GetTopWindow() : nullptr;
}

void TUI_BrowseActionPressed(tui_widget_t *, void *user_data) {
    auto *window = static_cast<tui_window_t *>(user_data);
    if (tui_focused_selector != nullptr && TUI_WindowOf(tui_focused_selector) == window) {
        TUI_BrowseFileSelector(tui_focused_selector);
    }
}

} // namespace

const char *TUI_DIRECTORY[] = {"__directory__", nullptr};

tui_fileselector_t *TUI_CreateFileSelector(tui_string_t *variable, int size, const char *prompt,
                                           const char **extensions) {
    auto *selector = TUI_AllocWidget<tui_fileselector_t>(&tui_fileselector_class);
    selector->inputbox = TUI_CreateInputBox(variable, kMaxPathChars);
    selector->inputbox->parent = selector;
    selector->size = size;
    selector->prompt = prompt;
    selector->extensions = extensions;
    selector->chosen = nullptr;
    selector->chosen_data = nullptr;
    selector->multiple = 0;
    TUI_Connect(selector->inputbox, "changed", TUI_FileSelectorChanged, selector);
    return selector;
}

void TUI_SetFileSelectorChosenHandler(tui_fileselector_t *selector,
                                      tui_fileselector_chosen_t chosen, void *user_data,
                                      int multiple) {
    selector->chosen = chosen;
    selector->chosen_data = user_data;
    selector->multiple = multiple;
}

void TUI_SetFileSelectorPath(tui_fileselector_t *selector, const std::string &path) {
    tui_inputbox_t *box = selector->inputbox;
    if (box->editing) {
        // An open edit would store its buffer over the choice later.
        TUI_SetWidgetFocus(box, 0);
        TUI_SetWidgetFocus(box, selector->focused);
    }
    *box->value.text = path;
    TUI_EmitSignal(box, "changed");
}

void TUI_BrowseFileSelector(tui_fileselector_t *selector) {
    if (tui_pending_browse) {
        return;
    }
    tui_inputbox_t *box = selector->inputbox;
    if (box->editing) {
        // What was typed so far is kept, and the chooser starts from it.
        TUI_SetWidgetFocus(box, 0);
        TUI_SetWidgetFocus(box, selector->focused);
    }
    plat_file_chooser_request_t request;
    request.title = selector->prompt != nullptr ? selector->prompt : "Select a file";
    request.directory = TUI_IsDirectoryList(selector->extensions);
    if (!request.directory && selector->extensions != nullptr) {
        for (const char **extension = selector->extensions; *extension != nullptr; ++extension) {
            request.extensions.emplace_back(*extension);
        }
    }
    request.multiple = selector->multiple != 0 && !request.directory;
    if (*box->value.text) {
        request.start = **box->value.text;
    }
    request.parent = TUI_GetSDLWindow();

    tui_window_t *window = TUI_OpenBrowseWaitWindow(request.title.c_str());
    const std::uint64_t serial = ++tui_browse_serial;
    // Set before the chooser starts: an answer that comes at once is only
    // looked at on the main loop's next turn.
    tui_pending_browse = tui_pending_browse_t{serial, 0, selector, window};
    tui_pending_browse->id =
        PLAT_OpenFileChooser(request, [serial](plat_file_chooser_result_t result) {
            TUI_PostToMainLoop(
                [serial, result = std::move(result)] { TUI_ChooserAnswered(serial, result); });
        });
}

tui_window_action_t *TUI_CreateBrowseAction(tui_window_t *window) {
    tui_window_action_t *action = TUI_CreateWindowAction(TUI_KEY_F4, "Browse");
    TUI_Connect(action, "pressed", TUI_BrowseActionPressed, window);
    return action;
}

void TUI_ShowRefusedFiles(const char *title, const std::vector<plat_chooser_refusal_t> &refused) {
    std::string text = refused.size() == 1 ? "This chosen item cannot be used:\n"
                                           : "These chosen items cannot be used:\n";
    for (const plat_chooser_refusal_t &refusal : refused) {
        text += "\n" + TUI_ShownName(refusal.name) + "\n  " + refusal.reason;
    }
    TUI_MessageBox(title, "%s", text.c_str());
}

tui_window_t *TUI_GetBrowseWaitWindow() {
    return tui_pending_browse ? tui_pending_browse->window : nullptr;
}
