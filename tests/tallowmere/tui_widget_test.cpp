// Widget header, dispatch defaults, signals, focus, hover and destruction.
#include "harness/tui_harness.h"

#include "tallowmere/tui_widget.h"
#include "tallowmere/tui_window.h"

#include <string>
#include <vector>

namespace {

// A minimal kind: only the required slots, with counters to watch them.
struct probe_counts_t {
    int destroyed = 0;
    int focus_calls = 0;
    // Starts at -1, a value no focus call passes here, so \"never called\" can be told from
    // \"called with 0\".
    int last_focus = -1;
};

// The header must stay the first member: the library sees only a tui_widget_t pointer, and the
// slot functions cast it back to this struct.
struct probe_widget_t {
    tui_widget_t widget;
    // The counters belong to the test, so they can still be read after the widget is gone; they
    // must outlive it.
    probe_counts_t *counts;
};

// Four by one cells, the space the word \"draw\" takes up.
void ProbeSize(tui_widget_t *widget) {
    widget->w = 4;
    widget->h = 1;
}

// Deliberately changes both colours without restoring them and draws wherever the cursor is.
// Placing the cursor and putting the colours back is thus left to TUI_DrawWidget.
void ProbeDraw(tui_widget_t *) {
    TUI_FGColor(TUI_COLOR_YELLOW);
    TUI_BGColor(TUI_COLOR_RED, 1);
    TUI_DrawString("draw");
}

// Only counts the call and frees nothing, which lets a test tell one destruction from two.
void ProbeDestroy(tui_widget_t *widget) {
    reinterpret_cast<probe_widget_t *>(widget)->counts->destroyed++;
}

void ProbeFocus(tui_widget_t *widget, int focused) {
    probe_counts_t *counts = reinterpret_cast<probe_widget_t *>(widget)->counts;
    counts->focus_calls++;
    counts->last_focus = focused;
}

// The null slots are the point of this table: each exercises the default that the dispatch
// functions use when a kind leaves the slot out.
const tui_widget_class_t kBareClass = {
    nullptr, ProbeSize, ProbeDraw, nullptr, ProbeDestroy, nullptr, nullptr, nullptr, nullptr,
};

// Differs from kBareClass in two slots: it can be selected, and it is told about focus changes.
const tui_widget_class_t kFocusClass = {
    TUI_AlwaysSelectable, ProbeSize, ProbeDraw, nullptr, ProbeDestroy, nullptr, nullptr,
    ProbeFocus,           nullptr,
};

// The zeroed block suits a struct of plain members that needs no constructor. TUI_InitWidget fills
// in the header, and counts is set before the widget is handed to anyone.
tui_widget_t *NewProbe(const tui_widget_class_t *widget_class, probe_counts_t *counts) {
    auto *probe = static_cast<probe_widget_t *>(std::calloc(1, sizeof(probe_widget_t)));
    TUI_InitWidget(&probe->widget, widget_class);
    probe->counts = counts;
    return &probe->widget;
}

// Records the calls a signal makes.
struct call_log_t {
    std::vector<std::string> calls;
};

// Each connection gets its own tag, so the log shows which connection ran and in what order even
// though all share one handler. Connections store the address, so these objects must last as long
// as the signals can be emitted.
struct connection_data_t {
    call_log_t *log;
    const char *tag;
};

// Ignores the widget argument, so it can still run after an earlier handler has destroyed the
// emitter.
void LogCall(tui_widget_t *, void *user_data) {
    auto *data = static_cast<connection_data_t *>(user_data);
    data->log->calls.emplace_back(data->tag);
}

TEST(WidgetTest, InitialHeader) {
    probe_counts_t counts;
    tui_widget_t *widget = NewProbe(&kBareClass, &counts);
    EXPECT_EQ(widget->widget_class, &kBareClass);
    EXPECT_NE(widget->signals, nullptr);
    EXPECT_EQ(widget->visible, 1);
    EXPECT_EQ(widget->align, TUI_HORIZ_LEFT);
    EXPECT_EQ(widget->focused, 0);
    EXPECT_EQ(widget->parent, nullptr);
    EXPECT_EQ(widget->x + widget->y + widget->w + widget->h, 0);
    TUI_SetWidgetAlign(widget, TUI_HORIZ_RIGHT);
    EXPECT_EQ(widget->align, TUI_HORIZ_RIGHT);
    TUI_DestroyWidget(widget);
    EXPECT_EQ(counts.destroyed, 1);
    // Destroying a null widget is allowed and does nothing.
    TUI_DestroyWidget(nullptr);
}

TEST(WidgetTest, AbsentSlotsGetTheirDefaults) {
    probe_counts_t counts;
    tui_widget_t *widget = NewProbe(&kBareClass, &counts);
    EXPECT_EQ(TUI_SelectableWidget(widget), 0);
    EXPECT_EQ(TUI_WidgetKeyPress(widget, 'a'), 0);
    // Mouse press and layout return nothing, so the check is simply that the null slots are passed
    // over and not called.
    TUI_WidgetMousePress(widget, 1, 1, TUI_MOUSE_LEFT);
    TUI_LayoutWidget(widget);
    TUI_SetWidgetFocus(widget, 1);
    // The flag is kept by the dispatcher, so it changes even for a kind with no focus slot.
    EXPECT_EQ(widget->focused, 1);
    TUI_CalcWidgetSize(widget);
    EXPECT_EQ(widget->w, 4);
    EXPECT_EQ(TUI_AlwaysSelectable(widget), 1);
    EXPECT_EQ(TUI_NeverSelectable(widget), 0);
    TUI_DestroyWidget(widget);
}

class WidgetDrawTest : public TuiHarnessTest {};

TEST_F(WidgetDrawTest, DrawMovesTheCursorAndRestoresColours) {
    probe_counts_t counts;
    tui_widget_t *widget = NewProbe(&kBareClass, &counts);
    widget->x = 7;
    widget->y = 3;
    // These colours and the cursor at (0, 0) differ from what the probe uses, so a draw that
    // failed to move or restore would show up.
    TUI_FGColor(TUI_COLOR_WHITE);
    TUI_BGColor(TUI_COLOR_BLUE, 0);
    TUI_GotoXY(0, 0);
    TUI_DrawWidget(widget);
    EXPECT_TRUE(TH_TextAt(7, 3, "draw"));
    EXPECT_TRUE(TH_ColorsAt(7, 3, 4, TUI_COLOR_YELLOW, TUI_COLOR_RED));
    tui_saved_colors_t colors;
    TUI_SaveColors(&colors);
    EXPECT_EQ(colors.fgcolor, TUI_COLOR_WHITE);
    EXPECT_EQ(colors.bgcolor, TUI_COLOR_BLUE);
    TUI_DestroyWidget(widget);
}

TEST(SignalTest, ConnectionsRunInOrderAndNamesMatchExactly) {
    probe_counts_t counts;
    tui_widget_t *widget = NewProbe(&kBareClass, &counts);
    call_log_t log;
    connection_data_t first{&log, "first"};
    connection_data_t second{&log, "second"};
    connection_data_t upper{&log, "Pressed"};
    connection_data_t other{&log, "changed"};
    TUI_Connect(widget, "pressed", LogCall, &first);
    TUI_Connect(widget, "Pressed", LogCall, &upper);
    TUI_Connect(widget, "changed", LogCall, &other);
    TUI_Connect(widget, "pressed", LogCall, &second);
    TUI_Connect(widget, "pressed", LogCall, &first); // same handler twice: both kept

    TUI_EmitSignal(widget, "pressed");
    // Order is that of connection, and \"Pressed\" and \"changed\" stay out because names are
    // compared whole and with case.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first", "second", "first"}));
    log.calls.clear();
    TUI_EmitSignal(widget, "selected");
    // A prefix of a connected name does not match. The next lines cover null and empty names:
    // neither emitting with them nor connecting under null leads to a call.
    TUI_EmitSignal(widget, "press");
    TUI_EmitSignal(widget, nullptr);
    TUI_Connect(widget, nullptr, LogCall, &first);
    TUI_EmitSignal(widget, "");
    EXPECT_TRUE(log.calls.empty());
    TUI_DestroyWidget(widget);
}

// Holds the address of the test's widget variable, so the handler can clear it and the test can
// see that the pointer was dropped.
struct destroying_data_t {
    call_log_t *log;
    tui_widget_t **widget;
};

void DestroyEmitter(tui_widget_t *widget, void *user_data) {
    auto *data = static_cast<destroying_data_t *>(user_data);
    data->log->calls.emplace_back("destroy");
    EXPECT_EQ(widget, *data->widget);
    // Destroys the widget while its own signal is still being emitted, the hardest moment for the
    // loop over the connections.
    TUI_DestroyWidget(widget);
    *data->widget = nullptr;
}

TEST(SignalTest, CallbackMayDestroyTheEmitter) {
    probe_counts_t counts;
    tui_widget_t *widget = NewProbe(&kBareClass, &counts);
    call_log_t log;
    destroying_data_t destroyer{&log, &widget};
    connection_data_t after{&log, "after"};
    TUI_Connect(widget, "pressed", DestroyEmitter, &destroyer);
    TUI_Connect(widget, "pressed", LogCall, &after);
    TUI_Connect(widget, "pressed", LogCall, &after);
    TUI_EmitSignal(widget, "pressed");
    // The remaining handlers still run after the emitter's destruction, and the destroy slot ran
    // exactly once.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"destroy", "after", "after"}));
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_EQ(widget, nullptr);
}

struct chain_data_t {
    call_log_t *log;
    connection_data_t *late;
};

void ConnectMore(tui_widget_t *widget, void *user_data) {
    auto *data = static_cast<chain_data_t *>(user_data);
    data->log->calls.emplace_back("connect");
    // Enough connections to make the array grow while it is being walked.
    for (int i = 0; i < 20; ++i) {
        // The first 19 go to \"other\" and only the last to \"pressed\", so a single late call is
        // expected and any extra entry in the log would mean a wrong match.
        TUI_Connect(widget, i == 19 ? "pressed" : "other", LogCall, data->late);
    }
}

TEST(SignalTest, HandlersConnectedDuringEmissionRunInIt) {
    probe_counts_t counts;
    tui_widget_t *widget = NewProbe(&kBareClass, &counts);
    call_log_t log;
    connection_data_t late{&log, "late"};
    chain_data_t chain{&log, &late};
    TUI_Connect(widget, "pressed", ConnectMore, &chain);
    TUI_EmitSignal(widget, "pressed");
    // The emission picks up connections added behind the current one, so \"late\" follows in the
    // same pass. A loop bound fixed at the start would miss it.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"connect", "late"}));
    TUI_DestroyWidget(widget);
}

TEST(FocusTest, FocusChangeRunsOnlyOnChange) {
    probe_counts_t counts;
    tui_widget_t *widget = NewProbe(&kFocusClass, &counts);
    // Each pair is the value to set and the total of focus calls expected afterwards. Setting 1
    // twice leaves the total at 1, the change to 0 makes it 2, the repeat adds none, and going
    // back to 1 makes it 3.
    const std::pair<int, int> steps[] = {{1, 1}, {1, 1}, {0, 2}, {0, 2}, {1, 3}};
    for (const auto &[value, calls] : steps) {
        TUI_SetWidgetFocus(widget, value);
        EXPECT_EQ(widget->focused, value);
        EXPECT_EQ(counts.focus_calls, calls) << "after setting " << value;
        EXPECT_EQ(counts.last_focus, value);
    }
    TUI_SetWidgetFocus(nullptr, 1);
    TUI_DestroyWidget(widget);
}

// A kind with C++ members, allocated through TUI_AllocWidget.
struct text_widget_t : tui_widget_t {
    std::string text;
    std::vector<int> values;
    // Null until the test sets it, so the destructor counts only for a widget that was given a
    // counter.
    int *destructor_runs = nullptr;
    ~text_widget_t() {
        if (destructor_runs != nullptr) {
            ++*destructor_runs;
        }
    }
};

// The string and vector own heap memory, so their destructors have to run; clearing the raw block
// alone would leak them.
void TextDestroy(tui_widget_t *widget) {
    TUI_DestroyWidgetMembers<text_widget_t>(widget);
}

const tui_widget_class_t kTextClass = {
    TUI_NeverSelectable,
    ProbeSize,
    ProbeDraw,
    nullptr,
    TextDestroy,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

TEST(WidgetTest, AllocatedKindsWithOwnedMembers) {
    int destructor_runs = 0;
    // The members must be constructed before anything is assigned to them, which a zeroed block
    // from calloc, as used for the probes, would not guarantee.
    text_widget_t *widget = TUI_AllocWidget<text_widget_t>(&kTextClass);
    ASSERT_NE(widget, nullptr);
    widget->text = std::string(100, 'x'); // heap storage: a leak checker sees a missed free
    widget->values.assign(50, 1);
    widget->destructor_runs = &destructor_runs;
    EXPECT_EQ(widget->visible, 1);
    EXPECT_EQ(widget->widget_class, &kTextClass);
    call_log_t log;
    connection_data_t data{&log, "x"};
    TUI_Connect(widget, "changed", LogCall, &data);
    TUI_DestroyWidget(widget);
    // Exactly one run: none would leak the members and two would free them twice.
    EXPECT_EQ(destructor_runs, 1);
}

class HoverTest : public TuiHarnessTest {
  protected:
    const char *Font() const override { return "normal"; }
};

TEST_F(HoverTest, OnlyWidgetsOfTheTopWindowHover) {
    probe_counts_t counts;
    tui_widget_t *widget = NewProbe(&kBareClass, &counts);
    // Position and size are set by hand, since no table lays this widget out. It covers columns 10
    // to 15 and rows 5 to 6.
    widget->x = 10;
    widget->y = 5;
    widget->w = 6;
    widget->h = 2;
    TH_MouseMoveToCell(12, 6);
    EXPECT_EQ(TUI_HoveringOverWidget(widget), 0) << "no window open";

    tui_window_t *lower = TUI_CreateWindow("Lower");
    // Only the parent link is set and the widget is not appended, so hovering can find its window
    // while the test keeps ownership.
    widget->parent = lower;
    EXPECT_EQ(TUI_HoveringOverWidget(widget), 1);
    EXPECT_EQ(TUI_HoveringOverWidget(nullptr), 0);

    struct probe_point_t {
        int column, row, hovering;
    };
    // The first column and row count as inside, while x + w = 16 and y + h = 7 are already
    // outside. The first two points are opposite corners; the others each miss by one cell on one
    // side.
    const probe_point_t points[] = {
        {10, 5, 1}, {15, 6, 1}, {16, 6, 0}, {9, 5, 0}, {12, 7, 0}, {12, 4, 0},
    };
    for (const probe_point_t &p : points) {
        TH_MouseMoveToCell(p.column, p.row);
        EXPECT_EQ(TUI_HoveringOverWidget(widget), p.hovering)
            << "mouse at (" << p.column << ", " << p.row << ")";
    }

    // Background rule: focused grey, hovering cyan, else unchanged.
    TUI_BGColor(TUI_COLOR_BLUE, 1);
    TH_MouseMoveToCell(11, 5);
    TUI_SetWidgetBG(widget);
    tui_saved_colors_t colors;
    TUI_SaveColors(&colors);
    EXPECT_EQ(colors.bgcolor, TUI_COLOR_CYAN);
    // The mouse still rests on the widget, so this shows that focus takes precedence over
    // hovering.
    widget->focused = 1;
    TUI_SetWidgetBG(widget);
    TUI_SaveColors(&colors);
    EXPECT_EQ(colors.bgcolor, TUI_COLOR_GREY);

    // A window on top: the widget below never hovers.
    tui_window_t *top = TUI_CreateWindow("Top");
    // Cleared so that the background check below depends on hovering alone; with focus kept it
    // would turn grey.
    widget->focused = 0;
    EXPECT_EQ(TUI_HoveringOverWidget(widget), 0);
    TUI_BGColor(TUI_COLOR_BLUE, 0);
    TUI_SetWidgetBG(widget);
    TUI_SaveColors(&colors);
    EXPECT_EQ(colors.bgcolor, TUI_COLOR_BLUE);

    // Hovering returns without any mouse movement, because it is worked out from the current top
    // window at each call.
    TUI_CloseWindow(top);
    EXPECT_EQ(TUI_HoveringOverWidget(widget), 1);
    // The link is cut before the window goes, so the widget does not keep a pointer to a closed
    // window, and the test then destroys its own widget.
    widget->parent = nullptr;
    TUI_CloseWindow(lower);
    TUI_DestroyWidget(widget);
}

} // namespace
