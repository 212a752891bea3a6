// The preset editor driven with real SDL events: its IWAD, its files and
// its options, as the presets file gets them.
#include "setup/mods/presets_editor.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "setup/mods/presets_window_test_support.h"

namespace {

class PresetEditor : public presets_test::PresetsWindow {};

using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::TopWindowTitle;

TEST_F(PresetEditor, TheIwadIsOneFoundOrAPathAndDecidesWhetherTheWarpHasAnEpisode) {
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

    // The skill is named as the IWAD's game names it.
    EXPECT_TRUE(FindText("Not given").first >= 0) << TH_ScreenDump();
    SelectSpoken("Skill");
    Press(SDL_SCANCODE_RETURN);
    setup_ui_test::ClickText("I'm too young to die.");
    SelectSpoken("IWAD");
    Press(SDL_SCANCODE_RETURN);
    for (int i = 0; i < 12; ++i) {
        TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    }
    Type("chex.wad");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(FindText("Easy does it").first >= 0) << TH_ScreenDump();
    SelectSpoken("IWAD");
    Press(SDL_SCANCODE_RETURN);
    for (int i = 0; i < 12; ++i) {
        TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    }
    Type("doom2.wad");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(FindText("I'm too young to die.").first >= 0) << TH_ScreenDump();
    EXPECT_EQ(Presets().presets[0].skill, 1);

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

// The extra parameters' box is seen while it is empty, as a black field
// like the file boxes above it; it is typed into and said as a text box.
TEST_F(PresetEditor, TheParametersBoxIsDrawnAsAFieldWhileEmpty) {
    AddPreset(Presets(), "doom", "Plain");
    SavePresets();
    Open();
    Press(SDL_SCANCODE_E);
    ASSERT_EQ(TopWindowTitle(), "Preset: Plain");
    // The black run on a row, from its first black cell right of the label.
    const auto field_on_row = [](const std::string &label) {
        const auto [x, y] = FindText(label);
        int start = x + static_cast<int>(label.size());
        while (start < 80 && TH_Cell(start, y).bg != TUI_COLOR_BLACK) {
            ++start;
        }
        int end = start;
        while (end < 80 && TH_Cell(end, y).bg == TUI_COLOR_BLACK) {
            ++end;
        }
        return std::pair<int, int>(start, end);
    };
    const std::pair<int, int> parameters = field_on_row("Parameters");
    const std::pair<int, int> add = field_on_row("Add a file");
    EXPECT_GE(parameters.second - parameters.first, 50) << TH_ScreenDump();
    EXPECT_EQ(parameters.second, add.second) << "ends where the file box ends\n" << TH_ScreenDump();

    SelectSpoken("Parameters");
    EXPECT_EQ(Spoken(), "Parameters, text, empty");
    Press(SDL_SCANCODE_RETURN);
    Type("-timer 10");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Presets().presets[0].parameters, "-timer 10");
    EXPECT_TRUE(FindText("-timer 10").first >= 0) << TH_ScreenDump();
    // More than the box shows is taken whole.
    const std::string more = " -file /home/player/wads/a-rather-long-folder-name/and-a-wad.wad";
    Press(SDL_SCANCODE_RETURN);
    Type(more);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Presets().presets[0].parameters, "-timer 10" + more);
}

// A file the list cannot take is named with the reason, and nothing else
// changes: a path that is not a full one, a file dropped a second time.
TEST_F(PresetEditor, AFileNotAddedIsNamedWithTheReason) {
    AddPreset(Presets(), "doom", "Plain");
    AddPresetFiles(Presets().presets[0], {wads / "a.wad"});
    SavePresets();
    Open();
    Press(SDL_SCANCODE_E);
    ASSERT_EQ(TopWindowTitle(), "Preset: Plain");
    struct Case {
        std::function<void()> give;
        const char *shown;
        const char *reason;
    };
    const Case cases[] = {
        {[this] { AddTyped("b.wad"); }, "b.wad", "not a full path"},
        {[this] { Drop(wads / "a.wad"); }, "a.wad", "already in the list"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        c.give();
        EXPECT_EQ(TopWindowTitle(), "Files not added");
        EXPECT_TRUE(FindText("This file was not added:").first >= 0) << TH_ScreenDump();
        EXPECT_TRUE(FindText(c.shown).first >= 0) << TH_ScreenDump();
        EXPECT_TRUE(FindText(c.reason).first >= 0) << TH_ScreenDump();
        Press(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"+a.wad"}));
    }
}

// The mouse on the file list: a click on a file's name selects it, to move
// it with the keys; a click on its mark switches it.
TEST_F(PresetEditor, AClickSelectsAFileAndAClickOnItsMarkSwitchesIt) {
    AddPreset(Presets(), "doom", "Two");
    AddPresetFiles(Presets().presets[0], {wads / "a.wad", wads / "b.wad"});
    SavePresets();
    Open();
    Press(SDL_SCANCODE_E);
    ASSERT_EQ(TopWindowTitle(), "Preset: Two");
    setup_ui_test::ClickText("b.wad");
    EXPECT_EQ(Spoken(), "File 2 of 2, b.wad, WAD, on");
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"+a.wad", "+b.wad"}));
    Press(SDL_SCANCODE_U);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"+b.wad", "+a.wad"}));

    setup_ui_test::ClickText("[x] WAD"); // the first row's mark: b.wad
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"-b.wad", "+a.wad"}));
    EXPECT_EQ(Spoken(), "File 1 of 2, b.wad, WAD, off");
}

// The warp boxes show the warp the game gets: a map without an episode in a
// game with episodes is in the first.
TEST_F(PresetEditor, TheWarpBoxesShowTheWarpTheGameGets) {
    setup_test::InstalledIwads installed({"doom.wad"});
    SetGame(&game_table[0]);
    AddPreset(Presets(), "doom", "Warp");
    Presets().presets[0].iwad = "doom.wad";
    SavePresets();
    Open();
    Press(SDL_SCANCODE_E);
    ASSERT_EQ(TopWindowTitle(), "Preset: Warp");
    struct Case {
        bool map; // the map box, else the episode box
        const char *typed;
        const char *shown; // on the Warp row, runs of spaces as one
        const char *line;  // the response file's
    };
    const Case cases[] = {
        {true, "5", "Warp episode 1 map 5 (map 0: no warp)", "-warp 1 5"},
        {false, "0", "Warp episode 1 map 5 (map 0: no warp)", "-warp 1 5"},
        {false, "3", "Warp episode 3 map 5 (map 0: no warp)", "-warp 3 5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.map ? "map " : "episode ") + c.typed);
        SelectSpoken(", number, "); // the episode or the map box, as the row last had
        Press(SDL_SCANCODE_LEFT);
        if (c.map) {
            Press(SDL_SCANCODE_RIGHT);
        }
        Press(SDL_SCANCODE_RETURN);
        Type(c.typed);
        Press(SDL_SCANCODE_RETURN);
        EXPECT_THAT(setup_ui_test::Squeeze(RowWith("episode")), testing::HasSubstr(c.shown))
            << TH_ScreenDump();
        EXPECT_EQ(PresetLaunchLines(Presets().presets[0]).back().text, c.line);
    }
}

} // namespace
