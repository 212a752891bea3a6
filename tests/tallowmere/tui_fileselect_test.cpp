// File selector: the mark, the inner input box, "changed" on both, and the
// desktop's chooser behind F4 and the mark (a stand-in chooser here; the
// platform tests talk to a portal).
#include "harness/fake_chooser.h"
#include "harness/tui_harness.h"
#include "tui_test_util.h"

#include <string>
#include <vector>

#include "platform/platform_filechooser.h"
#include "tallowmere/tui_fileselect.h"
#include "tallowmere/tui_window.h"

namespace {

// Drives a file selector with simulated keys and clicks, then checks the path string it edits, its
// "changed" signals and its requests to the chooser. The selector writes to the caller's string
// through a pointer, either when an edit in its inner box ends or when the chooser answers. The
// chooser tests create the fake chooser before the window, and trigger a request before feeding in
// an answer. While a request is open a waiting window lies on top, until an answer or Escape takes
// it away.
class FileSelectorTest : public TuiHarnessTest {};

using th_chooser::Chosen;
using th_chooser::Ended;
using th_chooser::FakeChooser;

// Ignores the widget, so one callback serves both the selector and its inner box. The data pointer
// must lead to an int that outlives the connection.
void CountChange(tui_widget_t *, void *data) {
    ++*static_cast<int *>(data);
}

TEST_F(FileSelectorTest, ShowsTheMarkAndTheTailOfALongPath) {
    tui_string_t path = std::string("/usr/share/games/doom/timidity/timidity.cfg"); // 43
    // Locals are destroyed in reverse order, so the closer, declared after path, runs its
    // destructor while the string the selector points to still exists. Counters passed to
    // callbacks need the same order.
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Files");
    tui_fileselector_t *selector = TT_Natural(
        window, TUI_CreateFileSelector(&path, 34, "Select Timidity config file", nullptr));
    TT_Settle();
    EXPECT_EQ(selector->w, 34);
    EXPECT_EQ(selector->inputbox->w, 32);
    // The box shows 30 characters, so the first 13 of the 43 are cut and the text starts at
    // "mes/doom/". With the mark, the blank and the quote mark that makes 33 cells; the 34th is
    // not compared.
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

        // The first Enter opens the edit, the second stores it. The counters run over both, so
        // opening an edit must not count as a change.
        TT_Press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_TEXT);
        TT_Type("/gus");
        TT_Press(SDL_SCANCODE_RETURN);
        // The string starts without a value, so the test has to stop here rather than dereference
        // an empty one.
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
    // The mark, a blank and the box's opening quote mark take the first three cells, so x + 4
    // falls on the text. The edit keeps "/old" and adds the typing at its end.
    TT_Click(selector->x + 4, selector->y);
    ASSERT_EQ(selector->inputbox->editing, 1);
    TT_Type("/x.wad");
    // No Enter is pressed: the click elsewhere must itself end the edit, store the text and leave
    // text mode.
    TT_Click(check->x, check->y);
    EXPECT_EQ(*path, "/old/x.wad");
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);
}

// The null ends the list, as the array carries no length. It is not an extension, and the request
// is expected to hold just the two names.
const char *wad_list[] = {"wad", "lmp", nullptr};

TEST_F(FileSelectorTest, F4AndTheMarkAskForWhatTheSelectorHolds) {
    struct Case {
        const char **extensions;
        bool click; // on the mark, else F4
        bool directory;
        // Empty both for a directory and for any file, so the directory flag alone tells those two
        // apart.
        std::vector<std::string> wanted;
    } cases[] = {
        {TUI_DIRECTORY, false, true, {}},
        {wad_list, true, false, {"wad", "lmp"}},
        {nullptr, false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.directory ? "directory" : c.extensions ? "extensions" : "any file");
        FakeChooser chooser;
        tui_string_t path = std::string("/games/doom/music");
        int changes = 0;
        TT_CloseWindowsAtExit closer;
        tui_window_t *window = TUI_CreateWindow("Files");
        tui_fileselector_t *selector =
            TUI_CreateFileSelector(&path, 34, "Select something", c.extensions);
        TUI_Connect(selector, "changed", CountChange, &changes);
        TUI_AppendWidget(window, selector);
        TT_Settle();
        if (c.click) {
            TT_Click(selector->x, selector->y);
        } else {
            TT_Press(SDL_SCANCODE_F4);
        }
        ASSERT_EQ(chooser.requests().size(), 1u);
        const plat_file_chooser_request_t request = chooser.requests()[0];
        EXPECT_EQ(request.title, "Select something");
        EXPECT_EQ(request.directory, c.directory);
        EXPECT_EQ(request.extensions, c.wanted);
        EXPECT_FALSE(request.multiple);
        EXPECT_EQ(request.start, "/games/doom/music");
        EXPECT_NE(request.parent, nullptr);
        // The waiting window is on top and says what to do.
        EXPECT_EQ(TUI_GetTopWindow(), TUI_GetBrowseWaitWindow());
        EXPECT_NE(TH_ScreenDump().find("ESC=Abort"), std::string::npos) << TH_ScreenDump();
        EXPECT_EQ(selector->inputbox->editing, 0);

        chooser.Answer(Chosen({"/games/doom/music/a.wad"}));
        EXPECT_EQ(*path, "/games/doom/music/a.wad");
        // An answer counts as one change, like a typed edit. It also ends the waiting window,
        // whose getter must then give null.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(TUI_GetTopWindow(), window);
        EXPECT_EQ(TUI_GetBrowseWaitWindow(), nullptr);
    }
}

// Escape or closing the chooser, a chooser that failed, none at all, and
// items that cannot be used: the path stays, and all but the first say why,
// naming every refused item.
TEST_F(FileSelectorTest, AnswersWithoutAPathKeepTheOldOne) {
    // Two refusals share one result, and the last two cases look for one of them each, so the
    // message has to name both. The line break in the second path is expected on screen as a
    // question mark.
    plat_file_chooser_result_t remote = Ended(PLAT_CHOOSER_FAILED, "not a file");
    remote.refused = {{"sftp://example.org/doom.wad", "is not a file on this computer"},
                      {"/games/two\nlines.wad", "holds a line break"}};
    struct Case {
        const char *name;
        plat_file_chooser_result_t result;
        // Text to look for on screen. When there is no chooser this is not the result's own
        // message but the advice shown with it.
        const char *shown; // null: no message
    } cases[] = {
        {"cancelled", Ended(PLAT_CHOOSER_CANCELLED, ""), nullptr},
        {"failed", Ended(PLAT_CHOOSER_FAILED, "The chooser broke."), "The chooser broke."},
        {"none", Ended(PLAT_CHOOSER_UNAVAILABLE, "No file chooser is available."),
         "Type the path into the box instead."},
        {"remote", remote, "sftp://example.org/doom.wad"},
        {"remote", remote, "/games/two?lines.wad"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeChooser chooser;
        tui_string_t path = std::string("/old.wad");
        int changes = 0;
        TT_CloseWindowsAtExit closer;
        tui_window_t *window = TUI_CreateWindow("Files");
        tui_fileselector_t *selector = TUI_CreateFileSelector(&path, 34, "Pick", wad_list);
        TUI_Connect(selector, "changed", CountChange, &changes);
        TUI_AppendWidget(window, selector);
        TT_Settle();
        TT_Press(SDL_SCANCODE_F4);
        chooser.Answer(c.result);
        EXPECT_EQ(*path, "/old.wad");
        EXPECT_EQ(changes, 0);
        if (c.shown == nullptr) {
            EXPECT_EQ(TUI_GetTopWindow(), window);
        } else {
            EXPECT_NE(TUI_GetTopWindow(), window);
            EXPECT_NE(TH_ScreenDump().find(c.shown), std::string::npos) << TH_ScreenDump();
        }
    }
}

TEST_F(FileSelectorTest, AChooserThatNeverAnswersCanBeLeft) {
    FakeChooser chooser;
    tui_string_t path = std::string("/old.wad");
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Files");
    tui_fileselector_t *selector = TUI_CreateFileSelector(&path, 34, "Pick", wad_list);
    TUI_AppendWidget(window, selector);
    TT_Settle();
    TT_Press(SDL_SCANCODE_F4);
    ASSERT_EQ(chooser.requests().size(), 1u);
    // The loop goes on drawing while nothing comes.
    for (int i = 0; i < 5; ++i) {
        // Wiping the screen first proves that the text found below was drawn by this pass and is
        // not left from an earlier one.
        TH_ClearScreen();
        ASSERT_EQ(TH_Step(), 1);
        EXPECT_NE(TH_ScreenDump().find("The file chooser is open"), std::string::npos);
    }
    TT_Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_GetTopWindow(), window);
    // An answer after all changes nothing.
    chooser.Answer(Chosen({"/late.wad"}));
    // Escape has ended the request this answer belongs to, so it must neither store a path nor
    // open a message.
    EXPECT_EQ(*path, "/old.wad");
    EXPECT_EQ(TUI_GetTopWindow(), window);
    // And the chooser can be opened again.
    TT_Press(SDL_SCANCODE_F4);
    EXPECT_EQ(chooser.requests().size(), 2u);
    chooser.Answer(Chosen({"/new.wad"}));
    EXPECT_EQ(*path, "/new.wad");
}

// (Text entry reads no function keys, so during an edit it is the mark.)
TEST_F(FileSelectorTest, TheMarkDuringAnEditKeepsTheTypedPath) {
    FakeChooser chooser;
    tui_string_t path = std::string("/games");
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Files");
    tui_fileselector_t *selector = TUI_CreateFileSelector(&path, 34, "Pick", wad_list);
    TUI_AppendWidget(window, selector);
    TT_Settle();
    TT_Press(SDL_SCANCODE_RETURN);
    TT_Type("/doom/x.wad");
    // The click must end the edit before it opens the chooser: the typed path is stored first, and
    // the request then starts from it rather than from "/games".
    TT_Click(selector->x, selector->y);
    EXPECT_EQ(*path, "/games/doom/x.wad");
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_EQ(chooser.requests()[0].start, "/games/doom/x.wad");
    EXPECT_EQ(TUI_GetInputMode(), TUI_INPUT_NORMAL);
}

// Replaces the list instead of adding to it, and ignores the refusals. It leaves the selector's
// own string alone, which is why second is still empty at the end of the test.
void KeepAll(tui_fileselector_t *, const std::vector<std::string> &paths,
             const std::vector<plat_chooser_refusal_t> &, void *data) {
    *static_cast<std::vector<std::string> *>(data) = paths;
}

// The Browse action serves the selected selector; a handler gets every path.
TEST_F(FileSelectorTest, TheBrowseActionAndSeveralFiles) {
    FakeChooser chooser;
    tui_string_t first;
    tui_string_t second;
    std::vector<std::string> got;
    TT_CloseWindowsAtExit closer;
    tui_window_t *window = TUI_CreateWindow("Files");
    // The action is given the window, and no selector exists yet, so it has to find the selected
    // one when it is used.
    TUI_SetWindowAction(window, TUI_WINDOW_CENTER, TUI_CreateBrowseAction(window));
    tui_fileselector_t *a = TUI_CreateFileSelector(&first, 34, "Pick", wad_list);
    tui_fileselector_t *b = TUI_CreateFileSelector(&second, 34, "Pick", wad_list);
    TUI_SetFileSelectorChosenHandler(b, KeepAll, &got, 1);
    TUI_AppendWidgets(window, a, b, nullptr);
    TT_Settle();
    EXPECT_NE(TH_ScreenDump().find("ESC=Close  F4=Browse  ENTER=Select"), std::string::npos)
        << TH_ScreenDump();
    TT_Press(SDL_SCANCODE_DOWN);
    TT_Click(window->actions[TUI_WINDOW_CENTER]->x + 1, window->actions[TUI_WINDOW_CENTER]->y);
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_TRUE(chooser.requests()[0].multiple);
    chooser.Answer(Chosen({"/a.wad", "/b.wad"}));
    EXPECT_EQ(got, (std::vector<std::string>{"/a.wad", "/b.wad"}));
    EXPECT_FALSE(first.has_value());
    EXPECT_FALSE(second.has_value()) << "the handler decides what to store";
}

} // namespace
