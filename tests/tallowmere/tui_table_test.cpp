// Table layout: spans, separators, sizing, alignment, selection movement,
// paging and re-flow. Keys arrive as real SDL events through a window.
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <string>
#include <vector>

#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

// Checks table layout, and selection by keyboard, mouse and direct call. The layout tests work on
// free-standing tables: they append widgets, size the table and lay it out, then read coordinates
// or the raw widgets vector, which begins with one strut per column. The window tests call TH_Step
// first, so that the widgets have positions and the first selectable one has the focus, then send
// input through the TT_ helpers and read the focused flags. Free-standing tables are destroyed by
// the test that made them, windows by TT_CloseWindowsAtExit.
class TableTest : public TuiHarnessTest {};

tui_label_t *Label(const char *text) {
    return TUI_CreateLabel(text);
}

// Lays a free-standing table out at (0, 0) with its natural width.
void LayOut(tui_table_t *table) {
    // Sizing comes first: it stores the natural width in table->w, which the layout then fills. A
    // test that wants another width sets table->w between the two calls, as AlignmentInsideTheCell
    // does.
    TUI_CalcWidgetSize(table);
    table->x = 0;
    table->y = 0;
    TUI_LayoutWidget(table);
}

TEST_F(TableTest, LoneWidgetInLastRowSpansToTheEdge) {
    tui_table_t *table = TUI_CreateTable(2);
    tui_label_t *p = Label("PP");
    tui_label_t *q = Label("QQQ");
    tui_label_t *r = Label("R");
    TUI_AppendWidgets(table, p, q, r, nullptr);
    LayOut(table);
    // Column 0 is as wide as PP (2) and column 1 as wide as QQQ (3). R has no neighbour, so it
    // gets 2 + 3 = 5 rather than the width of its own column.
    EXPECT_EQ(table->w, 5);
    EXPECT_EQ(r->x, 0);
    EXPECT_EQ(r->w, 5) << "R spans both columns";
    EXPECT_EQ(r->y, 1);
    TUI_DestroyWidget(table);
}

TEST_F(TableTest, EndOfLineMakesTheLastWidgetSpanTheRow) {
    tui_table_t *table = TUI_CreateTable(2);
    std::vector<tui_label_t *> w;
    for (const char *text : {"P", "Q", "R", "S", "T"}) {
        w.push_back(Label(text));
        TUI_AppendWidget(table, w.back());
    }
    TUI_AppendWidget(table, TUI_TABLE_EOL);
    tui_label_t *u = Label("U");
    TUI_AppendWidget(table, u);
    // Two struts, five labels, the filler left by TUI_TABLE_EOL, and U. T is at index 6 and the
    // filler at 7, so U opens a fresh row at index 8.
    ASSERT_EQ(table->widgets.size(), 2u + 6u + 1u);
    EXPECT_EQ(table->widgets[7], TUI_TABLE_OVERFLOW_RIGHT);
    LayOut(table);
    // Row 0 (the struts) has no height: row 3 starts at y 2.
    EXPECT_EQ(w[4]->y, 2);
    // Index 6 in a table of two columns is row 3, column 0. Both columns are one cell wide, which
    // makes the span 1 + 1 = 2.
    EXPECT_EQ(w[4]->x, 0);
    EXPECT_EQ(w[4]->w, 2) << "T spans two columns";
    EXPECT_EQ(u->x, 0);
    EXPECT_EQ(u->y, 3) << "U starts row 4";
    TUI_DestroyWidget(table);
}

TEST_F(TableTest, SeparatorTakesARowAndCollapses) {
    tui_table_t *table = TUI_CreateTable(3);
    TUI_AppendWidget(table, Label("A"));
    TUI_AppendWidget(table, TUI_CreateSeparator("one"));
    // The struts take 0 to 2, A takes 3 and the separator 6. A separator needs a row of its own,
    // so appending it first pads A's unfinished row with fillers and then pads its own.
    ASSERT_EQ(table->widgets.size(), 9u);
    EXPECT_EQ(table->widgets[4], TUI_TABLE_OVERFLOW_RIGHT);
    EXPECT_EQ(table->widgets[5], TUI_TABLE_OVERFLOW_RIGHT);
    EXPECT_TRUE(TUI_IsSeparator(table->widgets[6]));
    EXPECT_EQ(table->widgets[7], TUI_TABLE_OVERFLOW_RIGHT);
    EXPECT_EQ(table->widgets[8], TUI_TABLE_OVERFLOW_RIGHT);

    tui_separator_t *second = TUI_CreateSeparator(nullptr);
    TUI_AppendWidget(table, second);
    // The later separator takes over slot 6 instead of opening another row, so of two in
    // succession the last one appended stays.
    EXPECT_EQ(table->widgets.size(), 9u) << "consecutive separators collapse";
    EXPECT_EQ(table->widgets[6], second);
    TUI_DestroyWidget(table);
}

TEST_F(TableTest, SpanningWidgetWidensOnlyItsFirstColumn) {
    tui_table_t *table = TUI_CreateTable(2);
    tui_label_t *a = Label("aaa");
    tui_label_t *b = Label("bbb");
    tui_label_t *wide = Label("0123456789");
    TUI_AppendWidgets(table, a, b, wide, nullptr);
    LayOut(table);
    // The first row asks for 3 + 3 = 6 and the spanning label for 10. The missing 4 goes to column
    // 0 alone, which becomes 7, while column 1 keeps its 3.
    EXPECT_EQ(table->w, 10);
    EXPECT_EQ(b->x, 7) << "column 0 grew by the shortfall of 4";
    EXPECT_EQ(b->w, 3);
    TUI_DestroyWidget(table);
}

TEST_F(TableTest, AlignmentInsideTheCell) {
    struct Case {
        int align;
        int x, w;
    } cases[] = {
        {TUI_HORIZ_LEFT, 0, 10},
        {TUI_HORIZ_CENTER, 3, 4},
        {TUI_HORIZ_RIGHT, 6, 4},
    };
    for (const Case &c : cases) {
        tui_table_t *table = TUI_CreateTable(1);
        TUI_SetColumnWidths(table, 10);
        // The longest line is 4 wide and the cell is 10. Left alignment stretches the label over
        // the cell, centring starts it at (10 - 4) / 2 = 3, and right alignment at 10 - 4 = 6. The
        // two lines of text give the height of 2.
        tui_label_t *label = Label("ab\ncdef");
        TUI_SetWidgetAlign(label, c.align);
        TUI_AppendWidget(table, label);
        TUI_CalcWidgetSize(table);
        table->x = 0;
        table->y = 0;
        table->w = 10;
        TUI_LayoutWidget(table);
        EXPECT_EQ(label->x, c.x) << "align " << c.align;
        EXPECT_EQ(label->w, c.w) << "align " << c.align;
        EXPECT_EQ(label->h, 2) << "align " << c.align;
        TUI_DestroyWidget(table);
    }
}

TEST_F(TableTest, ReflowToMoreColumns) {
    tui_table_t *table = TUI_CreateTable(2);
    tui_label_t *p = Label("P");
    tui_label_t *q = Label("Q");
    TUI_AppendWidgets(table, p, q, nullptr);
    TUI_SetTableColumns(table, 3);
    // Three struts, P, Q and a filler. The old row is padded on its right, so P stays in column 0
    // and Q in column 1 instead of later widgets moving up into the gap.
    ASSERT_EQ(table->widgets.size(), 6u);
    EXPECT_TRUE(TUI_IsStrut(table->widgets[2]));
    EXPECT_EQ(table->widgets[3], p);
    EXPECT_EQ(table->widgets[4], q);
    EXPECT_EQ(table->widgets[5], TUI_TABLE_OVERFLOW_RIGHT);
    TUI_SetColumnWidths(table, 2, 2, 2);
    LayOut(table);
    // Q starts in column 1 and the filler behind it lets it run on through column 2: 2 + 2 = 4.
    EXPECT_EQ(q->w, 4) << "Q spans the new column";

    TUI_SetTableColumns(table, 1);
    // One strut and P are left. The pointer q must not be used from here on, since its widget has
    // left the table.
    ASSERT_EQ(table->widgets.size(), 2u) << "Q is dropped with its column";
    EXPECT_EQ(table->widgets[1], p);
    TUI_DestroyWidget(table);
}

TEST_F(TableTest, ClearKeepsTheColumnStruts) {
    tui_table_t *table = TUI_CreateTable(2);
    TUI_AppendWidgets(table, Label("a"), Label("b"), Label("c"), nullptr);
    TUI_ClearTable(table);
    // The struts hold the column widths, so these can be set on an emptied table: 4 + 5 = 9.
    // Struts add no height, hence the 0 below.
    EXPECT_EQ(table->widgets.size(), 2u);
    TUI_SetColumnWidths(table, 4, 5);
    TUI_CalcWidgetSize(table);
    EXPECT_EQ(table->w, 9);
    EXPECT_EQ(table->h, 0);
    TUI_DestroyWidget(table);
}

// A list filled again in place (the same row selected before and after)
// shows its selection: the widget now in the selected cell has the focus and
// is drawn highlighted, whether it is selected by name or by the drawing.
TEST_F(TableTest, ATableFilledAgainHighlightsTheWidgetInItsSelectedCell) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Refill");
    tui_table_t *rows = TUI_CreateTable(1);
    TUI_AppendWidgets(rows, TUI_CreateButton("Alpha"), TUI_CreateButton("Beta"), nullptr);
    TUI_AppendWidget(window, rows);
    // This step gives the table a selection, so that the refills below replace a cell that is
    // already selected.
    TH_Step();
    for (bool select_by_name : {true, false}) {
        SCOPED_TRACE(select_by_name ? "selected by name" : "left to the drawing");
        // Clearing takes the focused button away, while the new Alpha lands in the same cell. The
        // selected position does not change, so the focus has to reach the new widget without any
        // movement of the selection.
        TUI_ClearTable(rows);
        tui_button_t *alpha = TUI_CreateButton("Alpha");
        TUI_AppendWidgets(rows, alpha, TUI_CreateButton("Beta"), nullptr);
        if (select_by_name) {
            TUI_SelectWidget(rows, alpha);
        }
        TH_Step();
        EXPECT_TRUE(alpha->focused);
        EXPECT_EQ(TH_Cell(alpha->x, alpha->y).bg, TUI_COLOR_GREY) << TH_ScreenDump();
    }
}

TEST_F(TableTest, TabWalksWithoutWrapping) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Tab");
    tui_button_t *first = TUI_CreateButton("First");
    tui_button_t *second = TUI_CreateButton("Second");
    // The label between the buttons shows that Tab passes over what cannot be selected.
    TUI_AppendWidgets(window, first, Label("skip me"), second, nullptr);
    TH_Step();
    EXPECT_TRUE(first->focused);

    TT_Press(SDL_SCANCODE_TAB);
    EXPECT_TRUE(second->focused);
    TT_Press(SDL_SCANCODE_TAB);
    EXPECT_TRUE(second->focused) << "no wrap-around at the end";

    // The modifier stays down for both presses below, which makes Tab walk backwards, and is
    // released at the end of the test.
    TH_SetModState(KMOD_LSHIFT);
    TT_Press(SDL_SCANCODE_TAB);
    EXPECT_TRUE(first->focused);
    TT_Press(SDL_SCANCODE_TAB);
    EXPECT_TRUE(first->focused) << "no wrap-around at the start";
    TH_SetModState(KMOD_NONE);
}

TEST_F(TableTest, TabContinuesInTheEnclosingTable) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Nested");
    tui_button_t *a = TUI_CreateButton("A");
    tui_button_t *b = TUI_CreateButton("B");
    tui_button_t *c = TUI_CreateButton("C");
    // The box holds A and B, and the window's own table holds the box and C. Tab is tried in the
    // inner table first; when B has no successor there, the outer table moves its selection to C.
    TUI_AppendWidgets(window, TUI_CreateHorizBox(a, b, nullptr), c, nullptr);
    TH_Step();
    ASSERT_TRUE(a->focused);
    TT_Press(SDL_SCANCODE_TAB);
    EXPECT_TRUE(b->focused);
    TT_Press(SDL_SCANCODE_TAB);
    EXPECT_TRUE(c->focused) << "the inner table ran off its end";
    EXPECT_FALSE(b->focused);
}

TEST_F(TableTest, ArrowsPickTheNearestSelectableCell) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Arrows");
    TUI_SetTableColumns(window, 3);
    tui_button_t *top = TUI_CreateButton("top");
    tui_button_t *left = TUI_CreateButton("left");
    tui_button_t *right = TUI_CreateButton("right");
    tui_button_t *below = TUI_CreateButton("below");
    // The grid has top in column 1, then left and right in columns 0 and 2, then below in column
    // 2. The labels and empty cells are gaps that the arrows must cross.
    TUI_AppendWidgets(window, Label("--"), top, Label("--"), nullptr);
    TUI_AppendWidgets(window, left, Label("--"), right, nullptr);
    TUI_AppendWidgets(window, TUI_TABLE_EMPTY, TUI_TABLE_EMPTY, below, nullptr);
    TH_Step();
    ASSERT_TRUE(top->focused);

    TT_Press(SDL_SCANCODE_DOWN);
    // From column 1, left and right are both one column away.
    EXPECT_TRUE(right->focused) << "at equal distance the right side wins";
    TT_Press(SDL_SCANCODE_LEFT);
    EXPECT_TRUE(left->focused) << "Left skips the label";
    TT_Press(SDL_SCANCODE_LEFT);
    EXPECT_TRUE(left->focused) << "the row's first cell stays";
    TT_Press(SDL_SCANCODE_DOWN);
    // From column 0 the row underneath offers only column 2. The selection is then in column 2, so
    // Up goes straight to right, and from there one column over to top.
    EXPECT_TRUE(below->focused) << "nearest selectable cell two columns away";
    TT_Press(SDL_SCANCODE_UP);
    EXPECT_TRUE(right->focused);
    TT_Press(SDL_SCANCODE_UP);
    EXPECT_TRUE(top->focused);
}

TEST_F(TableTest, SelectionRepairSkipsHiddenWidgets) {
    int shown = 1;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Repair");
    tui_button_t *maybe = TUI_CreateButton("Maybe");
    tui_button_t *always = TUI_CreateButton("Always");
    // The conditional is given the address of shown and offers its button while the value equals
    // 1, so changing the variable is enough to hide it.
    TUI_AppendWidgets(window, TUI_CreateConditional(&shown, 1, maybe), always, nullptr);
    TH_Step();
    ASSERT_TRUE(maybe->focused);

    shown = 0;
    // The selected cell has become unselectable. The step repairs this by moving the focus to the
    // button that can still take it.
    TH_Step();
    EXPECT_FALSE(maybe->focused);
    EXPECT_TRUE(always->focused);
    TT_Press(SDL_SCANCODE_UP);
    EXPECT_TRUE(always->focused) << "a hidden conditional cannot be selected";
}

// Keys typed faster than the screen is drawn (Escape, then Enter on the
// confirmation it opens) reach the new window before its first drawing.
TEST_F(TableTest, KeysAheadOfTheFirstDrawingActOnTheFirstSelectableCell) {
    TT_CloseWindowsAtExit closer;
    int pressed = 0;
    // The action receives the counter's address as its user data and hands it on to the Yes
    // button, so the count rises only if the new window gets a key.
    auto open_confirmation = [](tui_widget_t *, void *count) {
        tui_window_t *confirm = TUI_CreateWindow(nullptr);
        TUI_AppendWidgets(
            confirm, Label("Sure?"),
            TUI_CreateButtonWithAction(
                "Yes", [](tui_widget_t *, void *n) { ++*static_cast<int *>(n); }, count),
            nullptr);
    };
    tui_window_t *window = TUI_CreateWindow("Ahead");
    TUI_AppendWidget(window, TUI_CreateButtonWithAction("Open", open_confirmation, &pressed));
    TH_Step();

    // Both presses are handled in one pass, before anything is drawn.
    TH_KeyPress(SDL_SCANCODE_RETURN);
    TH_KeyPress(SDL_SCANCODE_RETURN);
    TH_Step();
    // The first Enter presses Open. The second finds the confirmation on top, passes over its
    // label and presses Yes; if the selection waited for a drawing, the count would still be 0.
    EXPECT_EQ(pressed, 1);
}

TEST_F(TableTest, SelectWidgetFindsNestedCells) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Select");
    tui_button_t *outer = TUI_CreateButton("Outer");
    tui_button_t *inner = TUI_CreateButton("Inner");
    tui_table_t *box = TUI_CreateHorizBox(Label("x"), inner, nullptr);
    TUI_AppendWidgets(window, outer, box, nullptr);
    TH_Step();
    ASSERT_TRUE(outer->focused);
    // The search goes down into nested tables and returns 1 when it finds the widget.
    // TUI_GetSelectedWidget follows the selection down in the same way, so it gives the button and
    // not the box around it.
    EXPECT_EQ(TUI_SelectWidget(window, inner), 1);
    EXPECT_TRUE(inner->focused);
    EXPECT_FALSE(outer->focused);
    EXPECT_EQ(TUI_GetSelectedWidget(window), inner);
    tui_button_t *stranger = TUI_CreateButton("elsewhere");
    // A widget that is not in the window gives 0 and belongs to no table, so the test destroys it
    // itself.
    EXPECT_EQ(TUI_SelectWidget(window, stranger), 0);
    TUI_DestroyWidget(stranger);
}

TEST_F(TableTest, PagingMovesByRowHeight) {
    tui_table_t *table = TUI_CreateTable(1);
    std::vector<tui_button_t *> rows;
    for (int i = 0; i < 30; ++i) {
        rows.push_back(TUI_CreateButton(("row " + std::to_string(i)).c_str()));
        TUI_AppendWidget(table, rows.back());
    }
    ASSERT_TRUE(TUI_SelectableWidget(table));
    EXPECT_EQ(TUI_GetSelectedWidget(table), rows[0]);

    struct Case {
        int amount;
        int result;
        int selected;
    } cases[] = {
        {0, 0, 0}, {12, 1, 12}, {12, 1, 24}, {12, 1, 29}, {12, 0, 29}, {-5, 1, 24}, {-100, 1, 0},
    };
    // The cases share one table, so each starts where the last one ended. Rows are one cell high:
    // 12 leads from row 0 to 12 and then to 24, and 36 is cut to the last row, 29. The result is 1
    // if the selection moved, so the same 12 at row 29 gives 0. Going back, 29 - 5 = 24, and -100
    // stops at row 0.
    for (const Case &c : cases) {
        EXPECT_EQ(TUI_PageSelection(table, c.amount), c.result) << "amount " << c.amount;
        EXPECT_EQ(TUI_GetSelectedWidget(table), rows[c.selected]) << "amount " << c.amount;
    }
    TUI_DestroyWidget(table);
}

TEST_F(TableTest, ClickSelectsAndPressesTheWidget) {
    int ticks = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Click");
    tui_button_t *a = TUI_CreateButton("Alpha");
    tui_checkbox_t *b = TUI_CreateCheckBox("Bravo", &ticks);
    TUI_AppendWidgets(window, a, b, nullptr);
    TH_Step();
    ASSERT_TRUE(a->focused);
    // The offset of 6 is still inside the checkbox. A single click both takes the focus from Alpha
    // and toggles the value from 0 to 1.
    TT_Click(b->x + 6, b->y);
    EXPECT_TRUE(b->focused);
    EXPECT_EQ(ticks, 1);
}

} // namespace
