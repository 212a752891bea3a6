// Drop-down lists: the pop-up's placement, choosing, and closing it.
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <string>
#include <vector>

#include "tallowmere/tui_dropdown.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

// Drives a drop-down list with real key and mouse events and checks the pop-up window it opens:
// where it lands, what a choice writes, and which clicks close it. The list works on a caller's
// int holding the index; opening creates a second window, and choosing stores the new index, emits
// "changed" and leaves one window again. Tests settle the screen before reading widget positions.
// Variables bound to a list are declared before the closer object, so they are destroyed after it.
class DropdownTest : public TuiHarnessTest {};

// Tests pass a count to use just the first entries. With four, the longest is Enormous, which
// makes the list 8 columns wide.
const char *kSizes[] = {"Small", "Medium", "Large", "Enormous", "Five",
                        "Six",   "Seven",  "Eight", "Nine",     "Ten"};

// data is the counter given to TUI_Connect; it has to stay alive as long as the list can emit.
void CountChange(tui_widget_t *, void *data) {
    ++*static_cast<int *>(data);
}

// A window whose drop-down list lands on the given row.
tui_dropdown_t *OpenListWindow(int *variable, int count, int row) {
    tui_window_t *window = TUI_CreateWindow(nullptr);
    tui_dropdown_t *list = TUI_CreateDropdownList(variable, kSizes, count);
    TUI_AppendWidgets(window, TUI_CreateHorizBox(TUI_CreateLabel("Size: "), list, nullptr),
                      nullptr);
    // Without a title the content starts right under the top border, so a window at row - 1 puts
    // the list on row. Settling comes before the return because callers read list->x and list->y
    // at once.
    TUI_SetWindowPosition(window, TUI_HORIZ_CENTER, TUI_VERT_TOP, 40, row - 1);
    TT_Settle();
    return list;
}

TEST_F(DropdownTest, PopupPlacement) {
    struct Case {
        int count, value, row;
        int top; // the pop-up's top border
    } cases[] = {
        {4, 2, 10, 7},   // the current label lands on the list's row
        {4, 2, 1, 1},    // would start above the screen
        {10, 0, 20, 12}, // would run into the status line
        {4, 9, 10, 7},   // out of range: roughly centred (10 - 1 - 2)
    };
    // The top border goes to row - 1 - value, so that the current label covers the list: 10 - 1 -
    // 2 = 7. The second case gives 1 - 1 - 2 = -2 and is held at 1. In the third, ten labels and
    // two borders need 12 rows above row 24, so the top is 12. An index out of range is replaced
    // by count / 2.
    for (const Case &c : cases) {
        int value = c.value;
        TT_CloseWindowsAtExit closer;
        tui_dropdown_t *list = OpenListWindow(&value, c.count, c.row);
        ASSERT_EQ(list->y, c.row);
        TT_Press(SDL_SCANCODE_RETURN);
        ASSERT_EQ(TUI_WindowCount(), 2);
        tui_window_t *popup = TUI_GetTopWindow();
        EXPECT_EQ(popup->window_y, c.top) << "count " << c.count << " row " << c.row;
        EXPECT_EQ(popup->x, list->x) << "the pop-up's labels start at the list's column";
        // popup->y is the border row although popup->x is already the label column; label i is
        // therefore at popup->y + 1 + i.
        EXPECT_EQ(popup->y + 1, c.top + 1) << "first label right below the border";
        EXPECT_TRUE(TH_TextAt(list->x, c.top + 1, kSizes[0]));
        // Each case expects exactly two windows once its list is open, so this one's must be gone
        // first.
        TH_CloseAllWindows();
    }
}

TEST_F(DropdownTest, ChoosingStoresTheIndex) {
    int value = 2;
    int changes = 0;
    TT_CloseWindowsAtExit closer;
    tui_dropdown_t *list = OpenListWindow(&value, 4, 10);
    TUI_Connect(list, "changed", CountChange, &changes);
    EXPECT_TRUE(TH_TextAt(list->x, list->y, "Large   "));
    EXPECT_EQ(list->w, 8) << "as wide as the longest label";

    // Return opens the pop-up with the current label selected, and a second Return takes that
    // label. Emitting does not depend on the value having changed.
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(TH_TextAt(list->x, 10, "Large   ")) << "current label over the list";
    EXPECT_TRUE(TH_ColorsAt(list->x, 10, 8, -1, TUI_COLOR_GREY)) << "and selected";
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(changes, 1) << "the same label still emits";

    TT_Press(SDL_SCANCODE_RETURN);
    TT_Press(SDL_SCANCODE_DOWN);
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(TH_TextAt(list->x, list->y, "Enormous"));

    TT_Click(list->x, list->y);
    ASSERT_EQ(TUI_WindowCount(), 2);
    // With value 3 the top border is at 10 - 1 - 3 = 6, so the first label is on row 7.
    TT_Click(list->x + 1, 7); // "Small", three rows up
    EXPECT_EQ(value, 0);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(TUI_WindowCount(), 1);
}

TEST_F(DropdownTest, ClosingWithoutAChoice) {
    int value = 1;
    int changes = 0;
    TT_CloseWindowsAtExit closer;
    tui_dropdown_t *list = OpenListWindow(&value, 4, 10);
    TUI_Connect(list, "changed", CountChange, &changes);

    TT_Press(SDL_SCANCODE_RETURN);
    tui_window_t *popup = TUI_GetTopWindow();
    // Copied as numbers because the pop-up is closed and opened again below, after which popup
    // must not be read. As value stays 1, the new one lands in the same place.
    int left = popup->window_x;
    int right = popup->window_x + popup->window_w - 1;
    int top = popup->window_y;
    int bottom = popup->window_y + popup->window_h - 1;

    TT_Click(list->x + 1, top); // top border: inside, nothing happens
    EXPECT_EQ(TUI_WindowCount(), 2);
    TT_Click(list->x + 1, bottom);
    EXPECT_EQ(TUI_WindowCount(), 2);

    // Being on the frame is not what counts: the top and bottom borders keep the pop-up open at a
    // label's column, the left border closes it.
    TT_Click(left, top + 2); // left border: outside
    EXPECT_EQ(TUI_WindowCount(), 1);
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Click(right + 5, top + 2);
    EXPECT_EQ(TUI_WindowCount(), 1);
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(DropdownTest, OutOfRangeShowsQuestionMarks) {
    int value = 7;
    TT_CloseWindowsAtExit closer;
    tui_dropdown_t *list = OpenListWindow(&value, 4, 10);
    // The marks are padded to the full 8 columns, so no rest of an earlier label stays visible.
    EXPECT_TRUE(TH_TextAt(list->x, list->y, "???     "));
    // Written behind the list's back: the next redraw reads the variable again, with no call to
    // tell the list.
    value = -1;
    TT_Settle();
    EXPECT_TRUE(TH_TextAt(list->x, list->y, "???"));
}

TEST_F(DropdownTest, LongListScrollsInsideThePopup) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back("Device " + std::to_string(i));
    }
    // Pointers are taken only after names is complete, since a growing vector moves its strings
    // and would leave earlier c_str() results dangling.
    std::vector<const char *> labels;
    for (const std::string &name : names) {
        labels.push_back(name.c_str());
    }
    int value = 25;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Long");
    tui_dropdown_t *list = TUI_CreateDropdownList(&value, labels.data(), 30);
    TUI_AppendWidget(window, list);
    TT_Settle();
    TT_Press(SDL_SCANCODE_RETURN);
    tui_window_t *popup = TUI_GetTopWindow();
    ASSERT_NE(popup, window);
    EXPECT_EQ(popup->window_y, 1);
    // Thirty labels and two borders would need 32 rows. The pop-up gets rows 1 to 23 at most and
    // has to scroll, with 24 as the exclusive end.
    EXPECT_LE(popup->window_y + popup->window_h, 24) << "above the status line";
    TT_Press(SDL_SCANCODE_DOWN);
    int row = -1;
    // The row depends on how far the list has scrolled, so the rows between the borders are
    // searched instead of computing it. Down moved the selection from 25 to 26.
    for (int y = 2; y < 23; ++y) {
        if (TH_TextAt(list->x, y, "Device 26")) {
            row = y;
        }
    }
    ASSERT_GE(row, 0) << "the current label is in view";
    EXPECT_TRUE(TH_ColorsAt(list->x, row, 9, -1, TUI_COLOR_GREY));
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(value, 26);
    EXPECT_EQ(TUI_GetTopWindow(), window);
}

TEST_F(DropdownTest, PopupScreenshot) {
    int value = 1;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Sound configuration");
    TUI_AppendWidgets(window, TUI_CreateLabel("Choose the music device:"),
                      TUI_CreateHorizBox(TUI_CreateLabel("Music: "),
                                         TUI_CreateDropdownList(&value, kSizes, 4), nullptr),
                      nullptr);
    TT_Settle();
    TT_Press(SDL_SCANCODE_DOWN);
    TT_Press(SDL_SCANCODE_RETURN);
    // Moves the selection to index 2 without choosing it, so value is still 1.
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_TRUE(TT_MatchesFixture("dropdown_popup"));
    tui_window_t *popup = TUI_GetTopWindow();
    // The pop-up is active (blue), its owner below is black, the chosen
    // button grey.
    EXPECT_TRUE(TH_ColorsAt(popup->window_x, popup->window_y, popup->window_w,
                            TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
    EXPECT_TRUE(
        TH_ColorsAt(window->window_x, window->window_y, 3, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLACK));
    // Index 2 sits at popup->y + 1 + 2 and is grey; index 1, the stored value, is one row up and
    // has the plain blue background. Selection, not the stored value, sets the colour.
    EXPECT_TRUE(TH_ColorsAt(popup->x, popup->y + 3, popup->w, TUI_COLOR_WHITE, TUI_COLOR_GREY));
    EXPECT_TRUE(TH_ColorsAt(popup->x, popup->y + 2, popup->w, TUI_COLOR_WHITE, TUI_COLOR_BLUE));
}

} // namespace
