// Scroll pane: sizes and bars, keeping the selection in view, paging, the
// wheel and clicks on the bars.
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <string>
#include <vector>

#include "tallowmere/tui_scrollpane.h"
#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

// Uses the harness's default font, as positions here are in character cells and do not depend on
// glyph size. Input goes through the TT_ helpers, and the results are read from the pane's offsets
// and the screen text.
class ScrollPaneTest : public TuiHarnessTest {};

// A one-column table of `rows` rows, 30 cells wide; buttons when selectable.
tui_table_t *MakeList(int rows, bool selectable, std::vector<tui_widget_t *> *widgets = nullptr) {
    tui_table_t *table = TUI_CreateTable(1);
    TUI_SetColumnWidths(table, 30);
    for (int i = 0; i < rows; ++i) {
        std::string text = "Row " + std::to_string(i);
        // The cast gives both arms of the conditional the same pointer type.
        tui_widget_t *w = selectable ? static_cast<tui_widget_t *>(TUI_CreateButton(text.c_str()))
                                     : TUI_CreateLabel(text.c_str());
        TUI_AppendWidget(table, w);
        // Row i ends up at index i, which lets a test ask which row has the focus. The vector only
        // borrows the widgets; the table holds them.
        if (widgets != nullptr) {
            widgets->push_back(w);
        }
    }
    return table;
}

tui_scrollpane_t *OpenPane(int w, int h, tui_widget_t *child) {
    tui_window_t *window = TUI_CreateWindow("Pane");
    tui_scrollpane_t *pane = TUI_CreateScrollPane(w, h, child);
    TUI_AppendWidget(window, pane);
    // Position and size are only meaningful once the window has been laid out, and the tests read
    // them straight after this call.
    TT_Settle();
    return pane;
}

TEST_F(ScrollPaneTest, SmallChildIsStretchedWithoutBars) {
    tui_table_t *table = MakeList(4, false);
    TT_CloseWindowsAtExit closer;
    tui_scrollpane_t *pane = OpenPane(70, 10, table);
    EXPECT_EQ(pane->w, 70);
    EXPECT_EQ(pane->h, 10);
    EXPECT_EQ(table->w, 70);
    EXPECT_EQ(table->h, 10);
    EXPECT_EQ(table->x, pane->x);
    EXPECT_EQ(table->y, pane->y);
    EXPECT_EQ(TUI_SelectableWidget(pane), 0) << "nothing to select or scroll";
    EXPECT_TRUE(TH_TextAt(pane->x + 70, pane->y, " │")) << "no vertical bar";

    // Five rows still fit into ten, so nothing scrolls; the pane becomes selectable purely because
    // its child now holds something to select.
    TUI_AppendWidget(table, TUI_CreateButton("Now selectable"));
    TT_Settle();
    EXPECT_EQ(TUI_SelectableWidget(pane), 1);
}

TEST_F(ScrollPaneTest, DownKeepsTheSelectionVisible) {
    std::vector<tui_widget_t *> rows;
    TT_CloseWindowsAtExit closer;
    tui_scrollpane_t *pane = OpenPane(70, 10, MakeList(25, true, &rows));
    // The 25 rows overflow the ten visible ones, and the bar is added outside the requested width:
    // 70 columns of content plus one for the bar, at offset 70.
    EXPECT_EQ(pane->w, 71);
    EXPECT_EQ(pane->h, 10);
    // ↑ at the top, the thumb on the first track cell, ↓ at the bottom.
    EXPECT_TRUE(TH_TextAt(pane->x + 70, pane->y, "↑"));
    EXPECT_TRUE(TH_TextAt(pane->x + 70, pane->y + 1, "█"));
    EXPECT_TRUE(TH_TextAt(pane->x + 70, pane->y + 2, "▒"));
    EXPECT_TRUE(TH_TextAt(pane->x + 70, pane->y + 9, "↓"));
    EXPECT_TRUE(TH_ColorsAt(pane->x + 70, pane->y, 1, TUI_COLOR_BLACK, TUI_COLOR_GREY));

    // Focus starts on row 0, so nine presses reach row 9, the bottom of the view. The tenth needs
    // an offset of 10 - 9 = 1, the least that shows row 10.
    for (int i = 0; i < 9; ++i) {
        TT_Press(SDL_SCANCODE_DOWN);
    }
    EXPECT_TRUE(rows[9]->focused);
    EXPECT_EQ(pane->y_offset, 0) << "row 9 is the last visible one";
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_TRUE(rows[10]->focused);
    EXPECT_EQ(pane->y_offset, 1);
    EXPECT_TRUE(TH_TextAt(pane->x, pane->y + 9, "Row 10"));
    // The trailing space tells "Row 1" from "Row 10" and up.
    EXPECT_TRUE(TH_TextAt(pane->x, pane->y, "Row 1 ")) << "row 0 scrolled out";
    TT_Press(SDL_SCANCODE_UP);
    EXPECT_EQ(pane->y_offset, 1) << "row 9 is still in view";
}

TEST_F(ScrollPaneTest, PageDownMovesTwelveRowsAndScrollsAsNeeded) {
    std::vector<tui_widget_t *> rows;
    TT_CloseWindowsAtExit closer;
    tui_scrollpane_t *pane = OpenPane(0, 13, MakeList(40, true, &rows));
    EXPECT_EQ(pane->w, 31) << "width 0 takes the child's width";
    // Thirteen visible rows make a page of twelve end exactly on the last one. The next page
    // focuses row 24, which needs an offset of 24 - 12 = 12; going back to row 12 changes nothing,
    // as it is then the top visible row.
    TT_Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_TRUE(rows[12]->focused);
    EXPECT_EQ(pane->y_offset, 0) << "row 12 is the last visible one";
    TT_Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_TRUE(rows[24]->focused);
    EXPECT_EQ(pane->y_offset, 12);
    TT_Press(SDL_SCANCODE_PAGEUP);
    EXPECT_TRUE(rows[12]->focused);
    EXPECT_EQ(pane->y_offset, 12);
    TT_Press(SDL_SCANCODE_PAGEUP);
    EXPECT_TRUE(rows[0]->focused);
    EXPECT_EQ(pane->y_offset, 0);
}

TEST_F(ScrollPaneTest, ArrowsScrollAPaneWithoutSelection) {
    TT_CloseWindowsAtExit closer;
    // With nothing to focus, keys move the view itself. Twelve rows in a height of five allow
    // offsets up to 7, and the 30-cell column overflows the width of 20, so Right works too.
    tui_scrollpane_t *pane = OpenPane(20, 5, MakeList(12, false));
    EXPECT_EQ(TUI_SelectableWidget(pane), 1) << "an overflowing pane can be scrolled";
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(pane->y_offset, 1);
    // Without a selection a page is the pane's height: 1 + 5 = 6, then 11 is cut to 7, and Page Up
    // returns to 7 - 5 = 2.
    TT_Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(pane->y_offset, 6);
    TT_Press(SDL_SCANCODE_PAGEDOWN);
    EXPECT_EQ(pane->y_offset, 7) << "no further than the child's end";
    TT_Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(pane->x_offset, 1);
    TT_Press(SDL_SCANCODE_PAGEUP);
    EXPECT_EQ(pane->y_offset, 2);
}

TEST_F(ScrollPaneTest, WheelScrollsThreeCells) {
    tui_table_t *wide = TUI_CreateTable(1);
    TUI_AppendWidget(wide, TUI_CreateLabel(std::string(60, 'w').c_str()));
    TT_CloseWindowsAtExit closer;
    // Height 0 takes the child's single row, and the bar for the horizontal overflow adds the
    // second.
    tui_scrollpane_t *pane = OpenPane(40, 0, wide);
    EXPECT_EQ(pane->h, 2) << "a row for the horizontal bar";
    TT_Wheel(pane->x + 3, pane->y, -1);
    EXPECT_EQ(pane->x_offset, 3) << "only horizontal overflow: the wheel scrolls sideways";
    TT_Wheel(pane->x + 3, pane->y, 1);
    TT_Wheel(pane->x + 3, pane->y, 1);
    EXPECT_EQ(pane->x_offset, 0) << "clamped at the start";

    // The first window is closed so that the wheel reaches the new pane; the earlier pane and
    // table pointers must not be used after this.
    TH_CloseAllWindows();
    // The list is exactly as wide as the pane, so only the vertical direction overflows.
    tui_scrollpane_t *tall = OpenPane(30, 10, MakeList(30, false));
    TT_Wheel(tall->x + 3, tall->y + 3, -1);
    EXPECT_EQ(tall->y_offset, 3);
}

TEST_F(ScrollPaneTest, ClicksOnTheBars) {
    tui_table_t *table = TUI_CreateTable(1);
    for (int i = 0; i < 30; ++i) {
        TUI_AppendWidget(table, TUI_CreateLabel((std::string(50, 'a' + i % 26)).c_str()));
    }
    TT_CloseWindowsAtExit closer;
    tui_scrollpane_t *pane = OpenPane(30, 10, table);
    // The largest offsets are the child's size minus the visible part, taken after OpenPane has
    // laid the table out.
    int range_y = table->h - 10;
    int range_x = table->w - 30;
    // The cases are one sequence: each click starts from the offsets the previous one left. The up
    // arrow gives range_y - 1 only because the first click went to the end, and y_offset stays 1
    // through the last three because they hit the horizontal bar.
    struct Case {
        int rx, ry;
        int x_offset, y_offset;
    } cases[] = {
        {30, 8, 0, range_y},     // last track cell: the end
        {30, 0, 0, range_y - 1}, // up arrow
        {30, 1, 0, 0},           // first track cell
        {30, 9, 0, 1},           // down arrow
        {29, 10, 1, 1},          // right arrow
        {28, 10, range_x, 1},    // last horizontal track cell
        {0, 10, range_x - 1, 1}, // left arrow
    };
    for (const Case &c : cases) {
        TT_Click(pane->x + c.rx, pane->y + c.ry);
        EXPECT_EQ(pane->x_offset, c.x_offset) << "click at " << c.rx << "," << c.ry;
        EXPECT_EQ(pane->y_offset, c.y_offset) << "click at " << c.rx << "," << c.ry;
    }
}

TEST_F(ScrollPaneTest, BothBarsScreenshot) {
    tui_table_t *table = TUI_CreateTable(3);
    TUI_SetColumnWidths(table, 20, 20, 20);
    for (int i = 0; i < 20; ++i) {
        std::string n = std::to_string(i);
        // The argument list has no count, so the closing nullptr is what ends it.
        TUI_AppendWidgets(table, TUI_CreateLabel(("Server " + n).c_str()),
                          TUI_CreateLabel(("map" + n).c_str()),
                          TUI_CreateButton(("Join " + n).c_str()), nullptr);
    }
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Servers");
    tui_scrollpane_t *pane = TUI_CreateScrollPane(40, 8, table);
    TUI_AppendWidget(window, pane);
    TT_Settle();
    // Labels cannot be focused, so Down goes from one Join button to the next and ends on row 9.
    // Eight rows are visible, hence the offset of 9 - 7 = 2; the button column covers cells 40 to
    // 59 and needs 60 - 40 = 20 sideways.
    for (int i = 0; i < 9; ++i) {
        TT_Press(SDL_SCANCODE_DOWN);
    }
    EXPECT_TRUE(TT_MatchesFixture("scrollpane_both_bars"));
    EXPECT_EQ(pane->y_offset, 2);
    EXPECT_EQ(pane->x_offset, 20) << "the selected Join button is scrolled into view";
    EXPECT_TRUE(TH_ColorsAt(pane->x, pane->y + 8, 40, TUI_COLOR_BLACK, TUI_COLOR_GREY));
    EXPECT_TRUE(TH_ColorsAt(pane->x + 40, pane->y, 1, TUI_COLOR_BLACK, TUI_COLOR_GREY));
    // After scrolling, content column 40 appears at 40 - 20 = 20 and row 9 at 9 - 2 = 7, the last
    // visible row.
    EXPECT_TRUE(TH_ColorsAt(pane->x + 20, pane->y + 7, 20, TUI_COLOR_WHITE, TUI_COLOR_GREY))
        << "the selected button";
}

} // namespace
