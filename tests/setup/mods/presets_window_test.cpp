// The "Play with mods" windows driven with real SDL events: presets made,
// edited, reordered, launched and deleted, the file they are kept in, and
// what speech says of them.
#include "setup/mods/presets_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "base/m_misc.h"
#include "config/m_config.h"
#include "harness/tui_harness.h"
#include "setup/mods/presets.h"
#include "setup/mods/presets_file.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"

namespace {

using setup_test::ReadFile;
using setup_test::ScopedArgs;
using setup_test::TempDir;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::SelectedWidget;
using setup_ui_test::Settle;
using setup_ui_test::TopWindowLines;
using setup_ui_test::TopWindowTitle;
using testing::HasSubstr;

class PresetsWindow : public TuiHarnessTest, protected setup_test::EngineWorld {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        SetGame(&game_table[0]);
        config_dir = settings.path() + qv_test::kDirSeparator;
        ResetPresets();
        M_LoadConfig();
        wads.Write("a.wad", "PWAD");
        wads.Write("b.wad", "PWAD");
        wads.Write("fix.deh", "Patch");
    }
    void TearDown() override {
        TuiHarnessTest::TearDown();
        ResetPresets();
    }

    void Open() {
        OpenPresetsWindow(nullptr, nullptr);
        Settle();
    }

    void Type(const std::string &text) {
        TH_TypeText(text.c_str());
        Settle();
    }

    // Moves the selection from the top of the window down, as the user
    // would, until the focused widget's speech says `spoken`.
    void SelectSpoken(const std::string &spoken) {
        for (int i = 0; i < 30; ++i) {
            TH_KeyPress(SDL_SCANCODE_UP);
        }
        Settle();
        std::string said;
        for (int i = 0; i < 30; ++i) {
            if (Spoken().find(spoken) != std::string::npos) {
                return;
            }
            said += Spoken() + " | ";
            Press(SDL_SCANCODE_DOWN);
        }
        ADD_FAILURE() << "nothing says " << spoken << "\n" << said << "\n" << TH_ScreenDump();
    }

    // The screen row that shows `text` ("" when none does): a long path is
    // cut at the front to fit its row.
    static std::string RowWith(const std::string &text) {
        const int y = FindText(text).second;
        return y >= 0 ? TH_Row(y) : "";
    }

    std::string Spoken() {
        tui_widget_t *leaf = TUI_GetFocusedLeaf(TUI_GetTopWindow());
        return leaf != nullptr ? TUI_DescribeWidget(leaf) : "(nothing)";
    }

    // Types a path into the "Add a file" box.
    void AddTyped(const std::string &path) {
        setup_ui_test::SelectWidgetAfter("Add a file",
                                         [] { return TUI_GetFocusedLeaf(TUI_GetTopWindow()); });
        Press(SDL_SCANCODE_RETURN);
        Type(path);
        Press(SDL_SCANCODE_RETURN);
    }

    void Drop(const std::string &path) {
        SDL_Event event = {};
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(path.c_str());
        TH_PushEvent(event);
        Settle();
    }

    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        const preset_list_t &list = Presets();
        if (!list.presets.empty()) {
            for (const preset_file_t &file : list.presets[0].files) {
                names.push_back((file.enabled ? "+" : "-") +
                                std::string(M_FileNamePart(file.path.c_str())));
            }
        }
        return names;
    }

    TempDir settings{"qv-presets-settings"};
    TempDir wads{"qv-presets-wads"};
    const std::string main_path = settings / "main.cfg";
    const std::string extra_path = settings / "extra.cfg";
    ScopedArgs args{{"quillvane-setup", "-config", main_path, "-extraconfig", extra_path}};
    setup_test::ScopedRestore<std::string> config_dir_{config_dir};
};

TEST_F(PresetsWindow, APresetIsMadeEditedReorderedAndLaunchedAndTheWindowComesBack) {
    Open();
    EXPECT_EQ(TopWindowTitle(), "Play with mods");
    EXPECT_TRUE(FindText("No presets yet: N makes one.").first >= 0) << TH_ScreenDump();
    EXPECT_THAT(TopWindowLines().back(), HasSubstr("ESC=Close E=Edit ENTER=Launch"));
    // The keys the action line has no room for are read with the window.
    EXPECT_THAT(TUI_DescribeWindow(TUI_GetTopWindow()),
                HasSubstr("N, new. F4, edit. R, rename. D, duplicate. Del, delete."));

    // N asks for the name, typing at once; Enter opens the editor.
    Press(SDL_SCANCODE_N);
    EXPECT_EQ(TopWindowTitle(), "New preset");
    Type("Sigil co-op");
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TopWindowTitle(), "Preset: Sigil co-op") << TH_ScreenDump();

    // Files typed, and dropped onto the window.
    AddTyped(wads / "a.wad");
    AddTyped(wads / "fix.deh");
    Drop(wads / "b.wad");
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"+a.wad", "+fix.deh", "+b.wad"}));
    EXPECT_THAT(RowWith("b.wad"), HasSubstr("[x] WAD ")) << TH_ScreenDump();

    // The last file up, once; then switched off with Space.
    SelectSpoken("File 3 of 3, b.wad, WAD, on");
    Press(SDL_SCANCODE_U);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"+a.wad", "+b.wad", "+fix.deh"}));
    EXPECT_EQ(Spoken(), "File 2 of 3, b.wad, WAD, on"); // the selection moved with it
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"+a.wad", "-b.wad", "+fix.deh"}));
    EXPECT_EQ(Spoken(), "File 2 of 3, b.wad, WAD, off");
    EXPECT_THAT(RowWith("b.wad"), HasSubstr("[ ] WAD ")) << TH_ScreenDump();

    // An option, then back to the list, which shows the preset.
    SelectSpoken("No monsters");
    Press(SDL_SCANCODE_RIGHT);
    EXPECT_THAT(Spoken(), testing::StartsWith("Fast monsters, check box, not checked"));
    Press(SDL_SCANCODE_SPACE);
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TopWindowTitle(), "Play with mods");
    EXPECT_EQ(Spoken(), "Sigil co-op, IWAD the game's choice, 3 files");
    // Everything is in the file already.
    ResetPresets();
    ASSERT_EQ(Presets().presets.size(), 1u);
    EXPECT_TRUE(Presets().presets[0].fast);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"+a.wad", "-b.wad", "+fix.deh"}));

    // Enter launches; the setup comes back to this window afterwards.
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Recorded("response"),
              qv_test::WithLineEnds(
                  "-merge\n\"" + wads / "a.wad" + "\"\n-deh\n\"" + wads / "fix.deh" +
                  "\"\n-fast\n-config\n" + ResponseFileArgument(main_path).value_or("?") +
                  "\n-extraconfig\n" + ResponseFileArgument(extra_path).value_or("?") + "\n"));
    EXPECT_EQ(TopWindowTitle(), "Play with mods") << TH_ScreenDump();
    EXPECT_EQ(FindText("Starting Doom").first, -1);
    // Saved as "Save parameters and launch" saves, and marked launched.
    EXPECT_TRUE(std::filesystem::exists(qv_test::FromUtf8(main_path)));
    EXPECT_THAT(ReadFile(PresetsPath()).value_or(""), HasSubstr(qv_test::WithLineEnds("last\n")));
}

TEST_F(PresetsWindow, WithComingBackSwitchedOffTheLaunchEndsTheSetup) {
    AddPreset(Presets(), "doom", "Once");
    AddPresetFiles(Presets().presets[0], {wads / "a.wad"});
    SavePresets();
    constexpr int kStillOpen = 3;
    const int status = setup_test::RunInChild([&] {
        Open();
        // The setting, switched off and kept in the file.
        for (int i = 0; i < 3 && Spoken().find("Come back here") == std::string::npos; ++i) {
            Press(SDL_SCANCODE_DOWN);
        }
        Press(SDL_SCANCODE_SPACE);
        if (Presets().return_after_game) {
            return kStillOpen + 1;
        }
        Press(SDL_SCANCODE_UP);
        Press(SDL_SCANCODE_RETURN); // exits with the launch
        return kStillOpen;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Recorded("response"),
              qv_test::WithLineEnds("-merge\n\"" + wads / "a.wad" + "\"\n-config\n" +
                                    ResponseFileArgument(main_path).value_or("?") +
                                    "\n-extraconfig\n" +
                                    ResponseFileArgument(extra_path).value_or("?") + "\n"));
    EXPECT_THAT(ReadFile(PresetsPath()).value_or(""),
                HasSubstr(qv_test::WithLineEnds("return-after-game no\n")));
}

TEST_F(PresetsWindow, AMissingFileIsShownAndKeepsTheGameFromStarting) {
    AddPreset(Presets(), "doom", "Gone");
    AddPresetFiles(Presets().presets[0], {wads / "a.wad", wads / "gone.wad"});
    SavePresets();
    Open();
    EXPECT_TRUE(FindText("2 files, 1 missing").first >= 0) << TH_ScreenDump();
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TopWindowTitle(), "Cannot launch the preset");
    EXPECT_TRUE(FindText("this file is missing:").first >= 0) << TH_ScreenDump();
    EXPECT_TRUE(FindText("gone.wad").first >= 0) << TH_ScreenDump();
    EXPECT_EQ(Recorded("program"), "<missing program>");

    // In the editor it is marked, and said so.
    Press(SDL_SCANCODE_ESCAPE);
    Press(SDL_SCANCODE_E);
    ASSERT_EQ(TopWindowTitle(), "Preset: Gone");
    EXPECT_TRUE(FindText("gone.wad  (missing)").first >= 0) << TH_ScreenDump();
    SelectSpoken("gone.wad");
    EXPECT_EQ(Spoken(), "File 2 of 2, gone.wad, WAD, on, missing");
}

TEST_F(PresetsWindow, TheIwadIsOneFoundOrAPathAndDecidesWhetherTheWarpHasAnEpisode) {
    setup_test::InstalledIwads installed({"doom2.wad", "doom.wad"});
    SetGame(&game_table[0]);
    AddPreset(Presets(), "doom", "Maps");
    SavePresets();
    Open();
    Press(SDL_SCANCODE_E);
    ASSERT_EQ(TopWindowTitle(), "Preset: Maps");

    // A path that is not there is shown missing; one of those found is found.
    SelectSpoken("IWAD");
    Press(SDL_SCANCODE_RETURN);
    Type(wads / "nowhere.wad");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(FindText("Missing: the file is not there.").first >= 0) << TH_ScreenDump();
    SelectSpoken("Found, list");
    Press(SDL_SCANCODE_RETURN); // the list opens on its entries
    EXPECT_TRUE(FindText("Doom II (doom2.wad)").first >= 0) << TH_ScreenDump();
    setup_ui_test::ClickText("Doom II (doom2.wad)");
    EXPECT_EQ(Presets().presets[0].iwad, "doom2.wad");
    EXPECT_TRUE(FindText("Found: ").first >= 0) << TH_ScreenDump();

    // Doom II has no episodes: the warp is a map alone.
    SelectSpoken("episode");
    Press(SDL_SCANCODE_RETURN);
    Type("3");
    Press(SDL_SCANCODE_RETURN);
    Press(SDL_SCANCODE_RIGHT);
    Press(SDL_SCANCODE_RETURN);
    Type("7");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Presets().presets[0].warp_map, 7);
    EXPECT_EQ(Presets().presets[0].warp_episode, 0);
    EXPECT_THAT(PresetLaunchLines(Presets().presets[0]).back().text, "-warp 7");
    // Doom has them.
    SelectSpoken("IWAD");
    Press(SDL_SCANCODE_RETURN);
    for (int i = 0; i < 12; ++i) {
        TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    }
    Type("doom.wad");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Presets().presets[0].warp_episode, 3);
    EXPECT_THAT(PresetLaunchLines(Presets().presets[0]).back().text, "-warp 3 7");
}

TEST_F(PresetsWindow, RenameDuplicateAndDeleteAfterAsking) {
    AddPreset(Presets(), "doom", "First");
    AddPreset(Presets(), "heretic", "Not Doom's");
    SavePresets();
    Open();
    const auto names = [] {
        std::vector<std::string> list;
        for (const preset_t &p : Presets().presets) {
            list.push_back(p.name);
        }
        return list;
    };

    Press(SDL_SCANCODE_D);
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "First (copy)", "Not Doom's"}));
    EXPECT_THAT(Spoken(), HasSubstr("First (copy)"));

    // A name another preset has is refused, and the prompt stays.
    Press(SDL_SCANCODE_R);
    ASSERT_EQ(TopWindowTitle(), "Rename the preset");
    for (int i = 0; i < 12; ++i) {
        TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    }
    Type("first");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TopWindowTitle(), "Cannot use this name");
    EXPECT_TRUE(FindText("another preset of this game has this name").first >= 0)
        << TH_ScreenDump();
    Press(SDL_SCANCODE_ESCAPE);
    Press(SDL_SCANCODE_RETURN); // edit the name again
    Type(" II");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TopWindowTitle(), "Play with mods");
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "first II", "Not Doom's"}));

    // Delete asks first; No is where Enter lands.
    Press(SDL_SCANCODE_DELETE);
    EXPECT_TRUE(FindText("Delete the preset").first >= 0) << TH_ScreenDump();
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(names().size(), 3u);
    Press(SDL_SCANCODE_DELETE);
    Press(SDL_SCANCODE_UP);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Not Doom's"}));
    EXPECT_EQ(TopWindowTitle(), "Play with mods");
    ResetPresets();
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Not Doom's"}));
}

} // namespace
