// The "Play with mods" windows driven with real SDL events: presets made,
// edited, reordered, launched and deleted, the file they are kept in, and
// what speech says of them. The editor alone: presets_editor_test.cpp.
#include "setup/mods/presets_window.h"

#include <filesystem>
#include <string>
#include <vector>

#include "setup/mods/presets_window_test_support.h"

namespace {

using presets_test::PresetsWindow;
using setup_test::ReadFile;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::TopWindowLines;
using setup_ui_test::TopWindowTitle;
using testing::HasSubstr;

TEST_F(PresetsWindow, APresetIsMadeEditedReorderedAndLaunchedAndTheWindowComesBack) {
    Open();
    EXPECT_EQ(TopWindowTitle(), "Play with mods");
    EXPECT_TRUE(FindText("No presets yet: N makes one.").first >= 0) << TH_ScreenDump();
    // Each key is shown once: E and Enter in the action line, the others on
    // the line above it, which is read with the window.
    EXPECT_THAT(TopWindowLines().back(), HasSubstr("ESC=Close E=Edit ENTER=Launch"));
    EXPECT_THAT(TUI_DescribeWindow(TUI_GetTopWindow()),
                HasSubstr("N, new. R, rename. D, duplicate. Del, delete."));
    for (const char *key : {"E=", "F4", "N=", "R=", "D=", "DEL="}) {
        size_t shown = 0;
        for (const std::string &row : TH_Screen()) {
            for (size_t at = row.find(key); at != std::string::npos; at = row.find(key, at + 1)) {
                shown += at == 0 || row[at - 1] == ' ' ? 1 : 0;
            }
        }
        EXPECT_EQ(shown, std::string(key) == "F4" ? 0u : 1u) << key << "\n" << TH_ScreenDump();
    }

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
    EXPECT_TRUE(ShownSelected("b.wad")); // the row made again in its place

    // An option, then back to the list, which shows the preset.
    SelectSpoken("No monsters");
    Press(SDL_SCANCODE_RIGHT);
    EXPECT_THAT(Spoken(), testing::StartsWith("Fast monsters, check box, not checked"));
    Press(SDL_SCANCODE_SPACE);
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TopWindowTitle(), "Play with mods");
    EXPECT_EQ(Spoken(), "Sigil co-op, IWAD the game's choice, 3 files");
    EXPECT_TRUE(ShownSelected("Sigil co-op"));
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
    EXPECT_TRUE(ShownSelected("Sigil co-op"));
    // Saved as "Save parameters and launch" saves, and marked launched.
    EXPECT_TRUE(std::filesystem::exists(qv_test::FromUtf8(main_path)));
    EXPECT_THAT(ReadFile(PresetsPath()).value_or(""), HasSubstr(qv_test::WithLineEnds("last\n")));
}

// The mouse: a click selects a preset (to edit, rename or delete it), a
// click on the one selected launches it.
TEST_F(PresetsWindow, AClickSelectsAPresetAndASecondClickLaunchesIt) {
    AddPreset(Presets(), "doom", "First");
    AddPreset(Presets(), "doom", "Second");
    AddPresetFiles(Presets().presets[1], {wads / "b.wad"});
    SavePresets();
    Open();
    ASSERT_TRUE(ShownSelected("First"));
    setup_ui_test::ClickText("Second");
    EXPECT_EQ(Spoken(), "Second, IWAD the game's choice, 1 file");
    EXPECT_TRUE(ShownSelected("Second"));
    EXPECT_EQ(Recorded("program"), "<missing program>") << "nothing started";
    // From the check box below the list, too, a click only selects.
    Press(SDL_SCANCODE_DOWN);
    EXPECT_THAT(Spoken(), HasSubstr("Come back here"));
    setup_ui_test::ClickText("First");
    EXPECT_TRUE(ShownSelected("First"));
    EXPECT_EQ(Recorded("program"), "<missing program>");

    Press(SDL_SCANCODE_E);
    EXPECT_EQ(TopWindowTitle(), "Preset: First");
    Press(SDL_SCANCODE_ESCAPE);
    setup_ui_test::ClickText("Second");
    setup_ui_test::ClickText("Second");
    EXPECT_EQ(Recorded("response"),
              qv_test::WithLineEnds("-merge\n\"" + wads / "b.wad" + "\"\n-config\n" +
                                    ResponseFileArgument(main_path).value_or("?") +
                                    "\n-extraconfig\n" +
                                    ResponseFileArgument(extra_path).value_or("?") + "\n"));
    EXPECT_EQ(TopWindowTitle(), "Play with mods");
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

    // One Escape leaves either prompt, typing or not, and changes nothing.
    for (SDL_Scancode key : {SDL_SCANCODE_R, SDL_SCANCODE_N}) {
        Press(key);
        ASSERT_THAT(TopWindowTitle(), testing::AnyOf("Rename the preset", "New preset"));
        Type("x");
        Press(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(TopWindowTitle(), "Play with mods") << TH_ScreenDump();
        EXPECT_EQ(names(), (std::vector<std::string>{"First", "First (copy)", "Not Doom's"}));
    }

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
