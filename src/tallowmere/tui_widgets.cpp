// Basic widget kinds: label, button, separator, strut, check box, radio
// button and the conditional wrapper.
#include "tallowmere/tui_widgets.h"

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"

namespace {

// Writes spaces from the cursor until the widget's w columns from x0 are
// filled.
void TUI_PadTo(int x0, int width) {
    // The loop counts columns itself, so it relies on each space advancing the cursor by one. With
    // x0 10, width 8 and the cursor at 14, it fills columns 14 to 17; a cursor at 18 or beyond
    // writes nothing.
    int x, y;
    TUI_GetXY(&x, &y);
    for (; x < x0 + width; ++x) {
        TUI_DrawString(" ");
    }
}

int TUI_TextWidth(const std::string &text) {
    return static_cast<int>(TUI_UTF8_Strlen(text.c_str()));
}

// ---------------------------------------------------------------- label

void TUI_LabelSize(tui_widget_t *widget) {
    auto *label = static_cast<tui_label_t *>(widget);
    label->w = label->textwidth;
    label->h = label->line_count;
}

// Colours: its own when set, else the window's. Lines are aligned against
// each other by the align field.
void TUI_LabelDraw(tui_widget_t *widget) {
    auto *label = static_cast<tui_label_t *>(widget);
    if (label->bgcolor >= 0) {
        TUI_BGColor(label->bgcolor, 0);
    }
    if (label->fgcolor >= 0) {
        TUI_FGColor(label->fgcolor);
    }
    int x0, y0;
    TUI_GetXY(&x0, &y0);
    for (int i = 0; i < label->line_count; ++i) {
        const char *line = label->lines[i];
        int width = static_cast<int>(TUI_UTF8_Strlen(line));
        int lead = 0;
        if (label->align == TUI_HORIZ_CENTER) {
            // Integer division rounds down: a line of 7 in a textwidth of 10 gets 1 space before
            // it when centred and 3 when right-aligned. As textwidth is the longest line, lead is
            // never negative.
            lead = (label->textwidth - width) / 2;
        } else if (label->align == TUI_HORIZ_RIGHT) {
            lead = label->textwidth - width;
        }
        TUI_GotoXY(x0, y0 + i);
        for (int s = 0; s < lead; ++s) {
            TUI_DrawString(" ");
        }
        TUI_DrawString(line);
        TUI_PadTo(x0, label->w);
    }
}

void TUI_LabelDestroy(tui_widget_t *widget) {
    TUI_DestroyWidgetMembers<tui_label_t>(widget);
}

// Entries are positional and must follow the slot order of tui_widget_class_t. The null key and
// mouse slots make the dispatchers ignore input.
const tui_widget_class_t tui_label_class = {
    TUI_NeverSelectable,
    TUI_LabelSize,
    TUI_LabelDraw,
    nullptr,
    TUI_LabelDestroy,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---------------------------------------------------------------- button

void TUI_ButtonSize(tui_widget_t *widget) {
    auto *button = static_cast<tui_button_t *>(widget);
    button->w = TUI_TextWidth(button->label);
    button->h = 1;
}

void TUI_ButtonDraw(tui_widget_t *widget) {
    auto *button = static_cast<tui_button_t *>(widget);
    int x0, y0;
    TUI_GetXY(&x0, &y0);
    TUI_SetWidgetBG(button);
    TUI_DrawString(button->label.c_str());
    TUI_PadTo(x0, button->w);
}

// Serves both the key and the mouse slot of the table below, so either way of pressing reaches the
// same callbacks. Nothing touches the button after the emission, since a callback may destroy it.
void TUI_ButtonPress(tui_widget_t *widget) {
    TUI_EmitSignal(widget, "pressed");
}

void TUI_ButtonDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    out->label = static_cast<tui_button_t *>(widget)->label;
    out->kind = "button";
}

void TUI_ButtonDestroy(tui_widget_t *widget) {
    TUI_DestroyWidgetMembers<tui_button_t>(widget);
}

// TUI_ActivatingKeyPress keeps its default here, so Enter presses the button while Space returns 0
// as not handled.
const tui_widget_class_t tui_button_class = {
    TUI_AlwaysSelectable,
    TUI_ButtonSize,
    TUI_ButtonDraw,
    TUI_ActivatingKeyPress<TUI_ButtonPress>,
    TUI_ButtonDestroy,
    TUI_ActivatingMousePress<TUI_ButtonPress>,
    nullptr,
    nullptr,
    TUI_ButtonDescribe,
};

// ---------------------------------------------------------------- separator

void TUI_SeparatorSize(tui_widget_t *widget) {
    auto *separator = static_cast<tui_separator_t *>(widget);
    separator->w = separator->caption ? TUI_TextWidth(*separator->caption) + 2 : 0;
    separator->h = 1;
}

// The line starts two columns left of the widget, so inside a window it
// joins the frame's borders with ├ and ┤.
void TUI_SeparatorDraw(tui_widget_t *widget) {
    auto *separator = static_cast<tui_separator_t *>(widget);
    int x0, y0;
    TUI_GetXY(&x0, &y0);
    // For a caption of 6 columns w is 8, so the line takes 12 cells from x0 - 2 to x0 + 9. The
    // caption and its two spaces then overwrite x0 to x0 + 7, which is why the line has to be
    // drawn first.
    TUI_DrawSeparator(x0 - 2, y0, separator->w + 4);
    if (separator->caption) {
        TUI_GotoXY(x0, y0);
        TUI_FGColor(TUI_COLOR_BRIGHT_GREEN);
        TUI_DrawString(" ");
        TUI_DrawString(separator->caption->c_str());
        TUI_DrawString(" ");
    }
}

void TUI_SeparatorDestroy(tui_widget_t *widget) {
    TUI_DestroyWidgetMembers<tui_separator_t>(widget);
}

const tui_widget_class_t tui_separator_class = {
    TUI_NeverSelectable,
    TUI_SeparatorSize,
    TUI_SeparatorDraw,
    nullptr,
    TUI_SeparatorDestroy,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---------------------------------------------------------------- strut

void TUI_StrutSize(tui_widget_t *widget) {
    auto *strut = static_cast<tui_strut_t *>(widget);
    strut->w = strut->width;
    strut->h = strut->height;
}

void TUI_StrutDraw(tui_widget_t *) {}
void TUI_StrutDestroy(tui_widget_t *) {}

const tui_widget_class_t tui_strut_class = {
    TUI_NeverSelectable,
    TUI_StrutSize,
    TUI_StrutDraw,
    nullptr,
    TUI_StrutDestroy,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ------------------------------------------------- check box and radio button

// "(" and ") " in bright cyan and the marker in white, on the window's
// background; then the label on the hover/focus background, filling
// label_cells columns.
void TUI_DrawMarkedLabel(tui_widget_t *widget, bool marked, const std::string &label,
                         int label_cells) {
    int x0, y0;
    TUI_GetXY(&x0, &y0);
    tui_saved_colors_t colors;
    TUI_SaveColors(&colors);
    TUI_FGColor(TUI_COLOR_BRIGHT_CYAN);
    TUI_DrawString("(");
    TUI_FGColor(TUI_COLOR_WHITE);
    if (marked) {
        // The bullet is a code page byte, not UTF-8, so it goes through TUI_DrawCodePageString and
        // needs a terminated string of its own.
        const char marker[2] = {static_cast<char>(TUI_GLYPH_BULLET), '\0'};
        TUI_DrawCodePageString(marker);
    } else {
        TUI_DrawString(" ");
    }
    TUI_FGColor(TUI_COLOR_BRIGHT_CYAN);
    TUI_DrawString(") ");
    // Puts the earlier colours back first, so the label does not inherit the bright cyan. The
    // background set next is undone by TUI_DrawWidget.
    TUI_RestoreColors(&colors);
    TUI_SetWidgetBG(widget);
    TUI_DrawString(label.c_str());
    TUI_PadTo(x0 + 4, label_cells);
}

// "( ) " before the label, one cell after it.
template <typename T> void TUI_MarkedLabelSize(tui_widget_t *widget) {
    auto *marked = static_cast<T *>(widget);
    // A label of 4 columns gives w 9. TUI_CheckBoxDraw highlights w - 4, so 5 cells, and
    // TUI_RadioButtonDraw w - 5, so 4; a change to this sum must be matched in both.
    marked->w = TUI_TextWidth(marked->label) + 5;
    marked->h = 1;
}

void TUI_CheckBoxDraw(tui_widget_t *widget) {
    auto *checkbox = static_cast<tui_checkbox_t *>(widget);
    // Comparing two truth values with != acts as exclusive or: a variable of 1 is marked in a
    // plain box and unmarked in an inverted one, and 0 the reverse. Any nonzero value counts as
    // set.
    bool marked = (*checkbox->variable != 0) != (checkbox->inverted != 0);
    TUI_DrawMarkedLabel(checkbox, marked, checkbox->label, checkbox->w - 4);
}

void TUI_CheckBoxToggle(tui_widget_t *widget) {
    // Any nonzero value becomes 0, whether the box is inverted or not. The variable is written
    // before the signal so that callbacks read the new value, and the box is not touched
    // afterwards because a callback may destroy it.
    auto *checkbox = static_cast<tui_checkbox_t *>(widget);
    *checkbox->variable = *checkbox->variable == 0 ? 1 : 0;
    TUI_EmitSignal(checkbox, "changed");
}

// The words follow the marker, so an inverted box says what it shows.
void TUI_CheckBoxDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    auto *checkbox = static_cast<tui_checkbox_t *>(widget);
    // Must stay the same test as in TUI_CheckBoxDraw, or the description would contradict the
    // marker.
    bool marked = (*checkbox->variable != 0) != (checkbox->inverted != 0);
    out->label = checkbox->label;
    out->kind = "check box";
    out->value = marked ? "checked" : "not checked";
    out->variable = checkbox->variable;
}

void TUI_CheckBoxDestroy(tui_widget_t *widget) {
    TUI_DestroyWidgetMembers<tui_checkbox_t>(widget);
}

const tui_widget_class_t tui_checkbox_class = {
    TUI_AlwaysSelectable,
    TUI_MarkedLabelSize<tui_checkbox_t>,
    TUI_CheckBoxDraw,
    TUI_ActivatingKeyPress<TUI_CheckBoxToggle, true>,
    TUI_CheckBoxDestroy,
    TUI_ActivatingMousePress<TUI_CheckBoxToggle>,
    nullptr,
    nullptr,
    TUI_CheckBoxDescribe,
};

// Like a check box, but the highlighted part stops one cell short.
void TUI_RadioButtonDraw(tui_widget_t *widget) {
    // No group object links radio buttons: those given the same variable exclude each other
    // because each compares it with its own value when drawn.
    auto *radio = static_cast<tui_radiobutton_t *>(widget);
    TUI_DrawMarkedLabel(radio, *radio->variable == radio->value, radio->label, radio->w - 5);
}

// Handled either way; the signal only when the choice changes.
void TUI_RadioButtonSelect(tui_widget_t *widget) {
    // With the variable at 2, choosing the button of value 3 stores 3 and emits; choosing it again
    // does nothing. The store comes first, so callbacks see the new choice.
    auto *radio = static_cast<tui_radiobutton_t *>(widget);
    if (*radio->variable != radio->value) {
        *radio->variable = radio->value;
        TUI_EmitSignal(radio, "selected");
    }
}

void TUI_RadioButtonDescribe(tui_widget_t *widget, tui_widget_description_t *out) {
    auto *radio = static_cast<tui_radiobutton_t *>(widget);
    out->label = radio->label;
    out->kind = "radio button";
    out->value = *radio->variable == radio->value ? "selected" : "not selected";
    out->variable = radio->variable;
}

void TUI_RadioButtonDestroy(tui_widget_t *widget) {
    TUI_DestroyWidgetMembers<tui_radiobutton_t>(widget);
}

const tui_widget_class_t tui_radiobutton_class = {
    TUI_AlwaysSelectable,
    TUI_MarkedLabelSize<tui_radiobutton_t>,
    TUI_RadioButtonDraw,
    TUI_ActivatingKeyPress<TUI_RadioButtonSelect, true>,
    TUI_RadioButtonDestroy,
    TUI_ActivatingMousePress<TUI_RadioButtonSelect>,
    nullptr,
    nullptr,
    TUI_RadioButtonDescribe,
};

// ---------------------------------------------------------------- conditional

} // namespace

// Reads the variable afresh on each call, so a change shows or hides the child without any notice.
// Size and layout must then run again, since the stored geometry still belongs to the old state.
bool TUI_ConditionShown(const tui_conditional_t *conditional) {
    return *conditional->variable == conditional->value;
}

namespace {

int TUI_ConditionalSelectable(tui_widget_t *widget) {
    auto *conditional = static_cast<tui_conditional_t *>(widget);
    // A hidden child is not asked at all, so selection cannot land on something that is not drawn.
    return TUI_ConditionShown(conditional) && TUI_SelectableWidget(conditional->child);
}

void TUI_ConditionalSize(tui_widget_t *widget) {
    auto *conditional = static_cast<tui_conditional_t *>(widget);
    if (TUI_ConditionShown(conditional)) {
        TUI_CalcWidgetSize(conditional->child);
        conditional->w = conditional->child->w;
        conditional->h = conditional->child->h;
    } else {
        // Takes no cells while hidden; the child's own w and h keep their last values.
        conditional->w = 0;
        conditional->h = 0;
    }
}

void TUI_ConditionalDraw(tui_widget_t *widget) {
    auto *conditional = static_cast<tui_conditional_t *>(widget);
    if (TUI_ConditionShown(conditional)) {
        // TUI_DrawWidget moves the cursor to the child's own x and y, which TUI_ConditionalLayout
        // sets, so layout has to run before drawing.
        TUI_DrawWidget(conditional->child);
    }
}

int TUI_ConditionalKeyPress(tui_widget_t *widget, int key) {
    auto *conditional = static_cast<tui_conditional_t *>(widget);
    return TUI_ConditionShown(conditional) ? TUI_WidgetKeyPress(conditional->child, key) : 0;
}

void TUI_ConditionalMousePress(tui_widget_t *widget, int column, int row, int button) {
    auto *conditional = static_cast<tui_conditional_t *>(widget);
    if (TUI_ConditionShown(conditional)) {
        // Column and row pass through unchanged; layout gives the child the wrapper's top-left
        // cell.
        TUI_WidgetMousePress(conditional->child, column, row, button);
    }
}

// The child keeps its own size; only its position follows the wrapper.
void TUI_ConditionalLayout(tui_widget_t *widget) {
    auto *conditional = static_cast<tui_conditional_t *>(widget);
    if (TUI_ConditionShown(conditional)) {
        conditional->child->x = conditional->x;
        conditional->child->y = conditional->y;
        TUI_LayoutWidget(conditional->child);
    }
}

// Focus reaches the child only while shown, but a loss always does: a child
// hidden while focused would otherwise keep its flag (and an open edit).
void TUI_ConditionalFocusChange(tui_widget_t *widget, int focused) {
    auto *conditional = static_cast<tui_conditional_t *>(widget);
    if (TUI_ConditionShown(conditional) || !focused) {
        TUI_SetWidgetFocus(conditional->child, focused);
    }
}

// The wrapper owns its child and destroys it whether shown or not. This runs inside
// TUI_DestroyWidget for the wrapper, which frees the wrapper itself afterwards.
void TUI_ConditionalDestroy(tui_widget_t *widget) {
    TUI_DestroyWidget(static_cast<tui_conditional_t *>(widget)->child);
}

const tui_widget_class_t tui_conditional_class = {
    TUI_ConditionalSelectable, TUI_ConditionalSize,        TUI_ConditionalDraw,
    TUI_ConditionalKeyPress,   TUI_ConditionalDestroy,     TUI_ConditionalMousePress,
    TUI_ConditionalLayout,     TUI_ConditionalFocusChange, nullptr,
};

} // namespace

// ---------------------------------------------------------------- public

tui_label_t *TUI_CreateLabel(const char *text) {
    auto *label = TUI_AllocWidget<tui_label_t>(&tui_label_class);
    // TUI_LabelDraw sets any colour of 0 or more, so -1 is what leaves the window's colour in
    // place.
    label->fgcolor = -1;
    label->bgcolor = -1;
    TUI_SetLabelText(label, text);
    return label;
}

void TUI_SetLabelText(tui_label_t *label, const char *text) {
    // The entries of lines point into this string, so a new text makes the old ones stale; the
    // list is cleared and rebuilt at once.
    label->text = text != nullptr ? text : "";
    label->lines.clear();
    label->lines.push_back(label->text.data());
    for (char &c : label->text) {
        if (c == '\n') {
            // Splits in place: "ab\ncde" becomes two terminated strings at offsets 0 and 3, giving
            // line_count 2 and textwidth 3. The string's size does not change, so pointers already
            // stored stay valid. A final newline adds an empty line that points at the string's
            // own terminator.
            c = '\0';
            label->lines.push_back(&c + 1);
        }
    }
    label->line_count = static_cast<int>(label->lines.size());
    label->textwidth = 0;
    for (const char *line : label->lines) {
        int width = static_cast<int>(TUI_UTF8_Strlen(line));
        if (width > label->textwidth) {
            label->textwidth = width;
        }
    }
}

void TUI_SetFGColor(tui_label_t *label, int color) {
    label->fgcolor = color;
}

tui_button_t *TUI_CreateButton(const char *label) {
    auto *button = TUI_AllocWidget<tui_button_t>(&tui_button_class);
    button->label = label != nullptr ? label : "";
    return button;
}

tui_button_t *TUI_CreateButtonWithAction(const char *label, tui_signal_callback_t callback,
                                         void *user_data) {
    tui_button_t *button = TUI_CreateButton(label);
    TUI_Connect(button, "pressed", callback, user_data);
    return button;
}

// The header's w keeps its old value until TUI_ButtonSize runs, so recalculate the size after
// setting a longer label. A shorter one is padded with spaces when drawn.
void TUI_SetButtonLabel(tui_button_t *button, const char *label) {
    button->label = label != nullptr ? label : "";
}

tui_separator_t *TUI_CreateSeparator(const char *caption) {
    auto *separator = TUI_AllocWidget<tui_separator_t>(&tui_separator_class);
    // A null caption leaves the member unset, which sizing and drawing test for.
    if (caption != nullptr) {
        separator->caption = caption;
    }
    return separator;
}

bool TUI_IsSeparator(const tui_widget_t *widget) {
    // The address of the class table identifies the kind. A separator inside a conditional is not
    // recognised through its wrapper, whose table is a different one.
    return widget != nullptr && widget->widget_class == &tui_separator_class;
}

bool TUI_IsLabel(const tui_widget_t *widget) {
    return widget != nullptr && widget->widget_class == &tui_label_class;
}

bool TUI_IsConditional(const tui_widget_t *widget) {
    return widget != nullptr && widget->widget_class == &tui_conditional_class;
}

// Also true for what TUI_If returns in place of a dropped widget.
bool TUI_IsStrut(const tui_widget_t *widget) {
    return widget != nullptr && widget->widget_class == &tui_strut_class;
}

tui_strut_t *TUI_CreateStrut(int width, int height) {
    auto *strut = TUI_AllocWidget<tui_strut_t>(&tui_strut_class);
    strut->width = width;
    strut->height = height;
    return strut;
}

namespace {
tui_checkbox_t *TUI_NewCheckBox(const char *label, int *variable, int inverted) {
    auto *checkbox = TUI_AllocWidget<tui_checkbox_t>(&tui_checkbox_class);
    checkbox->label = label != nullptr ? label : "";
    // The pointer is kept, not the value, so the int must outlive the box.
    checkbox->variable = variable;
    checkbox->inverted = inverted;
    return checkbox;
}
} // namespace

tui_checkbox_t *TUI_CreateCheckBox(const char *label, int *variable) {
    return TUI_NewCheckBox(label, variable, 0);
}

// Shows the mark while the variable is 0; toggling still stores 1 or 0 as in a plain box.
tui_checkbox_t *TUI_CreateInvertedCheckBox(const char *label, int *variable) {
    return TUI_NewCheckBox(label, variable, 1);
}

// Give the choices of a group the same variable and distinct values; two buttons with equal values
// would both appear selected.
tui_radiobutton_t *TUI_CreateRadioButton(const char *label, int *variable, int value) {
    auto *radio = TUI_AllocWidget<tui_radiobutton_t>(&tui_radiobutton_class);
    radio->label = label != nullptr ? label : "";
    radio->variable = variable;
    radio->value = value;
    return radio;
}

// Takes over the child, which must not be null, and keeps the variable's address for as long as
// the wrapper lives. The wrapper, not the child, is what the caller places.
tui_conditional_t *TUI_CreateConditional(int *variable, int value, tui_widget_t *child) {
    auto *conditional = TUI_AllocWidget<tui_conditional_t>(&tui_conditional_class);
    conditional->variable = variable;
    conditional->value = value;
    conditional->child = child;
    // Needed for hovering: TUI_HoveringOverWidget climbs the parents from the child and would stop
    // short of the top window without this link.
    child->parent = conditional;
    return conditional;
}

// Decides once, when called, whereas a conditional tests its variable on use. A zero condition
// destroys the widget, so the caller must go on with the returned pointer; the 0 by 0 strut gives
// it a real widget that takes no cells.
tui_widget_t *TUI_If(int condition, tui_widget_t *widget) {
    if (condition) {
        return widget;
    }
    TUI_DestroyWidget(widget);
    return TUI_CreateStrut(0, 0);
}
