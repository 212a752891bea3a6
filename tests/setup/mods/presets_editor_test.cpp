// The preset editor driven with real SDL events: its IWAD, its files and
// its options, as the presets file gets them.
#include "setup/mods/presets_editor.h"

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

} // namespace
