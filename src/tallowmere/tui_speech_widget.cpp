// The words of a control, found in its row and its table.
#include "tallowmere/tui_speech_widget.h"

#include <algorithm>
#include <utility>

#include "tallowmere/tui_scrollpane.h"
#include "tallowmere/tui_speech_text.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

tui_speech_widget_words_t &TUI_WidgetSpeechWords() {
    static tui_speech_widget_words_t words;
    return words;
}

bool TUI_IsCell(const tui_widget_t *entry) {
    return entry != nullptr && entry != TUI_TABLE_EMPTY && entry != TUI_TABLE_EOL &&
           entry != TUI_TABLE_OVERFLOW_RIGHT && entry != TUI_TABLE_OVERFLOW_DOWN;
}

bool TUI_IsTableOrWindow(const tui_widget_t *widget, const tui_window_t *window) {
    return TUI_IsTable(widget) ||
           (window != nullptr && widget == static_cast<const tui_widget_t *>(window));
}

std::string TUI_LabelText(const tui_widget_t *widget) {
    const auto *label = static_cast<const tui_label_t *>(widget);
    std::string text;
    for (const char *line : label->lines) {
        if (!text.empty()) {
            text.push_back(' ');
        }
        text += line;
    }
    return TUI_HintWords(TUI_CleanText(text));
}

int TUI_RowCount(const tui_table_t *table) {
    return static_cast<int>((table->widgets.size() + table->columns - 1) / table->columns);
}

tui_widget_t *TUI_Entry(const tui_table_t *table, int column, int row) {
    size_t index = static_cast<size_t>(row) * table->columns + column;
    return index < table->widgets.size() ? table->widgets[index] : nullptr;
}

bool TUI_FindCell(const tui_table_t *table, const tui_widget_t *child, int *column, int *row) {
    auto it = std::find(table->widgets.begin(), table->widgets.end(), child);
    if (it == table->widgets.end()) {
        return false;
    }
    auto index = static_cast<int>(it - table->widgets.begin());
    *column = index % table->columns;
    *row = index / table->columns;
    return true;
}

bool TUI_IsSelectableEntry(tui_widget_t *entry) {
    if (!TUI_IsCell(entry) || !entry->visible) {
        return false;
    }
    if (TUI_IsTable(entry)) {
        for (tui_widget_t *cell : static_cast<tui_table_t *>(entry)->widgets) {
            if (TUI_IsSelectableEntry(cell)) {
                return true;
            }
        }
        return false;
    }
    if (TUI_IsConditional(entry)) {
        auto *conditional = static_cast<tui_conditional_t *>(entry);
        return TUI_ConditionShown(conditional) && TUI_IsSelectableEntry(conditional->child);
    }
    return TUI_SelectableWidget(entry) != 0;
}

void TUI_AppendLabels(tui_widget_t *widget, const tui_window_t *window, std::string *out) {
    if (!TUI_IsCell(widget) || !widget->visible) {
        return;
    }
    if (TUI_IsLabel(widget)) {
        const auto &whole_texts = TUI_WidgetSpeechWords().whole_texts;
        auto whole = whole_texts.find(widget);
        TUI_AppendSentence(*out,
                           whole != whole_texts.end() ? whole->second : TUI_LabelText(widget));
    } else if (TUI_IsTableOrWindow(widget, window)) {
        for (tui_widget_t *entry : static_cast<tui_table_t *>(widget)->widgets) {
            TUI_AppendLabels(entry, window, out);
        }
    } else if (TUI_IsConditional(widget)) {
        auto *conditional = static_cast<tui_conditional_t *>(widget);
        if (TUI_ConditionShown(conditional)) {
            TUI_AppendLabels(conditional->child, window, out);
        }
    }
}

std::string TUI_WithoutColons(std::string text) {
    while (!text.empty() && text.back() == ':') {
        text.pop_back();
    }
    return text;
}

bool TUI_RowHasSelectable(const tui_table_t *table, int row) {
    for (int c = 0; c < table->columns; ++c) {
        if (TUI_IsSelectableEntry(TUI_Entry(table, c, row))) {
            return true;
        }
    }
    return false;
}

namespace {

// The label cell nearest left of the widget in its row, not past another
// widget; through tables of one row (a box of a field and its unit) to the
// row they sit in.
std::string TUI_RowLabel(tui_widget_t *widget, const tui_window_t *window) {
    tui_widget_t *node = widget;
    while (node->parent != nullptr) {
        tui_widget_t *parent = node->parent;
        if (TUI_IsScrollPane(parent) || TUI_IsConditional(parent)) {
            node = parent;
            continue;
        }
        if (!TUI_IsTableOrWindow(parent, window)) {
            return "";
        }
        auto *table = static_cast<tui_table_t *>(parent);
        int column = 0;
        int row = 0;
        if (!TUI_FindCell(table, node, &column, &row)) {
            return "";
        }
        for (int c = column - 1; c >= 0; --c) {
            tui_widget_t *entry = TUI_Entry(table, c, row);
            if (!TUI_IsCell(entry)) {
                continue;
            }
            if (TUI_IsLabel(entry) && entry->visible) {
                return TUI_LabelText(entry);
            }
            if (TUI_IsSelectableEntry(entry)) {
                return "";
            }
        }
        // A label alone in the row above, over the widget ("Path to patch
        // files:" over its file box), inside a table of their own: in the
        // window itself such a row is the window's text.
        if (node == widget && parent != static_cast<const tui_widget_t *>(window) && row > 1 &&
            !TUI_RowHasSelectable(table, row - 1)) {
            tui_widget_t *above = TUI_Entry(table, column, row - 1);
            if (TUI_IsCell(above) && TUI_IsLabel(above) && above->visible) {
                return TUI_LabelText(above);
            }
        }
        // Only a one-row table (and not the window) passes the question up.
        if (parent == static_cast<const tui_widget_t *>(window) || TUI_RowCount(table) > 2) {
            return "";
        }
        node = parent;
    }
    return "";
}

// Labels right of the widget that no later widget of the row claims: a unit.
std::string TUI_RowSuffix(tui_widget_t *widget, const tui_window_t *window) {
    tui_widget_t *parent = widget->parent;
    if (parent == nullptr || !TUI_IsTableOrWindow(parent, window)) {
        return "";
    }
    auto *table = static_cast<tui_table_t *>(parent);
    int column = 0;
    int row = 0;
    if (!TUI_FindCell(table, widget, &column, &row)) {
        return "";
    }
    std::string suffix;
    for (int c = column + 1; c < table->columns; ++c) {
        tui_widget_t *entry = TUI_Entry(table, c, row);
        if (TUI_IsSelectableEntry(entry)) {
            return "";
        }
        if (TUI_IsCell(entry) && TUI_IsLabel(entry) && entry->visible) {
            std::string text = TUI_LabelText(entry);
            if (!text.empty()) {
                suffix += suffix.empty() ? text : " " + text;
            }
        }
    }
    return suffix;
}

tui_window_t *TUI_WindowOf(tui_widget_t *widget) {
    tui_widget_t *node = widget;
    while (node != nullptr && node->parent != nullptr) {
        node = node->parent;
    }
    return static_cast<tui_window_t *>(node);
}

// The selectable leaf a cell holds, through shown conditionals (not into
// tables or panes: those are groups of their own).
tui_widget_t *TUI_CellLeaf(tui_widget_t *entry) {
    while (TUI_IsCell(entry) && TUI_IsConditional(entry)) {
        auto *conditional = static_cast<tui_conditional_t *>(entry);
        entry = TUI_ConditionShown(conditional) ? conditional->child : nullptr;
    }
    return TUI_IsSelectableEntry(entry) && !TUI_IsTable(entry) ? entry : nullptr;
}

// "2 of 10": the widget's place among the widgets of its kind in its table,
// when there are several. Radio buttons count within their group, the
// buttons of one variable: a table may hold two groups (the sound window's
// effects and music devices), and "4 of 7" for the first music device
// would name a group that does not exist.
std::string TUI_PositionText(tui_widget_t *widget, const std::string &kind, const int *group) {
    tui_widget_t *node = widget;
    while (node->parent != nullptr && TUI_IsConditional(node->parent)) {
        node = node->parent;
    }
    tui_window_t *window = TUI_WindowOf(widget);
    // A form's fields are found by their labels; a place among them says
    // nothing.
    if (kind.empty() || kind == "number" || kind == "text" || kind == "file" || kind == "list" ||
        node->parent == nullptr || !TUI_IsTableOrWindow(node->parent, window)) {
        return "";
    }
    auto *table = static_cast<tui_table_t *>(node->parent);
    int count = 0;
    int position = 0;
    for (tui_widget_t *entry : table->widgets) {
        tui_widget_t *leaf = TUI_CellLeaf(entry);
        if (leaf == nullptr) {
            continue;
        }
        const tui_widget_description_t description = TUI_DescribeWidgetKind(leaf);
        if (description.kind != kind || (group != nullptr && description.variable != group)) {
            continue;
        }
        ++count;
        if (entry == node) {
            position = count;
        }
    }
    if (count < 2 || position == 0) {
        return "";
    }
    return std::to_string(position) + " of " + std::to_string(count);
}

} // namespace

namespace {

// One character as it is said: a blank is "space", a mark its word.
std::string TUI_SpokenCharacter(const std::string &character) {
    std::string cleaned = TUI_CleanText(character);
    return cleaned.empty() ? "space" : TUI_SpokenMark(cleaned);
}

// What a box's last edit key did: the character typed or erased, the one
// the cursor moved onto, or where the cursor stopped.
std::string TUI_EditWords(const tui_widget_description_t &description) {
    const bool empty = description.value.empty();
    switch (description.edit_news) {
    case TUI_EDIT_NEWS_TYPED:
    case TUI_EDIT_NEWS_MOVED:
        return TUI_SpokenCharacter(description.edit_text);
    case TUI_EDIT_NEWS_ERASED:
        return TUI_SpokenCharacter(description.edit_text) + (empty ? ", blank" : "");
    case TUI_EDIT_NEWS_START:
        return empty ? "blank" : "Start";
    case TUI_EDIT_NEWS_END:
        return empty ? "blank" : "End";
    case TUI_EDIT_NEWS_FULL:
        return "Full";
    case TUI_EDIT_NEWS_CLEARED:
        return "Cleared";
    case TUI_EDIT_NEWS_NONE:
        break;
    }
    return "";
}

} // namespace

tui_spoken_widget_t TUI_SpokenWidget(tui_widget_t *widget) {
    const tui_speech_widget_words_t &words = TUI_WidgetSpeechWords();
    auto whole = words.whole_texts.find(widget);
    if (whole != words.whole_texts.end()) {
        tui_spoken_widget_t spoken;
        spoken.identity = whole->second;
        return spoken;
    }
    tui_window_t *window = TUI_WindowOf(widget);
    tui_widget_description_t description = TUI_DescribeWidgetKind(widget);
    std::string own = TUI_CleanText(description.label);
    // Kept as shown: a blank typed at the end is a change too.
    std::string value = TUI_SpokenMark(description.value);
    std::string row_label;
    auto it = words.labels.find(widget);
    if (it != words.labels.end()) {
        row_label = it->second;
    } else {
        // "Connect to address:" names the box; the colon is not said.
        row_label = TUI_WithoutColons(TUI_CleanText(TUI_RowLabel(widget, window)));
    }
    // Beside a row label the widget's own text is what it holds ("Level
    // warp, button, E1M1").
    if (!row_label.empty() && !own.empty()) {
        value = value.empty() ? own : own + ", " + value;
        own.clear();
    }
    std::string suffix = TUI_RowSuffix(widget, window);
    if (!suffix.empty()) {
        value = value.empty() ? suffix : value + " " + suffix;
    }

    tui_spoken_widget_t spoken;
    spoken.row_label = row_label;
    spoken.kind = description.kind;
    spoken.editing = description.editing;
    spoken.full = description.full;
    spoken.edit_words = TUI_EditWords(description);
    spoken.edit_serial = description.edit_serial;
    spoken.position =
        TUI_PositionText(widget, description.kind,
                         description.kind == "radio button" ? description.variable : nullptr);
    spoken.typed_into =
        description.kind == "text" || description.kind == "number" || description.kind == "file";
    // An item of an open list is what it says, not a kind of control.
    const std::string kind = description.kind == kListItemKind ? "" : description.kind;
    for (const std::string *part : {&std::as_const(row_label), &std::as_const(own), &kind}) {
        if (!part->empty()) {
            spoken.identity += spoken.identity.empty() ? *part : ", " + *part;
        }
    }
    spoken.value = value;
    return spoken;
}

std::string TUI_JoinSpoken(const tui_spoken_widget_t &spoken) {
    std::string out = spoken.identity;
    std::string value = TUI_CleanText(spoken.value);
    if (value.empty() && spoken.typed_into) {
        value = "empty"; // a box with nothing in it, not one that says nothing
    }
    for (const std::string &part : {value, spoken.position}) {
        if (!part.empty()) {
            out += out.empty() ? part : ", " + part;
        }
    }
    return out;
}
