// Windows and their actions, the window stack, the desktop, help pages and
// the main loop.
#include "tallowmere/tui_window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/platform_shell.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_observer.h"
#include "tallowmere/tui_post.h"
#include "tallowmere/tui_screen.h"
#include "tallowmere/tui_widgets.h"

namespace {

// The help hint starts at this column of row 0.
constexpr int kHelpHintColumn = 71;
constexpr int kKeyNameBytes = 10;
// Desktop: a blue shade (grey on blue), black-on-grey bars on rows 0 and 24.
constexpr int kDesktopGlyph = TUI_GLYPH_SHADE;
constexpr int kDesktopAttribute = 0x17;
constexpr int kBarGlyph = ' ';
constexpr int kBarAttribute = 0x70;

// Bottom first; the top window is the last.
std::vector<tui_window_t *> tui_window_stack;
std::optional<std::string> tui_desktop_title;
std::string tui_help_base_url = TUI_DEFAULT_HELP_BASE_URL;

// A help address the desktop could not open, left by the opener (from the
// thread that waits for it) for the main loop to show.
// Never destroyed: a waiting thread may still report while the program exits.
struct tui_unopened_help_t {
    std::mutex mutex;
    std::optional<std::string> address;
};
tui_unopened_help_t &TUI_UnopenedHelp() {
    static auto *state = new tui_unopened_help_t;
    return *state;
}

void TUI_NoteUnopenedHelp(const std::string &address) {
    tui_unopened_help_t &state = TUI_UnopenedHelp();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.address = address;
}

// Without a handler (no xdg-open) or with one that fails, F1 would do
// nothing at all; the address is shown instead so it can be opened by hand.
void TUI_DefaultHelpOpener(const char *address) {
    std::string copy(address);
    bool started = PLAT_OpenWithShellWatched(address, [copy](bool opened) {
        if (!opened) {
            TUI_NoteUnopenedHelp(copy);
            TUI_WakeMainLoop();
        }
    });
    if (!started) {
        TUI_NoteUnopenedHelp(copy);
    }
}
tui_help_opener_t tui_help_opener = TUI_DefaultHelpOpener;

void TUI_ShowUnopenedHelp() {
    std::optional<std::string> address;
    {
        tui_unopened_help_t &state = TUI_UnopenedHelp();
        std::lock_guard<std::mutex> lock(state.mutex);
        address.swap(state.address);
    }
    if (address) {
        TUI_MessageBox("Help", "The help page could not be opened.\nIts address is:\n\n%s",
                       address->c_str());
    }
}

tui_periodic_callback_t tui_periodic_callback = nullptr;
void *tui_periodic_data = nullptr;
int tui_periodic_period = 0;
bool tui_periodic_unchanged = false;
std::chrono::steady_clock::time_point tui_periodic_last;

int TUI_ElapsedSincePeriodic() {
    auto elapsed = std::chrono::steady_clock::now() - tui_periodic_last;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool TUI_InRect(int column, int row, int x, int y, int w, int h) {
    return column >= x && column < x + w && row >= y && row < y + h;
}

// ---------------------------------------------------------------- actions

int TUI_KeyNameWidth(int key) {
    char name[kKeyNameBytes];
    TUI_GetKeyDescription(key, name, sizeof(name));
    return static_cast<int>(TUI_UTF8_Strlen(name));
}

void TUI_ActionSize(tui_widget_t *widget) {
    auto *action = static_cast<tui_window_action_t *>(widget);
    action->w = static_cast<int>(TUI_UTF8_Strlen(action->label.c_str())) +
                TUI_KeyNameWidth(action->key) + 3;
    action->h = 1;
}

// " KEY=Label ": key name bright green (white under the mouse), "=" bright
// cyan, label white, on the hover background.
void TUI_ActionDraw(tui_widget_t *widget) {
    auto *action = static_cast<tui_window_action_t *>(widget);
    char name[kKeyNameBytes];
    TUI_GetKeyDescription(action->key, name, sizeof(name));
    bool hovering = TUI_HoveringOverWidget(action);
    TUI_SetWidgetBG(action);
    TUI_DrawString(" ");
    TUI_FGColor(hovering ? TUI_COLOR_WHITE : TUI_COLOR_BRIGHT_GREEN);
    TUI_DrawString(name);
    TUI_FGColor(TUI_COLOR_BRIGHT_CYAN);
    TUI_DrawString("=");
    TUI_FGColor(TUI_COLOR_WHITE);
    TUI_DrawString(action->label.c_str());
    TUI_DrawString(" ");
}

int TUI_ActionKeyPress(tui_widget_t *widget, int key) {
    auto *action = static_cast<tui_window_action_t *>(widget);
    // tolower only for byte values; other codes compare as they are.
    auto lower = [](int k) { return k >= 0 && k < 256 ? std::tolower(k) : k; };
    if (lower(key) == lower(action->key)) {
        TUI_EmitSignal(action, "pressed");
        return 1;
    }
    return 0;
}

void TUI_ActionPress(tui_widget_t *widget) {
    TUI_EmitSignal(widget, "pressed");
}

void TUI_ActionDestroy(tui_widget_t *widget) {
    TUI_DestroyWidgetMembers<tui_window_action_t>(widget);
}

const tui_widget_class_t tui_window_action_class = {
    TUI_AlwaysSelectable,
    TUI_ActionSize,
    TUI_ActionDraw,
    TUI_ActionKeyPress,
    TUI_ActionDestroy,
    TUI_ActivatingMousePress<TUI_ActionPress>,
    nullptr,
    nullptr,
    nullptr,
};

void TUI_CloseWindowCallback(tui_widget_t *, void *user_data) {
    TUI_CloseWindow(static_cast<tui_window_t *>(user_data));
}

// The selected widget acts as if Enter had been pressed on it.
void TUI_SelectWindowCallback(tui_widget_t *, void *user_data) {
    TUI_TableKeyPress(static_cast<tui_window_t *>(user_data), TUI_KEY_ENTER);
}

// ---------------------------------------------------------------- windows

// Where a frame of the given size starts so that its left or top (0), middle
// (1) or right or bottom (2) lies at the anchor. The horizontal and vertical
// alignment constants share these values.
int TUI_FrameStart(int align, int anchor, int size) {
    static_assert(int{TUI_HORIZ_LEFT} == int{TUI_VERT_TOP} &&
                  int{TUI_HORIZ_RIGHT} == int{TUI_VERT_BOTTOM});
    switch (align) {
    case TUI_HORIZ_LEFT:
        return anchor;
    case TUI_HORIZ_RIGHT:
        return anchor + 1 - size;
    default:
        return anchor - size / 2;
    }
}

void TUI_WindowLayout(tui_widget_t *widget) {
    auto *window = static_cast<tui_window_t *>(widget);
    // Nothing changes the widgets between the sizes and the layout below.
    TUI_TableLayoutPass pass;
    TUI_TableCalcSize(window);
    int table_w = window->w;
    int table_h = window->h;

    int actions_w = 0;
    int actions_h = 0;
    for (tui_window_action_t *action : window->actions) {
        if (action != nullptr) {
            TUI_CalcWidgetSize(action);
            actions_w += action->w;
            actions_h = std::max(actions_h, action->h);
        }
    }

    int frame_w = std::max(table_w + 2, actions_w) + 2;
    int frame_h = table_h + (window->title ? 3 : 1) + (actions_h > 0 ? actions_h + 1 : 0);

    window->window_x = TUI_FrameStart(window->horiz_align, window->anchor_x, frame_w);
    window->window_y = TUI_FrameStart(window->vert_align, window->anchor_y, frame_h);
    window->window_w = frame_w;
    window->window_h = frame_h;

    // The leading separator row then lies on the title's dividing line, or
    // on the top border, where it changes nothing.
    window->w = frame_w - 4;
    window->x = window->window_x + 2;
    window->y = window->window_y + (window->title ? 2 : 0);

    tui_window_action_t *left = window->actions[TUI_WINDOW_LEFT];
    tui_window_action_t *center = window->actions[TUI_WINDOW_CENTER];
    tui_window_action_t *right = window->actions[TUI_WINDOW_RIGHT];
    int left_w = left != nullptr ? left->w : 0;
    int center_w = center != nullptr ? center->w : 0;
    int right_w = right != nullptr ? right->w : 0;
    if (left != nullptr) {
        left->x = window->window_x + 1;
    }
    if (right != nullptr) {
        right->x = window->window_x + frame_w - 1 - right_w;
    }
    if (center != nullptr) {
        center->x = window->window_x + left_w + (frame_w - left_w - center_w - right_w) / 2;
    }
    for (tui_window_action_t *action : window->actions) {
        if (action != nullptr) {
            action->y = window->window_y + frame_h - 1 - action->h;
            TUI_LayoutWidget(action);
        }
    }

    TUI_TableLayout(window);
}

void TUI_WindowDraw(tui_widget_t *widget) {
    auto *window = static_cast<tui_window_t *>(widget);
    TUI_WindowLayout(window);
    TUI_BGColor(window->focused ? TUI_COLOR_BLUE : TUI_COLOR_BLACK, 0);
    TUI_FGColor(TUI_COLOR_WHITE);
    TUI_DrawWindowFrame(window->title ? window->title->c_str() : nullptr, window->window_x,
                        window->window_y, window->window_w, window->window_h);
    TUI_TableDraw(window);

    int divider_row = window->y + window->h;
    if (divider_row < window->window_y + window->window_h - 1) {
        TUI_DrawSeparator(window->window_x, divider_row, window->window_w);
        for (tui_window_action_t *action : window->actions) {
            if (action != nullptr) {
                TUI_DrawWidget(action);
            }
        }
    }
}

void TUI_WindowDestroy(tui_widget_t *widget) {
    auto *window = static_cast<tui_window_t *>(widget);
    for (tui_window_action_t *&action : window->actions) {
        TUI_DestroyWidget(action);
        action = nullptr;
    }
    TUI_TableDestroyCells(window);
    TUI_DestroyWidgetMembers<tui_window_t>(widget);
}

const tui_widget_class_t tui_window_class = {
    TUI_TableSelectable, TUI_TableCalcSize,    TUI_WindowDraw,
    TUI_TableKeyPress,   TUI_WindowDestroy,    TUI_TableMousePress,
    TUI_WindowLayout,    TUI_TableFocusChange, nullptr,
};

// ---------------------------------------------------------------- dispatch

void TUI_OpenHelp(tui_window_t *window) {
    if (window == nullptr || window->help_url == nullptr) {
        return;
    }
    std::string address = TUI_GetHelpAddress(window);
    if (tui_help_opener != nullptr) {
        tui_help_opener(address.c_str());
    }
}

int TUI_DispatchToTopWindow(tui_window_t *window, int key) {
    if (TUI_IsMouseCode(key)) {
        TUI_WindowLayout(window);
        int column, row;
        TUI_GetMousePosition(&column, &row);
        if (window->mouse_listener != nullptr &&
            window->mouse_listener(window, column, row, key, window->mouse_listener_data)) {
            return 1;
        }
        if (TUI_InRect(column, row, window->x, window->y, window->w, window->h)) {
            TUI_TableMousePress(window, column, row, key);
            return 1;
        }
        for (tui_window_action_t *action : window->actions) {
            if (action != nullptr &&
                TUI_InRect(column, row, action->x, action->y, action->w, action->h)) {
                // Focus goes round once so that an open edit is committed
                // before the action runs.
                TUI_SetWidgetFocus(window, 0);
                TUI_SetWidgetFocus(window, 1);
                // A "changed" callback of that commit may have closed the
                // window, and the action with it.
                if (TUI_GetTopWindow() == window) {
                    TUI_WidgetMousePress(action, column, row, key);
                }
                return 1;
            }
        }
        return 0;
    }

    if (window->key_listener != nullptr &&
        window->key_listener(window, key, window->key_listener_data)) {
        return 1;
    }
    if (TUI_TableKeyPress(window, key)) {
        return 1;
    }
    for (tui_window_action_t *action : window->actions) {
        if (action != nullptr && TUI_WidgetKeyPress(action, key)) {
            return 1;
        }
    }
    return 0;
}

// F1, or a click on the hint, opens the top window's help page; any other
// key nothing took goes to the observers (speech has keys of its own).
int TUI_HandleGlobalKey(int key) {
    if (key == TUI_KEY_F1) {
        TUI_OpenHelp(TUI_GetTopWindow());
        return 1;
    }
    if (key == TUI_MOUSE_LEFT) {
        int column, row;
        TUI_GetMousePosition(&column, &row);
        if (row == 0 && column >= kHelpHintColumn) {
            TUI_OpenHelp(TUI_GetTopWindow());
            return 1;
        }
    }
    tui_notice_t notice{TUI_NOTICE_KEY_UNHANDLED};
    notice.key = key;
    return TUI_Notify(notice);
}

void TUI_DrawHelpHint() {
    char name[kKeyNameBytes];
    TUI_GetKeyDescription(TUI_KEY_F1, name, sizeof(name));
    int column, row;
    TUI_GetMousePosition(&column, &row);
    bool hovering = row == 0 && column >= kHelpHintColumn;
    int text_color = hovering ? TUI_COLOR_GREY : TUI_COLOR_BLACK;
    TUI_BGColor(hovering ? TUI_COLOR_BLACK : TUI_COLOR_GREY, 0);
    TUI_GotoXY(kHelpHintColumn, 0);
    TUI_FGColor(TUI_COLOR_WHITE);
    TUI_DrawString(" ");
    TUI_DrawString(name);
    TUI_FGColor(text_color);
    TUI_DrawString("=Help ");
}

// One key or mouse code to the top window, then to the global keys (F1, a
// click on the help hint). Returns 1 when something handled it.
int TUI_DispatchKey(int key) {
    tui_window_t *top = TUI_GetTopWindow();
    if (top == nullptr) {
        return 0;
    }
    if (TUI_DispatchToTopWindow(top, key)) {
        return 1;
    }
    return TUI_HandleGlobalKey(key);
}

} // namespace

// ---------------------------------------------------------------- public

tui_window_t *TUI_CreateWindow(const char *title) {
    auto *window = TUI_AllocWidget<tui_window_t>(&tui_window_class);
    window->columns = 1;
    TUI_AppendWidget(window, TUI_CreateStrut(0, 0));
    TUI_AppendWidget(window, TUI_CreateSeparator(nullptr));
    if (title != nullptr) {
        window->title = title;
    }
    window->vert_align = TUI_VERT_CENTER;
    window->horiz_align = TUI_HORIZ_CENTER;
    window->anchor_x = TUI_SCREEN_W / 2;
    window->anchor_y = TUI_SCREEN_H / 2;

    if (!tui_window_stack.empty()) {
        TUI_SetWidgetFocus(tui_window_stack.back(), 0);
    }
    tui_window_stack.push_back(window);
    TUI_SetInputRoot(window);
    TUI_SetTypedTextWanted(false);
    TUI_SetWidgetFocus(window, 1);
    TUI_Notify({TUI_NOTICE_WINDOW_OPENED, window});

    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, TUI_CreateCloseAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, TUI_CreateSelectAction(window));
    return window;
}

void TUI_CloseWindow(tui_window_t *window) {
    TUI_EmitSignal(window, "closed");
    TUI_Notify({TUI_NOTICE_WINDOW_CLOSED, window});

    auto it = std::find(tui_window_stack.begin(), tui_window_stack.end(), window);
    if (it != tui_window_stack.end()) {
        TUI_SetWidgetFocus(window, 0);
        tui_window_stack.erase(it);
        TUI_SetInputRoot(TUI_GetTopWindow());
        TUI_SetTypedTextWanted(!tui_window_stack.empty() && tui_window_stack.back()->types_text);
        if (!tui_window_stack.empty()) {
            TUI_SetWidgetFocus(tui_window_stack.back(), 1);
        }
    }
    TUI_DestroyWidget(window);
}

void TUI_CloseAllWindows() {
    while (tui_window_t *window = TUI_GetTopWindow()) {
        TUI_CloseWindow(window);
    }
}

void TUI_SetWindowAction(tui_window_t *window, int position, tui_window_action_t *action) {
    if (position < TUI_WINDOW_LEFT || position > TUI_WINDOW_RIGHT) {
        TUI_DestroyWidget(action);
        return;
    }
    TUI_DestroyWidget(window->actions[position]);
    window->actions[position] = action;
    if (action != nullptr) {
        action->parent = window;
    }
}

void TUI_SetWindowPosition(tui_window_t *window, int horiz_align, int vert_align, int x, int y) {
    window->horiz_align = horiz_align;
    window->vert_align = vert_align;
    window->anchor_x = x;
    window->anchor_y = y;
}

void TUI_SetWindowKeyListener(tui_window_t *window, tui_window_key_listener_t listener,
                              void *user_data) {
    window->key_listener = listener;
    window->key_listener_data = user_data;
}

void TUI_SetWindowMouseListener(tui_window_t *window, tui_window_mouse_listener_t listener,
                                void *user_data) {
    window->mouse_listener = listener;
    window->mouse_listener_data = user_data;
}

void TUI_SetWindowDropListener(tui_window_t *window, tui_window_drop_listener_t listener,
                               void *user_data) {
    window->drop_listener = listener;
    window->drop_listener_data = user_data;
}

void TUI_SetWindowTypesText(tui_window_t *window, int types_text) {
    window->types_text = types_text;
    if (window == TUI_GetTopWindow()) {
        TUI_SetTypedTextWanted(types_text != 0);
    }
}

void TUI_SetWindowHelpPage(tui_window_t *window, const char *help_url) {
    window->help_url = help_url;
}

tui_window_t *TUI_MessageBox(const char *title, const char *message, ...) {
    va_list args;
    va_start(args, message);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, message, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), message, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return TUI_MessageBoxText(title, text);
}

tui_window_t *TUI_MessageBoxText(const char *title, const std::string &text) {
    tui_window_t *window = TUI_CreateWindow(title);
    TUI_AppendWidget(window, TUI_CreateLabel(TUI_FitMessageText(text).c_str()));
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateCloseAction(window));
    TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
    return window;
}

std::string TUI_FitMessageText(const std::string &text) {
    // An ellipsis has no glyph: spelt out it reads as one.
    std::string spelt;
    for (size_t start = 0;;) {
        size_t found = text.find("\xE2\x80\xA6", start);
        spelt.append(text, start, found == std::string::npos ? std::string::npos : found - start);
        if (found == std::string::npos) {
            break;
        }
        spelt += "...";
        start = found + 3;
    }
    std::string wrapped = TUI_WrapText(spelt.c_str(), TUI_MESSAGE_BOX_TEXT_W);
    size_t lines = 1;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < wrapped.size(); ++i) {
        if (wrapped[i] == '\n' && ++lines == TUI_MESSAGE_BOX_TEXT_H) {
            cut = i;
        }
    }
    if (lines <= TUI_MESSAGE_BOX_TEXT_H) {
        return wrapped;
    }
    // Taller than the screen: the first lines say what happened, and the
    // last says that more follows rather than losing the box's bottom edge.
    return wrapped.substr(0, cut) + "\n(and " + std::to_string(lines - TUI_MESSAGE_BOX_TEXT_H + 1) +
           " more lines)";
}

tui_window_action_t *TUI_CreateWindowAction(int key, const char *label) {
    auto *action = TUI_AllocWidget<tui_window_action_t>(&tui_window_action_class);
    action->label = label != nullptr ? label : "";
    action->key = key;
    return action;
}

tui_window_action_t *TUI_CreateCloseAction(tui_window_t *window) {
    tui_window_action_t *action = TUI_CreateWindowAction(TUI_KEY_ESCAPE, "Close");
    TUI_Connect(action, "pressed", TUI_CloseWindowCallback, window);
    return action;
}

tui_window_action_t *TUI_CreateAbortAction(tui_window_t *window) {
    tui_window_action_t *action = TUI_CreateWindowAction(TUI_KEY_ESCAPE, "Abort");
    TUI_Connect(action, "pressed", TUI_CloseWindowCallback, window);
    return action;
}

tui_window_action_t *TUI_CreateSelectAction(tui_window_t *window) {
    tui_window_action_t *action = TUI_CreateWindowAction(TUI_KEY_ENTER, "Select");
    TUI_Connect(action, "pressed", TUI_SelectWindowCallback, window);
    return action;
}

void TUI_SetHelpBaseURL(const char *base_url) {
    tui_help_base_url = base_url != nullptr ? base_url : TUI_DEFAULT_HELP_BASE_URL;
}

const char *TUI_GetHelpBaseURL() {
    return tui_help_base_url.c_str();
}

std::string TUI_GetHelpAddress(const tui_window_t *window) {
    if (window == nullptr || window->help_url == nullptr) {
        return "";
    }
    if (std::strstr(window->help_url, "://") != nullptr) {
        return window->help_url;
    }
    return tui_help_base_url + window->help_url;
}

void TUI_SetHelpOpener(tui_help_opener_t opener) {
    tui_help_opener = opener != nullptr ? opener : TUI_DefaultHelpOpener;
}

void TUI_SetDesktopTitle(const char *title) {
    if (title != nullptr) {
        tui_desktop_title = title;
    } else {
        tui_desktop_title.reset();
    }
    TUI_SetWindowTitle(title != nullptr ? title : "");
    tui_notice_t notice{TUI_NOTICE_DESKTOP_TITLE};
    notice.text = title;
    TUI_Notify(notice);
}

namespace {

// The whole desktop into the cell buffer; false when the toolkit is not started.
bool TUI_DrawDesktopCells() {
    unsigned char *screen = TUI_GetScreenData();
    if (screen == nullptr) {
        return false;
    }
    TUI_InitClipArea();
    for (int row = 0; row < TUI_SCREEN_H; ++row) {
        bool bar = row == 0 || row == TUI_SCREEN_H - 1;
        for (int column = 0; column < TUI_SCREEN_W; ++column) {
            unsigned char *cell = screen + (row * TUI_SCREEN_W + column) * 2;
            cell[0] = static_cast<unsigned char>(bar ? kBarGlyph : kDesktopGlyph);
            cell[1] = static_cast<unsigned char>(bar ? kBarAttribute : kDesktopAttribute);
        }
    }

    TUI_GotoXY(0, 0);
    TUI_FGColor(TUI_COLOR_BLACK);
    TUI_BGColor(TUI_COLOR_GREY, 0);
    TUI_DrawString(" ");
    if (tui_desktop_title) {
        TUI_DrawString(tui_desktop_title->c_str());
    }

    tui_window_t *top = TUI_GetTopWindow();
    if (top != nullptr && top->help_url != nullptr) {
        TUI_DrawHelpHint();
    }

    // Copy: a draw never changes the stack, but stay safe if it did.
    std::vector<tui_window_t *> windows = tui_window_stack;
    for (tui_window_t *window : windows) {
        TUI_DrawWidget(window);
    }
    return true;
}

} // namespace

void TUI_DrawDesktop() {
    // Called directly before the program blocks (a game starting): what the
    // screen now shows is told now.
    TUI_Notify({TUI_NOTICE_TURN_ENDED});
    if (TUI_DrawDesktopCells()) {
        TUI_UpdateScreen();
    }
}

tui_window_t *TUI_GetTopWindow() {
    return tui_window_stack.empty() ? nullptr : tui_window_stack.back();
}

int TUI_WindowCount() {
    return static_cast<int>(tui_window_stack.size());
}

int TUI_RunMainLoopStep() {
    const unsigned long events_before = TUI_EventCount();
    for (;;) {
        int key = TUI_GetChar();
        if (key <= 0) {
            break; // nothing left, or a redraw is due before the rest
        }
        TUI_DispatchKey(key);
    }
    // Files dropped onto the program go to the window in front, as keys do.
    for (const std::string &path : TUI_TakeDroppedFiles()) {
        tui_window_t *top = tui_window_stack.empty() ? nullptr : tui_window_stack.back();
        if (top != nullptr && top->drop_listener != nullptr) {
            top->drop_listener(top, path.c_str(), top->drop_listener_data);
        }
    }
    TUI_RunPostedTasks();
    TUI_ShowUnopenedHelp();
    if (tui_window_stack.empty()) {
        return 0;
    }
    // The callback runs before the drawing, so the screen shows what it
    // changed: a callback that removes itself is followed by a wait without
    // a time-out, and its last change would otherwise stay unseen.
    bool unchanged = false;
    if (tui_periodic_callback != nullptr && TUI_ElapsedSincePeriodic() >= tui_periodic_period) {
        tui_periodic_last = std::chrono::steady_clock::now();
        tui_periodic_unchanged = false;
        tui_periodic_callback(tui_periodic_data);
        unchanged = tui_periodic_unchanged && TUI_EventCount() == events_before;
        if (tui_window_stack.empty()) {
            return 0;
        }
    }
    TUI_Notify({TUI_NOTICE_TURN_ENDED});
    // Presented only when the picture changed: a turn that finds nothing new
    // costs no frame. The cells from the last turn still hold when the only
    // thing that happened is a callback that changed nothing; the blink
    // phase may still call for a frame.
    if (unchanged || TUI_DrawDesktopCells()) {
        TUI_UpdateScreenIfChanged();
    }
    return 1;
}

void TUI_RunMainLoop() {
    while (TUI_RunMainLoopStep()) {
        if (tui_periodic_callback != nullptr) {
            int remaining = tui_periodic_period - TUI_ElapsedSincePeriodic();
            TUI_WaitForEvent(std::max(remaining, 1));
        } else {
            TUI_WaitForEvent(0);
        }
    }
}

void TUI_PeriodicUnchanged() {
    tui_periodic_unchanged = true;
}

void TUI_SetPeriodicCallback(tui_periodic_callback_t callback, void *user_data, int period_ms) {
    tui_periodic_callback = callback;
    tui_periodic_data = user_data;
    tui_periodic_period = std::max(period_ms, 0);
    tui_periodic_last = std::chrono::steady_clock::now();
}
