// Basic widgets: labels, buttons, separators, check boxes, radio buttons and
// conditionals, drawn in a window and driven with real SDL events.
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <string>
#include <vector>

#include "tallowmere/tui_table.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

// Each test builds a small window, lets the main loop take a turn so that sizes and positions are
// worked out, and then compares widget fields and screen cells with the expected values. Keys and
// clicks pass through the same loop. Callbacks report back through the void pointer they were
// connected with, which leads to a Recorder, a plain int or the window itself. The recorders,
// counters and bound variables are declared before the closer, so they are destroyed after it and
// outlive its clean-up.
class WidgetsTest : public TuiHarnessTest {};

// Keeps the calls in order of arrival, so a test can check the sequence as well as the number.
struct Recorder {
    std::vector<std::string> calls;
};

// The cast is unchecked: whoever connects Record or RecordSecond must pass a Recorder as the data
// pointer.
void Record(tui_widget_t *, void *data) {
    static_cast<Recorder *>(data)->calls.push_back("first");
}
void RecordSecond(tui_widget_t *, void *data) {
    static_cast<Recorder *>(data)->calls.push_back("second");
}

TEST_F(WidgetsTest, LabelLinesAlignAgainstEachOther) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow(nullptr);
    tui_table_t *cell = TUI_CreateTable(2);
    // A fixed first column makes the slack known: 10 cells less the label's 4 leaves 6, and half
    // of that puts the label 3 cells in.
    TUI_SetColumnWidths(cell, 10, 0);
    tui_label_t *label = TUI_CreateLabel("ab\ncdef");
    TUI_SetWidgetAlign(label, TUI_HORIZ_CENTER);
    TUI_AppendWidgets(cell, label, TUI_CreateStrut(0, 0), nullptr);
    TUI_AppendWidget(window, cell);
    TH_Step();
    EXPECT_EQ(label->w, 4);
    EXPECT_EQ(label->h, 2);
    EXPECT_EQ(label->x, cell->x + 3);
    // The lines are centred within the label, not within the column: "ab" in a label 4 cells wide
    // gets (4 - 2) / 2 = 1 leading space.
    EXPECT_TRUE(TH_RectEquals(label->x, label->y, 4, 2, {" ab", "cdef"}));
}

TEST_F(WidgetsTest, LabelTextChangeResizesTheWindow) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Grow");
    tui_label_t *label = TUI_CreateLabel("one line");
    TUI_AppendWidget(window, label);
    TH_Step();
    // The height is read after a loop turn, because the layout has to run before it means
    // anything. Going from one line to three must then add exactly two rows.
    int height = window->window_h;
    TUI_SetLabelText(label, "one\ntwo\nthree");
    TH_Step();
    EXPECT_EQ(window->window_h, height + 2);
    EXPECT_TRUE(TH_TextAt(label->x, label->y + 2, "three"));
}

TEST_F(WidgetsTest, LabelOwnColour) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow(nullptr);
    tui_label_t *label = TUI_CreateLabel("#1 ");
    TUI_SetFGColor(label, TUI_COLOR_BRIGHT_CYAN);
    TUI_AppendWidget(window, label);
    TH_Step();
    // Three cells are checked for a label of "#1 ", so the trailing space must carry the label's
    // colour too.
    EXPECT_TRUE(TH_ColorsAt(label->x, label->y, 3, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
}

TEST_F(WidgetsTest, ButtonPressesInConnectionOrder) {
    Recorder recorder;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Buttons");
    tui_button_t *button = TUI_CreateButtonWithAction("Press me", Record, &recorder);
    TUI_Connect(button, "pressed", RecordSecond, &recorder);
    // Signal names are case-sensitive. If "Pressed" matched, each press would record a third
    // entry, and the exact comparison below would fail.
    TUI_Connect(button, "Pressed", Record, &recorder);
    TUI_AppendWidget(window, button);
    TH_Step();
    // Focused: grey background across the whole cell.
    EXPECT_TRUE(TH_ColorsAt(button->x, button->y, button->w, TUI_COLOR_WHITE, TUI_COLOR_GREY));

    TT_Press(SDL_SCANCODE_SPACE);
    EXPECT_TRUE(recorder.calls.empty()) << "Space does nothing on a button";
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first", "second"}));
    TT_Click(button->x, button->y);
    // The click runs the same two connections as Enter did, so two more calls join the first two.
    EXPECT_EQ(recorder.calls.size(), 4u);
}

// Takes the window as its data and closes it while the button's signal is still being delivered.
void CloseOnPress(tui_widget_t *, void *data) {
    TUI_CloseWindow(static_cast<tui_window_t *>(data));
}

TEST_F(WidgetsTest, CallbackClosingTheWindowLetsLaterConnectionsRun) {
    Recorder recorder;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Close");
    tui_button_t *button = TUI_CreateButtonWithAction("Close", CloseOnPress, window);
    TUI_Connect(button, "pressed", RecordSecond, &recorder);
    TUI_AppendWidget(window, button);
    TH_Step();
    // The key is only queued here, so the next line can look at the result of the very turn that
    // handles it.
    TH_KeyPress(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TH_Step(), 0) << "the main loop ends with the last window";
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"second"}));
}

TEST_F(WidgetsTest, CheckBoxDrawingAndToggling) {
    int value = 0;
    // Starting from 5 rather than 1 shows that any non-zero value counts as set, not just the 1
    // that a toggle stores.
    int inverted_value = 5;
    int changes = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Checks");
    tui_checkbox_t *normal = TUI_CreateCheckBox("Normal", &value);
    tui_checkbox_t *inverted = TUI_CreateInvertedCheckBox("Inverted", &inverted_value);
    TUI_Connect(
        normal, "changed", [](tui_widget_t *, void *data) { ++*static_cast<int *>(data); },
        &changes);
    TUI_AppendWidgets(window, normal, inverted, nullptr);
    TH_Step();
    EXPECT_TRUE(TH_TextAt(normal->x, normal->y, "( ) Normal"));
    EXPECT_TRUE(TH_TextAt(inverted->x, inverted->y, "( ) Inverted"))
        << "non-zero hides the inverted marker";
    // The brackets keep the window's background; the label is highlighted
    // to the widget's right edge.
    EXPECT_TRUE(TH_ColorsAt(normal->x, normal->y, 1, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(normal->x + 1, normal->y, 1, TUI_COLOR_WHITE, TUI_COLOR_BLUE));
    // The brackets, marker and space take four cells, so the label starts at offset 4 and the
    // remaining width is four less.
    EXPECT_TRUE(TH_ColorsAt(normal->x + 4, normal->y, normal->w - 4, -1, TUI_COLOR_GREY));

    TT_Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(TH_TextAt(normal->x, normal->y, "(•) Normal"));
    // Enter toggles just as Space does, and clearing the box emits "changed" as well as setting
    // it.
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(changes, 2);

    TT_Press(SDL_SCANCODE_DOWN);
    TT_Press(SDL_SCANCODE_SPACE);
    // Toggling turns 5 into 0, and for the inverted box 0 is the value that shows the marker.
    EXPECT_EQ(inverted_value, 0);
    EXPECT_TRUE(TH_TextAt(inverted->x, inverted->y, "(•) Inverted"));
}

TEST_F(WidgetsTest, RadioGroupThroughOneVariable) {
    int choice = 1;
    int selections = 0;
    auto count = [](tui_widget_t *, void *data) { ++*static_cast<int *>(data); };
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Radio");
    // "( ) Zero" needs 8 cells. A column of 12 leaves room after the text, so the end of the
    // highlight can be told from the end of the label.
    TUI_SetColumnWidths(window, 12);
    tui_radiobutton_t *zero = TUI_CreateRadioButton("Zero", &choice, 0);
    tui_radiobutton_t *one = TUI_CreateRadioButton("One", &choice, 1);
    TUI_Connect(zero, "selected", count, &selections);
    TUI_Connect(one, "selected", count, &selections);
    TUI_AppendWidgets(window, zero, one, nullptr);
    TH_Step();
    EXPECT_TRUE(TH_TextAt(zero->x, zero->y, "( ) Zero"));
    EXPECT_TRUE(TH_TextAt(one->x, one->y, "(•) One"));
    // The highlight stops one cell short of the right edge.
    EXPECT_TRUE(TH_ColorsAt(zero->x + 4, zero->y, zero->w - 5, -1, TUI_COLOR_GREY));
    // With a width of 12, the highlight covers offsets 4 to 10 and this last cell, offset 11,
    // keeps the window's background.
    EXPECT_TRUE(TH_ColorsAt(zero->x + zero->w - 1, zero->y, 1, -1, TUI_COLOR_BLUE));

    // Focus starts on the first button although the variable selects the second, so Enter here
    // really changes the choice.
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(selections, 1);
    TT_Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(selections, 1) << "already selected: handled, no signal";
    EXPECT_TRUE(TH_TextAt(zero->x, zero->y, "(•) Zero"));
    EXPECT_TRUE(TH_TextAt(one->x, one->y, "( ) One"));
    TT_Click(one->x, one->y);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(selections, 2);
}

TEST_F(WidgetsTest, ConditionalTakesNoSpaceWhileHidden) {
    int mode = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Cond");
    tui_button_t *extra = TUI_CreateButton("Extra");
    // The conditional watches the variable that the radio buttons set, and shows the button only
    // while it equals 1.
    TUI_AppendWidgets(window, TUI_CreateRadioButton("Off", &mode, 0),
                      TUI_CreateRadioButton("On", &mode, 1), TUI_CreateConditional(&mode, 1, extra),
                      nullptr);
    TH_Step();
    int hidden_height = window->window_h;
    TT_Press(SDL_SCANCODE_TAB);
    TT_Press(SDL_SCANCODE_TAB);
    EXPECT_FALSE(extra->focused) << "hidden: Tab cannot reach it";

    // The variable is changed directly, with no key and no signal. The next loop turn has to
    // notice it and make the window one row taller.
    mode = 1;
    TH_Step();
    EXPECT_EQ(window->window_h, hidden_height + 1);
    TT_Press(SDL_SCANCODE_DOWN);
    EXPECT_TRUE(extra->focused);
    EXPECT_TRUE(TH_TextAt(extra->x, extra->y, "Extra"));
}

TEST_F(WidgetsTest, IfDropsTheWidget) {
    Recorder recorder;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("If");
    tui_widget_t *kept = TUI_If(1, TUI_CreateButtonWithAction("Kept", Record, &recorder));
    tui_widget_t *dropped = TUI_If(0, TUI_CreateButtonWithAction("Dropped", Record, &recorder));
    // A dropped widget is replaced by a strut, not by a null pointer, which would mark the end of
    // the list in TUI_AppendWidgets.
    EXPECT_TRUE(TUI_IsStrut(dropped));
    TUI_AppendWidgets(window, kept, dropped, nullptr);
    TH_Step();
    // Seven rows are the top border, title, line, one button, line, actions and bottom border. A
    // strut with any height would make it eight.
    EXPECT_EQ(window->window_h, 7) << "the strut adds no height";
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST_F(WidgetsTest, SeparatorJoinsTheFrame) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow(nullptr);
    TUI_AppendWidgets(window, TUI_CreateLabel("above the line"), TUI_CreateSeparator("Caption"),
                      TUI_CreateLabel("below"), nullptr);
    TH_Step();
    // Without a title, row 0 is the top border and row 1 the first label, which puts the separator
    // on row 2.
    int row = window->window_y + 2;
    std::string line = "├─ Caption ";
    // "├─ Caption " takes 11 cells and the closing "┤" one more, so 12 cells are fixed and dashes
    // fill the rest. The count is in cells, not bytes, as each line-drawing character is three
    // bytes in UTF-8.
    for (int i = 0; i < window->window_w - 12; ++i) {
        line += "─";
    }
    EXPECT_TRUE(TH_TextAt(window->window_x, row, line + "┤"));
    // The caption's seven letters start after "├─ ", three cells in.
    EXPECT_TRUE(TH_ColorsAt(window->window_x + 3, row, 7, TUI_COLOR_BRIGHT_GREEN, TUI_COLOR_BLUE));
}

} // namespace
