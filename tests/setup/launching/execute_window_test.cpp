// The Test action of the control windows, pressed with a real key in a
// window: the game runs on temporary copies of the current settings, and a
// game that cannot be run is reported in a message box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/m_config.h"
#include "harness/tui_harness.h"
#include "platform/platform.h"
#include "setup/core/compatibility.h"
#include "setup/core/mode.h"
#include "setup/launching/execute.h"
#include "setup/launching/execute_window.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"

namespace {

using setup_test::ReadFile;
using setup_test::ScopedArgs;
using setup_test::ScopedEnv;
using setup_test::TempDir;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::Settle;
using setup_ui_test::TopWindowLines;
using testing::HasSubstr;

class TestAction : public TuiHarnessTest, protected setup_test::EngineWorld {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        SetGame(&game_table[0]);
    }

    // A window with the action in its centre slot, as the control windows
    // place it.
    void OpenWindowWithTestAction() {
        tui_window_t *window = TUI_CreateWindow("Controls");
        TUI_AppendWidget(window, TUI_CreateButton("A control"));
        TUI_SetWindowAction(window, TUI_WINDOW_CENTER, CreateTestAction());
        Settle();
    }
};

TEST_F(TestAction, RunsTheGameOnTheCurrentSettingsAndReturns) {
    TempDir config;
    const std::string main_path = config / "default.cfg";
    const std::string extra_path = config / "quillvane-doom.cfg";
    ScopedArgs args({"quillvane-setup", "-config", main_path, "-extraconfig", extra_path});
    BindCompatibilitySettings();
    M_LoadConfig();
    setup_test::ScopedRestore<int> limit(vanilla_savegame_limit);
    vanilla_savegame_limit = 0; // changed, not saved

    OpenWindowWithTestAction();
    EXPECT_THAT(TopWindowLines().back(), HasSubstr("T=Test")) << TH_ScreenDump();
    Press(SDL_SCANCODE_T);

    EXPECT_THAT(ReadFile(record / "response").value_or(""),
                qv_test::FitsNamePatternOf(qv_test::WithLineEnds(
                    "-testcontrols\n-config \"" + tmp.path() + qv_test::kDirSeparator +
                    "tmp??????.cfg\"\n" + "-extraconfig \"" + tmp.path() + qv_test::kDirSeparator +
                    "extratmp??????.cfg\"\n")));
    EXPECT_THAT(ReadFile(record / "extra.cfg").value_or(""),
                HasSubstr(qv_test::WithLineEnds("vanilla_savegame_limit        0\n")));
    // Back in the window, the "Starting Doom" box gone, the real files
    // untouched.
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(FindText("Starting Doom").first, -1);
    EXPECT_TRUE(FindText("Controls").first >= 0) << TH_ScreenDump();
    EXPECT_FALSE(std::filesystem::exists(main_path));
    EXPECT_FALSE(std::filesystem::exists(extra_path));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));

    M_UnbindAllVariables();
}

TEST_F(TestAction, TheBoxShownWhileTheGameRunsNamesTheGame) {
    for (const game_entry_t &game : game_table) {
        SCOPED_TRACE(game.title);
        SetGame(&game);
        OpenWindowWithTestAction();
        TestControls(nullptr, nullptr);
        // Nothing has been drawn since the game ended: the screen still
        // holds what it showed while the game ran.
        const std::string title = std::string("Starting ") + game.title;
        EXPECT_GE(FindText(title).first, 0) << TH_ScreenDump();
        EXPECT_GE(FindText(title + " to test the").first, 0) << TH_ScreenDump();
        if (std::string(game.title) != "Doom") {
            EXPECT_EQ(FindText("Doom").first, -1) << TH_ScreenDump();
        }
        EXPECT_EQ(Recorded("argc"), "1\n");
        TH_CloseAllWindows();
    }
    SetGame(&game_table[0]);
}

TEST_F(TestAction, AGameThatCannotRunIsReported) {
    TempDir missing;
    // A folder longer than the box: the line still says what is missing,
    // and the folder keeps its end.
    SetGameExecutableDir(missing / (std::string(60, 'f') + "-end"));
    OpenWindowWithTestAction();
    Press(SDL_SCANCODE_T);

    ASSERT_EQ(TUI_WindowCount(), 2);
    ASSERT_TRUE(TUI_GetTopWindow()->title.has_value());
    EXPECT_EQ(*TUI_GetTopWindow()->title, "Failed to start the game");
    const std::string lines = testing::PrintToString(TopWindowLines());
    EXPECT_THAT(lines,
                HasSubstr(GetGameExecutable() + std::string(" was not found beside the setup, in")))
        << TH_ScreenDump();
#if defined(_WIN32) // the folder ends the text: Windows looks nowhere else
    EXPECT_THAT(lines, HasSubstr("ffff-end\"")) << TH_ScreenDump();
#else
    EXPECT_THAT(lines, HasSubstr("ffff-end,")) << TH_ScreenDump();
#endif

    // Closing the box returns to the window.
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TUI_WindowCount(), 1);
}

} // namespace

namespace {

// Reasons in the save boxes are sentences: wrapped at spaces, never cut;
// only a word wider than a line (a path) loses its front.
TEST(MessageText, SentencesWrapAndOnlyPathsAreCut) {
    struct Case {
        std::string text;
        size_t width;
        std::string wrapped; // with an indent of two spaces
    };
    const Case cases[] = {
        {"short enough", 20, "short enough"},
        {"it could not be read (Permission denied), so it is not overwritten", 30,
         "it could not be read\n  (Permission denied), so it is\n  not overwritten"},
        {"no file can be made in the folder /a/very/long/folder/name/here (Permission denied)", 20,
         "no file can be made\n  in the folder\n  .../folder/name/here\n  (Permission denied)"},
        {"", 10, ""},
        {"many   spaces", 20, "many spaces"},
        // UTF-8 counts by characters, and a cut keeps whole ones.
        {"dossier /home/zo\xC3\xAB/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 10,
         "dossier\n  ...o\xC3\xAB/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WrapMessageText(c.text, c.width, "  "), c.wrapped) << c.text;
    }
    EXPECT_EQ(FitMessageLine("/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5),
              "...\xC3\xA9\xC3\xA9");
}

// The system's box is as wide as its longest line: a long PATH made it wider
// than the screen, both ends out of sight. Nothing may be left out.
TEST(SystemBoxText, EveryLineFitsAndNothingIsLost) {
    const std::string sep(1, PATH_SEPARATOR);
    std::string e12;
    for (int i = 0; i < 12; ++i) {
        e12 += "\xC3\xA9";
    }
    const struct {
        std::string text;
        size_t width;
        std::string shown;
    } cases[] = {
        {"short\nlines", 20, "short\nlines"},
        {"nor in a folder of PATH: /usr/local/bin" + sep + "/usr/bin" + sep + "/bin", 20,
         "nor in a folder of\nPATH:\n/usr/local/bin" + sep + "\n/usr/bin" + sep + "/bin"},
        {"in /a/very/long/folder/without/separators", 20,
         "in\n/a/very/long/folder/\nwithout/separators"},
        {"abcdefghijklmnopqrstuvwxyz", 10, "abcdefghij\nklmnopqrst\nuvwxyz"},
        {e12, 10, e12.substr(0, 20) + "\n" + e12.substr(20)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SystemBoxText(c.text, c.width), c.shown) << c.text;
    }
}

} // namespace
