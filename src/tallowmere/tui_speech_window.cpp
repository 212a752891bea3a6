// The words of a window around its controls: texts, headings, columns,
// groups, and the whole window in order.
#include "tallowmere/tui_speech_window.h"

#include <optional>

#include "tallowmere/tui_scrollpane.h"
#include "tallowmere/tui_speech_text.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

// The labels of a row, as sentences.
std::string TUI_RowTexts(const tui_table_t *table, int row, const tui_window_t *window) {
    // Hidden labels, empty cells and table markers add nothing, because TUI_AppendLabels passes
    // over them. Tables and shown conditionals in a cell are searched for labels too.
    std::string out;
    for (int c = 0; c < table->columns; ++c) {
        TUI_AppendLabels(TUI_Entry(table, c, row), window, &out);
    }
    return out;
}

// Asks each table around the widget, from its own out to the window, about
// the cell the way up sits in: ask(table, column, row); the first table that
// answers (even with no words) gives the answer.
template <typename Ask>
std::string TUI_AskTablesAround(tui_widget_t *leaf, const tui_window_t *window, Ask ask) {
    // node stays the direct child of the parent being looked at, so TUI_FindCell finds the cell
    // that holds the leaf, however deep the leaf sits in it. Parents that are no tables, such as
    // scroll panes and conditionals, are stepped through without asking.
    tui_widget_t *node = leaf;
    while (node != nullptr && node->parent != nullptr) {
        tui_widget_t *parent = node->parent;
        if (TUI_IsTableOrWindow(parent, window)) {
            auto *table = static_cast<tui_table_t *>(parent);
            int column = 0;
            int row = 0;
            if (TUI_FindCell(table, node, &column, &row)) {
                // No answer (nullopt) sends the question to the next table out. An empty string is
                // an answer and ends the walk, so an ask that wants the search to go on must
                // return nullopt.
                std::optional<std::string> answer = ask(table, column, row);
                if (answer) {
                    return *answer;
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

// A separator's caption or a row of labels alone, the nearest above the
// widget in its table or in the tables around it.
std::string TUI_FindHeading(tui_widget_t *leaf, const tui_window_t *window) {
    return TUI_AskTablesAround(
        leaf, window, [window](tui_table_t *table, int, int row) -> std::optional<std::string> {
            // Goes up from the row over the leaf and stops at row 1; row 0 is not looked at. With
            // a label alone in row 1, a check box in row 2 and the leaf in row 3, row 2 is passed
            // over and the label of row 1 is the heading.
            for (int r = row - 1; r >= 1; --r) {
                for (int c = 0; c < table->columns; ++c) {
                    tui_widget_t *entry = TUI_Entry(table, c, r);
                    if (TUI_IsCell(entry) && TUI_IsSeparator(entry)) {
                        const auto *separator = static_cast<tui_separator_t *>(entry);
                        // A captioned separator wins over the labels of its row. One without a
                        // caption is a mere line, and the search goes on past it.
                        if (separator->caption) {
                            return TUI_CleanText(*separator->caption);
                        }
                    }
                }
                if (!TUI_RowHasSelectable(table, r)) {
                    std::string texts = TUI_RowTexts(table, r, window);
                    if (!texts.empty()) {
                        return texts;
                    }
                }
            }
            return std::nullopt;
        });
}

// A group a conditional shows or hides: its first heading, else its first
// label, else its first control.
std::string TUI_GroupName(tui_widget_t *widget, const tui_window_t *window) {
    // Goes by cell order and takes the first name that is not empty. Neither visibility nor the
    // state of a condition is asked, because the group to be named is often the one that is hidden
    // at the moment.
    if (!TUI_IsCell(widget)) {
        return "";
    }
    if (TUI_IsSeparator(widget)) {
        const auto *separator = static_cast<tui_separator_t *>(widget);
        return separator->caption ? TUI_CleanText(*separator->caption) : "";
    }
    if (TUI_IsLabel(widget)) {
        return TUI_WithoutColons(TUI_LabelText(widget));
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
    // Invisible widgets are left out, but the children of a conditional count whether or not its
    // condition holds, so a hidden group can still tell how many controls it has.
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
    // Tables, conditionals and panes have been opened above, so this asks a single control. It
    // matters for tables, whose own check would move their selection.
    return TUI_SelectableWidget(widget) != 0 ? 1 : 0;
}

// Gathers conditionals in window order, an outer one before those inside it. It does not go into
// one that is not shown, so a hidden group is reported once, by its outermost conditional, and not
// again for each one nested in it.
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
        if (TUI_ConditionShown(conditional)) {
            TUI_CollectConditionals(conditional->child, window, out);
        }
    } else if (TUI_IsScrollPane(widget)) {
        TUI_CollectConditionals(static_cast<tui_scrollpane_t *>(widget)->child, window, out);
    }
}

// "Window size, 9 choices": a group and what it holds.
std::string TUI_GroupText(tui_conditional_t *conditional, const tui_window_t *window) {
    // A group without a name or without controls gives no words, and callers take that as nothing
    // to say. A label "Window size:" over nine radio buttons gives "Window size, 9 choices"; with
    // one control the name stands alone.
    std::string name = TUI_GroupName(conditional->child, window);
    int count = TUI_CountControls(conditional->child, window);
    if (name.empty() || count == 0) {
        return "";
    }
    return count > 1 ? name + ", " + std::to_string(count) + " choices" : name;
}

} // namespace

// Rows that hold a selectable widget are left out, since their labels are said with that widget.
// Rows are read from 1 down, and those without words add nothing.
std::string TUI_StandaloneTexts(tui_window_t *window) {
    std::string out;
    int rows = TUI_RowCount(window);
    for (int r = 1; r < rows; ++r) {
        if (!TUI_RowHasSelectable(window, r)) {
            TUI_AppendSentence(out, TUI_RowTexts(window, r, window));
        }
    }
    return out;
}

tui_spoken_widget_t TUI_SpokenLeaf(tui_widget_t *leaf, const tui_window_t *window,
                                   std::string *heading) {
    tui_spoken_widget_t spoken = TUI_SpokenWidget(leaf);
    *heading = TUI_FindHeading(leaf, window);
    // A label in the row above a box can be both its row label and its heading: "Path to patch
    // files" begins the heading "Path to patch files:", so the heading is cleared and the words
    // are said once. The test for an empty row label is needed because an empty prefix matches
    // every heading and would clear them all.
    if (!spoken.row_label.empty() && heading->rfind(spoken.row_label, 0) == 0) {
        heading->clear();
    }
    return spoken;
}

// Looks only along the row the leaf sits in, in its own table first and then in the tables around
// it. Right is tried before Left, so from the middle of three selectable columns only Right is
// named. Empty when no table has another column there.
std::string TUI_ColumnHint(tui_widget_t *leaf, const tui_window_t *window) {
    return TUI_AskTablesAround(
        leaf, window, [](tui_table_t *table, int column, int row) -> std::optional<std::string> {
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
            return std::nullopt;
        });
}

// Ties a control to the groups that depend on it by comparing variable pointers, and names those
// not shown. A control without a variable governs no group and gives no words. The window is cast
// from const only because the collecting walk takes a plain pointer; it changes nothing.
std::string TUI_HiddenGroups(tui_widget_t *leaf, const tui_window_t *window) {
    tui_widget_description_t description = TUI_DescribeWidgetKind(leaf);
    if (description.variable == nullptr) {
        return "";
    }
    std::vector<tui_conditional_t *> conditionals;
    TUI_CollectConditionals(const_cast<tui_window_t *>(window), window, &conditionals);
    std::string out;
    for (tui_conditional_t *conditional : conditionals) {
        if (conditional->variable != description.variable || TUI_ConditionShown(conditional)) {
            continue;
        }
        std::string group = TUI_GroupText(conditional, window);
        if (group.empty()) {
            continue;
        }
        // A check box can name the state that hides the group: "Window size, 9 choices,
        // unavailable while Full screen is checked". For other kinds the choice just made is the
        // reason, so it is not repeated.
        std::string why = description.kind == "check box"
                              ? ", unavailable while " + TUI_CleanText(description.label) + " is " +
                                    description.value
                              : ", unavailable with this choice";
        TUI_AppendSentence(out, group + why);
    }
    return out;
}

// A snapshot to be kept and handed to TUI_GroupChanges later. It holds the conditionals reachable
// now, so those inside a hidden group are missing from it.
tui_group_states_t TUI_GroupStates(tui_window_t *window) {
    std::vector<tui_conditional_t *> conditionals;
    TUI_CollectConditionals(window, window, &conditionals);
    tui_group_states_t states;
    for (tui_conditional_t *conditional : conditionals) {
        states.emplace_back(conditional, TUI_ConditionShown(conditional));
    }
    return states;
}

std::string TUI_GroupChanges(tui_window_t *window, const tui_group_states_t &before) {
    std::string out;
    for (const auto &[conditional, shown] : TUI_GroupStates(window)) {
        // Only a conditional found in both snapshots with a different state is told. When an outer
        // group opens, those nested in it are new to the list and stay quiet, so one change is
        // said once. Pointers from the earlier snapshot are compared, never followed; the group's
        // words come from the fresh one.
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

// Walks down through whatever a cell holds and appends to out in reading order, row by row and
// left to right. Hidden widgets and groups that are not shown add nothing, unlike in TUI_GroupName
// and TUI_CountControls.
void TUI_ReadWhole(tui_widget_t *widget, const tui_window_t *window, std::string *out) {
    if (!TUI_IsCell(widget) || !widget->visible) {
        return;
    }
    if (TUI_IsTableOrWindow(widget, window)) {
        auto *table = static_cast<tui_table_t *>(widget);
        int rows = TUI_RowCount(table);
        for (int r = 1; r < rows; ++r) {
            // Decided for the whole row before its cells are read, because a label may come before
            // the control it belongs to.
            bool controls = TUI_RowHasSelectable(table, r);
            for (int c = 0; c < table->columns; ++c) {
                tui_widget_t *entry = TUI_Entry(table, c, r);
                if (!TUI_IsCell(entry)) {
                    continue;
                }
                if (TUI_IsLabel(entry)) {
                    // Labels beside controls are said with them.
                    if (!controls) {
                        TUI_AppendLabels(entry, window, out);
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
        if (TUI_ConditionShown(conditional)) {
            TUI_ReadWhole(conditional->child, window, out);
        }
        return;
    }
    if (TUI_IsScrollPane(widget)) {
        tui_widget_t *child = static_cast<tui_scrollpane_t *>(widget)->child;
        // A pane whose child has something selectable is read through that child, control by
        // control. Otherwise it goes on to the last test, which says the pane itself as one
        // control if it can be selected.
        if (TUI_IsSelectableEntry(child)) {
            TUI_ReadWhole(child, window, out);
            return;
        }
    }
    // Anything that reaches this point and cannot be selected adds no words.
    if (TUI_SelectableWidget(widget) != 0) {
        TUI_AppendSentence(*out, TUI_JoinSpoken(TUI_SpokenWidget(widget)));
    }
}
