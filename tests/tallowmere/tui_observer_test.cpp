// Notices: what the toolkit tells an observer as windows open and close,
// widgets go, keys are left and turns end, and a key an observer takes.
#include "harness/tui_harness.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tallowmere/tallowmere.h"

namespace {

// What one observer heard, in order, and the one key it claims. The default 0 matches none of the
// keys pressed in these tests.
struct heard_t {
    std::vector<std::string> notices;
    int take_key = 0; // a key this observer takes
};

// Turns each notice into a short string, so that a test can compare a whole sequence at once. The
// result matters for unhandled keys: nonzero takes the key, and observers added later are not told
// of it.
int Record(const tui_notice_t *notice, void *data) {
    auto *heard = static_cast<heard_t *>(data);
    switch (notice->kind) {
    case TUI_NOTICE_WINDOW_OPENED:
        heard->notices.push_back("opened");
        break;
    case TUI_NOTICE_WINDOW_CLOSED:
        heard->notices.push_back("closed");
        break;
    case TUI_NOTICE_WIDGET_DESTROYED:
        break; // many per window: counted by the closing test below
    case TUI_NOTICE_DESKTOP_TITLE:
        // The title can be null, and a std::string must not be built from a null pointer.
        heard->notices.push_back(std::string("title ") + (notice->text ? notice->text : "-"));
        break;
    case TUI_NOTICE_KEY_UNHANDLED:
        heard->notices.push_back("key " + std::to_string(notice->key));
        return notice->key == heard->take_key;
    case TUI_NOTICE_TURN_ENDED:
        heard->notices.push_back("turn");
        break;
    case TUI_NOTICE_SHUTDOWN:
        heard->notices.push_back("shutdown");
        break;
    }
    return 0;
}

int CountDestroyed(const tui_notice_t *notice, void *data) {
    if (notice->kind == TUI_NOTICE_WIDGET_DESTROYED) {
        // The pointers are kept for comparison alone. The widgets are going away, so nothing may
        // read through them later.
        static_cast<std::vector<tui_widget_t *> *>(data)->push_back(notice->widget);
    }
    return 0;
}

class ObserverTest : public TuiHarnessTest {
  protected:
    void TearDown() override {
        // The observers hold pointers to members of this fixture, so they go first, before the
        // base class tears down. Some tests add one observer or none, so removing a pair that was
        // never added has to be harmless.
        TUI_RemoveObserver(Record, &first_);
        TUI_RemoveObserver(Record, &second_);
        TuiHarnessTest::TearDown();
    }
    heard_t first_;
    heard_t second_;
};

TEST_F(ObserverTest, WindowsTitlesKeysAndTurnsInOrder) {
    TUI_AddObserver(Record, &first_);
    // An observer is the function together with its data. The same pair again is ignored, while
    // Record with &second_ in the next test is a second observer.
    TUI_AddObserver(Record, &first_); // once only
    tui_window_t *window = TUI_CreateWindow("One");
    TUI_AppendWidget(window, TUI_CreateButton("Go"));
    TUI_SetDesktopTitle("Desk");
    TH_Step();
    TH_KeyPress(SDL_SCANCODE_F5); // nothing in the window takes it
    TH_Step();
    TUI_CloseWindow(window);
    // The title was set before the first step, so it comes before that step's "turn". The close is
    // told at once, with no turn after it.
    EXPECT_EQ(first_.notices,
              (std::vector<std::string>{"opened", "title Desk", "turn",
                                        "key " + std::to_string(TUI_KEY_F5), "turn", "closed"}));
}

TEST_F(ObserverTest, AKeyTakenStopsAtThatObserverAndKeysTheWindowTakesAreNotTold) {
    int on = 0;
    first_.take_key = TUI_KEY_F5;
    TUI_AddObserver(Record, &first_);
    TUI_AddObserver(Record, &second_);
    tui_window_t *window = TUI_CreateWindow(nullptr);
    TUI_AppendWidget(window, TUI_CreateCheckBox("On", &on));
    TH_Step();
    // Drops what the set-up reported, so the lists below hold just the three keys and the turn
    // that ends the step.
    first_.notices.clear();
    second_.notices.clear();
    TH_KeyPress(SDL_SCANCODE_SPACE); // the check box's
    TH_KeyPress(SDL_SCANCODE_F5);    // taken by the first observer
    TH_KeyPress(SDL_SCANCODE_F6);    // left by both
    TH_Step();
    EXPECT_EQ(on, 1);
    std::string f5 = "key " + std::to_string(TUI_KEY_F5);
    std::string f6 = "key " + std::to_string(TUI_KEY_F6);
    EXPECT_EQ(first_.notices, (std::vector<std::string>{f5, f6, "turn"}));
    EXPECT_EQ(second_.notices, (std::vector<std::string>{f6, "turn"}));
    (void)window;
}

TEST_F(ObserverTest, ClosingAWindowTellsEachWidgetGoneAndHoverFollowsTheTopWindow) {
    std::vector<tui_widget_t *> destroyed;
    TUI_AddObserver(CountDestroyed, &destroyed);
    tui_window_t *below = TUI_CreateWindow("Below");
    tui_button_t *button = TUI_CreateButton("Under the mouse");
    TUI_AppendWidget(below, button);
    TH_Step();
    TH_MouseMoveToCell(button->x, button->y);
    TH_Step();
    EXPECT_TRUE(TUI_HoveringOverWidget(button));
    tui_window_t *above = TUI_CreateWindow(nullptr);
    TUI_SetWindowPosition(above, TUI_HORIZ_LEFT, TUI_VERT_TOP, 60, 20);
    // No step runs between creating the window and asking, so the answer must follow the window
    // stack and not wait for the next mouse event or frame.
    EXPECT_FALSE(TUI_HoveringOverWidget(button)) << "a window below the top is never hovered";
    TUI_CloseWindow(above);
    EXPECT_TRUE(TUI_HoveringOverWidget(button)) << "on top again";
    destroyed.clear();
    TUI_CloseWindow(below);
    EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), button), destroyed.end());
    EXPECT_EQ(destroyed.back(), static_cast<tui_widget_t *>(below)) << "the window goes last";
    // The vector is local to this test, so its observer must be gone before the function returns.
    TUI_RemoveObserver(CountDestroyed, &destroyed);
}

} // namespace
