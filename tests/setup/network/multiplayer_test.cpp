// The multiplayer windows: the start, warp and join windows, the level grid,
// the game parameters they launch (through the recording engine), and the
// player name and chat macros.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "config/m_config.h"
#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "harness/fake_chooser.h"
#include "harness/tui_harness.h"
#include "platform/platform_paths.h"
#include "setup/core/mainmenu.h"
#include "setup/core/mode.h"
#include "setup/core/startup.h"
#include "setup/network/launch.h"
#include "setup/network/multiplayer.h"
#include "setup/network/saved_servers.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"

namespace {

using setup_test::ReadFile;
using setup_test::RunInChild;
using setup_test::ScopedArgs;
using setup_test::ScopedEnv;
using setup_test::TempDir;
using setup_test::UseLaunchGames;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::SelectedButtonLabel;
using setup_ui_test::Settle;
using setup_ui_test::TopWindowLines;
using setup_ui_test::TopWindowTitle;

// Fixture for tests that run the windows inside the test process. The windows work on globals
// (launch_settings and current_mission), so the fixture resets or restores both around each test.
// Tests that go as far as a real launch use MultiplayerLaunch further down, which does its work in
// a child.
class Multiplayer : public TuiHarnessTest {
  protected:
    // With the settings reset here, a test body starts from the defaults: skill index 2, the first
    // level, port 2342. The row texts expected below depend on them.
    void SetUp() override {
        TuiHarnessTest::SetUp();
        ResetLaunchSettings();
    }
    // The second reset keeps values that a test wrote straight into launch_settings from reaching
    // whatever runs next in the same process.
    void TearDown() override {
        TuiHarnessTest::TearDown();
        ResetLaunchSettings();
    }
    // The mission goes into the global first because the openers get nothing to tell them the
    // game: both of their arguments are null here. Opening before the assignment would build the
    // window for the previous mission.
    void Open(int mission, void (*opener)(tui_widget_t *, void *)) {
        current_mission = mission;
        opener(nullptr, nullptr);
        Settle();
    }

  private:
    // Bound to current_mission when the fixture is constructed, before Open can change it, so that
    // the value from before the test comes back when the fixture goes.
    setup_test::ScopedRestore<int> mission_{current_mission};
};

// Where text first starts inside the top window's frame, or (-1, -1): the
// desktop title and lower windows name games too.
std::pair<int, int> FindInTop(const std::string &text) {
    const tui_window_t *window = TUI_GetTopWindow();
    // With no window open the answer is the same as for text that isn't there, so callers need
    // only test for a negative x.
    if (window == nullptr) {
        return {-1, -1};
    }
    return setup_ui_test::FindTextIn(text, window->window_x, window->window_y, window->window_w,
                                     window->window_h);
}

// Clicks the first place where the text stands in the top window. A drop-down list is opened by
// clicking the value it shows and then becomes the top window, so a second ClickText picks from
// it. Text that begins another label can match that label, so give enough of it to be unique or to
// come first.
void ClickText(const std::string &text) {
    auto [x, y] = FindInTop(text);
    // A failed ASSERT leaves only this helper, not the test that called it. The caller carries on
    // with the click not made, so later failures may follow from this one.
    ASSERT_GE(x, 0) << "no " << text << " in the top window\n" << TH_ScreenDump();
    TH_Click(SDL_BUTTON_LEFT, x, y);
    Settle();
}

// TopWindowLines with a captioned separator read as "-- Caption", whatever
// its length.
std::vector<std::string> WindowLines() {
    std::vector<std::string> lines = TopWindowLines();
    // The horizontal box-drawing character in UTF-8. It is three bytes long, which is why the
    // trimming below compares and erases bar.size() bytes at a time and not single characters.
    const std::string bar = "\xe2\x94\x80";
    for (std::string &line : lines) {
        // Example: "─ Server ────" loses its first bar and space, leaving "Server ────" behind the
        // new "-- ". The loop then takes the four bars off the end, and the last step drops the
        // space before them, giving "-- Server". A separator without a caption already reads "---"
        // and is left alone.
        if (line.rfind(bar + " ", 0) == 0) {
            line = "-- " + line.substr(bar.size() + 1);
            // The length test has to come first: the sizes are unsigned, so for a line shorter
            // than the bar the subtraction would wrap round to a huge position.
            while (line.size() >= bar.size() &&
                   line.compare(line.size() - bar.size(), bar.size(), bar) == 0) {
                line.erase(line.size() - bar.size());
            }
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
        }
    }
    return lines;
}

// Compares whole rows, not parts of them, so "Level warp E1M1" is not satisfied by a row that
// merely contains it. The rows are read from the screen again at each call.
bool HasLine(const std::string &line) {
    const std::vector<std::string> lines = WindowLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Comparing the complete list of rows checks their order and also that nothing else is there. The
// warp window must lack the game type, the time limit and the whole Advanced group, which only
// matter to a server.
TEST_F(Multiplayer, StartWindowHasTheServerRowsAndWarpLeavesThemOut) {
    UseLaunchGames({"doom.wad"});
    Open(MISSION_DOOM, MultiplayerStartWindow);
    EXPECT_EQ(WindowLines(), (std::vector<std::string>{
                                 "Start multiplayer game",
                                 "---",
                                 "Game Doom",
                                 "Skill Hurt me plenty.",
                                 "Level warp E1M1",
                                 "Game type Co-operative",
                                 "Time limit 0 minutes",
                                 "-- Monster options",
                                 "(•) Monsters enabled",
                                 "( ) Fast monsters",
                                 "( ) Respawning monsters",
                                 "-- Advanced",
                                 "UDP port 2342",
                                 "(•) Register with master server",
                                 "Add extra parameters...",
                                 "---",
                                 "ESC=Close W=Add WADs F10=Start",
                             }))
        << TH_ScreenDump();
    EXPECT_EQ(TUI_GetHelpAddress(TUI_GetTopWindow()),
              std::string(TUI_GetHelpBaseURL()) + "setup-multi-start");
    TH_CloseAllWindows();

    // The same game and the same untouched settings as above, so the rows the two windows share
    // must show the same values.
    Open(MISSION_DOOM, LevelWarpWindow);
    EXPECT_EQ(WindowLines(), (std::vector<std::string>{
                                 "Level Warp",
                                 "---",
                                 "Game Doom",
                                 "Skill Hurt me plenty.",
                                 "Level warp E1M1",
                                 "-- Monster options",
                                 "(•) Monsters enabled",
                                 "( ) Fast monsters",
                                 "( ) Respawning monsters",
                                 "Add extra parameters...",
                                 "---",
                                 "ESC=Close W=Add WADs F10=Start",
                             }))
        << TH_ScreenDump();
    EXPECT_EQ(TUI_GetHelpAddress(TUI_GetTopWindow()),
              std::string(TUI_GetHelpBaseURL()) + "setup-level-warp");
}

TEST_F(Multiplayer, JoinWindowHasItsRowsWithTheAddressSelected) {
    UseLaunchGames({"hexen.wad"});
    Open(MISSION_HEXEN, MultiplayerJoinWindow);
    EXPECT_EQ(WindowLines(), (std::vector<std::string>{
                                 "Join multiplayer game",
                                 "---",
                                 "Game Hexen",
                                 "Character class Fighter",
                                 "-- Server",
                                 "Connect to address:",
                                 "Find server on Internet...",
                                 "Find server on local network...",
                                 "",
                                 "Add extra parameters...",
                                 "---",
                                 "ESC=Close W=Add WADs F10=Connect",
                             }))
        << TH_ScreenDump();
    EXPECT_EQ(TUI_GetHelpAddress(TUI_GetTopWindow()),
              std::string(TUI_GetHelpBaseURL()) + "setup-multi-join");
    // Only the row is compared: the label and its box stand on one line, so an equal y means that
    // the address box has the focus. The launch tests below rely on this when they press Enter
    // straight after opening the window.
    const tui_widget_t *selected = setup_ui_test::SelectedWidget();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->y, FindInTop("Connect to address: ").second);

    // The two lists the start and warp windows share: ten entries each, the
    // first selected.
    struct List {
        SDL_Scancode key; // opens it, or the button below
        const char *button;
        const char *title;
        bool file_selectors; // else text boxes
        int width;
    };
    // One list is opened by a key and the other by a button, so a null button decides which way is
    // taken. The widths differ as well: 60 columns for the file selectors and 70 for the text
    // boxes.
    for (const List &list : {List{SDL_SCANCODE_W, nullptr, "Add WADs", true, 60},
                             List{SDL_SCANCODE_UNKNOWN, "Add extra parameters...",
                                  "Extra command line parameters", false, 70}}) {
        SCOPED_TRACE(list.title);
        if (list.button == nullptr) {
            Press(list.key);
        } else {
            ClickText(list.button);
        }
        ASSERT_EQ(TopWindowTitle(), list.title);
        const std::vector<std::string> lines = TopWindowLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "---"), 2) << TH_ScreenDump();
        // Title and separator, ten entries, then separator and action row: 14 lines. The count of
        // two separators above makes sure that none of the ten is a separator in place of an
        // entry.
        EXPECT_EQ(lines.size(), 2u + 10u + 2u) << TH_ScreenDump();
        tui_widget_t *first = setup_ui_test::SelectedWidget();
        ASSERT_NE(first, nullptr);
        // The generic widget doesn't tell its kind here, so the flag in the table picks the cast.
        // A wrong flag would read size through the wrong structure, not just fail the comparison.
        EXPECT_EQ(list.file_selectors ? static_cast<tui_fileselector_t *>(first)->size
                                      : static_cast<tui_inputbox_t *>(first)->size,
                  list.width);
        // Escape must lead back to the join window, because the next round presses its key or
        // looks for its button there.
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_EQ(TopWindowTitle(), "Join multiplayer game");
    }
}

// Several files chosen at once fill the selected slot and the free ones
// after it, in order; a file the game cannot be given is refused at once.
TEST_F(Multiplayer, AddWadsTakesSeveralChosenFilesIntoTheFreeSlots) {
    // Takes the place of the system's file dialog: it records each request, and the test decides
    // when and with what to answer. It is created before any window can ask for a file.
    th_chooser::FakeChooser chooser;
    // Slots 3 and 9 are filled beforehand, so that the chosen files have something to step over
    // and something they must not overwrite.
    launch_settings.extra_wads[3] = std::string("/games/taken.wad");
    launch_settings.extra_wads[9] = std::string("/games/last.wad");
    Open(MISSION_DOOM, MultiplayerStartWindow);
    Press(SDL_SCANCODE_W);
    ASSERT_EQ(TopWindowTitle(), "Add WADs");
    EXPECT_EQ(TopWindowLines().back(), "ESC=Close F4=Browse ENTER=Select") << TH_ScreenDump();
    // The list opens with slot 0 selected; two steps down make slot 2 the one that F4 fills first.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_F4);
    ASSERT_EQ(chooser.requests().size(), 1u);
    const plat_file_chooser_request_t request = chooser.requests()[0];
    EXPECT_EQ(request.title, "Select a WAD file");
    EXPECT_EQ(request.extensions, (std::vector<std::string>{"wad", "lmp", "deh"}));
    EXPECT_TRUE(request.multiple);
    // Of these five, the second and the last contain a double quote and are refused. The remaining
    // three go to slot 2, then past the taken slot 3 to slots 4 and 5. A refused file uses up no
    // slot.
    plat_file_chooser_result_t answer = th_chooser::Chosen(
        {"/games/a.wad", "/games/my \"best\".wad", "/games/c.deh", "/games/d.wad", "\"/games/x y"});
    // A refusal made by the chooser itself arrives beside the accepted paths, with its reason. It
    // has to end up in the same message as the two that the window refuses.
    answer.refused = {{"/games/two\nlines.wad", "holds a line break"}};
    chooser.Answer(answer);
    const tui_string_t expected[] = {std::nullopt,
                                     std::nullopt,
                                     std::string("/games/a.wad"),
                                     std::string("/games/taken.wad"),
                                     std::string("/games/c.deh"),
                                     std::string("/games/d.wad"),
                                     std::nullopt,
                                     std::nullopt,
                                     std::nullopt,
                                     std::string("/games/last.wad")};
    for (int i = 0; i < kNumExtraWads; ++i) {
        EXPECT_EQ(launch_settings.extra_wads[i], expected[i]) << "slot " << i;
    }
    // One box names every refused file: the chooser's and the launch's.
    EXPECT_EQ(TopWindowTitle(), "Add WADs");
    // The line break in the name is shown as a question mark, so the path stays on one line of the
    // box.
    EXPECT_GE(FindText("/games/two?lines.wad").first, 0) << TH_ScreenDump();
    EXPECT_GE(FindText("/games/my \"best\".wad").first, 0) << TH_ScreenDump();
    EXPECT_GE(FindText("\"/games/x y").first, 0) << TH_ScreenDump();
    // Closes the message and leaves the list open with slot 2 still selected, which is where the
    // next step down starts from.
    Press(SDL_SCANCODE_ESCAPE);

    // F4 from a slot that holds a file replaces that file.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_F4);
    chooser.Answer(th_chooser::Chosen({"/games/new.wad"}));
    EXPECT_EQ(launch_settings.extra_wads[3], tui_string_t("/games/new.wad"));
    // A single file chosen over a filled slot replaces only that slot. The old taken.wad is not
    // pushed on to the next free one, slot 6.
    EXPECT_EQ(launch_settings.extra_wads[6], std::nullopt);

    // From slot 8 only one free slot follows: the rest is said not to fit.
    for (int i = 0; i < 5; ++i) {
        Press(SDL_SCANCODE_DOWN);
    }
    Press(SDL_SCANCODE_F4);
    chooser.Answer(th_chooser::Chosen({"/games/e.wad", "/games/f.wad", "/games/g.wad"}));
    EXPECT_EQ(launch_settings.extra_wads[8], tui_string_t("/games/e.wad"));
    EXPECT_EQ(launch_settings.extra_wads[9], tui_string_t("/games/last.wad"));
    EXPECT_GE(FindText("2 of the chosen files did not fit").first, 0) << TH_ScreenDump();
}

TEST_F(Multiplayer, SkillNamesAndGameTypesFollowTheGameAndClass) {
    struct Case {
        int mission;
        std::vector<std::string> games;
        int character_class;
        const char *skill; // the name of skill 2
        const char *game_type;
    };
    // The mission alone doesn't settle the names: chex.wad runs under Doom's mission with skills
    // of its own, and Hexen's change with the class. Strife differs in its game types, where the
    // default reads "Normal deathmatch".
    const Case cases[] = {
        {MISSION_DOOM, {"doom2.wad"}, 0, "Hurt me plenty.", "Co-operative"},
        {MISSION_DOOM, {"chex.wad"}, 0, "Gobs of goo", "Co-operative"},
        {MISSION_HERETIC, {"heretic.wad"}, 0, "Bringest them oneth", "Co-operative"},
        {MISSION_HEXEN, {"hexen.wad"}, 0, "Warrior", "Co-operative"},
        {MISSION_HEXEN, {"hexen.wad"}, 1, "Priest", "Co-operative"},
        {MISSION_HEXEN, {"hexen.wad"}, 2, "Sorceror", "Co-operative"},
        {MISSION_STRIFE, {"strife1.wad"}, 0, "Veteran", "Normal deathmatch"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.skill);
        UseLaunchGames(c.games);
        // Set before the window opens, as the first drawing of the skill row must already use the
        // class's names.
        launch_settings.character_class = c.character_class;
        Open(c.mission, MultiplayerStartWindow);
        EXPECT_TRUE(HasLine("Skill " + std::string(c.skill))) << TH_ScreenDump();
        EXPECT_TRUE(HasLine("Game type " + std::string(c.game_type)));
        // Checks both directions at once: the class row must be there for Hexen and must be
        // missing for the other games.
        EXPECT_EQ(FindText("Character class").first >= 0, c.mission == MISSION_HEXEN);
        TH_CloseAllWindows();
    }

    // Choosing another class renames the skills; the skill stays.
    UseLaunchGames({"hexen.wad"});
    // The class is Fighter again at this point, because the last case of the table set
    // character_class to 0. That is why the list can be opened by clicking "Fighter".
    Open(MISSION_HEXEN, MultiplayerStartWindow);
    ClickText("Fighter");
    ClickText("Mage");
    EXPECT_TRUE(HasLine("Skill Sorceror")) << TH_ScreenDump();
    // The skill is stored as an index from 0, so 2 is the third name of whichever list is shown:
    // "Warrior" for the Fighter and "Sorceror" for the Mage.
    EXPECT_EQ(launch_settings.skill, 2);
    EXPECT_EQ(launch_settings.character_class, 2);

    // Deathmatch 2.0 is Doom's alone.
    for (int mission : {MISSION_DOOM, MISSION_HERETIC}) {
        TH_CloseAllWindows();
        UseLaunchGames({mission == MISSION_DOOM ? "doom.wad" : "heretic.wad"});
        Open(mission, MultiplayerStartWindow);
        // Opens the list of game types, which is then the top window with its choices on the
        // screen.
        ClickText("Co-operative");
        EXPECT_EQ(FindText("Deathmatch 2.0").first >= 0, mission == MISSION_DOOM)
            << TH_ScreenDump();
    }
}

TEST_F(Multiplayer, LevelGridOffersTheGamesLevels) {
    struct Case {
        int mission;
        const char *game;
        std::vector<std::string> lines; // the grid's rows
    };
    // Rows run across the episodes, so a short episode leaves its column empty lower down:
    // Heretic's sixth has three maps, and from the fourth row on there are five entries.
    // Map-numbered games fill columns of ten, which puts MAP31 and MAP32 at the top of a fourth
    // column. Chex Quest has one column of five.
    const Case cases[] = {
        {MISSION_HERETIC,
         "heretic.wad",
         {"E1M1 E2M1 E3M1 E4M1 E5M1 E6M1", "E1M2 E2M2 E3M2 E4M2 E5M2 E6M2",
          "E1M3 E2M3 E3M3 E4M3 E5M3 E6M3", "E1M4 E2M4 E3M4 E4M4 E5M4", "E1M5 E2M5 E3M5 E4M5 E5M5",
          "E1M6 E2M6 E3M6 E4M6 E5M6", "E1M7 E2M7 E3M7 E4M7 E5M7", "E1M8 E2M8 E3M8 E4M8 E5M8",
          "E1M9 E2M9 E3M9 E4M9 E5M9"}},
        {MISSION_DOOM,
         "doom2.wad",
         {"MAP01 MAP11 MAP21 MAP31", "MAP02 MAP12 MAP22 MAP32", "MAP03 MAP13 MAP23",
          "MAP04 MAP14 MAP24", "MAP05 MAP15 MAP25", "MAP06 MAP16 MAP26", "MAP07 MAP17 MAP27",
          "MAP08 MAP18 MAP28", "MAP09 MAP19 MAP29", "MAP10 MAP20 MAP30"}},
        {MISSION_DOOM, "chex.wad", {"E1M1", "E1M2", "E1M3", "E1M4", "E1M5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.game);
        UseLaunchGames({c.game});
        Open(c.mission, LevelWarpWindow);
        // The warp button carries the current level as its text, which is the first level of the
        // game here, so that text is what opens the grid.
        ClickText(c.mission == MISSION_HERETIC || std::string(c.game) == "chex.wad" ? "E1M1"
                                                                                    : "MAP01");
        ASSERT_EQ(TopWindowTitle(), "Select level");
        std::vector<std::string> expected = {"Select level", "---"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.insert(expected.end(), {"---", "ESC=Close ENTER=Select"});
        EXPECT_EQ(TopWindowLines(), expected) << TH_ScreenDump();
        TH_CloseAllWindows();
    }

    // Heretic's grid has a column per episode: E6M1 stands in the sixth.
    UseLaunchGames({"heretic.wad"});
    Open(MISSION_HERETIC, LevelWarpWindow);
    ClickText("E1M1");
    // The expected rows above have a single space between labels and say nothing about alignment.
    // Measuring on the screen does: the step from the fifth column to the sixth must equal the
    // step from the first to the second.
    EXPECT_EQ(FindText("E6M1").first - FindText("E5M1").first,
              FindText("E2M1").first - FindText("E1M1").first);
}

// Follows the level through a full round: the grid opens on the current level, a click stores
// episode and map and closes the grid, the button shows the new level, and the grid opened again
// has that one selected.
TEST_F(Multiplayer, ChoosingALevelSetsTheWarpAndTheCurrentOneIsSelected) {
    UseLaunchGames({"heretic.wad"});
    Open(MISSION_HERETIC, LevelWarpWindow);
    ClickText("E1M1");
    EXPECT_STREQ(SelectedButtonLabel(), " E1M1 ");
    ClickText("E6M3");
    EXPECT_EQ(TopWindowTitle(), "Level Warp");
    EXPECT_EQ(launch_settings.warp_episode, 6);
    EXPECT_EQ(launch_settings.warp_map, 3);
    EXPECT_TRUE(HasLine("Level warp E6M3")) << TH_ScreenDump();

    // The warp button, still selected from the click, opens the grid again.
    Press(SDL_SCANCODE_RETURN);
    ASSERT_EQ(TopWindowTitle(), "Select level");
    EXPECT_STREQ(SelectedButtonLabel(), " E6M3 ");
}

TEST_F(Multiplayer, SwitchingBetweenEpisodeAndMapGamesStartsAtTheFirstLevel) {
    UseLaunchGames({"doom.wad", "doom2.wad"});
    Open(MISSION_DOOM, MultiplayerStartWindow);
    ClickText("E1M1");
    ClickText("E2M5");
    // Makes sure that a level other than the first was really set. Otherwise the checks for
    // episode 1 and map 1 below would pass without the switch doing anything.
    ASSERT_EQ(launch_settings.warp_episode, 2);

    ClickText("Doom");
    ClickText("Doom II");
    EXPECT_EQ(launch_settings.game_file, tui_string_t("doom2.wad"));
    // The type of warp changes together with the game: 1 goes with the MAPxx form. The chosen
    // episode 2, map 5 has no counterpart there, so both numbers return to 1.
    EXPECT_EQ(launch_settings.warp_type, 1);
    EXPECT_EQ(launch_settings.warp_episode, 1);
    EXPECT_EQ(launch_settings.warp_map, 1);
    EXPECT_TRUE(HasLine("Level warp MAP01")) << TH_ScreenDump();

    ClickText("MAP01");
    ClickText("MAP07");
    ClickText("Doom II");
    ClickText("Doom II"); // the same game again keeps the level
    EXPECT_TRUE(HasLine("Level warp MAP07")) << TH_ScreenDump();

    // Back to an episode game: E1M1 again.
    ClickText("Doom II");
    // "Doom" is also how "Doom II" begins. The click works because Doom stands before Doom II in
    // the list, the order in which the games were given to UseLaunchGames.
    ClickText("Doom");
    EXPECT_TRUE(HasLine("Level warp E1M1")) << TH_ScreenDump();
}

// A game with fewer episodes or maps than the one chosen before keeps the
// level within its own: the last episode at the same map, else the first.
TEST_F(Multiplayer, SwitchingGamesKeepsTheLevelWithinTheNewGame) {
    struct Case {
        int mission;
        std::vector<std::string> games; // the first chosen, then the second
        const char *first_title, *second_title;
        const char *chosen; // a level of the first game
        const char *kept;   // the warp button afterwards
    };
    // How the kept level comes about: the shareware games have one episode, so E3M7 becomes E1M7
    // and E6M3 becomes E1M3. Chex Quest ends at E1M5, so for E2M7 the same map in the last episode
    // doesn't exist either and E1M1 is taken. E1M4 and MAP17 exist in both games and stay as they
    // are.
    const Case cases[] = {
        {MISSION_DOOM, {"doom.wad", "doom1.wad"}, "Doom", "Doom Shareware", "E4M1", "E1M1"},
        {MISSION_DOOM, {"doom.wad", "doom1.wad"}, "Doom", "Doom Shareware", "E3M7", "E1M7"},
        {MISSION_DOOM, {"doom.wad", "chex.wad"}, "Doom", "Chex Quest", "E2M7", "E1M1"},
        {MISSION_DOOM, {"doom.wad", "chex.wad"}, "Doom", "Chex Quest", "E1M4", "E1M4"},
        {MISSION_HERETIC,
         {"heretic.wad", "heretic1.wad"},
         "Heretic",
         "Heretic Shareware",
         "E6M3",
         "E1M3"},
        {MISSION_DOOM,
         {"doom2.wad", "tnt.wad"},
         "Doom II",
         "Final Doom: TNT: Evilution",
         "MAP17",
         "MAP17"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " from " + c.games[0] + " to " + c.games[1]);
        UseLaunchGames(c.games);
        Open(c.mission, LevelWarpWindow);
        // doom2.wad belongs to the same mission as doom.wad, whose levels go by episode, so the
        // mission can't tell which text the button shows and the file name has to be tested as
        // well.
        ClickText(MissionUsesEpisodes(c.mission) && c.games[0] != "doom2.wad" ? "E1M1" : "MAP01");
        ClickText(c.chosen);
        // The switch is only worth checking from the intended level; if choosing it failed, the
        // case ends the test here.
        ASSERT_TRUE(HasLine(std::string("Level warp ") + c.chosen)) << TH_ScreenDump();
        ClickText(c.first_title);
        ClickText(c.second_title);
        EXPECT_TRUE(HasLine(std::string("Level warp ") + c.kept)) << TH_ScreenDump();
        TH_CloseAllWindows();
    }
}

// ---------------------------------------------------------------- launching

constexpr int kStillRunning = 10;
// These values differ from each other, from 0, which stands for a launch or a normal exit, and
// from 2, which the child returns when the text screen can't be started. One status therefore
// tells how the child ended.
constexpr int kAddressAsked = 20;
constexpr int kLineRefused = 30;

// One run of the setup program and what it should lead to. The choices are a function because they
// have to be made in the child, after the window is open; it may be null when the defaults are
// wanted.
struct LaunchCase {
    const char *name;
    const char *game;               // -game value
    std::vector<std::string> iwads; // installed
    const char *window;             // main-menu button, or "F2"
    std::function<void()> choose;   // in the open window
    std::vector<std::string> lines; // the game's parameters before the setup's own; empty: none
    const char *named = "";         // a refusal: the text its box must show
};

// The recording engine for every game, a private home, temporary folder
// and configuration files.
class MultiplayerLaunch : public testing::Test, protected setup_test::EngineWorld {
  protected:
    // A whole start-up in a child, the window opened from the main menu, the
    // choices made and F10 pressed. The child's status: 0 from the launch,
    // kAddressAsked when the address message is up, kLineRefused when the
    // "Cannot start the game" box names c.named, else kStillRunning.
    int Run(const LaunchCase &c) {
        // Lives until the child has finished, so the same IWADs are there for the whole of the
        // start-up.
        setup_test::InstalledIwads installed(c.iwads);
        // Everything the choices do to launch_settings happens in the child, so one case can't
        // influence the next. The parent sees only the status and the files left behind: the
        // recorded response and the configuration files.
        return RunInChild([&] {
            ScopedArgs scoped(SetupArgs(c.game));
            ResetLaunchSettings();
            if (!TH_Start()) {
                return 2;
            }
            SetMainMenuOpener(OpenMainMenu);
            SelectGame(StartSetupForGame);
            // The setup's own files (the servers joined) in the private home:
            // on Windows they would go beside the test program.
            config_dir = home.path() + qv_test::kDirSeparator;
            // Comes after the change of config_dir and before any window opens, so the case begins
            // with no servers remembered.
            ResetSavedServers();
            Settle();
            if (std::string(c.window) == "F2") {
                Press(SDL_SCANCODE_F2);
            } else {
                ClickText(c.window);
            }
            if (c.choose) {
                c.choose();
            }
            // A launch that goes through does not come back from here; its status is 0. The checks
            // below are reached only when the setup is still running, and no path of this function
            // returns 0 itself.
            Press(SDL_SCANCODE_F10);
            if (FindText("Please enter a server address").first >= 0 &&
                FindText("to connect to.").first >= 0) {
                return kAddressAsked;
            }
            // The title, the general wording and the case's own text must all be there. A refusal
            // for another reason than the expected one thus falls through to kStillRunning and
            // fails the test.
            if (TopWindowTitle() == "Cannot start the game" &&
                FindText("cannot be given to the game").first >= 0 &&
                FindText(c.named).first >= 0) {
                return kLineRefused;
            }
            return kStillRunning;
        });
    }

    // Used twice: as the child's command line and, without the program name, for the end of the
    // expected response file. Both sides therefore always agree on the paths.
    std::vector<std::string> SetupArgs(const char *game) const {
        return {"quillvane-setup", "-game", game, "-config", main_path, "-extraconfig", extra_path};
    }

    // The response file the engine got: the lines, then the setup's own
    // arguments as the file carries them.
    std::string ExpectedResponse(const LaunchCase &c) const {
        std::string text;
        for (const std::string &line : c.lines) {
            text += line + "\n";
        }
        const std::vector<std::string> args = SetupArgs(c.game);
        // Starts at 1 to leave out the program name. The configuration paths contain a space, so
        // the arguments go through ResponseFileArgument to be written as the file needs them.
        // Should one not be expressible, the marker text makes the comparison fail visibly.
        for (size_t i = 1; i < args.size(); ++i) {
            text += ResponseFileArgument(args[i]).value_or("<cannot carry>") + "\n";
        }
        return qv_test::WithLineEnds(text);
    }

    // The order of these members matters: they are initialised as declared, home refers into
    // private_home, and the two paths are built from home.
    setup_test::PrivateHome private_home;
    const TempDir &home = private_home.dir;
    // The folder name has a space on purpose, so each launch also shows that such a path survives
    // the way into the response file.
    const std::string main_path = home / "my config/main.cfg";
    const std::string extra_path = home / "my config/extra.cfg";

    void SetUp() override { std::filesystem::create_directories(home / "my config"); }
};

// The first argument is the value the list shows at the moment, such as "Co-operative", not the
// caption of its row.
void Choose(const char *list_label, const char *choice) {
    ClickText(list_label);
    ClickText(choice);
}

TEST_F(MultiplayerLaunch, WritesTheGamesParametersInOrder) {
    // The order for a server: extra parameters, -iwad, -skill, the monster options or the class,
    // -warp, -server and -port, then game type and timer or -privateserver, and -merge with the
    // WADs last. The skill is written one higher than its stored index, so the default 2 becomes
    // "-skill 3". A join puts -connect and the class first and sends neither skill nor level.
    const LaunchCase cases[] = {
        {"Doom without an IWAD, as a server with the defaults",
         "doom",
         {},
         "Start a Network Game",
         nullptr,
         {"-iwad doom.wad", "-skill 3", "-warp 1 1", "-server", "-port 2342"}},
        {"deathmatch 2.0",
         "doom",
         {},
         "Start a Network Game",
         [] { Choose("Co-operative", "Deathmatch 2.0"); },
         {"-iwad doom.wad", "-skill 3", "-warp 1 1", "-server", "-port 2342", "-altdeath"}},
        {"deathmatch, a time limit and the options",
         "doom",
         {"doom2.wad"},
         "Start a Network Game",
         [] {
             // The game type goes through the list, while the other values are written directly,
             // as their widgets aren't the subject here. A time limit of 0 produces no -timer in
             // the other cases; 20 adds "-timer 20".
             Choose("Co-operative", "Deathmatch");
             launch_settings.time_limit = 20;
             launch_settings.fast_monsters = 1;
             launch_settings.respawn_monsters = 1;
             launch_settings.udp_port = 2400;
         },
         {"-iwad doom2.wad", "-skill 3", "-fast", "-respawn", "-warp 1", "-server", "-port 2400",
          "-deathmatch", "-timer 20"}},
        {"Strife, items respawn",
         "strife",
         {"strife1.wad"},
         "Start a Network Game",
         [] { Choose("Normal deathmatch", "Items respawn"); },
         {"-iwad strife1.wad", "-skill 3", "-warp 1", "-server", "-port 2342", "-altdeath"}},
        {"Strife, normal deathmatch",
         "strife",
         {"strife1.wad"},
         "Start a Network Game",
         nullptr,
         {"-iwad strife1.wad", "-skill 3", "-warp 1", "-server", "-port 2342"}},
        {"the inverted boxes unticked",
         "doom",
         {},
         "Start a Network Game",
         [] {
             // Both boxes start ticked and stand for the absence of a parameter. Unticking them is
             // what adds -nomonsters and -privateserver.
             ClickText("Monsters enabled");
             ClickText("Register with master server");
         },
         {"-iwad doom.wad", "-skill 3", "-nomonsters", "-warp 1 1", "-server", "-port 2342",
          "-privateserver"}},
        {"extra parameters and two WADs in slots 3 and 7",
         "doom",
         {},
         "Start a Network Game",
         [] {
             // The filled entries are indexes 1 and 4 of the parameters and 2 and 6 of the WADs.
             // The gaps leave no empty lines, the order of the entries is kept, and a single
             // -merge stands before all the paths. Paths are quoted, while parameters are passed
             // as typed.
             launch_settings.extra_parameters[1] = std::string("-nomusic");
             launch_settings.extra_parameters[4] = std::string("-file my.wad");
             launch_settings.extra_wads[2] = std::string("/games/My WADs/first.wad");
             launch_settings.extra_wads[6] = std::string("/games/second.deh");
         },
         {"-nomusic", "-file my.wad", "-iwad doom.wad", "-skill 3", "-warp 1 1", "-server",
          "-port 2342", "-merge", "\"/games/My WADs/first.wad\"", "\"/games/second.deh\""}},
        {"Hexen's class",
         "hexen",
         {"hexen.wad"},
         "Start a Network Game",
         [] { Choose("Fighter", "Cleric"); },
         {"-iwad hexen.wad", "-skill 3", "-class 1", "-warp 1", "-server", "-port 2342"}},
        {"a level warp in an episode game: episode first, then map",
         "doom",
         {"doom.wad"},
         "Start a Network Game",
         [] {
             ClickText("E1M1");
             ClickText("E2M5");
         },
         {"-iwad doom.wad", "-skill 3", "-warp 2 5", "-server", "-port 2342"}},
        {"a level warp in a map-numbered game",
         "doom",
         {"doom2.wad"},
         "F2",
         [] {
             // The warp window starts a game for one player, so no -server or -port follows. A
             // map-numbered game gets one number, "-warp 7", where an episode game gets two.
             ClickText("MAP01");
             ClickText("MAP07");
             Choose("Hurt me plenty.", "Ultra-Violence.");
         },
         {"-iwad doom2.wad", "-skill 4", "-warp 7"}},
        {"a join",
         "hexen",
         {"hexen.wad"},
         "Join a Network Game",
         [] {
             // The address box is selected when the window opens.
             Press(SDL_SCANCODE_RETURN);
             // Typed between two presses of Enter: the first starts the edit in the box, the
             // second stores the text.
             TH_TypeText("10.0.0.5:2400");
             Press(SDL_SCANCODE_RETURN);
             Choose("Fighter", "Mage");
             launch_settings.extra_parameters[0] = std::string("-nosound");
             launch_settings.extra_wads[9] = std::string("/games/last.wad");
         },
         {"-connect 10.0.0.5:2400", "-class 2", "-nosound", "-iwad hexen.wad", "-merge",
          "\"/games/last.wad\""}},
    };
    for (const LaunchCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one recording folder and one home. Without removing the files, a case
        // that launched nothing could pass on what the one before it left.
        std::filesystem::remove(record / "response");
        std::filesystem::remove(main_path);
        EXPECT_EQ(Run(c), 0);
        EXPECT_EQ(Recorded("response"), ExpectedResponse(c));
        // The settings were saved before the game started.
        EXPECT_TRUE(std::filesystem::exists(main_path));
        EXPECT_TRUE(std::filesystem::exists(extra_path));
    }
}

TEST_F(MultiplayerLaunch, JoiningWithoutAnAddressAsksForOneAndLaunchesNothing) {
    // The two cases differ in what the settings hold: here the address was never touched, in the
    // next one the box was opened and closed again without any text. Both must count as no
    // address.
    const LaunchCase no_address = {"no address", "doom", {}, "Join a Network Game", nullptr, {}};
    const LaunchCase empty_address = {"empty address",
                                      "doom",
                                      {},
                                      "Join a Network Game",
                                      [] {
                                          Press(SDL_SCANCODE_RETURN);
                                          Press(SDL_SCANCODE_RETURN);
                                      },
                                      {}};
    for (const LaunchCase &c : {no_address, empty_address}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c), kAddressAsked);
        EXPECT_FALSE(std::filesystem::exists(record / "response"));
        // The settings are saved on the way to a launch, so a missing main.cfg shows that the
        // attempt stopped before that point.
        EXPECT_FALSE(std::filesystem::exists(main_path));
    }
}

// Typed into the first extra parameter box, through the window.
void TypeExtraParameter(const char *text) {
    ClickText("Add extra parameters...");
    Press(SDL_SCANCODE_RETURN); // the first box is selected
    TH_TypeText(text);
    Press(SDL_SCANCODE_RETURN);
    // Closes the list of parameters, so that the F10 which Run presses next goes to the window
    // that launches.
    Press(SDL_SCANCODE_ESCAPE);
}

// Covers the sources of such a line (WADs, extra parameters and the server address) from the
// start, warp and join windows. Each case names a piece of text the message must show, either the
// offending value or the reason.
TEST_F(MultiplayerLaunch, ALineTheResponseFileCannotCarryIsNamedAndNothingStarts) {
    // The response file has no escapes: such a line would be cut short, or
    // stop the game on its unclosed quote after the setup has gone.
    const char *const lone_quote = "-file \"/tmp/my dir/my wad.wad";
    // Makes the choices for a join with the given address. The inner function keeps its own copy
    // of the pointer, so it remains usable in the table after join_at has returned.
    const auto join_at = [](const char *address) {
        return [address] {
            Press(SDL_SCANCODE_RETURN);
            TH_TypeText(address);
            Press(SDL_SCANCODE_RETURN);
        };
    };
    const LaunchCase cases[] = {
        {"a WAD with a double quote, start",
         "doom",
         {},
         "Start a Network Game",
         [] {
             // A good file stands in the first slot to show that the message picks out the bad one
             // in slot 4 and not simply the first WAD.
             launch_settings.extra_wads[0] = std::string("/games/fine.wad");
             launch_settings.extra_wads[4] = std::string("/games/my \"best\".wad");
         },
         {},
         "/games/my \"best\".wad"},
        {"a WAD with a line break, join",
         "doom",
         {},
         "Join a Network Game",
         [] {
             // A valid address, so that the WAD is the only thing to object to. Its line break
             // appears as a space in the message, unlike the question mark in the Add WADs box.
             launch_settings.connect_address = std::string("10.0.0.5");
             launch_settings.extra_wads[1] = std::string("/games/two\nlines.wad");
         },
         {},
         "/games/two lines.wad"},
        {"an extra parameter with a lone quote, start",
         "doom",
         {},
         "Start a Network Game",
         [lone_quote] { TypeExtraParameter(lone_quote); },
         {},
         "never closes"},
        {"an extra parameter with a lone quote, level warp",
         "heretic",
         {"heretic.wad"},
         "F2",
         [lone_quote] { TypeExtraParameter(lone_quote); },
         {},
         "The extra parameter"},
        {"an extra parameter with a lone quote, join",
         "doom",
         {},
         "Join a Network Game",
         [&] {
             // The address comes first, because without one the launch would stop at the question
             // for it and never reach the extra parameter.
             join_at("10.0.0.5")();
             TypeExtraParameter(lone_quote);
         },
         {},
         lone_quote},
        {"an address with a lone quote",
         "doom",
         {},
         "Join a Network Game",
         join_at("\"10.0.0.5"),
         {},
         "The server address"},
        {"an address with a quote and a space",
         "doom",
         {},
         "Join a Network Game",
         join_at("10.0.0.5 \"x"),
         {},
         "10.0.0.5 \"x"},
        {"a port beyond 65535",
         "doom",
         {},
         "Join a Network Game",
         join_at("localhost:99999"),
         {},
         "it is not a server address"},
        {"no host, only colons", "doom", {}, "Join a Network Game", join_at(":::"), {}, ":::"},
    };
    for (const LaunchCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c), kLineRefused);
        // Nothing needs clearing between these cases: none of them may write either file, so one
        // that did would show up here and in each case after it.
        EXPECT_FALSE(std::filesystem::exists(record / "response"));
        EXPECT_FALSE(std::filesystem::exists(main_path));
    }
}

TEST_F(MultiplayerLaunch, TheAddressIsPassedWithoutTheWhiteSpaceAroundIt) {
    const LaunchCase padded = {
        "padded",
        "doom",
        {},
        "Join a Network Game",
        [] { launch_settings.connect_address = std::string(" \t10.0.0.5:2400  "); },
        {"-connect 10.0.0.5:2400", "-iwad doom.wad"}};
    EXPECT_EQ(Run(padded), 0);
    EXPECT_EQ(Recorded("response"), ExpectedResponse(padded));
    // The server joined is the first of the recent ones the browser lists.
    std::vector<std::string> kept;
    // Looks through the whole private home instead of a fixed folder, and collects every match, so
    // that a second copy in another place would be noticed as well.
    for (const auto &entry :
         std::filesystem::recursive_directory_iterator(qv_test::FromUtf8(home.path()))) {
        if (entry.path().filename() == SAVED_SERVERS_FILENAME) {
            kept.push_back(setup_test::ReadFile(qv_test::Utf8Path(entry.path())).value_or(""));
        }
    }
    ASSERT_EQ(kept.size(), 1u);
    const std::string end = PLAT_LINE_END;
    // With a line end on both sides the entry has to be a complete line, which also proves that
    // the spaces and the tab were not stored with the address.
    EXPECT_THAT(kept[0], testing::HasSubstr(end + "recent 10.0.0.5:2400" + end));

    const LaunchCase blank = {"only white space",
                              "doom",
                              {},
                              "Join a Network Game",
                              [] { launch_settings.connect_address = std::string("   "); },
                              {}};
    // The padded join above did launch and left its response. It has to go, or the check that
    // nothing was recorded would find that one.
    std::filesystem::remove(record / "response");
    EXPECT_EQ(Run(blank), kAddressAsked);
    EXPECT_FALSE(std::filesystem::exists(record / "response"));
}

// Clicks the number box on the row of `label` (found by its value), types
// the text afresh and Enter.
void TypeIntoNumberBox(const std::string &value, const std::string &text) {
    // The box is recognised by the value it shows, so that value must not appear earlier in the
    // window.
    ClickText(value);
    TH_TypeText(text.c_str());
    Press(SDL_SCANCODE_RETURN);
}

TEST_F(MultiplayerLaunch, TheUdpPortBoxKeepsToThePortsTheGameCanOpen) {
    struct Case {
        const char *typed;
        const char *port_line;
        bool refused;
    };
    // The range is 1 to 65535, tried at both ends and just outside them. A refused entry, the
    // empty one included, leaves the old 2342 in place, so each case still launches and the -port
    // line tells which value counted.
    const Case cases[] = {
        {"70000", "-port 2342", true}, {"65536", "-port 2342", true},
        {"0", "-port 2342", true},     {"-5", "-port 2342", true},
        {"", "-port 2342", true},      {"65535", "-port 65535", false},
        {"1", "-port 1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const LaunchCase launch = {
            "the port",
            "doom",
            {},
            "Start a Network Game",
            [&c] {
                TypeIntoNumberBox("2342", c.typed);
                // Only a refusal brings up this message, and it must be closed before F10 can
                // reach the start window. If it came up for a valid port, the old port would
                // remain and the expected line would not match.
                if (FindText("is not a UDP port").first >= 0) {
                    Press(SDL_SCANCODE_ESCAPE);
                } else if (c.refused) {
                    launch_settings.udp_port = 9; // no box: spoil the launch so the case fails
                }
            },
            {"-iwad doom.wad", "-skill 3", "-warp 1 1", "-server", c.port_line}};
        std::filesystem::remove(record / "response");
        EXPECT_EQ(Run(launch), 0);
        EXPECT_EQ(Recorded("response"), ExpectedResponse(launch));
    }
}

// ---------------------------------------------------------------- player name and chat macros

// Types into the text box that follows the label on its row.
void EditBoxAfter(const std::string &label, const char *text) {
    auto [x, y] = FindText(label);
    ASSERT_GE(x, 0) << label << "\n" << TH_ScreenDump();
    // The box begins one column after the label. The label's length in bytes serves as its width
    // on the screen, which holds for the plain ASCII labels used here.
    TH_Click(SDL_BUTTON_LEFT, x + static_cast<int>(label.size()) + 1, y);
    Settle();
    // Forty presses are enough for the names and macros edited here; a longer old text would leave
    // its beginning in front of the new one.
    for (int i = 0; i < 40; ++i) {
        TH_KeyPress(SDL_SCANCODE_BACKSPACE); // the edit starts from the old text
    }
    TH_TypeText(text);
    Press(SDL_SCANCODE_RETURN);
}

TEST_F(Multiplayer, ChatMacroRowsAreNumberedAsTheKeysAndTheNameIsEdited) {
    Open(MISSION_DOOM, MultiplayerConfigWindow);
    EXPECT_EQ(TUI_GetHelpAddress(TUI_GetTopWindow()),
              std::string(TUI_GetHelpBaseURL()) + "setup-multi-config");
    auto [x, y] = FindText("#10 ");
    ASSERT_GE(x, 0) << TH_ScreenDump();
    EXPECT_TRUE(TH_ColorsAt(x, y, 3, TUI_COLOR_BRIGHT_CYAN, -1));

    // This test edits the configuration variables of the test process itself, so the name and both
    // macros are put back when it ends.
    setup_test::ScopedRestore<config_string_t> name(player_name);
    setup_test::ScopedRestore<config_string_t> first(chat_macros[1]);
    setup_test::ScopedRestore<config_string_t> zero(chat_macros[0]);
    // Macro 0 is shown as #10, after #9, the way the 0 key follows the 9 key. "#1 " carries a
    // space so that it can't match "#10"; this also makes both labels three characters long, so
    // the click lands in the same column.
    EditBoxAfter("#10", "Ten");
    EditBoxAfter("#1 ", "One");
    EditBoxAfter("Player name:  ", "Frad");
    EXPECT_EQ(chat_macros[0], config_string_t("Ten"));
    EXPECT_EQ(chat_macros[1], config_string_t("One"));
    EXPECT_EQ(player_name, config_string_t("Frad"));
}

// Takes the values all the way to the files: they are typed into the window, the setup is left in
// the normal way, and the saved text is read in the parent.
TEST_F(MultiplayerLaunch, ThePlayerNameAndChatMacrosAreSaved) {
    setup_test::InstalledIwads installed({});
    const int status = RunInChild([&] {
        ScopedArgs scoped(SetupArgs("doom"));
        if (!TH_Start()) {
            return 2;
        }
        SetMainMenuOpener(OpenMainMenu);
        SelectGame(StartSetupForGame);
        Settle();
        ClickText("Multiplayer Configuration");
        EditBoxAfter("Player name:  ", "Grumpy Frad");
        EditBoxAfter("#10", "Ten!");
        // The first Escape closes the configuration window, the second asks at the main menu
        // whether to quit, and Enter accepts the selected Yes. Leaving this way ends the child
        // with 0, so the return below is reached only if the setup did not quit.
        Press(SDL_SCANCODE_ESCAPE);
        Press(SDL_SCANCODE_ESCAPE);
        Press(SDL_SCANCODE_RETURN); // "  Yes  "
        return kStillRunning;
    });
    EXPECT_EQ(status, 0);
    // A file that was not written reads as empty text, so the searches below fail with a message
    // instead of the test stopping on a missing value.
    const std::string saved = ReadFile(main_path).value_or("");
    const std::string extra = ReadFile(extra_path).value_or("");
    // The player name belongs to the extra configuration file and the macros to the main one. The
    // search includes the padding, the quotes and the line end, so a value with anything left over
    // from the old text would not match.
    EXPECT_NE(extra.find(qv_test::WithLineEnds("player_name                   \"Grumpy Frad\"\n")),
              std::string::npos)
        << extra;
    EXPECT_NE(saved.find(qv_test::WithLineEnds("chatmacro0                    \"Ten!\"\n")),
              std::string::npos)
        << saved;
    // The others keep their defaults.
    EXPECT_NE(saved.find(qv_test::WithLineEnds(
                  "chatmacro1                    \"I'm ready to kick butt!\"\n")),
              std::string::npos);
}

} // namespace
