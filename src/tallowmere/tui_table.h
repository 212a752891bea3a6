// Tallowmere table layout: the toolkit's one layout container. A table
// arranges child widgets in a grid of fixed column count, filled row by row;
// it sizes columns and rows from its children, lets a child span cells, keeps
// one cell selected, moves the selection with Tab and the arrows, passes keys
// and mouse presses on, and carries the focus flag down to the selected child.
// A window is a one-column table (tui_window.h).
#pragma once

#include <initializer_list>
#include <type_traits>
#include <vector>

#include "tallowmere/tui_widget.h"

// Markers usable wherever a widget may be appended. They are addresses of
// private objects, never dereferenced, never widgets.
extern tui_widget_t *const TUI_TABLE_EMPTY;          // appends an empty cell
extern tui_widget_t *const TUI_TABLE_EOL;            // ends the current row
extern tui_widget_t *const TUI_TABLE_OVERFLOW_RIGHT; // cell taken by the widget to its left
extern tui_widget_t *const TUI_TABLE_OVERFLOW_DOWN;  // cell taken by the widget above

// Cell entries are row-major: cell (c, r) is widgets[r * columns + c]. An
// entry is a widget (owned), null (empty) or one of the overflow markers.
// The first row holds one zero-size strut per column carrying the minimum
// column widths.
struct tui_table_t : tui_widget_t {
    std::vector<tui_widget_t *> widgets; // cell entries; size() is the entry count
    int columns;                         // at least 1
    int selected_x;                      // selected column
    int selected_y;                      // selected row
};

tui_table_t *TUI_CreateTable(int columns);

// Appends one widget or marker (separators take a whole row and collapse
// with a separator right before them). The table takes ownership.
void TUI_AppendWidget(tui_table_t *table, tui_widget_t *widget);

// Building blocks of the argument-list forms below: widgets of any kind, and
// a null (nullptr or NULL) that ends the list as in the classic C form.
template <typename T> tui_widget_t *TUI_WidgetArgument(T *widget) {
    return widget;
}
inline tui_widget_t *TUI_WidgetArgument(std::nullptr_t) {
    return nullptr;
}
template <typename T>
requires std::is_integral_v<T> tui_widget_t *TUI_WidgetArgument(T) {
    return nullptr; // NULL: only the terminator is meaningful here
}

void TUI_AppendWidgetList(tui_table_t *table, std::initializer_list<tui_widget_t *> widgets);

// TUI_AppendWidgets(table, a, b, ..., nullptr): appends until the first null
// (the terminator may be left out).
template <typename... W> void TUI_AppendWidgets(tui_table_t *table, W... widgets) {
    TUI_AppendWidgetList(table, {TUI_WidgetArgument(widgets)...});
}

// TUI_CreateTableOf(columns, a, b, ..., nullptr).
template <typename... W> tui_table_t *TUI_CreateTableOf(int columns, W... widgets) {
    tui_table_t *table = TUI_CreateTable(columns);
    TUI_AppendWidgetList(table, {TUI_WidgetArgument(widgets)...});
    return table;
}

// TUI_CreateHorizBox(a, b, ..., nullptr): one row, as many columns as there
// are widgets before the null (at least 1).
tui_table_t *TUI_CreateHorizBoxList(std::initializer_list<tui_widget_t *> widgets);
template <typename... W> tui_table_t *TUI_CreateHorizBox(W... widgets) {
    return TUI_CreateHorizBoxList({TUI_WidgetArgument(widgets)...});
}

// Minimum column widths, exactly one per column: TUI_SetColumnWidths(t, 20, 10).
void TUI_SetColumnWidthList(tui_table_t *table, std::initializer_list<int> widths);
template <typename... I> void TUI_SetColumnWidths(tui_table_t *table, I... widths) {
    TUI_SetColumnWidthList(table, {static_cast<int>(widths)...});
}

// Re-flows the entries to a different column count; widgets in dropped
// columns are destroyed, new columns are spanned by each row's last widget.
void TUI_SetTableColumns(tui_table_t *table, int new_columns);

// Destroys every widget after the column struts; the selection stays.
void TUI_ClearTable(tui_table_t *table);

// Selects the cell holding widget, searching nested tables depth first.
// Returns 1 when found.
int TUI_SelectWidget(tui_table_t *table, tui_widget_t *widget);

// The selected leaf widget (following nested tables), or null.
tui_widget_t *TUI_GetSelectedWidget(tui_table_t *table);

// Moves the selection by about |amount| rows of height (negative: up).
// Returns 1 when it moved.
int TUI_PageSelection(tui_table_t *table, int amount);

// True for records made by TUI_CreateTable (not for windows).
bool TUI_IsTable(const tui_widget_t *widget);

// Table operations, shared with the window kind built on the table.
int TUI_TableSelectable(tui_widget_t *widget);
void TUI_TableCalcSize(tui_widget_t *widget);
void TUI_TableDraw(tui_widget_t *widget);
int TUI_TableKeyPress(tui_widget_t *widget, int key);
void TUI_TableMousePress(tui_widget_t *widget, int column, int row, int button);
void TUI_TableLayout(tui_widget_t *widget);
void TUI_TableFocusChange(tui_widget_t *widget, int focused);
// Destroys every cell's widget; the record itself is freed by the caller.
void TUI_TableDestroyCells(tui_table_t *table);

// While one lives, a table's layout reuses the column widths and row heights
// its last size calculation found, instead of measuring its whole subtree
// again at every nesting level. Only for a size calculation followed by a
// layout with no change to the widgets in between (a window laying itself
// out); passes nest.
class TUI_TableLayoutPass {
  public:
    TUI_TableLayoutPass();
    ~TUI_TableLayoutPass();
    TUI_TableLayoutPass(const TUI_TableLayoutPass &) = delete;
    TUI_TableLayoutPass &operator=(const TUI_TableLayoutPass &) = delete;

  private:
    void *outer_;
};
