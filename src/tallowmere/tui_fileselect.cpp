// File selector: a path in a text input box behind a "≡ " mark. The prompt
// and extensions are kept for a native chooser, which this platform lacks.
#include "tallowmere/tui_fileselect.h"

#include "tallowmere/tui_draw.h"

namespace {

constexpr int kMaxPathChars = 1024;
constexpr int kMarkWidth = 2;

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
    return TUI_WidgetKeyPress(static_cast<tui_fileselector_t *>(widget)->inputbox, key);
}

void TUI_FileSelectorMousePress(tui_widget_t *widget, int column, int row, int button) {
    TUI_WidgetMousePress(static_cast<tui_fileselector_t *>(widget)->inputbox, column, row, button);
}

void TUI_FileSelectorFocusChange(tui_widget_t *widget, int focused) {
    TUI_SetWidgetFocus(static_cast<tui_fileselector_t *>(widget)->inputbox, focused);
}

void TUI_FileSelectorDestroy(tui_widget_t *widget) {
    TUI_DestroyWidget(static_cast<tui_fileselector_t *>(widget)->inputbox);
}

void TUI_FileSelectorChanged(tui_widget_t *, void *user_data) {
    TUI_EmitSignal(static_cast<tui_fileselector_t *>(user_data), "changed");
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
};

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
    TUI_Connect(selector->inputbox, "changed", TUI_FileSelectorChanged, selector);
    return selector;
}
