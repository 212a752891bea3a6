// The display windows, driven headless with real SDL events: the size list
// and its two sets of sizes, the current size that neither set holds, the
// full-screen switch, the advanced options per game, and the video driver.
#include <gtest/gtest.h>

#include <cctype>

#include "gamedata/game_mode.h"
#include "harness/tui_harness.h"
#include "setup/core/display.h"
#include "setup/core/mode.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"

namespace {

using setup_test::ScopedEnv;
using setup_test::ScopedRestore;
using setup_ui_test::ClickText;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::Settle;

// Every radio button of the size list on screen, in reading order, as its
// label with a "*" when its marker shows: {"320x240", "800x600*", ...}.
std::vector<std::string> ShownSizes() {
    std::vector<std::string> sizes;
    for (const std::string &row : TH_Screen()) {
        // "(" marker ") " width "x" height, read by hand: std::regex trips
        // a false uninitialised-use warning in sanitizer builds.
        auto skip_digits = [&row](size_t at) {
            while (at < row.size() && std::isdigit(static_cast<unsigned char>(row[at]))) {
                ++at;
            }
            return at;
        };
        for (size_t open = row.find('('); open != std::string::npos;
             open = row.find('(', open + 1)) {
            const size_t close = row.find(')', open + 1);
            if (close == std::string::npos) {
                break;
            }
            const size_t w = close + 2;
            if (close == open + 1 || w > row.size() || row[close + 1] != ' ') {
                continue;
            }
            const size_t x = skip_digits(w);
            if (x == w || x >= row.size() || row[x] != 'x') {
                continue;
            }
            const size_t end = skip_digits(x + 1);
            if (end == x + 1) {
                continue;
            }
            const bool chosen = row.compare(open + 1, close - open - 1, " ") != 0;
            sizes.push_back(row.substr(w, end - w) + (chosen ? "*" : ""));
            open = end - 1;
        }
    }
    return sizes;
}

class DisplayWindow : public TuiHarnessTest {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        fullscreen = 0;
    }
    void Open() {
        OpenDisplayWindow(nullptr, nullptr);
        TH_Step();
    }

    ScopedRestore<int> fullscreen_{fullscreen};
    ScopedRestore<int> aspect_{aspect_ratio_correct};
    ScopedRestore<int> width_{window_width};
    ScopedRestore<int> height_{window_height};
    ScopedRestore<int> mission_{current_mission};
};

const std::vector<std::string> kCorrected = {"320x240",  "512x400",   "640x480",
                                             "800x600",  "960x720",   "1024x800",
                                             "1280x960", "1600x1200", "1920x1440"};
const std::vector<std::string> kUncorrected = {"320x200", "640x400", "960x600", "1280x800",
                                               "1600x1000"};

std::vector<std::string> With(std::vector<std::string> sizes, const std::string &chosen) {
    for (std::string &size : sizes) {
        if (size == chosen) {
            size += "*";
            return sizes;
        }
    }
    sizes.push_back(chosen + "*"); // the current size, after the offered ones
    return sizes;
}

TEST_F(DisplayWindow, ListsTheOfferedSizesAndTheCurrentOne) {
    struct Case {
        int aspect;
        int width, height;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {1, 800, 600, With(kCorrected, "800x600")},
        {0, 800, 600, With(kUncorrected, "800x600")},
        {1, 1000, 700, With(kCorrected, "1000x700")},
        {0, 1000, 700, With(kUncorrected, "1000x700")},
        // A size is matched on width and height: 640x480 is not 640x400.
        {0, 640, 480, With(kUncorrected, "640x480")},
        {0, 1280, 960, With(kUncorrected, "1280x960")},
        {1, 1024, 768, With(kCorrected, "1024x768")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "aspect " << c.aspect << ", " << c.width << "x" << c.height);
        aspect_ratio_correct = c.aspect;
        window_width = c.width;
        window_height = c.height;
        Open();
        EXPECT_EQ(ShownSizes(), c.expected) << TH_ScreenDump();
        TH_CloseAllWindows();
    }
}

TEST_F(DisplayWindow, AspectRatioSwitchesTheListAtOnce) {
    aspect_ratio_correct = 1;
    window_width = 800;
    window_height = 600;
    Open();
    ASSERT_EQ(ShownSizes(), With(kCorrected, "800x600"));
    // The display window's bottom border, below the three rows of sizes.
    ASSERT_TRUE(TH_TextAt(17, 16, "└")) << TH_ScreenDump();

    Press(SDL_SCANCODE_A);
    ASSERT_TRUE(FindText("Advanced display options").second >= 0) << TH_ScreenDump();
    Press(SDL_SCANCODE_RETURN); // "Force correct aspect ratio" off
    EXPECT_EQ(aspect_ratio_correct, 0);
    // Still under the advanced window, the display window has already
    // shrunk to the two rows of the uncorrected list.
    EXPECT_TRUE(TH_TextAt(17, 15, "└")) << TH_ScreenDump();

    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(ShownSizes(), With(kUncorrected, "800x600")) << TH_ScreenDump();

    Press(SDL_SCANCODE_A);
    Press(SDL_SCANCODE_SPACE); // on again
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(aspect_ratio_correct, 1);
    EXPECT_EQ(ShownSizes(), With(kCorrected, "800x600")) << TH_ScreenDump();
    EXPECT_EQ(window_width, 800);
    EXPECT_EQ(window_height, 600);
}

TEST_F(DisplayWindow, ChoosingASizeSetsWidthAndHeight) {
    aspect_ratio_correct = 0;
    window_width = 800;
    window_height = 600;
    Open();

    // By mouse.
    auto [x, y] = FindText("640x400");
    ASSERT_GE(x, 0) << TH_ScreenDump();
    TH_Click(SDL_BUTTON_LEFT, x, y);
    Settle();
    EXPECT_EQ(window_width, 640);
    EXPECT_EQ(window_height, 400);
    // The spare 800x600 stays listed until the list is filled again.
    EXPECT_EQ(ShownSizes(), (std::vector<std::string>{"320x200", "640x400*", "960x600", "1280x800",
                                                      "1600x1000", "800x600"}));

    // By keyboard, in the corrected list of a new window: the first size
    // is below "Full screen".
    TH_CloseAllWindows();
    aspect_ratio_correct = 1;
    Open();
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_SPACE);
    EXPECT_EQ(window_width, 320);
    EXPECT_EQ(window_height, 240);
    // 640x400, which that list lacks, stays listed as the spare entry.
    std::vector<std::string> expected = With(kCorrected, "320x240");
    expected.push_back("640x400");
    EXPECT_EQ(ShownSizes(), expected);
}

// The size shown as chosen is always the one that is saved: after choosing
// 1280x960 and turning the aspect ratio correction off, the list lacks that
// size and shows it as an extra entry, not 1280x800; choosing 1280x800 then
// sets its height too.
TEST_F(DisplayWindow, TheChosenSizeIsTheStoredOne) {
    aspect_ratio_correct = 1;
    window_width = 800;
    window_height = 600;
    Open();
    ClickText("1280x960");
    ASSERT_EQ(window_height, 960) << TH_ScreenDump();

    Press(SDL_SCANCODE_A);
    Press(SDL_SCANCODE_RETURN); // "Force correct aspect ratio" off
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(ShownSizes(), With(kUncorrected, "1280x960")) << TH_ScreenDump();

    ClickText("1280x800");
    EXPECT_EQ(window_width, 1280);
    EXPECT_EQ(window_height, 800);
    EXPECT_EQ(ShownSizes(), (std::vector<std::string>{"320x200", "640x400", "960x600", "1280x800*",
                                                      "1600x1000", "1280x960"}));
}

TEST_F(DisplayWindow, FullScreenHidesTheSizes) {
    fullscreen = 1;
    Open();
    EXPECT_TRUE(ShownSizes().empty()) << TH_ScreenDump();
    EXPECT_EQ(FindText("Window size").first, -1);

    Press(SDL_SCANCODE_RETURN); // "Full screen" is selected first
    EXPECT_EQ(fullscreen, 0);
    EXPECT_FALSE(ShownSizes().empty()) << TH_ScreenDump();
    EXPECT_GE(FindText("Window size").first, 0);

    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_TRUE(ShownSizes().empty()) << TH_ScreenDump();
    // Hidden sizes cannot be selected: Down finds nothing below.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(fullscreen, 0);
}

TEST_F(DisplayWindow, AdvancedOptionsFollowTheGame) {
    struct Case {
        int mission;
        bool graphical_startup;
        bool endoom;
    };
    const Case cases[] = {
        {MISSION_DOOM, false, true},
        {MISSION_HERETIC, true, true},
        {MISSION_HEXEN, true, false},
        {MISSION_STRIFE, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission);
        current_mission = c.mission;
        Open();
        Press(SDL_SCANCODE_A);
        EXPECT_GE(FindText("Force correct aspect ratio").first, 0);
        EXPECT_EQ(FindText("Graphical startup").first >= 0, c.graphical_startup) << TH_ScreenDump();
        EXPECT_EQ(FindText("Show ENDOOM screen on exit").first >= 0, c.endoom);
        EXPECT_GE(FindText("Save screenshots in PNG format").first, 0);
        EXPECT_GE(FindText("Smooth pixel scaling").first, 0);
        TH_CloseAllWindows();
    }
}

TEST(VideoDriverSetting, ReachesTheEnvironmentOnlyWhenItIsNotSet) {
    struct Case {
        std::optional<std::string> environment;
        config_string_t setting;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::string("x11"), std::string("x11")},
        {std::string("wayland"), std::string("x11"), std::string("wayland")},
#if !defined(_WIN32) // Windows's environment holds no empty values
        {std::string(""), std::string("x11"), std::string("")},
#endif
        {std::nullopt, std::string(""), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    ScopedRestore<config_string_t> saved(video_driver);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "environment " << c.environment.value_or("(unset)")
                                        << ", video_driver " << c.setting.value_or("(none)"));
        ScopedEnv env("SDL_VIDEODRIVER", c.environment);
        video_driver = c.setting;
        // Whether the setting was applied, for the message when SDL refuses it.
        EXPECT_EQ(ApplyVideoDriverSetting(), !c.environment && c.setting && !c.setting->empty());
        // As SDL reads it: on Windows that is the system's environment, which
        // the C library's copy does not follow.
        const char *now = SDL_getenv("SDL_VIDEODRIVER");
        EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, c.expected);
    }
}

} // namespace
