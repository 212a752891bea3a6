// The words of the screen: widget descriptions, labels found in their rows,
// headings, the action line, and the comparison of one turn with the last.
#include "tallowmere/tui_speech.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tallowmere/tui_input.h"
#include "tallowmere/tui_observer.h"
#include "tallowmere/tui_scrollpane.h"
#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

constexpr size_t kKeyNameBytes = 20;
// What the drop-down's pop-up calls its items (tui_dropdown.cpp).
constexpr const char *kListItemKind = "list item";

struct tui_speech_state_t {
    tui_speech_listener_t listener = nullptr;
    void *listener_data = nullptr;
    bool observing = false;
    std::unordered_map<const tui_widget_t *, std::string> labels;
    std::unordered_map<const tui_widget_t *, std::string> whole_texts;
    std::vector<tui_window_t *> opened;       // since the last turn, still open
    std::vector<std::string> requested;       // TUI_Speak texts of this turn
    std::optional<std::string> desktop_title; // set since the last turn
    // Which groups each open window showed at the last turn.
    std::unordered_map<const tui_window_t *,
                       std::vector<std::pair<const tui_conditional_t *, bool>>>
        groups;
    std::string keyed;          // asked for with a key this turn: cuts off
    bool closed_titled = false; // a window with a title closed this turn
    unsigned long events = 0;   // input events read by the last turn

    // What the last turn found; the pointers are compared, never followed.
    const tui_window_t *top = nullptr;
    const tui_widget_t *leaf = nullptr;
    std::string identity; // the words before the value
    std::string value;
    std::string heading;
    std::string texts;
    std::string kind;
    bool editing = false;
    bool full = false;
};

tui_speech_state_t &State() {
    static tui_speech_state_t state;
    return state;
}

int TUI_SpeechObserver(const tui_notice_t *notice, void *);

// One line of words: line feeds and runs of blanks become one space, none at
// either end.
std::string TUI_CleanText(const std::string &text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) {
            out.push_back(' ');
        }
        blank = false;
        out.push_back(c);
    }
    return out;
}

struct tui_mark_word_t {
    char mark;
    const char *word;
};

constexpr tui_mark_word_t kMarkWords[] = {
    {',', "comma"},        {'.', "period"},        {'/', "slash"},       {'\\', "backslash"},
    {';', "semicolon"},    {':', "colon"},         {'\'', "apostrophe"}, {'"', "quote"},
    {'[', "left bracket"}, {']', "right bracket"}, {'(', "left paren"},  {')', "right paren"},
    {'{', "left brace"},   {'}', "right brace"},   {'<', "less than"},   {'>', "greater than"},
    {'-', "minus"},        {'+', "plus"},          {'=', "equals"},      {'*', "star"},
    {'`', "grave"},        {'~', "tilde"},         {'!', "exclamation"}, {'?', "question mark"},
    {'@', "at"},           {'#', "number sign"},   {'$', "dollar"},      {'%', "percent"},
    {'^', "caret"},        {'&', "ampersand"},     {'_', "underscore"},  {'|', "bar"},
};

bool TUI_EndsSentence(const std::string &text) {
    if (text.empty()) {
        return true;
    }
    char last = text.back();
    return last == '.' || last == '?' || last == '!' || last == ':';
}

// Sentences joined so a speech engine pauses between them.
void TUI_AppendSentence(std::string &utterance, const std::string &sentence) {
    if (sentence.empty()) {
        return;
    }
    if (!utterance.empty()) {
        utterance += TUI_EndsSentence(utterance) ? " " : ". ";
    }
    utterance += sentence;
}

bool TUI_IsCell(const tui_widget_t *entry) {
    return entry != nullptr && entry != TUI_TABLE_EMPTY && entry != TUI_TABLE_EOL &&
           entry != TUI_TABLE_OVERFLOW_RIGHT && entry != TUI_TABLE_OVERFLOW_DOWN;
}

bool TUI_IsTableOrWindow(const tui_widget_t *widget, const tui_window_t *window) {
    return TUI_IsTable(widget) ||
           (window != nullptr && widget == static_cast<const tui_widget_t *>(window));
}

// A key of a hint as it is said: "ENTER" is "Enter", "ESC" "Escape", "F2"
// stays.
std::string TUI_HintKey(const std::string &key) {
    if (key == "ESC") {
        return "Escape";
    }
    bool letters = key.size() > 2;
    for (char c : key) {
        letters = letters && c >= 'A' && c <= 'Z';
    }
    if (!letters) {
        return key;
    }
    std::string out = key.substr(0, 1);
    for (size_t i = 1; i < key.size(); ++i) {
        out.push_back(static_cast<char>(key[i] - 'A' + 'a'));
    }
    return out;
}

// "KEY=Word" in a hint line, as the screen writes its key hints.
bool TUI_IsHintToken(const std::string &token, std::string *key, std::string *word) {
    size_t equals = token.find('=');
    if (equals == 0 || equals == std::string::npos || equals + 1 >= token.size()) {
        return false;
    }
    for (size_t i = 0; i < equals; ++i) {
        char c = token[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    *key = TUI_HintKey(token.substr(0, equals));
    *word = token.substr(equals + 1);
    if (word->front() >= 'A' && word->front() <= 'Z') {
        word->front() = static_cast<char>(word->front() - 'A' + 'a');
    }
    return true;
}

// A line of key hints in words: "ENTER=Join F2=Favourite Type to filter
// Click a heading to sort" is "Enter, join. F2, favourite. Type to filter",
// a hint for the mouse alone left out. Other text as it is.
std::string TUI_HintWords(const std::string &text) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        tokens.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    std::string key;
    std::string word;
    bool hints = false;
    for (const std::string &token : tokens) {
        hints = hints || TUI_IsHintToken(token, &key, &word);
    }
    if (!hints) {
        return text;
    }
    std::vector<std::string> sentences;
    std::string plain;
    auto end_plain = [&] {
        if (!plain.empty() && plain.rfind("Click ", 0) != 0) {
            sentences.push_back(plain);
        }
        plain.clear();
    };
    for (const std::string &token : tokens) {
        if (TUI_IsHintToken(token, &key, &word)) {
            end_plain();
            sentences.push_back(key + ", " + word);
        } else if (!token.empty()) {
            if (token == "Click") {
                end_plain(); // a hint of its own, for the mouse
            }
            plain += plain.empty() ? token : " " + token;
        }
    }
    end_plain();
    std::string out;
    for (const std::string &sentence : sentences) {
        out += out.empty() ? sentence : ". " + sentence;
    }
    return out.empty() ? out : out + ".";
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

// Where child sits in its table, or false.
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

// Whether the table code would select it, without its side effect: a
// table's own check moves its selection to the first selectable cell.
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
        return *conditional->variable == conditional->value &&
               TUI_IsSelectableEntry(conditional->child);
    }
    return TUI_SelectableWidget(entry) != 0;
}

// The labels of a row (or of what a cell holds), in order.
void TUI_CollectLabels(tui_widget_t *widget, const tui_window_t *window,
                       std::vector<std::string> *texts) {
    if (!TUI_IsCell(widget) || !widget->visible) {
        return;
    }
    if (TUI_IsLabel(widget)) {
        // A label given words of its own says those (none: it is quiet).
        const auto &whole_texts = State().whole_texts;
        auto whole = whole_texts.find(widget);
        std::string text = whole != whole_texts.end() ? whole->second : TUI_LabelText(widget);
        if (!text.empty()) {
            texts->push_back(text);
        }
    } else if (TUI_IsTableOrWindow(widget, window)) {
        for (tui_widget_t *entry : static_cast<tui_table_t *>(widget)->widgets) {
            TUI_CollectLabels(entry, window, texts);
        }
    } else if (TUI_IsConditional(widget)) {
        auto *conditional = static_cast<tui_conditional_t *>(widget);
        if (*conditional->variable == conditional->value) {
            TUI_CollectLabels(conditional->child, window, texts);
        }
    }
}

bool TUI_RowHasSelectable(const tui_table_t *table, int row) {
    for (int c = 0; c < table->columns; ++c) {
        if (TUI_IsSelectableEntry(TUI_Entry(table, c, row))) {
            return true;
        }
    }
    return false;
}

// The texts of the window's rows that hold nothing to select: a message
// box's text, a prompt, a window's explanation above its widgets.
std::string TUI_StandaloneTexts(tui_window_t *window) {
    std::vector<std::string> texts;
    int rows = TUI_RowCount(window);
    for (int r = 1; r < rows; ++r) {
        if (TUI_RowHasSelectable(window, r)) {
            continue;
        }
        for (int c = 0; c < window->columns; ++c) {
            TUI_CollectLabels(TUI_Entry(window, c, r), window, &texts);
        }
    }
    std::string out;
    for (const std::string &text : texts) {
        TUI_AppendSentence(out, text);
    }
    return out;
}

// A separator's caption or a row of labels alone, the nearest above the
// widget in its table or in the tables around it.
std::string TUI_FindHeading(tui_widget_t *leaf, const tui_window_t *window) {
    tui_widget_t *node = leaf;
    while (node != nullptr && node->parent != nullptr) {
        tui_widget_t *parent = node->parent;
        if (TUI_IsTableOrWindow(parent, window)) {
            auto *table = static_cast<tui_table_t *>(parent);
            int column = 0;
            int row = 0;
            if (TUI_FindCell(table, node, &column, &row)) {
                for (int r = row - 1; r >= 1; --r) {
                    for (int c = 0; c < table->columns; ++c) {
                        tui_widget_t *entry = TUI_Entry(table, c, r);
                        if (TUI_IsCell(entry) && TUI_IsSeparator(entry)) {
                            const auto *separator = static_cast<tui_separator_t *>(entry);
                            if (separator->caption) {
                                return TUI_CleanText(*separator->caption);
                            }
                        }
                    }
                    if (!TUI_RowHasSelectable(table, r)) {
                        std::vector<std::string> texts;
                        for (int c = 0; c < table->columns; ++c) {
                            TUI_CollectLabels(TUI_Entry(table, c, r), window, &texts);
                        }
                        if (!texts.empty()) {
                            std::string out;
                            for (const std::string &text : texts) {
                                TUI_AppendSentence(out, text);
                            }
                            return out;
                        }
                    }
                }
            }
        }
        if (parent == static_cast<const tui_widget_t *>(window)) {
            break;
        }
        node = parent;
    }
    return "";
}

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

// The words before the value, and the value.
struct tui_spoken_widget_t {
    std::string identity;
    std::string value;
    std::string position; // "2 of 10" among its kind in its table, or empty
    std::string kind;
    bool editing = false; // a box with an edit open
    bool full = false;
    std::string row_label;   // where it came from, so a heading does not repeat it
    bool typed_into = false; // a box typed into: its changes are echoed
};

// The selectable leaf a cell holds, through shown conditionals (not into
// tables or panes: those are groups of their own).
tui_widget_t *TUI_CellLeaf(tui_widget_t *entry) {
    while (TUI_IsCell(entry) && TUI_IsConditional(entry)) {
        auto *conditional = static_cast<tui_conditional_t *>(entry);
        entry = *conditional->variable == conditional->value ? conditional->child : nullptr;
    }
    return TUI_IsSelectableEntry(entry) && !TUI_IsTable(entry) ? entry : nullptr;
}

// "2 of 10": the widget's place among the widgets of its kind in its table,
// when there are several.
std::string TUI_PositionText(tui_widget_t *widget, const std::string &kind) {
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
        if (leaf == nullptr || TUI_DescribeWidgetKind(leaf).kind != kind) {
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

tui_spoken_widget_t TUI_SpokenWidget(tui_widget_t *widget) {
    tui_speech_state_t &state = State();
    auto whole = state.whole_texts.find(widget);
    if (whole != state.whole_texts.end()) {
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
    auto it = state.labels.find(widget);
    if (it != state.labels.end()) {
        row_label = it->second;
    } else {
        // "Connect to address:" names the box; the colon is not said.
        row_label = TUI_CleanText(TUI_RowLabel(widget, window));
        while (!row_label.empty() && row_label.back() == ':') {
            row_label.pop_back();
        }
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
    spoken.position = TUI_PositionText(widget, description.kind);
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

// A box's value that grew or shrank at its end is told by the difference,
// as typing echoes; anything else by the whole new value.
std::string TUI_ValueChange(const std::string &before, const std::string &after, bool typed_into) {
    std::string part;
    if (!typed_into) {
        return TUI_CleanText(after);
    }
    if (after.empty()) {
        // The last character erased is said, then that the box is empty; a
        // number's edit starts afresh: not its old digits.
        return before.size() == 1 ? TUI_SpokenMark(before) + ", blank" : "blank";
    }
    if (after.size() > before.size() && after.compare(0, before.size(), before) == 0) {
        part = after.substr(before.size());
    } else if (before.size() > after.size() && before.compare(0, after.size(), after) == 0) {
        part = before.substr(after.size());
    } else {
        std::string cleaned = TUI_CleanText(after);
        return cleaned.empty() ? "blank" : cleaned;
    }
    std::string cleaned = TUI_CleanText(part);
    return cleaned.empty() ? "space" : TUI_SpokenMark(cleaned);
}

// Where a column beside the widget's is, when the arrows that walk a
// column never reach it: "Another column with Right".
std::string TUI_ColumnHint(tui_widget_t *leaf, const tui_window_t *window) {
    tui_widget_t *node = leaf;
    while (node != nullptr && node->parent != nullptr) {
        tui_widget_t *parent = node->parent;
        if (TUI_IsTableOrWindow(parent, window)) {
            auto *table = static_cast<tui_table_t *>(parent);
            int column = 0;
            int row = 0;
            if (TUI_FindCell(table, node, &column, &row)) {
                for (int c = column + 1; c < table->columns; ++c) {
                    if (TUI_IsSelectableEntry(TUI_Entry(table, c, row))) {
                        return "Another column with Right";
                    }
                }
                for (int c = column - 1; c >= 0; --c) {
                    if (TUI_IsSelectableEntry(TUI_Entry(table, c, row))) {
                        return "Another column with Left";
                    }
                }
            }
        }
        if (parent == static_cast<const tui_widget_t *>(window)) {
            break;
        }
        node = parent;
    }
    return "";
}

// A group a conditional shows or hides: its first heading, else its first
// label, else its first control.
std::string TUI_GroupName(tui_widget_t *widget, const tui_window_t *window) {
    if (!TUI_IsCell(widget)) {
        return "";
    }
    if (TUI_IsSeparator(widget)) {
        const auto *separator = static_cast<tui_separator_t *>(widget);
        return separator->caption ? TUI_CleanText(*separator->caption) : "";
    }
    if (TUI_IsLabel(widget)) {
        std::string text = TUI_LabelText(widget);
        while (!text.empty() && text.back() == ':') {
            text.pop_back();
        }
        return text;
    }
    if (TUI_IsTableOrWindow(widget, window)) {
        for (tui_widget_t *entry : static_cast<tui_table_t *>(widget)->widgets) {
            std::string name = TUI_GroupName(entry, window);
            if (!name.empty()) {
                return name;
            }
        }
        return "";
    }
    if (TUI_IsConditional(widget)) {
        return TUI_GroupName(static_cast<tui_conditional_t *>(widget)->child, window);
    }
    if (TUI_IsScrollPane(widget)) {
        return TUI_GroupName(static_cast<tui_scrollpane_t *>(widget)->child, window);
    }
    return TUI_CleanText(TUI_DescribeWidgetKind(widget).label);
}

// The controls a widget holds (itself when it is one), counted.
int TUI_CountControls(tui_widget_t *widget, const tui_window_t *window) {
    if (!TUI_IsCell(widget) || !widget->visible) {
        return 0;
    }
    if (TUI_IsTableOrWindow(widget, window)) {
        int count = 0;
        for (tui_widget_t *entry : static_cast<tui_table_t *>(widget)->widgets) {
            count += TUI_CountControls(entry, window);
        }
        return count;
    }
    if (TUI_IsConditional(widget)) {
        return TUI_CountControls(static_cast<tui_conditional_t *>(widget)->child, window);
    }
    if (TUI_IsScrollPane(widget)) {
        return TUI_CountControls(static_cast<tui_scrollpane_t *>(widget)->child, window);
    }
    return TUI_SelectableWidget(widget) != 0 ? 1 : 0;
}

void TUI_CollectConditionals(tui_widget_t *widget, const tui_window_t *window,
                             std::vector<tui_conditional_t *> *out) {
    if (!TUI_IsCell(widget)) {
        return;
    }
    if (TUI_IsTableOrWindow(widget, window)) {
        for (tui_widget_t *entry : static_cast<tui_table_t *>(widget)->widgets) {
            TUI_CollectConditionals(entry, window, out);
        }
    } else if (TUI_IsConditional(widget)) {
        auto *conditional = static_cast<tui_conditional_t *>(widget);
        out->push_back(conditional);
        if (*conditional->variable == conditional->value) {
            TUI_CollectConditionals(conditional->child, window, out);
        }
    } else if (TUI_IsScrollPane(widget)) {
        TUI_CollectConditionals(static_cast<tui_scrollpane_t *>(widget)->child, window, out);
    }
}

// "Window size, 9 choices": a group and what it holds.
std::string TUI_GroupText(tui_conditional_t *conditional, const tui_window_t *window) {
    std::string name = TUI_GroupName(conditional->child, window);
    int count = TUI_CountControls(conditional->child, window);
    if (name.empty() || count == 0) {
        return "";
    }
    return count > 1 ? name + ", " + std::to_string(count) + " choices" : name;
}

// The groups that the widget's own choice keeps hidden: said with the widget,
// since they cannot be reached ("Window size, 9 choices, unavailable while
// Full screen is checked").
std::string TUI_HiddenGroups(tui_widget_t *leaf, const tui_window_t *window) {
    tui_widget_description_t description = TUI_DescribeWidgetKind(leaf);
    if (description.variable == nullptr) {
        return "";
    }
    std::vector<tui_conditional_t *> conditionals;
    TUI_CollectConditionals(const_cast<tui_window_t *>(window), window, &conditionals);
    std::string out;
    for (tui_conditional_t *conditional : conditionals) {
        if (conditional->variable != description.variable ||
            *conditional->variable == conditional->value) {
            continue;
        }
        std::string group = TUI_GroupText(conditional, window);
        if (group.empty()) {
            continue;
        }
        std::string why = description.kind == "check box"
                              ? ", unavailable while " + TUI_CleanText(description.label) + " is " +
                                    description.value
                              : ", unavailable with this choice";
        TUI_AppendSentence(out, group + why);
    }
    return out;
}

// What the window shows and hides now, to tell groups that appear or vanish.
std::vector<std::pair<const tui_conditional_t *, bool>> TUI_GroupStates(tui_window_t *window) {
    std::vector<tui_conditional_t *> conditionals;
    TUI_CollectConditionals(window, window, &conditionals);
    std::vector<std::pair<const tui_conditional_t *, bool>> states;
    for (tui_conditional_t *conditional : conditionals) {
        states.emplace_back(conditional, *conditional->variable == conditional->value);
    }
    return states;
}

tui_widget_t *TUI_ChildOf(tui_widget_t *widget) {
    if (TUI_IsScrollPane(widget)) {
        return static_cast<tui_scrollpane_t *>(widget)->child;
    }
    if (TUI_IsConditional(widget)) {
        auto *conditional = static_cast<tui_conditional_t *>(widget);
        return *conditional->variable == conditional->value ? conditional->child : nullptr;
    }
    return nullptr;
}

} // namespace

void TUI_SetSpeechListener(tui_speech_listener_t listener, void *user_data) {
    tui_speech_state_t &state = State();
    state.listener = listener;
    state.listener_data = user_data;
    // Once it has listened, speech keeps observing, so the last turn it
    // knows stays true while the listener is away; without one a turn only
    // forgets what it was told.
    if (listener != nullptr && !state.observing) {
        TUI_AddObserver(TUI_SpeechObserver, nullptr);
        state.observing = true;
        // A window opened before speech listened is new to it all the same.
        if (tui_window_t *top = TUI_GetTopWindow()) {
            state.opened.push_back(top);
        }
    }
}

bool TUI_SpeechEnabled() {
    return State().listener != nullptr;
}

void TUI_Speak(const char *text) {
    tui_speech_state_t &state = State();
    if (state.listener != nullptr && text != nullptr) {
        state.requested.push_back(TUI_CleanText(text));
    }
}

void TUI_SetWidgetSpeechLabel(tui_widget_t *widget, const char *label) {
    if (widget == nullptr) {
        return;
    }
    if (label == nullptr) {
        State().labels.erase(widget);
    } else {
        State().labels[widget] = TUI_CleanText(label);
    }
}

void TUI_SetWidgetSpeechText(tui_widget_t *widget, const char *text) {
    if (widget == nullptr) {
        return;
    }
    if (text == nullptr) {
        State().whole_texts.erase(widget);
    } else {
        State().whole_texts[widget] = TUI_CleanText(text);
    }
}

std::string TUI_DescribeWidget(tui_widget_t *widget) {
    return widget != nullptr ? TUI_JoinSpoken(TUI_SpokenWidget(widget)) : std::string();
}

std::string TUI_DescribeWindow(tui_window_t *window) {
    std::string out;
    if (window == nullptr) {
        return out;
    }
    TUI_TableSelectable(window);
    tui_widget_t *leaf = TUI_GetFocusedLeaf(window);
    std::string texts = TUI_StandaloneTexts(window);
    if (window->title) {
        TUI_AppendSentence(out, TUI_CleanText(*window->title));
    }
    TUI_AppendSentence(out, texts);
    if (leaf != nullptr) {
        tui_spoken_widget_t spoken = TUI_SpokenWidget(leaf);
        std::string heading = TUI_FindHeading(leaf, window);
        if (!spoken.row_label.empty() && heading.rfind(spoken.row_label, 0) == 0) {
            heading.clear();
        }
        // A heading that is one of the texts just said is not said twice.
        if (texts.find(heading) == std::string::npos) {
            TUI_AppendSentence(out, heading);
        }
        TUI_AppendSentence(out, TUI_JoinSpoken(spoken));
        TUI_AppendSentence(out, TUI_HiddenGroups(leaf, window));
        TUI_AppendSentence(out, TUI_ColumnHint(leaf, window));
    }
    return out;
}

std::string TUI_SpokenMark(const std::string &text) {
    if (text.size() == 1) {
        for (const tui_mark_word_t &entry : kMarkWords) {
            if (entry.mark == text[0]) {
                return entry.word;
            }
        }
    }
    return text;
}

namespace {

// Every heading, text and control of a widget in order, into out.
void TUI_ReadWhole(tui_widget_t *widget, const tui_window_t *window, std::string *out) {
    if (!TUI_IsCell(widget) || !widget->visible) {
        return;
    }
    if (TUI_IsTableOrWindow(widget, window)) {
        auto *table = static_cast<tui_table_t *>(widget);
        int rows = TUI_RowCount(table);
        for (int r = 1; r < rows; ++r) {
            bool controls = TUI_RowHasSelectable(table, r);
            for (int c = 0; c < table->columns; ++c) {
                tui_widget_t *entry = TUI_Entry(table, c, r);
                if (!TUI_IsCell(entry)) {
                    continue;
                }
                if (TUI_IsLabel(entry)) {
                    // Labels beside controls are said with them.
                    if (!controls) {
                        std::vector<std::string> texts;
                        TUI_CollectLabels(entry, window, &texts);
                        for (const std::string &text : texts) {
                            TUI_AppendSentence(*out, text);
                        }
                    }
                } else {
                    TUI_ReadWhole(entry, window, out);
                }
            }
        }
        return;
    }
    if (TUI_IsSeparator(widget)) {
        const auto *separator = static_cast<tui_separator_t *>(widget);
        if (separator->caption) {
            TUI_AppendSentence(*out, TUI_CleanText(*separator->caption));
        }
        return;
    }
    if (TUI_IsConditional(widget)) {
        auto *conditional = static_cast<tui_conditional_t *>(widget);
        if (*conditional->variable == conditional->value) {
            TUI_ReadWhole(conditional->child, window, out);
        }
        return;
    }
    if (TUI_IsScrollPane(widget)) {
        tui_widget_t *child = static_cast<tui_scrollpane_t *>(widget)->child;
        if (TUI_IsSelectableEntry(child)) {
            TUI_ReadWhole(child, window, out);
            return;
        }
    }
    if (TUI_SelectableWidget(widget) != 0) {
        TUI_AppendSentence(*out, TUI_JoinSpoken(TUI_SpokenWidget(widget)));
    }
}

} // namespace

std::string TUI_DescribeWholeWindow(tui_window_t *window) {
    std::string out;
    if (window == nullptr) {
        return out;
    }
    if (window->title) {
        TUI_AppendSentence(out, TUI_CleanText(*window->title));
    }
    TUI_ReadWhole(window, window, &out);
    return out;
}

std::string TUI_DescribeActions(tui_window_t *window) {
    std::string out;
    if (window == nullptr) {
        return out;
    }
    char name[kKeyNameBytes];
    for (const tui_window_action_t *action : window->actions) {
        if (action != nullptr) {
            TUI_GetKeyDescription(action->key, name, sizeof(name));
            TUI_AppendSentence(out, std::string(name) + ", " + TUI_CleanText(action->label));
        }
    }
    if (window->help_url != nullptr) {
        TUI_GetKeyDescription(TUI_KEY_F1, name, sizeof(name));
        TUI_AppendSentence(out, std::string(name) + ", Help");
    }
    if (!out.empty() && !TUI_EndsSentence(out)) {
        out += ".";
    }
    return out;
}

tui_widget_t *TUI_GetFocusedLeaf(tui_window_t *window) {
    if (window == nullptr) {
        return nullptr;
    }
    tui_widget_t *node = window;
    for (;;) {
        if (TUI_IsTableOrWindow(node, window)) {
            auto *table = static_cast<tui_table_t *>(node);
            tui_widget_t *entry = TUI_Entry(table, table->selected_x, table->selected_y);
            if (!TUI_IsSelectableEntry(entry)) {
                return nullptr;
            }
            node = entry;
        } else if (TUI_IsScrollPane(node)) {
            // A pane with nothing to select in it is itself what is selected.
            tui_widget_t *child = TUI_ChildOf(node);
            if (!TUI_IsSelectableEntry(child)) {
                return node;
            }
            node = child;
        } else if (TUI_IsConditional(node)) {
            node = TUI_ChildOf(node);
            if (node == nullptr) {
                return nullptr;
            }
        } else {
            return node;
        }
    }
}

namespace {

void TUI_SpeechWidgetDestroyed(tui_widget_t *widget) {
    tui_speech_state_t &state = State();
    if (!state.labels.empty()) {
        state.labels.erase(widget);
    }
    if (!state.whole_texts.empty()) {
        state.whole_texts.erase(widget);
    }
}

// Groups that appeared or vanished since the last turn: "Window size, 9
// choices, shown".
std::string
TUI_GroupChanges(tui_window_t *window,
                 const std::vector<std::pair<const tui_conditional_t *, bool>> &before) {
    std::string out;
    for (const auto &[conditional, shown] : TUI_GroupStates(window)) {
        for (const auto &[old_conditional, old_shown] : before) {
            if (old_conditional == conditional && old_shown != shown) {
                std::string group =
                    TUI_GroupText(const_cast<tui_conditional_t *>(conditional), window);
                if (!group.empty()) {
                    TUI_AppendSentence(out, group + (shown ? ", shown" : ", hidden"));
                }
            }
        }
    }
    return out;
}

// Compares with the last turn and hands the utterance to the listener.
void TUI_SpeechEndTurn() {
    tui_speech_state_t &state = State();
    if (state.listener == nullptr) {
        state.opened.clear();
        state.requested.clear();
        state.desktop_title.reset();
        state.keyed.clear();
        state.closed_titled = false;
        return;
    }

    tui_window_t *top = TUI_GetTopWindow();
    std::string utterance;
    // A turn without input that changed the window already being said (a
    // search's result selected, say): the program's own news, queued.
    const bool own_news = TUI_EventCount() == state.events && top != nullptr && top == state.top &&
                          state.opened.empty();
    state.events = TUI_EventCount();
    if (top != nullptr) {
        bool opened =
            std::find(state.opened.begin(), state.opened.end(), top) != state.opened.end();
        // The table's own rule puts a selection that rests on nothing
        // selectable on the first widget (drawing would, right after).
        TUI_TableSelectable(top);
        tui_widget_t *leaf = TUI_GetFocusedLeaf(top);
        tui_spoken_widget_t spoken =
            leaf != nullptr ? TUI_SpokenWidget(leaf) : tui_spoken_widget_t{};
        std::string heading = leaf != nullptr ? TUI_FindHeading(leaf, top) : std::string();
        if (!spoken.row_label.empty() && heading.rfind(spoken.row_label, 0) == 0) {
            heading.clear(); // the label over the widget, said with it
        }
        std::string texts = TUI_StandaloneTexts(top);

        if (state.desktop_title && !state.desktop_title->empty()) {
            TUI_AppendSentence(utterance, *state.desktop_title);
        }
        if (opened) {
            // A drop-down's pop-up, opened over the list: the list says it
            // is open and how many items it holds.
            if (spoken.kind == kListItemKind && state.kind == "list") {
                std::string count = spoken.position.substr(spoken.position.find(" of ") + 4);
                TUI_AppendSentence(utterance, state.identity + ", open, " + count + " items");
            }
            TUI_AppendSentence(utterance, TUI_DescribeWindow(top));
        } else if (top != state.top) {
            // Back in a window after the one above closed: named again when
            // that one was a window of its own (not a pop-up or a prompt).
            if (state.closed_titled && top->title) {
                TUI_AppendSentence(utterance, TUI_CleanText(*top->title));
            }
            if (leaf != nullptr) {
                TUI_AppendSentence(utterance, TUI_JoinSpoken(spoken));
            }
            TUI_AppendSentence(utterance, TUI_GroupChanges(top, state.groups[top]));
        } else {
            if (texts != state.texts) {
                TUI_AppendSentence(utterance, texts);
            }
            if (leaf != nullptr && (leaf != state.leaf || spoken.identity != state.identity)) {
                if (heading != state.heading) {
                    TUI_AppendSentence(utterance, heading);
                }
                TUI_AppendSentence(utterance, TUI_JoinSpoken(spoken));
                TUI_AppendSentence(utterance, TUI_HiddenGroups(leaf, top));
            } else if (leaf != nullptr && spoken.editing != state.editing) {
                // An edit opened or closed: said, with what the box holds.
                std::string value = TUI_CleanText(spoken.value);
                TUI_AppendSentence(utterance, std::string(spoken.editing ? "Editing" : "Done") +
                                                  ", " + (value.empty() ? "blank" : value));
            } else if (leaf != nullptr && spoken.value != state.value) {
                std::string change = TUI_ValueChange(state.value, spoken.value, spoken.typed_into);
                if (spoken.full && !state.full) {
                    change += ", full"; // what is typed next is not taken
                }
                TUI_AppendSentence(utterance, change);
            }
            TUI_AppendSentence(utterance, TUI_GroupChanges(top, state.groups[top]));
        }
        state.groups[top] = TUI_GroupStates(top);
        state.top = top;
        state.leaf = leaf;
        state.identity = spoken.identity;
        state.value = spoken.value;
        state.heading = heading;
        state.texts = texts;
        state.kind = spoken.kind;
        state.editing = spoken.editing;
        state.full = spoken.full;
    } else {
        state.top = nullptr;
        state.leaf = nullptr;
    }
    // What the screen tells cuts off what was being said; words the program
    // adds alone wait for it (a window's title is never cut off by them).
    tui_speech_mode_t mode = TUI_SPEECH_CUT;
    if (!state.keyed.empty()) {
        TUI_AppendSentence(utterance, state.keyed);
    } else if (utterance.empty() || own_news) {
        mode = TUI_SPEECH_QUEUE;
    }
    for (const std::string &text : state.requested) {
        TUI_AppendSentence(utterance, text);
    }
    state.opened.clear();
    state.requested.clear();
    state.desktop_title.reset();
    state.keyed.clear();
    state.closed_titled = false;
    if (!utterance.empty()) {
        state.listener(utterance.c_str(), mode, state.listener_data);
    }
}

// Up or Down that found nothing further: the list ends here, and a column
// beside it is reached with Right (or Left).
std::string TUI_EndOfList(int key) {
    tui_window_t *top = TUI_GetTopWindow();
    tui_widget_t *leaf = TUI_GetFocusedLeaf(top);
    if (leaf == nullptr) {
        return "";
    }
    std::string out = key == TUI_KEY_DOWN ? "End of list" : "Top of list";
    std::string beside = TUI_ColumnHint(leaf, top);
    if (!beside.empty()) {
        TUI_AppendSentence(out, beside);
    }
    return out;
}

// Forgets the last turn (the toolkit shuts down).
void TUI_SpeechReset() {
    tui_speech_state_t &state = State();
    state.opened.clear();
    state.requested.clear();
    state.desktop_title.reset();
    state.top = nullptr;
    state.leaf = nullptr;
    state.identity.clear();
    state.value.clear();
    state.heading.clear();
    state.texts.clear();
    state.kind.clear();
    state.groups.clear();
    state.keyed.clear();
    state.closed_titled = false;
}

int TUI_SpeechObserver(const tui_notice_t *notice, void *) {
    tui_speech_state_t &state = State();
    switch (notice->kind) {
    case TUI_NOTICE_WINDOW_OPENED:
        state.opened.push_back(static_cast<tui_window_t *>(notice->widget));
        return 0;
    case TUI_NOTICE_WINDOW_CLOSED: {
        state.closed_titled = static_cast<tui_window_t *>(notice->widget)->title.has_value();
        state.groups.erase(static_cast<tui_window_t *>(notice->widget));
        std::vector<tui_window_t *> &opened = state.opened;
        opened.erase(std::remove(opened.begin(), opened.end(), notice->widget), opened.end());
        return 0;
    }
    case TUI_NOTICE_WIDGET_DESTROYED:
        TUI_SpeechWidgetDestroyed(notice->widget);
        return 0;
    case TUI_NOTICE_DESKTOP_TITLE:
        state.desktop_title = TUI_CleanText(notice->text != nullptr ? notice->text : "");
        return 0;
    case TUI_NOTICE_KEY_UNHANDLED:
        if (state.listener == nullptr) {
            return 0;
        }
        switch (notice->key) {
        case TUI_KEY_SPEAK_ACTIONS:
            state.keyed = TUI_DescribeActions(TUI_GetTopWindow());
            return 1;
        case TUI_KEY_SPEAK_WHERE:
            state.keyed = TUI_DescribeWindow(TUI_GetTopWindow());
            return 1;
        case TUI_KEY_SPEAK_ALL:
            state.keyed = TUI_DescribeWholeWindow(TUI_GetTopWindow());
            return 1;
        case TUI_KEY_SPEAK_STOP:
            state.listener("", TUI_SPEECH_STOP, state.listener_data);
            return 1;
        case TUI_KEY_UP:
        case TUI_KEY_DOWN:
            // Not taken: the key did nothing else, and is told as well.
            state.keyed = TUI_EndOfList(notice->key);
            return 0;
        default:
            return 0;
        }
    case TUI_NOTICE_TURN_ENDED:
        TUI_SpeechEndTurn();
        return 0;
    case TUI_NOTICE_SHUTDOWN:
        TUI_SpeechReset();
        return 0;
    }
    return 0;
}

} // namespace
