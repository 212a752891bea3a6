// Windows, actions, the stack, the desktop and the main loop, driven with
// real SDL events through the harness.
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_opener.h"
#include "support/test_scope.h"
#include "tallowmere/tui_widgets.h"
#include "tallowmere/tui_window.h"

namespace {

// Tests windows, from their geometry to the main loop, by building them, letting the harness lay
// out and draw them, and comparing fields and screen cells with worked values. Widgets have
// coordinates only after a step, so tests settle before they click, and input is queued first and
// handled by the steps that follow. This class serves tests of a single window's picture.
// WindowStackTest adds a recording help opener and resets settings that belong to no window, while
// MessageBoxFitTest starts and stops the harness itself, once per font.
class WindowTest : public TuiHarnessTest {};

TEST_F(WindowTest, WorkedExampleGeometry) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Title");
    TUI_AppendWidget(window, TUI_CreateLabel("0123456789"));
    ASSERT_EQ(TH_Step(), 1);

    // The action row sets the width: 25 cells and two for the frame. The window is centred on
    // column 40 and row 12 with whole-number halves: 40 - 27 / 2 = 27 and 12 - 7 / 2 = 9.
    EXPECT_EQ(window->window_x, 27);
    EXPECT_EQ(window->window_y, 9);
    EXPECT_EQ(window->window_w, 27);
    EXPECT_EQ(window->window_h, 7);
    EXPECT_TRUE(TT_MatchesFixture("window_geometry"));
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
    // The title's colours fill the whole inside of the frame, columns 28 to 52, and not just the
    // five letters.
    EXPECT_TRUE(TH_ColorsAt(28, 10, 25, TUI_COLOR_BLUE, TUI_COLOR_GREY));
    EXPECT_TRUE(TH_ColorsAt(29, 12, 10, TUI_COLOR_WHITE, TUI_COLOR_BLUE));
    // Actions: key name bright green, "=" bright cyan, label white.
    EXPECT_TRUE(TH_ColorsAt(29, 14, 3, TUI_COLOR_BRIGHT_GREEN, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(32, 14, 1, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_ColorsAt(33, 14, 5, TUI_COLOR_WHITE, TUI_COLOR_BLUE));
    // ESC=Close ends in column 37 and two blanks part the actions, so ENTER begins in column 40.
    EXPECT_TRUE(TH_ColorsAt(40, 14, 5, TUI_COLOR_BRIGHT_GREEN, TUI_COLOR_BLUE));
    // Shadow: dark grey on black under and right of the frame.
    EXPECT_TRUE(TH_ColorsAt(29, 16, 27, TUI_COLOR_DARK_GREY, TUI_COLOR_BLACK));
    // The shadow lies two columns to the right and one row down. It starts at 27 + 27 = 54, and
    // its rows 10 to 16 end one below the frame's last row, 15.
    EXPECT_TRUE(TH_RectColors(54, 10, 2, 7, TUI_COLOR_DARK_GREY, TUI_COLOR_BLACK));
}

TEST_F(WindowTest, AnchorAlignmentAndOptionalParts) {
    // The horizontal and vertical alignments say which part of the frame sits on the anchor x, y;
    // the frame_ fields are the resulting rectangle.
    struct Case {
        bool title;
        bool actions;
        int horiz, vert, x, y;
        int frame_x, frame_y, frame_w, frame_h;
    } cases[] = {
        {true, true, TUI_HORIZ_CENTER, TUI_VERT_CENTER, 40, 12, 27, 9, 27, 7},
        {true, true, TUI_HORIZ_LEFT, TUI_VERT_TOP, 10, 3, 10, 3, 27, 7},
        {true, true, TUI_HORIZ_RIGHT, TUI_VERT_BOTTOM, 70, 20, 44, 14, 27, 7},
        {false, true, TUI_HORIZ_LEFT, TUI_VERT_TOP, 0, 1, 0, 1, 27, 5},
        {true, false, TUI_HORIZ_LEFT, TUI_VERT_TOP, 0, 1, 0, 1, 14, 5},
        {false, false, TUI_HORIZ_LEFT, TUI_VERT_TOP, 0, 1, 0, 1, 14, 3},
    };
    // A right or bottom anchor names the last cell covered: 70 - 27 + 1 = 44 and 20 - 7 + 1 = 14.
    // Leaving out the title or the actions saves two rows each, the text and its rule, so the
    // height goes from 7 to 5 to 3. Without actions the label sets the width: 10, a blank on
    // either side and the frame make 14.
    for (const Case &c : cases) {
        // Declared inside the loop, so that one case's window is closed before the next is
        // created.
        TT_CloseWindowsAtExit closer;
        tui_window_t *window = TUI_CreateWindow(c.title ? "Title" : nullptr);
        TUI_AppendWidget(window, TUI_CreateLabel("0123456789"));
        if (!c.actions) {
            TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
            TUI_SetWindowAction(window, TUI_WINDOW_RIGHT, nullptr);
        }
        TUI_SetWindowPosition(window, c.horiz, c.vert, c.x, c.y);
        ASSERT_EQ(TH_Step(), 1);
        std::string name = std::string(c.title ? "titled" : "untitled") +
                           (c.actions ? " with actions" : " without actions") + " at " +
                           std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(window->window_x, c.frame_x) << name;
        EXPECT_EQ(window->window_y, c.frame_y) << name;
        EXPECT_EQ(window->window_w, c.frame_w) << name;
        EXPECT_EQ(window->window_h, c.frame_h) << name;
        // With a title the label comes after the border, the title and the rule, hence 3; without
        // one it follows the border directly.
        int label_row = c.frame_y + (c.title ? 3 : 1);
        EXPECT_TRUE(TH_TextAt(c.frame_x, label_row, "│ 0123456789")) << name;
        EXPECT_TRUE(TH_TextAt(c.frame_x, c.frame_y + c.frame_h - 1, "└")) << name;
    }
}

} // namespace

namespace {

// The opener is a plain function that receives nothing but the address, so what it records has to
// live outside the fixture. SetUp empties it, which lets tests count from zero.
std::vector<std::string> opened;
void RecordOpen(const char *address) {
    opened.push_back(address);
}

class WindowStackTest : public TuiHarnessTest {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        opened.clear();
        TUI_SetHelpOpener(RecordOpen);
    }
    // The opener, base address, desktop title and periodic callback belong to no window, so
    // closing windows does not reset them. Clearing the callback matters most:
    // PeriodicCallbackRunsInTheLoop registers the address of a local variable, which is gone by
    // the time this runs.
    void TearDown() override {
        TUI_SetHelpOpener(nullptr);
        TUI_SetHelpBaseURL(nullptr);
        TUI_SetDesktopTitle(nullptr);
        TUI_SetPeriodicCallback(nullptr, nullptr, 0);
        TuiHarnessTest::TearDown();
    }
};

// An action for buttons and window actions alike: the user data must point to an int that outlives
// the widget's last press.
void Count(tui_widget_t *, void *data) {
    ++*static_cast<int *>(data);
}

TEST_F(WindowStackTest, TopWindowIsActiveAndFocusReturns) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *lower = TUI_CreateWindow("Lower");
    tui_button_t *lower_button = TUI_CreateButton("Lower button");
    TUI_AppendWidget(lower, lower_button);
    TUI_SetWindowPosition(lower, TUI_HORIZ_LEFT, TUI_VERT_TOP, 2, 2);
    TT_Settle();
    EXPECT_TRUE(lower_button->focused);

    tui_window_t *upper = TUI_CreateWindow("Upper");
    tui_button_t *upper_button = TUI_CreateButton("Upper button");
    TUI_AppendWidget(upper, upper_button);
    TT_Settle();
    EXPECT_EQ(TUI_GetTopWindow(), upper);
    // Opening a window takes the focus from both the lower window and its button. The button stays
    // the lower window's selection, which is why it has the focus again after Escape closes the
    // upper one.
    EXPECT_FALSE(lower->focused);
    EXPECT_FALSE(lower_button->focused);
    EXPECT_TRUE(upper_button->focused);
    // The frame's background tells the two apart: black when inactive, blue when active.
    EXPECT_TRUE(
        TH_ColorsAt(lower->window_x, lower->window_y, 5, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLACK));
    EXPECT_TRUE(
        TH_ColorsAt(upper->window_x, upper->window_y, 5, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));

    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_GetTopWindow(), lower);
    EXPECT_TRUE(lower_button->focused);
    EXPECT_TRUE(
        TH_ColorsAt(lower->window_x, lower->window_y, 5, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_BLUE));
}

TEST_F(WindowStackTest, ClicksOutsideTheTopWindowDoNothing) {
    int lower_presses = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *lower = TUI_CreateWindow("Lower");
    tui_button_t *button = TUI_CreateButtonWithAction("Lower button", Count, &lower_presses);
    TUI_AppendWidget(lower, button);
    TUI_SetWindowPosition(lower, TUI_HORIZ_LEFT, TUI_VERT_TOP, 1, 2);
    tui_window_t *upper = TUI_CreateWindow("Upper");
    // The windows are put in opposite corners, so the button stays uncovered and the click below
    // is really outside the upper window.
    TUI_SetWindowPosition(upper, TUI_HORIZ_RIGHT, TUI_VERT_BOTTOM, 78, 22);
    TT_Settle();
    TT_Click(button->x, button->y);
    // The click neither presses the button nor brings its window to the top.
    EXPECT_EQ(lower_presses, 0);
    EXPECT_EQ(TUI_GetTopWindow(), upper);
    EXPECT_EQ(TUI_WindowCount(), 2);
}

TEST_F(WindowStackTest, EscapeWithoutCloseActionIsUnhandled) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Stay");
    // Escape closes a window through its left action, so without that action the key has nothing
    // to run.
    TUI_SetWindowAction(window, TUI_WINDOW_LEFT, nullptr);
    TT_Settle();
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_WindowCount(), 1);
    TH_Quit(); // the close button arrives as Escape, with the same result
    TT_Settle();
    EXPECT_EQ(TUI_WindowCount(), 1);
}

TEST_F(WindowStackTest, ListenersComeFirst) {
    int presses = 0;
    int keys_seen = 0;
    int clicks_seen = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Listen");
    tui_button_t *button = TUI_CreateButtonWithAction("Button", Count, &presses);
    TUI_AppendWidget(window, button);
    TUI_SetWindowKeyListener(
        window,
        [](tui_window_t *, int key, void *data) {
            ++*static_cast<int *>(data);
            // Returning 1 takes the key and ends its handling. With 0 it goes on to the widgets
            // and actions, which the last Escape of this test relies on.
            return key == TUI_KEY_ENTER ? 1 : 0;
        },
        &keys_seen);
    TUI_SetWindowMouseListener(
        window,
        [](tui_window_t *, int, int, int, void *data) {
            ++*static_cast<int *>(data);
            // The mouse listener takes every click, so neither the button nor the Close action
            // below sees one.
            return 1;
        },
        &clicks_seen);
    TT_Settle();
    TT_Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(keys_seen, 1);
    EXPECT_EQ(presses, 0) << "the key listener took Enter";
    TT_Click(button->x, button->y);
    EXPECT_EQ(clicks_seen, 1);
    EXPECT_EQ(presses, 0) << "the mouse listener hid the click";
    TT_Click(window->actions[TUI_WINDOW_LEFT]->x + 1, window->actions[TUI_WINDOW_LEFT]->y);
    EXPECT_EQ(TUI_WindowCount(), 1) << "also from the actions";
    TT_Press(SDL_SCANCODE_ESCAPE);
    // The listener is called for Escape too and counts it, but lets it pass. This has to be the
    // last check, since it closes the window.
    EXPECT_EQ(keys_seen, 2);
    EXPECT_EQ(TUI_WindowCount(), 0) << "unhandled by the listener: Close runs";
}

TEST_F(WindowStackTest, ActionsByKeyAndClick) {
    int presses = 0;
    int tests = 0;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Actions");
    TUI_AppendWidget(window, TUI_CreateButtonWithAction("Go", Count, &presses));
    tui_window_action_t *test = TUI_CreateWindowAction('T', "Test");
    // A window action emits the same "pressed" signal for its key and for a click, so one callback
    // serves both.
    TUI_Connect(test, "pressed", Count, &tests);
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, test);
    TT_Settle();
    // 84 is the character code of 'T', shown in place of a key name.
    EXPECT_TRUE(TH_TextAt(test->x, test->y, " ??84=Test ")) << "no name for an upper-case key";

    TT_Press(SDL_SCANCODE_T);
    EXPECT_EQ(tests, 1) << "action keys ignore letter case";
    tui_window_action_t *select = window->actions[TUI_WINDOW_RIGHT];
    // The click acts like Enter for the window, so it presses Go, the selected widget, and the
    // count of Go rises rather than that of the action under test.
    TT_Click(select->x + 2, select->y);
    EXPECT_EQ(presses, 1) << "Select offers Enter to the selected widget";

    // Under the mouse: cyan background, key name white.
    TH_MouseMoveToCell(select->x + 2, select->y);
    TT_Settle();
    // The action's text starts with a blank at x, so ENTER fills offsets 1 to 5 and the "=" is at
    // offset 6.
    EXPECT_TRUE(TH_ColorsAt(select->x + 1, select->y, 5, TUI_COLOR_WHITE, TUI_COLOR_CYAN));
    EXPECT_TRUE(TH_ColorsAt(select->x + 6, select->y, 1, TUI_COLOR_BRIGHT_CYAN, TUI_COLOR_CYAN));
}

TEST_F(WindowStackTest, HelpPagesAndTheDesktop) {
    TUI_SetDesktopTitle("Quillvane Doom Setup ver 3.1.0");
    TT_CloseWindowsAtExit closer;
    tui_window_t *plain = TUI_CreateWindow("No help");
    TT_Settle();
    // The desktop keeps row 0 for its title and row 24 for a blank bar; the patterned background
    // lies between them.
    EXPECT_TRUE(TH_RowEquals(0, " Quillvane Doom Setup ver 3.1.0"));
    EXPECT_TRUE(TH_RowEquals(24, ""));
    EXPECT_TRUE(TH_ColorsAt(0, 0, 80, TUI_COLOR_BLACK, TUI_COLOR_GREY));
    EXPECT_TRUE(TH_ColorsAt(0, 24, 80, -1, TUI_COLOR_GREY));
    EXPECT_TRUE(TH_ColorsAt(0, 1, 10, TUI_COLOR_GREY, TUI_COLOR_BLUE));
    EXPECT_TRUE(TH_TextAt(0, 1, "▒▒▒▒"));
    TT_Press(SDL_SCANCODE_F1);
    EXPECT_TRUE(opened.empty()) << "no help page: F1 does nothing";

    tui_window_t *helped = TUI_CreateWindow("Help");
    TUI_SetWindowHelpPage(helped, "setup-display");
    TT_Settle();
    // The hint is nine cells long and ends at the right edge: 71 + 9 = 80. F1 is in columns 72 and
    // 73, and "=Help" in 74 to 78.
    EXPECT_TRUE(TH_TextAt(71, 0, " F1=Help "));
    EXPECT_TRUE(TH_ColorsAt(72, 0, 2, TUI_COLOR_WHITE, TUI_COLOR_GREY));
    EXPECT_TRUE(TH_ColorsAt(74, 0, 5, TUI_COLOR_BLACK, TUI_COLOR_GREY));
    TT_Press(SDL_SCANCODE_F1);
    ASSERT_EQ(opened.size(), 1u);
    // The page name is appended to the built-in base address, and to the one set below once that
    // is in force.
    EXPECT_EQ(opened[0], "https://quillvane.org/help/setup-display");

    TUI_SetHelpBaseURL("http://localhost:8000/docs/");
    // The hint belongs to the desktop, so this click works although it is outside the top window.
    TT_Click(75, 0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "http://localhost:8000/docs/setup-display");
    EXPECT_TRUE(TH_ColorsAt(74, 0, 5, TUI_COLOR_GREY, TUI_COLOR_BLACK)) << "hint under the mouse";

    // A page that is already a full address is opened as it stands, without the base in front.
    TUI_SetWindowHelpPage(helped, "https://example.org/full/address");
    TT_Press(SDL_SCANCODE_F1);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2], "https://example.org/full/address");
    TUI_CloseWindow(plain);
}

// F1 with no desktop handler, or one that fails, shows the address so the
// user can open it by hand; a handler that works shows nothing.
TEST_F(WindowStackTest, HelpThatCannotBeOpenedShowsItsAddress) {
    // With the recording opener removed, F1 goes through the desktop's handler, which ScopedOpener
    // stands in for below.
    TUI_SetHelpOpener(nullptr);
    // The top window's title once the loop has had up to thirty seconds
    // (the opener runs beside it, and a loaded machine starts it late).
    auto top_title_after_waiting = [](const char *expected) {
        // Up to 3000 turns with 10 ms pauses. The title seen last is returned even when it never
        // matched, so a failing check prints what was there; a missing window or title counts as
        // an empty string.
        std::string title;
        for (int i = 0; i < 3000; ++i) {
            TT_Settle();
            tui_window_t *top = TUI_GetTopWindow();
            title = top != nullptr && top->title ? *top->title : "";
            if (title == expected) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return title;
    };
    // Looks at one row at a time, so a text that was wrapped over two rows would not be found.
    auto screen_has = [](const std::string &text) {
        for (const std::string &row : TH_Screen()) {
            if (row.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    struct Case {
        const char *what;
        std::optional<int> opener_status; // no value: no handler at all
        bool shown;
    };
    const Case cases[] = {
        {"no handler", std::nullopt, true},
        {"the handler fails", 3, true},
        {"the handler works", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qv_test::ScopedOpener opener(c.opener_status);
        TT_CloseWindowsAtExit closer;
        tui_window_t *window = TUI_CreateWindow("Main Menu");
        TUI_SetWindowHelpPage(window, "setup");
        TT_Settle();
        TT_Press(SDL_SCANCODE_F1);
        if (c.shown) {
            EXPECT_EQ(top_title_after_waiting("Help"), "Help") << TH_ScreenDump();
            EXPECT_TRUE(screen_has("The help page could not be opened.")) << TH_ScreenDump();
            EXPECT_TRUE(screen_has("https://quillvane.org/help/setup")) << TH_ScreenDump();
        } else {
            // Long enough for the opener to have ended.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The title already matches on the first turn, so this call does not really wait. The
            // pause before it is what gives a wrongly opened Help box time to appear.
            EXPECT_EQ(top_title_after_waiting("Main Menu"), "Main Menu") << TH_ScreenDump();
            // The handler runs beside the loop and may write down its target late, so the list is
            // polled for up to thirty seconds before it is compared.
            for (int i = 0; i < 3000 && opener.Targets().empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_EQ(opener.Targets(),
                      std::vector<std::string>{"https://quillvane.org/help/setup"});
        }
    }
}

TEST_F(WindowStackTest, MessageBoxKeepsItsWholeTextAndClosesWithEscape) {
    std::string long_text(300, 'x');
    TT_CloseWindowsAtExit closer;
    tui_window_t *box = TUI_MessageBox("Note", "%s", long_text.c_str());
    ASSERT_EQ(box->widgets.size(), 3u);
    auto *label = static_cast<tui_label_t *>(box->widgets[2]);
    std::string shown = label->text;
    // The 300 letters do not fit on one line, so the label holds several lines. Without their
    // separators they must give back the message with nothing cut off.
    std::erase(shown, '\0'); // the label keeps its lines apart with zeros
    EXPECT_EQ(shown, long_text);
    EXPECT_EQ(box->actions[TUI_WINDOW_LEFT], nullptr);
    EXPECT_EQ(box->actions[TUI_WINDOW_RIGHT], nullptr);
    ASSERT_NE(box->actions[TUI_WINDOW_CENTER], nullptr);
    TUI_SetLabelText(label, "Saved.");
    TT_Settle();
    // A one-line text makes the box shrink at the next drawing until the action row sets its
    // width. That row is the sixth: border, title, rule, text, rule, actions.
    EXPECT_TRUE(TH_TextAt(box->window_x, box->window_y + 5, "│ ESC=Close │"));
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_WindowCount(), 0);
}

// The text without its line breaks and blanks: what a reader must find in
// the box, however it was wrapped.
std::string Letters(const std::string &text) {
    std::string letters;
    for (char c : text) {
        // Wrapping may add or drop blanks and line breaks, so both sides of a comparison go
        // through here and only the other characters, in their order, count.
        if (c != ' ' && c != '\n') {
            letters += c;
        }
    }
    return letters;
}

// Messages from the desktop's services, paths and long lists: every box
// stays inside the 80 x 25 screen with its frame and shadow, at every font,
// and shows its whole text.
TEST(MessageBoxFitTest, LongMessagesWrapInsideTheScreenAtEveryFont) {
    // The run of 90 letters is wider than the screen and has no blank to break at, so a box can
    // only hold it by splitting the word.
    const std::string folder = "/home/player/" + std::string(90, 'd') + "/wads/";
    std::string lines;
    for (int i = 1; i <= 40; ++i) {
        lines += "file" + std::to_string(i) + ".wad\n";
    }
    // Without its final line break the list has exactly 40 lines, with no empty one at the end to
    // count.
    lines.pop_back();
    struct Case {
        const char *name;
        std::string text;
        std::string shown; // when it differs from the text
    };
    const Case cases[] = {
        {"sentence",
         "No file chooser is available: no session bus, and neither zenity nor kdialog is "
         "installed.\n\nType the path into the box instead.",
         ""},
        {"service error",
         "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
         "org.freedesktop.portal.Desktop was not provided by any .service files",
         ""},
        {"path", "These settings files could not be read:\n\n" + folder + "doom2.wad", ""},
        {"indented", "Refused:\n    " + std::string(30, 'w') + " " + folder, ""},
        {"ellipsis", std::string(76, 'e') + "\u2026", std::string(76, 'e') + "..."},
        {"many lines", lines, ""},
    };
    for (const char *font : {"small", "normal", "large"}) {
        // The font is chosen when the harness starts, so this test is outside the fixtures and
        // pairs TH_Start with TH_Stop for each font.
        ASSERT_TRUE(TH_Start(font)) << SDL_GetError();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(font) + ", " + c.name);
            tui_window_t *box = TUI_MessageBox("Browse", "%s", c.text.c_str());
            TT_Settle();
            EXPECT_GE(box->window_x, 0);
            EXPECT_GE(box->window_y, 0);
            // The frame's right edge plus two columns of shadow must stay within the 80 columns;
            // below, the shadow needs one row.
            EXPECT_LE(box->window_x + box->window_w + 2, TUI_SCREEN_W) << "the shadow included";
            EXPECT_LE(box->window_y + box->window_h + 1, TUI_SCREEN_H);
            const tui_widget_t *label = box->widgets[2];
            // Only the label's own rectangle is read, so text drawn beyond it would be missing
            // from the comparison.
            const std::string shown = Letters(TH_Rect(label->x, label->y, label->w, label->h));
            if (std::string(c.name) == "many lines") {
                // The screen holds 17 of them; the last line says what is left.
                EXPECT_EQ(shown.substr(0, 10), "file1.wadf");
                // 17 + 23 = 40 accounts for every line. Letters has removed the blanks, so the
                // words of the note run together here as well.
                EXPECT_NE(shown.find("file17.wad(and23morelines)"), std::string::npos) << shown;
            } else {
                // The ellipsis case alone gives its own expected text: the single character is
                // shown as three dots, so 77 characters become 79.
                EXPECT_EQ(shown, Letters(c.shown.empty() ? c.text : c.shown));
            }
            // There is no scope guard in this test, so each box is closed here before the next one
            // is measured.
            TH_CloseAllWindows();
        }
        TH_Stop();
    }
}

TEST_F(WindowStackTest, MainLoopReturnsWhenTheLastWindowCloses) {
    TT_CloseWindowsAtExit closer;
    TUI_CreateWindow("First");
    TUI_CreateWindow("Second");
    // Both keys are queued before the loop starts: the first closes Second, the next closes First.
    // The loop returns once no window is left, so with one key fewer it would wait on.
    TH_KeyPress(SDL_SCANCODE_ESCAPE);
    TH_KeyPress(SDL_SCANCODE_ESCAPE);
    TUI_RunMainLoop();
    EXPECT_EQ(TUI_WindowCount(), 0);
}

TEST_F(WindowStackTest, PeriodicCallbackRunsInTheLoop) {
    struct State {
        tui_window_t *window;
        int calls;
    } state{TUI_CreateWindow("Poll"), 0};
    TUI_SetPeriodicCallback(
        [](void *data) {
            auto *s = static_cast<State *>(data);
            // The third call closes the only window, which ends the loop. The window is created
            // within the initializer, so the callback finds it set from its first call.
            if (++s->calls == 3) {
                TUI_CloseWindow(s->window);
            }
        },
        &state, 1);
    TUI_RunMainLoop(); // no input at all: the callback ends it
    EXPECT_EQ(state.calls, 3);
}

TEST_F(WindowStackTest, ThePassThatRunsTheCallbackDrawsWhatItChanged) {
    // The last call removes the callback, after which the loop waits for
    // input without a time-out: its change must already be on screen.
    tui_window_t *window = TUI_CreateWindow("Poll");
    tui_label_t *label = TUI_CreateLabel("searching");
    TUI_AppendWidget(window, label);
    TH_Step();
    TUI_SetPeriodicCallback(
        [](void *data) {
            TUI_SetLabelText(static_cast<tui_label_t *>(data), "finished!");
            // The callback removes itself while it is running. The label is its user data, and the
            // new text has as many characters as the old, nine, so the window keeps its size.
            TUI_SetPeriodicCallback(nullptr, nullptr, 0);
        },
        label, 0);
    // A single step has to run the callback and draw afterwards; if it drew first, the old text
    // would still be on the screen.
    TH_Step();
    bool shown = false;
    for (int y = window->window_y; y < window->window_y + window->window_h; ++y) {
        shown = shown || TH_Row(y).find("finished!") != std::string::npos;
    }
    EXPECT_TRUE(shown) << TH_ScreenDump();
}

// A loop turn that leaves the picture as it was presents nothing; a change of
// cells or palette, or the window's contents being lost, presents again. The
// surface is painted over in between: only a new presentation repaints it
// (the changed cells at least).
TEST_F(WindowStackTest, LoopPresentsOnlyAChangedPicture) {
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Frames");
    tui_label_t *label = TUI_CreateLabel("before");
    TUI_AppendWidget(window, label);
    // All pending work is finished here, so a later presentation can only come from the change
    // under test.
    ASSERT_EQ(TH_StepUntilIdle(), 1);
    SDL_Surface *surface = TUI_GetScreenSurface();
    const SDL_Color painted = {170, 0, 0, 255}; // palette red; the title bar is grey
    auto paint_over = [&] {
        // One byte per pixel holds a palette index, so filling the bytes with the index of red
        // paints the picture. The pitch is used because a row of the surface may be longer than
        // its visible pixels.
        std::memset(surface->pixels, TUI_COLOR_RED,
                    static_cast<size_t>(surface->pitch) * surface->h);
    };
    // The label's first cell: each change below repaints it at least.
    auto presented = [&] {
        // Cell coordinates times the font's size give the top left pixel of the cell. It no longer
        // has the painted red once the cell has been presented again.
        const SDL_Color c = TH_PixelAt(label->x * TUI_GetFont()->w, label->y * TUI_GetFont()->h);
        return c.r != painted.r || c.g != painted.g || c.b != painted.b;
    };

    paint_over();
    // One turn without input or changes must leave the paint in place, which also shows that the
    // checks below do not pass by themselves.
    TH_Step();
    EXPECT_FALSE(presented()) << "nothing changed, yet the loop presented";

    struct Case {
        const char *what;
        void (*change)(tui_label_t *label);
    } cases[] = {
        {"a label's text", [](tui_label_t *l) { TUI_SetLabelText(l, "after"); }},
        {"a palette entry", [](tui_label_t *) { TUI_SetPaletteColor(7, 170, 170, 170); }},
        {"an exposed window",
         [](tui_label_t *) {
             SDL_Event event;
             SDL_zero(event);
             event.type = SDL_WINDOWEVENT;
             event.window.event = SDL_WINDOWEVENT_EXPOSED;
             TH_PushEvent(event);
         }},
    };
    for (const Case &c : cases) {
        // The paint goes on before the change, so whatever replaces it was presented because of
        // that change.
        paint_over();
        c.change(label);
        TH_StepUntilIdle();
        EXPECT_TRUE(presented()) << c.what;
    }
}

// A periodic callback that reports no change costs no drawing; input in the
// same turn, or a callback that does not report, still gets the desktop drawn.
TEST_F(WindowStackTest, ATurnWithOnlyAnUnchangedCallbackIsNotDrawn) {
    TT_CloseWindowsAtExit closer;
    TUI_CreateWindow("Quiet");
    TH_StepUntilIdle();
    // TH_ClearScreen wipes the grey title bar, and only drawing the desktop brings it back.
    auto drawn = [] { return TH_Cell(0, 0).bg == TUI_COLOR_GREY; }; // the title bar

    // With an interval of 0 the callback is due in each turn, so the step below certainly runs it.
    TUI_SetPeriodicCallback([](void *) { TUI_PeriodicUnchanged(); }, nullptr, 0);
    TH_ClearScreen();
    TH_Step();
    EXPECT_FALSE(drawn()) << "the callback changed nothing, yet the desktop was drawn";

    // The screen is still clear from the turn that was not drawn, so it need not be cleared again
    // before this check.
    TH_MouseMoveToCell(5, 5);
    TH_StepUntilIdle();
    EXPECT_TRUE(drawn()) << "input came in the same turn";

    TUI_SetPeriodicCallback([](void *) {}, nullptr, 0);
    // The previous turn did draw, so the title bar has to be wiped once more for the next check to
    // mean anything.
    TH_ClearScreen();
    TH_Step();
    EXPECT_TRUE(drawn()) << "a callback that does not report may have changed anything";
    TUI_SetPeriodicCallback(nullptr, nullptr, 0);
}

} // namespace
