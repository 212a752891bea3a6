// File selector: the mark, the inner input box, and "changed" on both.
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <string>

#include "tallowmere/tui_fileselect.h"
#include "tallowmere/tui_window.h"

namespace {

class FileSelectorTest : public TuiHarnessTest {};

void CountChange(tui_widget_t *, void *data) {
    ++*static_cast<int *>(data);
}

TEST_F(FileSelectorTest, ShowsTheMarkAndTheTailOfALongPath) {
    tui_string_t path = std::string("/usr/share/games/doom/timidity/timidity.cfg"); // 43
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Files");
    tui_fileselector_t *selector = TT_Natural(
        window, TUI_CreateFileSelector(&path, 34, "Select Timidity config file", nullptr));
    TT_Settle();
    EXPECT_EQ(selector->w, 34);
    EXPECT_EQ(selector->inputbox->w, 32);
    EXPECT_TRUE(TH_TextAt(selector->x, selector->y, "≡ «" + path->substr(43 - 30)));
    EXPECT_TRUE(TH_ColorsAt(selector->x, selector->y, 2, TUI_COLOR_WHITE, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(selector->x + 2, selector->y, 32, -1, TUI_COLOR_GREY)) << "focused";
}

TEST_F(FileSelectorTest, EditingEmitsOnBoth) {
    struct Case {
        const char **extensions;
    } cases[] = {{TUI_DIRECTORY}, {nullptr}};
    for (const Case &c : cases) {
        tui_string_t path;
        int inner_changes = 0;
        int outer_changes = 0;
        TT_CloseWindowsAtExit closer;
        tui_window_t *window = TUI_CreateWindow("Files");
        tui_fileselector_t *selector = TUI_CreateFileSelector(
            &path, 34, "Select directory containing GUS patches", c.extensions);
        TUI_Connect(selector, "changed", CountChange, &outer_changes);
        TUI_Connect(selector->inputbox, "changed", CountChange, &inner_changes);
        TUI_AppendWidget(window, selector);
        TT_Settle();

        TT_Press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_TEXT);
        TT_Type("/gus");
        TT_Press(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, "/gus");
        EXPECT_EQ(inner_changes, 1);
        EXPECT_EQ(outer_changes, 1);
        TH_CloseAllWindows();
    }
}

TEST_F(FileSelectorTest, LosingFocusStoresTheEdit) {
    tui_string_t path = std::string("/old");
    int other = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Files");
    tui_fileselector_t *selector = TUI_CreateFileSelector(&path, 30, "Select a WAD file", nullptr);
    tui_checkbox_t *check = TUI_CreateCheckBox("Other", &other);
    TUI_AppendWidgets(window, selector, check, nullptr);
    TT_Settle();
    TT_Click(selector->x + 4, selector->y);
    ASSERT_EQ(selector->inputbox->editing, 1);
    TT_Type("/x.wad");
    TT_Click(check->x, check->y);
    EXPECT_EQ(*path, "/old/x.wad");
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);
}

} // namespace
