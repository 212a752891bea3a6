// Drop-down list and its pop-up window of choices.
#include "tallowmere/tui_dropdown.h"

#include <algorithm>

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_scrollpane.h"
#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

// The pop-up's bottom border stays above the status line for up to 21
// labels; its top border below the title line.
constexpr int kPopupLowestTop = 22;
// With 21 labels, kPopupLowestTop - n still gives a top of 1; a 22nd would push the border onto
// the title line, so longer lists scroll.
constexpr int kPopupMaxRows = kPopupLowestTop - 1;

// One per label button, owned by the pop-up and freed when it closes.
struct tui_dropdown_choice_t {
    tui_window_t *window;
    tui_dropdown_t *list;
    int item;
};

const char *TUI_DropdownLabel(const tui_dropdown_t *list) {
    int index = *list->variable;
    if (index < 0 || index >= list->num_values || list->values[index] == nullptr) {
        return "???";
    }
    return list->values[index];
}

// The width comes from the longest label, counted in characters rather than bytes, so it stays the
// same whichever item is chosen.
void TUI_DropdownSize(tui_widget_t *widget) {
    auto *list = static_cast<tui_dropdown_t *>(widget);
    int width = 0;
    for (int i = 0; i < list->num_values; ++i) {
        if (list->values[i] != nullptr) {
            width = std::max(width, static_cast<int>(TUI_UTF8_Strlen(list->values[i])));
        }
    }
    list->w = width;
    list->h = 1;
}

void TUI_DropdownDraw(tui_widget_t *widget) {
    auto *list = static_cast<tui_dropdown_t *>(widget);
    TUI_SetWidgetBG(list);
    const char *label = TUI_DropdownLabel(list);
    TUI_DrawString(label);
    // Pads to the full width so nothing of a longer earlier label remains: with w 8, a 5-character
    // label gets 3 spaces.
    for (int i = static_cast<int>(TUI_UTF8_Strlen(label)); i < list->w; ++i) {
        TUI_DrawString(" ");
    }
}

void TUI_FreeChoice(tui_widget_t *, void *user_data) {
    delete static_cast<tui_dropdown_choice_t *>(user_data);
}

void TUI_ChoiceSelected(tui_widget_t *, void *user_data) {
    auto *choice = static_cast<tui_dropdown_choice_t *>(user_data);
    *choice->list->variable = choice->item;
    // The variable is already set, so handlers see the new item. Closing must come last, as choice
    // is still read until then.
    TUI_EmitSignal(choice->list, "changed");
    TUI_CloseWindow(choice->window); // frees choice
}

int TUI_PopupKeyListener(tui_window_t *window, int key, void *) {
    if (key == TUI_KEY_ESCAPE) {
        TUI_CloseWindow(window);
        return 1;
    }
    return 0;
}

// Outside the list area (both ends included) closes the pop-up unchanged.
int TUI_PopupMouseListener(tui_window_t *window, int column, int row, int, void *) {
    bool inside = column >= window->x && column <= window->x + window->w && row >= window->y &&
                  row <= window->y + window->h;
    if (!inside) {
        TUI_CloseWindow(window);
        return 1;
    }
    return 0;
}

// The pop-up's labels act as buttons but are items of the list: said as such.
void TUI_ListItemDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    out->label = static_cast<tui_button_t *>(widget)->label;
    out->kind = "list item";
}

// The table is built once, from the class passed in the first call; later arguments are ignored,
// so every caller must pass the same button class. Working on a copy leaves ordinary buttons'
// descriptions alone.
const tui_widget_class_t *TUI_ListItemClass(const tui_widget_class_t *button_class) {
    static const tui_widget_class_t item_class = [button_class] {
        tui_widget_class_t operations = *button_class;
        operations.describe = TUI_ListItemDescribe;
        return operations;
    }();
    return &item_class;
}

void TUI_OpenDropdownPopup(tui_widget_t *widget) {
    auto *list = static_cast<tui_dropdown_t *>(widget);
    tui_window_t *window = TUI_CreateWindow(nullptr);
    for (int slot = TUI_WINDOW_LEFT; slot <= TUI_WINDOW_RIGHT; ++slot) {
        TUI_SetWindowAction(window, slot, nullptr);
    }

    int n = list->num_values;
    int s = *list->variable;
    // The top border takes row top and label i row top + 1 + i, so the current label lands on the
    // list's own row: with list->y 10 and s 3, top is 6 and label 3 is on row 10.
    int y0 = list->y - 1;
    int top = (s >= 0 && s < n) ? y0 - s : y0 - n / 2;
    if (top <= 0) {
        top = 1;
    } else if (top + n > kPopupLowestTop) {
        // For example, 5 labels with top 20 move up to 17, which puts the last label on row 22.
        top = kPopupLowestTop - n;
    }

    // More labels than rows between the title and status lines: the buttons
    // scroll inside a pane of the available height, from the top line down.
    bool scrolled = n > kPopupMaxRows;
    // A window is itself a table, so the loop below fills either it or the pane's table.
    tui_table_t *buttons = window;
    tui_scrollpane_t *pane = nullptr;
    if (scrolled) {
        top = 1;
        buttons = TUI_CreateTable(1);
        pane = TUI_CreateScrollPane(0, kPopupMaxRows, buttons);
        // Puts the current label in the middle of the 21 rows: s 30 gives offset 20, while s 4
        // gives -6 and relies on the clamping.
        pane->y_offset = s - kPopupMaxRows / 2; // clamped by the layout
        TUI_AppendWidget(window, pane);
    }
    TUI_SetWindowPosition(window, TUI_HORIZ_LEFT, TUI_VERT_TOP, list->x - 2, top);

    for (int i = 0; i < n; ++i) {
        // A null entry still gets a button, which keeps button order and item indices in step.
        tui_button_t *button = TUI_CreateButton(list->values[i] != nullptr ? list->values[i] : "");
        button->widget_class = TUI_ListItemClass(button->widget_class);
        TUI_AppendWidget(buttons, button);
        // Both signals share this one object: "pressed" reads it, "closed" deletes it, so it is
        // freed even when another label or none was chosen.
        auto *choice = new tui_dropdown_choice_t{window, list, i};
        TUI_Connect(button, "pressed", TUI_ChoiceSelected, choice);
        TUI_Connect(window, "closed", TUI_FreeChoice, choice);
        if (i == s) {
            TUI_SelectWidget(buttons, button);
        }
    }
    TUI_SetWindowKeyListener(window, TUI_PopupKeyListener, nullptr);
    TUI_SetWindowMouseListener(window, TUI_PopupMouseListener, nullptr);
}

void TUI_DropdownDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    auto *list = static_cast<tui_dropdown_t *>(widget);
    out->kind = "list";
    out->value = TUI_DropdownLabel(list);
    out->variable = list->variable;
}

// Nothing to release: the variable and the labels belong to the caller.
void TUI_DropdownDestroy(tui_widget_t *) {}

const tui_widget_class_t tui_dropdown_class = {
    TUI_AlwaysSelectable,
    TUI_DropdownSize,
    TUI_DropdownDraw,
    TUI_ActivatingKeyPress<TUI_OpenDropdownPopup>,
    TUI_DropdownDestroy,
    TUI_ActivatingMousePress<TUI_OpenDropdownPopup>,
    nullptr,
    nullptr,
    TUI_DropdownDescribe,
};

} // namespace

tui_dropdown_t *TUI_CreateDropdownList(int *variable, const char **values, int num_values) {
    auto *list = TUI_AllocWidget<tui_dropdown_t>(&tui_dropdown_class);
    list->variable = variable;
    list->values = values;
    list->num_values = num_values < 0 ? 0 : num_values;
    return list;
}
