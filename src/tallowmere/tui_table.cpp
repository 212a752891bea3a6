// Table layout: appending with spans and collapsing separators, two-pass
// sizing, layout with alignment, selection repair and movement, paging and
// re-flow to a new column count.
#include "tallowmere/tui_table.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "tallowmere/tui_draw.h"
#include "tallowmere/tui_input.h"
#include "tallowmere/tui_widgets.h"

namespace {

// Distinct private objects whose addresses serve as the markers.
char tui_table_markers[4];

} // namespace

// The four markers differ by address alone and are only compared, never read through.
// TUI_AppendWidget turns the first two into other entries when they arrive, a null cell and a
// completed row, so of the markers it stores just the two overflow ones.
tui_widget_t *const TUI_TABLE_EMPTY = reinterpret_cast<tui_widget_t *>(&tui_table_markers[0]);
tui_widget_t *const TUI_TABLE_EOL = reinterpret_cast<tui_widget_t *>(&tui_table_markers[1]);
tui_widget_t *const TUI_TABLE_OVERFLOW_RIGHT =
    reinterpret_cast<tui_widget_t *>(&tui_table_markers[2]);
tui_widget_t *const TUI_TABLE_OVERFLOW_DOWN =
    reinterpret_cast<tui_widget_t *>(&tui_table_markers[3]);

namespace {

// Entries mix real widgets with null and marker addresses that have no widget behind them. This
// test has to come before a member of an entry is read.
bool TUI_IsWidgetCell(const tui_widget_t *entry) {
    return entry != nullptr && entry != TUI_TABLE_EMPTY && entry != TUI_TABLE_EOL &&
           entry != TUI_TABLE_OVERFLOW_RIGHT && entry != TUI_TABLE_OVERFLOW_DOWN;
}

int TUI_EntryCount(const tui_table_t *table) {
    return static_cast<int>(table->widgets.size());
}

// Rounds up so that an unfinished last row counts: 7 entries in 3 columns give (7 + 2) / 3 = 3
// rows. The division relies on columns being at least 1, which TUI_CreateTable and
// TUI_SetTableColumns enforce.
int TUI_RowCount(const tui_table_t *table) {
    return (TUI_EntryCount(table) + table->columns - 1) / table->columns;
}

// The entry at (c, r), or null when outside the entries.
tui_widget_t *TUI_CellAt(const tui_table_t *table, int c, int r) {
    // The column is checked by itself, since c = -1 would otherwise index the last cell of the row
    // above. An empty cell gives null as well, so a null result does not prove that the cell lies
    // outside; TUI_CellExists tells the two apart.
    if (c < 0 || c >= table->columns || r < 0) {
        return nullptr;
    }
    int index = r * table->columns + c;
    return index < TUI_EntryCount(table) ? table->widgets[index] : nullptr;
}

bool TUI_CellExists(const tui_table_t *table, int c, int r) {
    return c >= 0 && c < table->columns && r >= 0 && r * table->columns + c < TUI_EntryCount(table);
}

// Columns and rows the widget at (c, r) covers.
void TUI_CellSpan(const tui_table_t *table, int c, int r, int *span_w, int *span_h) {
    *span_w = table->columns - c;
    *span_h = 0;
    // The width starts at everything right of c and shrinks as rows are read; the height grows by
    // one for each row that still belongs. With 3 columns, a row "widget, right, other" gives
    // width 2, and a next row "down, down, other" keeps 2 and makes the height 2.
    for (int row = r; row < TUI_RowCount(table); ++row) {
        if (!TUI_CellExists(table, c, row)) {
            break;
        }
        // A lower row belongs to the widget if the cell straight below it holds the down marker.
        // The widget's own row is exempt, because that cell holds the widget itself.
        if (row > r && TUI_CellAt(table, c, row) != TUI_TABLE_OVERFLOW_DOWN) {
            break;
        }
        for (int k = 1; k < *span_w; ++k) {
            // A short last row is treated as free space: a widget in column 0 of 3 with nothing
            // appended after it spans all three columns.
            if (!TUI_CellExists(table, c + k, row)) {
                break; // the end of the entries keeps the span
            }
            tui_widget_t *entry = TUI_CellAt(table, c + k, row);
            // In the widget's own row a down marker belongs to something above, so it ends the
            // width; in lower rows it may be part of this widget's rectangle. A null cell ends the
            // width in either case.
            bool continues =
                entry == TUI_TABLE_OVERFLOW_RIGHT || (row > r && entry == TUI_TABLE_OVERFLOW_DOWN);
            // A narrower lower row narrows the whole rectangle, including the rows already
            // counted.
            if (!continues) {
                *span_w = k;
                break;
            }
        }
        ++*span_h;
    }
}

struct tui_table_dims_t {
    std::vector<int> column_widths;
    std::vector<int> row_heights;
};

int TUI_SumRange(const std::vector<int> &values, int first, int count) {
    int sum = 0;
    for (int i = first; i < first + count && i < static_cast<int>(values.size()); ++i) {
        sum += values[i];
    }
    return sum;
}

// Two passes: single cells set the minimum column widths and row heights,
// then each spanning widget widens the first column (row) it covers by
// whatever it still lacks.
tui_table_dims_t TUI_CalcTableDims(tui_table_t *table) {
    tui_table_dims_t dims;
    int rows = TUI_RowCount(table);
    dims.column_widths.assign(table->columns, 0);
    dims.row_heights.assign(rows, 0);

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table->columns; ++c) {
            tui_widget_t *widget = TUI_CellAt(table, c, r);
            if (!TUI_IsWidgetCell(widget)) {
                continue;
            }
            // Every widget is measured here, spanning ones too, although their sizes are not used
            // until the second pass. For a nested table this measures its whole subtree.
            TUI_CalcWidgetSize(widget);
            int span_w, span_h;
            TUI_CellSpan(table, c, r, &span_w, &span_h);
            if (span_w == 1 && span_h == 1) {
                if (widget->w > dims.column_widths[c]) {
                    dims.column_widths[c] = widget->w;
                }
                if (widget->h > dims.row_heights[r]) {
                    dims.row_heights[r] = widget->h;
                }
            }
        }
    }
    // Widths grown here count for the spanning widgets that follow. Over columns of 10 and 5, a
    // widget 20 wide lacks 5 and makes the first column 15; a later one 18 wide over the same
    // columns then fits. Single cells change nothing, as their column and row are already large
    // enough.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table->columns; ++c) {
            tui_widget_t *widget = TUI_CellAt(table, c, r);
            if (!TUI_IsWidgetCell(widget)) {
                continue;
            }
            int span_w, span_h;
            TUI_CellSpan(table, c, r, &span_w, &span_h);
            int width = TUI_SumRange(dims.column_widths, c, span_w);
            int height = TUI_SumRange(dims.row_heights, r, span_h);
            if (widget->w > width) {
                dims.column_widths[c] += widget->w - width;
            }
            if (widget->h > height) {
                dims.row_heights[r] += widget->h - height;
            }
        }
    }
    return dims;
}

// The sizes found by the size calculations of the current layout pass, by
// table; null outside a pass.
using tui_pass_dims_t = std::unordered_map<const tui_table_t *, tui_table_dims_t>;
tui_pass_dims_t *tui_pass_dims = nullptr;

bool TUI_IsSelectableCell(tui_table_t *table, int c, int r) {
    tui_widget_t *widget = TUI_CellAt(table, c, r);
    return TUI_IsWidgetCell(widget) && widget->visible && TUI_SelectableWidget(widget);
}

// Nearest selectable column of row r from column c: c, c + 1, c - 1, c + 2,
// ...; at equal distance the right side wins. -1 when none.
int TUI_NearestSelectable(tui_table_t *table, int r, int c) {
    // Columns off either edge need no check here, because TUI_IsSelectableCell refuses them. From
    // column 1 of 4 the order is 1, 2, 0, 3, and the largest distance, columns - 1, reaches either
    // edge from any column inside the table.
    if (TUI_IsSelectableCell(table, c, r)) {
        return c;
    }
    for (int distance = 1; distance < table->columns; ++distance) {
        if (TUI_IsSelectableCell(table, c + distance, r)) {
            return c + distance;
        }
        if (TUI_IsSelectableCell(table, c - distance, r)) {
            return c - distance;
        }
    }
    return -1;
}

void TUI_SelectCell(tui_table_t *table, int c, int r) {
    if (table->selected_x == c && table->selected_y == r) {
        // The cell may hold a widget put there since it was selected (the
        // table cleared and filled again): it is the one with the focus.
        if (table->focused) {
            tui_widget_t *now = TUI_CellAt(table, c, r);
            if (TUI_IsWidgetCell(now)) {
                TUI_SetWidgetFocus(now, 1);
            }
        }
        return;
    }
    // The old cell is looked up before the coordinates change, and it loses the focus before the
    // new one gains it.
    if (table->focused) {
        tui_widget_t *old = TUI_CellAt(table, table->selected_x, table->selected_y);
        if (TUI_IsWidgetCell(old)) {
            TUI_SetWidgetFocus(old, 0);
        }
    }
    // The selection moves even while the table has no focus. The children's flags are then left
    // alone, and TUI_TableFocusChange passes the focus to the selected cell later.
    table->selected_x = c;
    table->selected_y = r;
    if (table->focused) {
        tui_widget_t *now = TUI_CellAt(table, c, r);
        if (TUI_IsWidgetCell(now)) {
            TUI_SetWidgetFocus(now, 1);
        }
    }
}

// Selection repair: from the selected row downwards, the first row with a
// selectable cell near the selected column gets the selection.
void TUI_RepairSelection(tui_table_t *table) {
    // A selection that is still good is found at once, at distance 0 in its own row, and
    // TUI_SelectCell then merely renews the focus. Rows above are not tried, and if nothing below
    // qualifies the selection stays as it was.
    for (int r = table->selected_y; r < TUI_RowCount(table); ++r) {
        int c = TUI_NearestSelectable(table, r, table->selected_x);
        if (c >= 0) {
            TUI_SelectCell(table, c, r);
            return;
        }
    }
}

// Appends overflow markers until the current row is complete.
void TUI_CompleteRow(tui_table_t *table) {
    // Nothing is added when the count is already a multiple of the columns, so ending a row twice
    // leaves no blank row. With 5 entries in 3 columns one marker is added, and the last widget
    // spans the rest of its row.
    while (TUI_EntryCount(table) % table->columns != 0) {
        table->widgets.push_back(TUI_TABLE_OVERFLOW_RIGHT);
    }
}

// A separator takes a whole row; one right after another replaces it.
void TUI_AppendSeparator(tui_table_t *table, tui_widget_t *separator) {
    // Steps back over the right markers that fill out a row to reach the entry that owns them.
    for (int i = TUI_EntryCount(table) - 1; i >= 0; --i) {
        tui_widget_t *entry = table->widgets[i];
        if (entry == TUI_TABLE_OVERFLOW_RIGHT) {
            continue;
        }
        if (TUI_IsSeparator(entry)) {
            // The new separator takes over the old one's cell and the markers behind it, so the
            // row stays complete without further appending.
            table->widgets[i] = separator;
            separator->parent = table;
            TUI_DestroyWidget(entry);
            return;
        }
        break;
    }
    // The unfinished row is closed first, so that the separator starts in column 0, and its own
    // row is filled afterwards. In 3 columns, "A" followed by a separator becomes "A, right,
    // right" and "separator, right, right".
    TUI_CompleteRow(table);
    table->widgets.push_back(separator);
    separator->parent = table;
    TUI_CompleteRow(table);
}

// Walks the entries from index start by step (+1 or -1) and selects the
// first selectable widget cell; false when the walk runs off either end.
bool TUI_SelectFirstSelectableEntry(tui_table_t *table, int start, int step) {
    // A start just outside the entries is allowed, as Tab on the last cell or Shift+Tab on the
    // first produces one: the loop does not run and the selection stays.
    for (int i = start; i >= 0 && i < TUI_EntryCount(table); i += step) {
        int c = i % table->columns;
        int r = i / table->columns;
        if (TUI_IsSelectableCell(table, c, r)) {
            TUI_SelectCell(table, c, r);
            return true;
        }
    }
    return false;
}

bool TUI_IsTableKind(const tui_widget_t *widget);

} // namespace

// ---------------------------------------------------------------- operations

int TUI_TableSelectable(tui_widget_t *widget) {
    auto *table = static_cast<tui_table_t *>(widget);
    if (TUI_IsSelectableCell(table, table->selected_x, table->selected_y)) {
        return 1;
    }
    // The question can change the answer's subject: when the selected cell cannot take the
    // selection, the first one in entry order that can gets it. A nested table is thus ready for
    // use once it has reported itself selectable.
    return TUI_SelectFirstSelectableEntry(table, 0, 1) ? 1 : 0;
}

void TUI_TableCalcSize(tui_widget_t *widget) {
    auto *table = static_cast<tui_table_t *>(widget);
    tui_table_dims_t dims = TUI_CalcTableDims(table);
    table->w = TUI_SumRange(dims.column_widths, 0, table->columns);
    table->h = TUI_SumRange(dims.row_heights, 0, static_cast<int>(dims.row_heights.size()));
    // The totals above are taken before this move, which leaves dims without its contents.
    // Measuring the same table again within a pass replaces its earlier entry.
    if (tui_pass_dims != nullptr) {
        (*tui_pass_dims)[table] = std::move(dims);
    }
}

void TUI_TableLayout(tui_widget_t *widget) {
    auto *table = static_cast<tui_table_t *>(widget);
    // A copy: a centred child's size calculation below may add to the pass.
    const tui_table_dims_t *known = nullptr;
    if (tui_pass_dims != nullptr) {
        auto found = tui_pass_dims->find(table);
        known = found != tui_pass_dims->end() ? &found->second : nullptr;
    }
    tui_table_dims_t dims = known != nullptr ? *known : TUI_CalcTableDims(table);
    // A lone column takes the width the table has been given instead of the measured one, so its
    // children fill or align across all of it. Tables with more columns keep their measured
    // widths.
    if (table->columns == 1) {
        dims.column_widths[0] = table->w;
    }
    int y = table->y;
    for (int r = 0; r < TUI_RowCount(table); ++r) {
        int x = table->x;
        for (int c = 0; c < table->columns; ++c) {
            tui_widget_t *child = TUI_CellAt(table, c, r);
            if (TUI_IsWidgetCell(child)) {
                int span_w, span_h;
                TUI_CellSpan(table, c, r, &span_w, &span_h);
                int cell_w = TUI_SumRange(dims.column_widths, c, span_w);
                child->w = cell_w;
                child->h = TUI_SumRange(dims.row_heights, r, span_h);
                child->x = x;
                // The child was given the full cell above; a centred or right-aligned one goes
                // back to its measured size and is shifted by what is left over. A widget 7 wide
                // in a cell of 20 leaves 13: centred it moves by 6, right-aligned by 13. A
                // separator is not shifted.
                if (child->align == TUI_HORIZ_CENTER || child->align == TUI_HORIZ_RIGHT) {
                    TUI_CalcWidgetSize(child);
                    if (!TUI_IsSeparator(child)) {
                        int spare = cell_w - child->w;
                        child->x += child->align == TUI_HORIZ_CENTER ? spare / 2 : spare;
                    }
                }
                child->y = y;
                // Comes last because a nested table places its own cells from the position and
                // size just set.
                TUI_LayoutWidget(child);
            }
            // Moves on for empty and marker cells too, which keeps later widgets under their own
            // column.
            x += dims.column_widths[c];
        }
        y += dims.row_heights[r];
    }
}

void TUI_TableDraw(tui_widget_t *widget) {
    auto *table = static_cast<tui_table_t *>(widget);
    // Cells may have been added, removed or hidden since the last drawing, so the selection and
    // its focus are settled before any child is drawn.
    TUI_RepairSelection(table);
    // Rows outside the clip area (those scrolled out of a pane) would draw
    // nothing; a long list draws only what shows.
    for (tui_widget_t *child : table->widgets) {
        if (TUI_IsWidgetCell(child) && TUI_RowsInClipArea(child->y, child->y + child->h)) {
            TUI_DrawWidget(child);
        }
    }
}

int TUI_TableKeyPress(tui_widget_t *widget, int key) {
    auto *table = static_cast<tui_table_t *>(widget);
    // A key typed ahead can reach a window before its first drawing has
    // moved the selection onto a selectable cell; it acts on that cell all
    // the same.
    TUI_RepairSelection(table);
    int sel_c = table->selected_x;
    int sel_r = table->selected_y;

    if (TUI_IsSelectableCell(table, sel_c, sel_r)) {
        // The child may close the window holding this table: touch nothing
        // after a handled key.
        if (TUI_WidgetKeyPress(TUI_CellAt(table, sel_c, sel_r), key)) {
            return 1;
        }
    }

    if (key == TUI_KEY_TAB) {
        // No wrap-around: running off an end leaves the key to the
        // enclosing table.
        int step = TUI_GetModifierState(TUI_MOD_SHIFT) ? -1 : 1;
        // The row-major index lets Tab run on from the end of one row to the start of the next. In
        // 3 columns, cell (1, 2) is entry 7, so Tab searches from 8 and Shift+Tab from 6.
        return TUI_SelectFirstSelectableEntry(table, sel_r * table->columns + sel_c + step, step)
                   ? 1
                   : 0;
    }
    if (key == TUI_KEY_DOWN || key == TUI_KEY_UP) {
        int step = key == TUI_KEY_DOWN ? 1 : -1;
        // Rows with nothing to select are skipped. The column landed on becomes the reference for
        // the next press, so the selection does not return to the earlier column by itself.
        for (int r = sel_r + step; r >= 0 && r < TUI_RowCount(table); r += step) {
            int c = TUI_NearestSelectable(table, r, sel_c);
            if (c >= 0) {
                TUI_SelectCell(table, c, r);
                return 1;
            }
        }
        return 0;
    }
    if (key == TUI_KEY_LEFT || key == TUI_KEY_RIGHT) {
        int step = key == TUI_KEY_RIGHT ? 1 : -1;
        // Stays within the row and does not wrap; at the edge the 0 returned leaves the key to the
        // enclosing table.
        for (int c = sel_c + step; c >= 0 && c < table->columns; c += step) {
            if (TUI_IsSelectableCell(table, c, sel_r)) {
                TUI_SelectCell(table, c, sel_r);
                return 1;
            }
        }
        return 0;
    }
    return 0;
}

void TUI_TableMousePress(tui_widget_t *widget, int column, int row, int button) {
    auto *table = static_cast<tui_table_t *>(widget);
    for (int i = 0; i < TUI_EntryCount(table); ++i) {
        tui_widget_t *child = table->widgets[i];
        if (!TUI_IsWidgetCell(child)) {
            continue;
        }
        // Uses the positions of the last layout. The right and bottom edges are exclusive, so
        // neighbouring cells do not both claim a position.
        if (column >= child->x && column < child->x + child->w && row >= child->y &&
            row < child->y + child->h) {
            int c = i % table->columns;
            int r = i / table->columns;
            // The selection moves before the press is passed on, so a selectable child already has
            // its focus state when it handles the press. A child that cannot be selected still
            // receives the press.
            if (TUI_IsSelectableCell(table, c, r)) {
                TUI_SelectCell(table, c, r);
            }
            TUI_WidgetMousePress(child, column, row, button);
            return;
        }
    }
}

// Passes the change to the selected child alone. The table's own focused flag, which
// TUI_SelectCell consults, is not written here.
void TUI_TableFocusChange(tui_widget_t *widget, int focused) {
    auto *table = static_cast<tui_table_t *>(widget);
    tui_widget_t *child = TUI_CellAt(table, table->selected_x, table->selected_y);
    if (TUI_IsWidgetCell(child)) {
        TUI_SetWidgetFocus(child, focused);
    }
}

// The column struts go as well, unlike in TUI_ClearTable. Emptying the vector leaves no pointers
// to destroyed widgets behind, while the column count and selection keep their values.
void TUI_TableDestroyCells(tui_table_t *table) {
    for (tui_widget_t *child : table->widgets) {
        if (TUI_IsWidgetCell(child)) {
            TUI_DestroyWidget(child);
        }
    }
    table->widgets.clear();
}

namespace {

void TUI_TableDestroy(tui_widget_t *widget) {
    auto *table = static_cast<tui_table_t *>(widget);
    TUI_TableDestroyCells(table);
    TUI_DestroyWidgetMembers<tui_table_t>(widget);
}

// The address of this record also identifies the kind: TUI_IsTableKind compares against it, so a
// widget that shares these functions through another class record does not count as a table.
const tui_widget_class_t tui_table_class = {
    TUI_TableSelectable, TUI_TableCalcSize,    TUI_TableDraw,
    TUI_TableKeyPress,   TUI_TableDestroy,     TUI_TableMousePress,
    TUI_TableLayout,     TUI_TableFocusChange, nullptr,
};

bool TUI_IsTableKind(const tui_widget_t *widget) {
    return TUI_IsWidgetCell(widget) && widget->widget_class == &tui_table_class;
}

} // namespace

bool TUI_IsTable(const tui_widget_t *widget) {
    return TUI_IsTableKind(widget);
}

// The outer pass is saved before a new, empty map takes its place, so measurements made outside
// are not visible in the inner pass. Passes must end in the reverse order of their start, as
// scoped objects do, or the wrong map is freed and restored.
TUI_TableLayoutPass::TUI_TableLayoutPass() : outer_(tui_pass_dims) {
    tui_pass_dims = new tui_pass_dims_t;
}

TUI_TableLayoutPass::~TUI_TableLayoutPass() {
    delete tui_pass_dims;
    tui_pass_dims = static_cast<tui_pass_dims_t *>(outer_);
}

// ---------------------------------------------------------------- public

tui_table_t *TUI_CreateTable(int columns) {
    auto *table = TUI_AllocWidget<tui_table_t>(&tui_table_class);
    table->columns = columns < 1 ? 1 : columns;
    // The struts fill row 0, so the first widget appended by a caller lands in row 1. As single
    // cells they enter the first sizing pass, which is how their widths act as column minimums.
    for (int c = 0; c < table->columns; ++c) {
        TUI_AppendWidget(table, TUI_CreateStrut(0, 0));
    }
    return table;
}

void TUI_AppendWidget(tui_table_t *table, tui_widget_t *widget) {
    if (widget == TUI_TABLE_EMPTY) {
        // A null cell ends the span of the widget to its left, whereas a right marker extends it.
        table->widgets.push_back(nullptr);
    } else if (widget == TUI_TABLE_EOL) {
        TUI_CompleteRow(table);
    } else if (widget == nullptr || widget == TUI_TABLE_OVERFLOW_RIGHT ||
               widget == TUI_TABLE_OVERFLOW_DOWN) {
        table->widgets.push_back(widget);
    } else if (TUI_IsSeparator(widget)) {
        TUI_AppendSeparator(table, widget);
    } else {
        table->widgets.push_back(widget);
        widget->parent = table;
    }
}

void TUI_AppendWidgetList(tui_table_t *table, std::initializer_list<tui_widget_t *> widgets) {
    for (tui_widget_t *widget : widgets) {
        // A null ends the list here, though TUI_AppendWidget itself would store it as an empty
        // cell. Within a list, an empty cell has to be given as TUI_TABLE_EMPTY.
        if (widget == nullptr) {
            break;
        }
        TUI_AppendWidget(table, widget);
    }
}

tui_table_t *TUI_CreateHorizBoxList(std::initializer_list<tui_widget_t *> widgets) {
    int count = 0;
    for (tui_widget_t *widget : widgets) {
        if (widget == nullptr) {
            break;
        }
        ++count;
    }
    // The columns are counted up to the same null at which appending stops, so the widgets share
    // one row below the struts. Markers count as columns too, and a count of 0 is raised to 1 by
    // TUI_CreateTable.
    tui_table_t *table = TUI_CreateTable(count);
    TUI_AppendWidgetList(table, widgets);
    return table;
}

void TUI_SetColumnWidthList(tui_table_t *table, std::initializer_list<int> widths) {
    int c = 0;
    for (int width : widths) {
        // Surplus widths are ignored, and columns without a width keep the one they had. An entry
        // that is not a strut is left alone but still uses up its width. The new minimums take
        // effect at the next size calculation.
        if (c >= table->columns || c >= TUI_EntryCount(table)) {
            break;
        }
        tui_widget_t *entry = table->widgets[c];
        if (TUI_IsWidgetCell(entry) && TUI_IsStrut(entry)) {
            static_cast<tui_strut_t *>(entry)->width = width;
        }
        ++c;
    }
}

void TUI_SetTableColumns(tui_table_t *table, int new_columns) {
    if (new_columns < 1) {
        new_columns = 1;
    }
    int old_columns = table->columns;
    std::vector<tui_widget_t *> entries;
    entries.reserve(table->widgets.size());
    // table->columns keeps its old value until the end, since positions are worked out from the
    // old layout. Going from 3 columns to 2, "A, B, C" becomes "A, B" and C is destroyed; going
    // from 2 to 3, "A, B" becomes "A, B, right" and B covers the new column.
    for (int i = 0; i < TUI_EntryCount(table); ++i) {
        int c = i % old_columns;
        int r = i / old_columns;
        tui_widget_t *entry = table->widgets[i];
        if (c < new_columns) {
            entries.push_back(entry);
        } else if (TUI_IsWidgetCell(entry)) {
            TUI_DestroyWidget(entry);
        }
        // Padding is added where an old row ends, so an unfinished last row gets none and later
        // widgets continue it. The first row gets real struts instead of markers, to give each new
        // column a minimum width of its own.
        bool row_ends = c == old_columns - 1;
        if (row_ends && new_columns > old_columns) {
            for (int k = old_columns; k < new_columns; ++k) {
                if (r == 0) {
                    tui_widget_t *strut = TUI_CreateStrut(0, 0);
                    strut->parent = table;
                    entries.push_back(strut);
                } else {
                    entries.push_back(TUI_TABLE_OVERFLOW_RIGHT);
                }
            }
        }
    }
    table->widgets = std::move(entries);
    table->columns = new_columns;
}

void TUI_ClearTable(tui_table_t *table) {
    for (int i = table->columns; i < TUI_EntryCount(table); ++i) {
        if (TUI_IsWidgetCell(table->widgets[i])) {
            TUI_DestroyWidget(table->widgets[i]);
        }
    }
    // Without this check, resize would pad a table whose cells were all destroyed with null
    // entries in place of its struts.
    if (TUI_EntryCount(table) > table->columns) {
        table->widgets.resize(table->columns);
    }
}

int TUI_SelectWidget(tui_table_t *table, tui_widget_t *widget) {
    for (int i = 0; i < TUI_EntryCount(table); ++i) {
        tui_widget_t *entry = table->widgets[i];
        if (!TUI_IsWidgetCell(entry)) {
            continue;
        }
        int c = i % table->columns;
        int r = i / table->columns;
        if (entry == widget) {
            TUI_SelectCell(table, c, r);
            return 1;
        }
        // The inner table selects first, then each enclosing table selects the cell that leads to
        // it, so the whole path points at the widget. Whether the widget can be selected is not
        // checked.
        if (TUI_IsTableKind(entry) && TUI_SelectWidget(static_cast<tui_table_t *>(entry), widget)) {
            TUI_SelectCell(table, c, r);
            return 1;
        }
    }
    return 0;
}

tui_widget_t *TUI_GetSelectedWidget(tui_table_t *table) {
    tui_widget_t *entry = TUI_CellAt(table, table->selected_x, table->selected_y);
    if (!TUI_IsWidgetCell(entry)) {
        return nullptr;
    }
    // Follows tables down to a leaf. If a nested table's selected cell is empty or a marker, the
    // result is null, not the nested table.
    if (TUI_IsTableKind(entry)) {
        return TUI_GetSelectedWidget(static_cast<tui_table_t *>(entry));
    }
    return entry;
}

int TUI_PageSelection(tui_table_t *table, int amount) {
    if (amount == 0) {
        return 0;
    }
    int rows = TUI_RowCount(table);
    // Rejects a selection outside the rows, for instance in a table without entries, because the
    // loop below indexes row_heights with it.
    if (table->selected_y < 0 || table->selected_y >= rows) {
        return 0;
    }
    tui_table_dims_t dims = TUI_CalcTableDims(table);
    int step = amount > 0 ? 1 : -1;
    int wanted = std::abs(amount);
    int passed = 0;
    bool moved = false;
    // Adds the height of each row it leaves and stops at the first selectable row once the sum
    // reaches the amount. From row 2 with rows of height 1 and an amount of 5, the sum is 5 on
    // reaching row 7; if row 7 has nothing to select, the walk goes on to the next row that has.
    for (int r = table->selected_y; r + step >= 0 && r + step < rows;) {
        passed += dims.row_heights[r];
        r += step;
        int c = TUI_NearestSelectable(table, r, table->selected_x);
        if (c >= 0) {
            // Selecting along the way means that a walk which reaches the end too early stays on
            // the last selectable row it met, and still reports a move.
            TUI_SelectCell(table, c, r);
            moved = true;
            if (passed >= wanted) {
                return 1;
            }
        }
    }
    return moved ? 1 : 0;
}
