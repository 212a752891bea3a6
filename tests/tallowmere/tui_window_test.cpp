// Windows, actions, the stack, the desktop and the main loop, driven with
// real SDL events through the harness.
#include "harness/tui_harness.h"

#include <string>
#include <vector>

#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

class WindowTest : public TuiHarnessTest {};

TEST_F(WindowTest, WorkedExampleGeometry) {
    tui_window_t *window = TUI_CreateWindow("Title");
    TUI_AppendWidget(window, TUI_CreateLabel("0123456789"));
    ASSERT_EQ(TH_Step(), 1);

    EXPECT_EQ(window->window_x, 27);
    EXPECT_EQ(window->window_y, 9);
    EXPECT_EQ(window->window_w, 27);
    EXPECT_EQ(window->window_h, 7);
    EXPECT_TRUE(TH_RectEquals(27, 9, 27, 7,
                              {
                                  "┌─────────────────────────┐",
                                  "│          Title          │",
                                  "├─────────────────────────┤",
                                  "│ 0123456789              │",
                                  "├─────────────────────────┤",
                                  "│ ESC=Close  ENTER=Select │",
                                  "└─────────────────────────┘",
                              }));
    // Frame and interior bright cyan/white on blue, title blue on grey.
    EXPECT_TRUE(TH_ColorsAt(27, 9, 27, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(28, 10, 25, TUI_COLOR_BLUE, TUI_COLOR_GREY));
    EXPECT_TRUE(TH_ColorsAt(29, 12, 10, TUI_COLOR_WHITE, TUI_COLOR_BLUE));
    // Actions: key name bright green, "=" bright cyan, label white.
    EXPECT_TRUE(TH_ColorsAt(29, 14, 3, TUI_COLOR_BRIGHT_GREEN, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(32, 14, 1, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(33, 14, 5, TUI_COLOR_WHITE, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(40, 14, 5, TUI_COLOR_BRIGHT_GREEN, TUI_COLOR_BLUE));
    // Shadow: dark grey on black under and right of the frame.
    EXPECT_TRUE(TH_ColorsAt(29, 16, 27, TUI_COLOR_DARK_GREY, TUI_COLOR_BLACK));
    EXPECT_TRUE(TH_RectColors(54, 10, 2, 7, TUI_COLOR_DARK_GREY, TUI_COLOR_BLACK));
}

} // namespace
