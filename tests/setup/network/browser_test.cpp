// The server browser against real UDP peers started by the test: a master
// server and game servers on 127.0.0.1, and, for the LAN search, servers in
// network namespaces the test made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "config/m_config.h"
#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "harness/tui_harness.h"
#include "net/net_namespace_support.h"
#include "net/net_sdl.h"
#include "net/net_search.h"
#include "net/net_test_support.h"
#include "platform/platform_paths.h"
#include "setup/core/mode.h"
#include "setup/network/browser.h"
#include "setup/network/launch.h"
#include "setup/network/multiplayer.h"
#include "setup/network/saved_servers.h"
#include "setup/network/server_list_text.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_platform.h"

namespace {

using qvtest::Bytes;
using qvtest::ServerInfoFields;
using qvtest::TestServer;
using setup_test::ScopedArgs;
using setup_test::ScopedEnv;
using setup_ui_test::ClickText;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::Settle;
using setup_ui_test::TopWindowLines;
using setup_ui_test::TopWindowTitle;
using testing::MatchesRegex;

constexpr auto kDeadline = std::chrono::seconds(10);

TEST(BrowserDescription, CleansAndCutsAtACharacterBoundary) {
    const std::string forty_five(45, 'x');
    struct Case {
        std::string description;
        std::string text;
    };
    const Case cases[] = {
        {"Deathmatch all night", "Deathmatch all night"},
        {std::string(60, 'd'), std::string(46, 'd')},
        // Control characters, DEL and C1 controls, and broken UTF-8 show as "?".
        {"a\x1b[2Jb\x07\nc\x7f", "a?[2Jb??c?"},
        {"x\xc2\x9by \xff z", "x?y ? z"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        // A character past the width is left out whole, never halved.
        {forty_five + "a\xc3\xa9", forty_five + "a"},
        {forty_five + "\xc3\xa9z", forty_five + "\xc3\xa9"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BrowserDescriptionText(c.description.c_str(), 46), c.text)
            << testing::PrintToString(c.description);
    }
}

ServerInfoFields Server(const char *description, std::uint8_t players = 0,
                        std::uint8_t mission = MISSION_DOOM2, std::uint8_t mode = MODE_COMMERCIAL) {
    ServerInfoFields fields;
    fields.description = description;
    fields.player_count = players;
    fields.player_limit = 4;
    fields.game_mission = mission;
    fields.game_mode = mode;
    return fields;
}

// A server that answers each query after a delay, with whatever the
// fields hold at the time (so a test can change them between searches), or
// not at all while silenced.
class PacedServer {
  public:
    PacedServer(ServerInfoFields fields, int delay_ms)
        : fields_(std::move(fields)), delay_ms_(delay_ms), server_([this](const Bytes &request) {
              if (request != qvtest::TypeOnly(NET_PACKET_TYPE_QUERY) || silent_) {
                  return std::vector<Bytes>{};
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
              const std::lock_guard<std::mutex> hold(mutex_);
              return std::vector<Bytes>{qvtest::ServerInfoDatagram(fields_)};
          }) {}
    std::string Address() const { return server_.Address(); }
    std::size_t RequestCount() const { return server_.RequestCount(); }
    void Change(const ServerInfoFields &fields) {
        const std::lock_guard<std::mutex> hold(mutex_);
        fields_ = fields;
    }
    void Silence() { silent_ = true; }

  private:
    std::mutex mutex_;
    ServerInfoFields fields_;
    int delay_ms_;
    std::atomic<bool> silent_{false};
    TestServer server_;
};

// One server line of the list, split at its columns.
struct Row {
    std::string marks; // "*" favourite, "!" IWAD missing
    std::string ping, address, players, game, description;
};

std::string Trim(const std::string &text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

Row SplitRow(std::string line) {
    line.resize(std::max<size_t>(line.size(), 50), ' ');
    return Row{Trim(line.substr(0, 2)),  Trim(line.substr(2, 6)),   Trim(line.substr(9, 21)),
               Trim(line.substr(31, 7)), Trim(line.substr(39, 10)), Trim(line.substr(50))};
}

bool IsHeading(const std::string &line) {
    return line.rfind("\xe2\x94\x80", 0) == 0;
}

// The server lines of the open browser, in order.
std::vector<Row> ServerRows() {
    std::vector<Row> rows;
    for (const std::string &line : BrowserListTexts()) {
        if (!IsHeading(line)) {
            rows.push_back(SplitRow(line));
        }
    }
    return rows;
}

std::vector<std::string> Descriptions() {
    std::vector<std::string> out;
    for (const Row &row : ServerRows()) {
        out.push_back(row.description);
    }
    return out;
}

// The section headings, as their names.
std::vector<std::string> Headings() {
    std::vector<std::string> out;
    for (const std::string &line : BrowserListTexts()) {
        if (IsHeading(line)) {
            std::string name = line.substr(std::string("\xe2\x94\x80\xe2\x94\x80 ").size());
            out.push_back(name.substr(0, name.find(" \xe2\x94\x80")));
        }
    }
    return out;
}

// The join window open over the main menu's place, with Doom's and Doom II's
// IWADs listed, a private folder for the setup's files, and the game servers
// below behind a master server.
class Browser : public TuiHarnessTest {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        qvtest::UseTestEnvironment();
        myargv = {"quillvane-setup", "-nogui"};
        current_mission = MISSION_DOOM;
        config_dir = files_.path() + "/";
        ResetSavedServers();
        ResetBrowserChoices();
        setup_test::UseLaunchGames({"doom.wad", "doom2.wad"});
        MultiplayerJoinWindow(nullptr, nullptr);
        Settle();
    }
    void TearDown() override {
        TuiHarnessTest::TearDown();
        ResetLaunchSettings();
        ResetSavedServers();
    }

  public:
    // Starts the servers and a master listing them in this order.
    void StartServers(const std::vector<ServerInfoFields> &servers,
                      const std::vector<int> &delays_ms = {}) {
        std::vector<std::string> addresses;
        for (size_t i = 0; i < servers.size(); ++i) {
            servers_.push_back(
                std::make_unique<PacedServer>(servers[i], i < delays_ms.size() ? delays_ms[i] : 0));
            addresses.push_back(servers_.back()->Address());
        }
        StartMaster(addresses);
    }
    void StartMaster(const std::vector<std::string> &addresses) {
        {
            const std::lock_guard<std::mutex> hold(listing_mutex_);
            listing_ = addresses;
        }
        if (master_ == nullptr) {
            master_ = std::make_unique<TestServer>([this](const Bytes &request) {
                if (request != qvtest::TypeOnly(NET_MASTER_PACKET_TYPE_LIST_REQUEST)) {
                    return std::vector<Bytes>{};
                }
                const std::lock_guard<std::mutex> hold(listing_mutex_);
                return std::vector<Bytes>{qvtest::MasterListDatagram(listing_)};
            });
        }
        master_env_.reset(); // restores the variable before the next one saves it
        master_env_ = std::make_unique<ScopedEnv>(NET_MASTER_SERVER_VARIABLE, master_->Address());
    }

  protected:
    // Runs the loop until the condition holds (bounded), then a little more
    // for the view to catch up.
    template <typename Condition> bool RunUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const bool held = condition();
        for (int i = 0; i < 5; ++i) {
            Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        }
        return held;
    }
    // Runs the loop until the search has ended.
    bool RunToEnd() {
        return RunUntil([] {
            const std::string status = BrowserStatusLine();
            return status.find(" answered") != std::string::npos ||
                   status.rfind("Master server", 0) == 0;
        });
    }
    // "Find server on Internet...", then the loop until the search ends.
    void Search() {
        ClickText("Find server on Internet...");
        ASSERT_EQ(TopWindowTitle(), "Find Internet server");
        ASSERT_TRUE(RunToEnd()) << TH_ScreenDump();
    }

    std::vector<std::unique_ptr<PacedServer>> servers_;
    std::unique_ptr<TestServer> master_;
    std::unique_ptr<ScopedEnv> master_env_;
    qv_test::TempDir files_{"qv-browser"};

  private:
    std::mutex listing_mutex_;
    std::vector<std::string> listing_;
    setup_test::ScopedRestore<int> mission_{current_mission};
    setup_test::ScopedRestore<std::string> config_dir_{config_dir};
    ScopedArgs args_{{}};
};

// The servers of the listing test, in the master's order.
std::vector<ServerInfoFields> MixedServers() {
    ServerInfoFields unknown = Server("Some other game");
    unknown.protocols = std::vector<std::string>{"SOMETHING_ELSE_7"};
    ServerInfoFields running = Server("Game on", 2);
    running.game_running = 1;
    ServerInfoFields heretic = Server("Heretic here", 2, MISSION_HERETIC, MODE_RETAIL);
    return {
        Server("Empty server"),
        Server("Three of four", 3),
        unknown,
        running,
        Server("\x1b]0;owned\x07"
               "Bell\nand\rreturn\x7f"),
        Server("A description much longer than the column could ever hold", 1),
        heretic,
    };
}

TEST_F(Browser, ListsEachCompatibleServerUnderAHeader) {
    StartServers(MixedServers());
    Search();
    EXPECT_EQ(BrowserHeaderText(),
              "   Ping\xe2\x96\xb2 Address               Players Game       Description");
    const std::vector<Row> rows = ServerRows();
    ASSERT_EQ(rows.size(), 6u) << TH_ScreenDump();
    // By ping, ties by address; the server whose IWAD is missing last.
    std::vector<std::string> addresses;
    for (size_t i : {0, 1, 3, 4, 5}) {
        addresses.push_back(servers_[i]->Address());
    }
    std::sort(addresses.begin(), addresses.end());
    struct Expected {
        size_t server;
        const char *players;
        const char *game;
        const char *description;
        const char *marks;
    };
    const Expected expected[] = {
        {0, "0/4", "Doom II", "Empty server", ""},
        {1, "3/4", "Doom II", "Three of four", ""},
        {3, "2/4", "Doom II", "Game on", ""},
        // The wire reader drops the control bytes but keeps line breaks,
        // which show as "?".
        {4, "0/4", "Doom II", "]0;ownedBell?andreturn", ""},
        {5, "1/4", "Doom II", "A description much longer", ""},
        {6, "2/4", "Heretic", "Heretic here", "!"},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.description);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row &r) {
            return r.address == servers_[e.server]->Address();
        });
        ASSERT_NE(row, rows.end());
        EXPECT_THAT(row->ping, MatchesRegex(std::string(qv_test::kDigitRe) + "+ms"));
        EXPECT_EQ(row->players, e.players);
        EXPECT_EQ(row->game, e.game);
        EXPECT_EQ(row->description, e.description);
        EXPECT_EQ(row->marks, e.marks);
    }
    EXPECT_EQ(rows.back().address, servers_[6]->Address());
    // The server of another protocol is counted, and said to be left out.
    EXPECT_EQ(BrowserStatusLine(), "7 servers, 6 answered; 1 left out (unknown protocol)");
    EXPECT_GE(FindText("7 servers, 6 answered; 1 left out (unknown protocol)").first, 0)
        << TH_ScreenDump();
    EXPECT_GE(FindText("F3=Sort: ping").first, 0) << TH_ScreenDump();
    EXPECT_GE(FindText("F5=Refresh").first, 0);

    // The details of the selected server, and of the one whose IWAD is missing.
    Press(SDL_SCANCODE_END);
    std::vector<std::string> details = BrowserDetailsLines();
    ASSERT_GE(details.size(), 2u);
    // The facts take one line or two, as the ping's digits make them.
    for (size_t i = 2; i < details.size(); ++i) {
        details[1] += " " + details[i];
    }
    details.resize(2);
    EXPECT_EQ(details, (std::vector<std::string>{
                           "Heretic here", "Heretic (retail), version 3.1.0, 2/4 players, " +
                                               rows.back().ping + "; heretic.wad not installed"}));
}

TEST_F(Browser, TheDetailsNameTheServersGameAndWrapInTheWindow) {
    // A Heretic server reporting a mode no Heretic IWAD has, and a version
    // long enough that its facts take two lines.
    ServerInfoFields heretic = Server("Heretic as commercial", 2, MISSION_HERETIC, MODE_COMMERCIAL);
    heretic.version = "3.1.0-nightly-with-a-rather-long-build-name";
    StartServers({heretic});
    Search();
    const std::vector<Row> rows = ServerRows();
    ASSERT_EQ(rows.size(), 1u) << TH_ScreenDump();
    EXPECT_EQ(rows[0].game, "Heretic");
    const std::vector<std::string> lines = BrowserDetailsLines();
    ASSERT_EQ(lines.size(), 3u) << TH_ScreenDump();
    EXPECT_EQ(lines[0], "Heretic as commercial");
    EXPECT_EQ(lines[1] + " " + lines[2], "Heretic (commercial), version " + heretic.version +
                                             ", 2/4 players, " + rows[0].ping +
                                             "; no installed IWAD matches this game");
    for (const std::string &line : lines) {
        EXPECT_LE(line.size(), 76u) << line;
        EXPECT_GE(FindText(line).first, 0) << TH_ScreenDump();
    }
}

void RecordWords(const char *utterance, tui_speech_mode_t, void *data) {
    static_cast<std::vector<std::string> *>(data)->push_back(utterance);
}

TEST_F(Browser, SaysEachServerAsItIsSelectedAndTheCountWhenTheSearchEnds) {
    std::vector<std::string> said;
    TUI_SetSpeechListener(RecordWords, &said);
    StartServers({Server("Three of four", 3), Server("Empty server")}, {0, 30});
    Search();
    const std::vector<Row> rows = ServerRows();
    ASSERT_EQ(rows.size(), 2u) << TH_ScreenDump();

    // The window, then nothing of the progress until the count at the end.
    auto opened = std::find_if(said.begin(), said.end(), [](const std::string &words) {
        return words.rfind("Find Internet server. ", 0) == 0;
    });
    ASSERT_NE(opened, said.end());
    // The hints in words, and no count before there is one.
    EXPECT_NE(opened->find("Enter, join. F2, favourite. Type to filter. F3, sort."),
              std::string::npos)
        << *opened;
    EXPECT_EQ(opened->find("ENTER=Join"), std::string::npos) << *opened;
    for (const std::string &words : said) {
        EXPECT_EQ(words.find("Querying 0 of 0"), std::string::npos) << words;
    }
    for (auto it = opened + 1; it != said.end(); ++it) {
        EXPECT_EQ(it->find("Querying"), std::string::npos) << "the progress stays quiet: " << *it;
    }
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("2 servers, 2 answered"), std::string::npos) << said.back();

    // Address, players (only when anyone plays), game, ping, description.
    auto words_of = [&](const Row &row) {
        std::string words = row.address;
        if (row.players != "0/4") {
            words += ", " + row.players.substr(0, row.players.find('/')) + " of 4 players";
        }
        return words + ", " + row.game + ", " + row.ping + ", " + row.description;
    };
    Press(SDL_SCANCODE_HOME);
    said.clear();
    Press(SDL_SCANCODE_DOWN);
    EXPECT_EQ(said, std::vector<std::string>{words_of(rows[1])});
    said.clear();
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(said, std::vector<std::string>{words_of(rows[0])});
    TUI_SetSpeechListener(nullptr, nullptr);
}

void RecordWordsAndMode(const char *utterance, tui_speech_mode_t mode, void *data) {
    static_cast<std::vector<std::string> *>(data)->push_back(
        (mode == TUI_SPEECH_QUEUE ? "+ " : "") + std::string(utterance));
}

// By ear: the browser's own news (what it waits for, the first server
// selected, the count at the end) waits for the window's title instead of
// cutting it off, however fast the search ends.
TEST_F(Browser, ItsOwnNewsWaitsForTheWindowsTitle) {
    std::vector<std::string> said;
    TUI_SetSpeechListener(RecordWordsAndMode, &said);
    StartServers({Server("Three of four", 3)});
    Search();
    TUI_SetSpeechListener(nullptr, nullptr);
    auto opened = std::find_if(said.begin(), said.end(), [](const std::string &words) {
        return words.rfind("Find Internet server. ", 0) == 0;
    });
    ASSERT_NE(opened, said.end()) << testing::PrintToString(said);
    EXPECT_THAT(*opened, testing::HasSubstr("Asking the master server 127.0.0.1"));
    ASSERT_GT(said.end() - opened, 1) << testing::PrintToString(said);
    for (auto it = opened + 1; it != said.end(); ++it) {
        EXPECT_EQ(it->rfind("+ ", 0), 0u) << "waits for the title: " << *it;
    }
    EXPECT_THAT(said.back(), testing::HasSubstr("1 server, 1 answered"));

    // A master whose name is still being looked up: said after the title, in
    // the same words, and the failure later waits for it too.
    Press(SDL_SCANCODE_ESCAPE);
    master_env_.reset();
    ScopedEnv unresolvable(NET_MASTER_SERVER_VARIABLE, "no-such-master.invalid");
    said.clear();
    TUI_SetSpeechListener(RecordWordsAndMode, &said);
    testing::internal::CaptureStderr();
    ClickText("Find server on Internet...");
    RunToEnd();
    testing::internal::GetCapturedStderr();
    TUI_SetSpeechListener(nullptr, nullptr);
    ASSERT_GE(said.size(), 2u) << testing::PrintToString(said);
    EXPECT_EQ(said[0].rfind("Find Internet server. ", 0), 0u) << said[0];
    EXPECT_THAT(said[0], testing::HasSubstr("Looking up no-such-master.invalid..."));
    EXPECT_EQ(said.back().rfind("+ Master server no-such-master.invalid", 0), 0u) << said.back();
}

TEST_F(Browser, ChoosingAServerFillsTheAddressAndPicksItsGame) {
    ServerInfoFields running = Server("Game on", 2);
    running.game_running = 1;
    struct Case {
        const char *name;
        ServerInfoFields server;
        const char *title_after; // the top window after the choice
        const char *message;     // in it, or null
        bool address_filled;
        int game_index; // afterwards (0: Doom, as before)
    };
    const Case cases[] = {
        {"a game in progress", running, "Cannot connect to server",
         "Gameplay is already in progress", false, 0},
        {"an empty server", Server("Empty", 0, MISSION_HERETIC, MODE_RETAIL),
         "Join multiplayer game", nullptr, true, 0},
        {"players, IWAD installed", Server("Doom II game", 2), "Join multiplayer game", nullptr,
         true, 1},
        {"players, IWAD missing", Server("Heretic game", 2, MISSION_HERETIC, MODE_RETAIL), "(none)",
         "but the IWAD file heretic.wad is not found!", true, 0},
    };
    bool by_mouse = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        servers_.clear();
        StartServers({c.server});
        launch_settings.connect_address = std::string("old.example:2400");
        launch_settings.game_index = 0;
        launch_settings.game_file = std::string("doom.wad");
        Search();
        ASSERT_EQ(ServerRows().size(), 1u) << TH_ScreenDump();
        const std::string address = servers_[0]->Address();
        // By keyboard and by mouse in turn: a click selects, a double click joins.
        if (by_mouse) {
            ClickText(address);
            EXPECT_EQ(TopWindowTitle(), "Find Internet server");
            ClickText(address);
        } else {
            Press(SDL_SCANCODE_RETURN);
        }
        by_mouse = !by_mouse;

        EXPECT_EQ(TopWindowTitle(), c.title_after) << TH_ScreenDump();
        if (c.message != nullptr) {
            EXPECT_GE(FindText(c.message).first, 0) << TH_ScreenDump();
        }
        EXPECT_EQ(launch_settings.connect_address,
                  tui_string_t(c.address_filled ? address : "old.example:2400"));
        EXPECT_EQ(launch_settings.game_index, c.game_index);
        EXPECT_EQ(launch_settings.game_file,
                  tui_string_t(c.game_index == 1 ? "doom2.wad" : "doom.wad"));
        if (std::string(c.name) == "players, IWAD missing") {
            EXPECT_EQ(TopWindowLines(), (std::vector<std::string>{
                                            "The game on this server seems to be:",
                                            "",
                                            "Heretic",
                                            "",
                                            "but the IWAD file heretic.wad is not found!",
                                            "Without the required IWAD file, it may not be",
                                            "possible to join this game.",
                                            "---",
                                            "ESC=Close",
                                        }));
        }
        if (c.message != nullptr) {
            Press(SDL_SCANCODE_ESCAPE);
        }
        if (!c.address_filled) {
            // A game in progress leaves the browser open under its message.
            EXPECT_EQ(TopWindowTitle(), "Find Internet server");
            Press(SDL_SCANCODE_ESCAPE);
        }
        EXPECT_EQ(FindText(c.address_filled ? address : "old.example:2400").first >= 0, true)
            << TH_ScreenDump();
        ASSERT_EQ(TopWindowTitle(), "Join multiplayer game");
    }
}

TEST_F(Browser, SortsByEachColumnByKeyAndByHeaderWithTies) {
    // Pings of about 0, 150 and 300 ms, gaps that a loaded machine or Wine
    // cannot close; two servers tie on players, all but the last on the
    // game, whose IWAD is missing so it stays last.
    StartServers({Server("Charlie", 2), Server("alpha", 3), Server("Bravo", 2),
                  Server("Delta", 1, MISSION_HERETIC, MODE_RETAIL)},
                 {150, 0, 300, 0});
    Search();
    ASSERT_EQ(ServerRows().size(), 4u) << TH_ScreenDump();
    std::vector<std::string> by_address;
    for (size_t i : {0, 1, 2}) {
        by_address.push_back(servers_[i]->Address());
    }
    std::sort(by_address.begin(), by_address.end());
    std::vector<std::string> address_order;
    for (const std::string &address : by_address) {
        for (size_t i : {0, 1, 2}) {
            if (servers_[i]->Address() == address) {
                address_order.push_back(std::vector<std::string>{"Charlie", "alpha", "Bravo"}[i]);
            }
        }
    }
    address_order.push_back("Delta");

    struct Step {
        const char *how; // "F3", "Shift+F3" or a heading to click
        std::vector<std::string> order;
        const char *action; // the action line's sort label afterwards
    };
    const std::vector<Step> steps = {
        {"start", {"alpha", "Charlie", "Bravo", "Delta"}, "F3=Sort: ping"},
        {"Shift+F3", {"Bravo", "Charlie", "alpha", "Delta"}, "F3=Sort: ping (rev)"},
        // Fewest players first, ties by ping; reversed, most first.
        {"F3", {"Charlie", "Bravo", "alpha", "Delta"}, "F3=Sort: players"},
        {"Shift+F3", {"alpha", "Charlie", "Bravo", "Delta"}, "F3=Sort: players (rev)"},
        {"F3", {"alpha", "Charlie", "Bravo", "Delta"}, "F3=Sort: game"},
        {"F3", {"alpha", "Bravo", "Charlie", "Delta"}, "F3=Sort: description"},
        {"F3", address_order, "F3=Sort: address"},
        {"Description", {"alpha", "Bravo", "Charlie", "Delta"}, "F3=Sort: description"},
        {"Description", {"Charlie", "Bravo", "alpha", "Delta"}, "F3=Sort: description (rev)"},
        {"Players", {"Charlie", "Bravo", "alpha", "Delta"}, "F3=Sort: players"},
        {"Ping", {"alpha", "Charlie", "Bravo", "Delta"}, "F3=Sort: ping"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.how);
        const std::string how = step.how;
        if (how == "F3") {
            Press(SDL_SCANCODE_F3);
        } else if (how == "Shift+F3") {
            TH_SetModState(KMOD_LSHIFT);
            Press(SDL_SCANCODE_F3);
            TH_SetModState(KMOD_NONE);
        } else if (how != "start") {
            const auto [x, y] = FindText(how);
            ASSERT_GE(x, 0) << TH_ScreenDump();
            TH_Click(SDL_BUTTON_LEFT, x, y);
            Settle();
        }
        EXPECT_EQ(Descriptions(), step.order) << TH_ScreenDump();
        EXPECT_GE(FindText(step.action).first, 0) << TH_ScreenDump();
    }

    // The choice holds for the session: a new browser sorts the same way.
    Press(SDL_SCANCODE_F3); // by address
    Press(SDL_SCANCODE_ESCAPE);
    Search();
    EXPECT_GE(FindText("F3=Sort: players").first, 0) << TH_ScreenDump();
    Press(SDL_SCANCODE_F3);
    Press(SDL_SCANCODE_F3);
    Press(SDL_SCANCODE_F3);
    Press(SDL_SCANCODE_F3);
    EXPECT_GE(FindText("F3=Sort: ping").first, 0) << TH_ScreenDump();
}

TEST_F(Browser, RefreshUpdatesRowsInPlaceAndKeepsTheSelection) {
    StartServers({Server("Stays", 1), Server("Goes away", 2), Server("Changes", 1)});
    Search();
    // Sorted by description; the selection on "Stays".
    Press(SDL_SCANCODE_F3);
    Press(SDL_SCANCODE_F3);
    Press(SDL_SCANCODE_F3);
    ASSERT_EQ(Descriptions(), (std::vector<std::string>{"Changes", "Goes away", "Stays"}))
        << TH_ScreenDump();
    Press(SDL_SCANCODE_END);
    ASSERT_THAT(BrowserSelectedText(), testing::HasSubstr("Stays"));

    servers_[1]->Silence();
    servers_[2]->Change(Server("All changed", 3));
    auto appears = std::make_unique<PacedServer>(Server("Appears", 2), 0);
    StartMaster({servers_[0]->Address(), servers_[1]->Address(), servers_[2]->Address(),
                 appears->Address()});
    const size_t asked_before = servers_[0]->RequestCount();
    Press(SDL_SCANCODE_F5);
    EXPECT_EQ(TopWindowTitle(), "Find Internet server");
    ASSERT_TRUE(RunToEnd()) << TH_ScreenDump();
    EXPECT_GT(servers_[0]->RequestCount(), asked_before);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"All changed", "Appears", "Stays"}))
        << TH_ScreenDump();
    EXPECT_EQ(ServerRows()[0].players, "3/4");
    EXPECT_THAT(BrowserSelectedText(), testing::HasSubstr("Stays"));
    EXPECT_EQ(BrowserStatusLine(), "4 servers, 3 answered");
    servers_.push_back(std::move(appears));
}

TEST_F(Browser, EachFilterAppliesAtOnceAndShowsOnTheStatusLine) {
    ServerInfoFields full = Server("Full house deathmatch", 4);
    ServerInfoFields heretic = Server("Heretic coop", 1, MISSION_HERETIC, MODE_RETAIL);
    StartServers({Server("Empty deathmatch"), Server("Half coop", 2), full, heretic});
    Search();
    ASSERT_EQ(ServerRows().size(), 4u) << TH_ScreenDump();

    struct Case {
        const char *click; // the check box to click, or null
        const char *typed; // text to type into the filter, or null
        std::vector<std::string> shown;
        const char *status;
    };
    const Case cases[] = {
        {"Hide empty",
         nullptr,
         {"Full house deathmatch", "Half coop", "Heretic coop"},
         "4 servers, 4 answered; 3 shown (no empty)"},
        {"Hide full",
         nullptr,
         {"Half coop", "Heretic coop"},
         "4 servers, 4 answered; 2 shown (no empty, no full)"},
        {"Doom only",
         nullptr,
         {"Half coop"},
         "4 servers, 4 answered; 1 shown (no empty, no full, Doom only)"},
        {"Hide empty",
         nullptr,
         {"Empty deathmatch", "Half coop"},
         "4 servers, 4 answered; 2 shown (no full, Doom only)"},
        {"Hide full",
         nullptr,
         {"Empty deathmatch", "Full house deathmatch", "Half coop"},
         "4 servers, 4 answered; 3 shown (Doom only)"},
        {nullptr,
         "DEATH",
         {"Empty deathmatch", "Full house deathmatch"},
         "4 servers, 4 answered; 2 shown (Doom only, \"DEATH\")"},
        {"Doom only",
         nullptr,
         {"Empty deathmatch", "Full house deathmatch"},
         "4 servers, 4 answered; 2 shown (\"DEATH\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        if (c.click != nullptr) {
            ClickText(c.click);
        } else {
            // Typed into the box: it counts before Enter.
            ClickText("Filter:");
            const auto [x, y] = FindText("Filter:");
            TH_Click(SDL_BUTTON_LEFT, x + 9, y);
            Settle();
            TH_TypeText(c.typed);
            for (int i = 0; i < 10; ++i) {
                Settle();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        std::vector<std::string> shown = Descriptions();
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown) << TH_ScreenDump();
        EXPECT_EQ(BrowserStatusLine(), c.status);
        EXPECT_GE(FindText(c.status).first, 0) << TH_ScreenDump();
        if (c.typed != nullptr) {
            Press(SDL_SCANCODE_RETURN); // the typed filter is kept
        }
    }
    // Typing on the list goes to the filter box.
    TH_Click(SDL_BUTTON_LEFT, FindText("Empty deathmatch").first,
             FindText("Empty deathmatch").second);
    Settle();
    TH_KeyPress(SDL_SCANCODE_M, SDLK_m);
    Settle();
    TH_TypeText("atch");
    for (int i = 0; i < 10; ++i) {
        Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(BrowserStatusLine(), "4 servers, 4 answered; 2 shown (\"DEATHmatch\")")
        << TH_ScreenDump();
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    TH_KeyPress(SDL_SCANCODE_BACKSPACE);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(BrowserStatusLine(), "4 servers, 4 answered; 2 shown (\"DEATH\")");
    // A shifted key typed first opens the box with what it typed, a capital
    // or a symbol, as SDL sends it: the key press, then its text.
    // (A row clicked twice would join its server.)
    const struct {
        const char *row;
        SDL_Scancode scancode;
        const char *text;
    } shifted[] = {
        {"Full house deathmatch", SDL_SCANCODE_M, "M"},
        {"Empty deathmatch", SDL_SCANCODE_1, "!"},
    };
    for (const auto &[row, scancode, text] : shifted) {
        SCOPED_TRACE(text);
        TH_Click(SDL_BUTTON_LEFT, FindText(row).first, FindText(row).second);
        Settle();
        TH_SetModState(KMOD_LSHIFT);
        TH_KeyDown(scancode);
        TH_TextInput(text);
        TH_KeyUp(scancode);
        Settle();
        TH_SetModState(KMOD_NONE);
        for (int i = 0; i < 10; ++i) {
            Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_THAT(BrowserStatusLine(), testing::HasSubstr("(\"DEATH" + std::string(text) + "\")"))
            << TH_ScreenDump();
        TH_KeyPress(SDL_SCANCODE_BACKSPACE);
        Press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(BrowserStatusLine(), "4 servers, 4 answered; 2 shown (\"DEATH\")");
    }
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TopWindowTitle(), "Join multiplayer game");
    // Filters hold for the session; with nothing left to show the list says so.
    Search();
    EXPECT_EQ(BrowserStatusLine(), "4 servers, 4 answered; 2 shown (\"DEATH\")");
    ClickText("Hide full");
    ClickText("Hide empty");
    EXPECT_TRUE(ServerRows().empty());
    EXPECT_GE(FindText("No servers match the filters.").first, 0) << TH_ScreenDump();
}

TEST_F(Browser, FavouritesAndRecentServersAreKeptAndQueriedDirectly) {
    // The master lists one server; a second is a favourite-to-be, a third
    // was joined before (recent) and is down.
    PacedServer unlisted(Server("Unlisted friend", 1), 0);
    StartServers({Server("Listed", 2)});
    RecordRecentServer("127.0.0.1:9"); // nothing answers on the discard port's address
    RecordRecentServer(unlisted.Address());
    Search();
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Favourites and recent", "Servers"}));
    std::vector<Row> rows = ServerRows();
    ASSERT_EQ(rows.size(), 3u) << TH_ScreenDump();
    // The kept ones first, an unlisted one queried all the same; the down one last.
    EXPECT_EQ(rows[0].description, "Unlisted friend");
    EXPECT_EQ(rows[1].address, "127.0.0.1:9");
    EXPECT_EQ(rows[1].ping, "down");
    EXPECT_EQ(rows[2].description, "Listed");
    EXPECT_GT(unlisted.RequestCount(), 0u);

    // F2 makes the selected server a favourite; it moves to the top section.
    Press(SDL_SCANCODE_END);
    ASSERT_THAT(BrowserSelectedText(), testing::HasSubstr("Listed"));
    Press(SDL_SCANCODE_F2);
    rows = ServerRows();
    EXPECT_EQ(Headings(), (std::vector<std::string>{"Favourites and recent"}));
    ASSERT_EQ(rows.size(), 3u);
    const auto listed = std::find_if(rows.begin(), rows.end(),
                                     [](const Row &row) { return row.description == "Listed"; });
    ASSERT_NE(listed, rows.end());
    EXPECT_EQ(listed->marks, "*");
    EXPECT_EQ(rows.back().ping, "down");
    EXPECT_THAT(BrowserSelectedText(), testing::HasSubstr("Listed"));
    const std::string file = files_.Read(SAVED_SERVERS_FILENAME);
    const std::string end = PLAT_LINE_END;
    EXPECT_THAT(file, testing::HasSubstr("favourite " + servers_[0]->Address() + end));
    EXPECT_THAT(file, testing::HasSubstr("recent " + unlisted.Address() + end +
                                         "recent 127.0.0.1:9" + end));
    Press(SDL_SCANCODE_ESCAPE);

    // After a restart the lists come back from the file; the master now
    // lists nothing, and the favourite is queried directly.
    ResetSavedServers();
    StartMaster({});
    Search();
    rows = ServerRows();
    ASSERT_EQ(rows.size(), 3u) << TH_ScreenDump();
    std::vector<std::string> answered = {rows[0].description, rows[1].description};
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<std::string>{"Listed", "Unlisted friend"}));
    EXPECT_EQ(rows[rows[0].description == "Listed" ? 0 : 1].marks, "*");
    EXPECT_EQ(rows[2].ping, "down");
    // F2 again removes it; a click on the mark adds it back.
    Press(SDL_SCANCODE_HOME);
    if (rows[0].description != "Listed") {
        Press(SDL_SCANCODE_DOWN);
    }
    Press(SDL_SCANCODE_F2);
    EXPECT_EQ(files_.Read(SAVED_SERVERS_FILENAME).find("\nfavourite "), std::string::npos);
    const auto [x, y] = FindText(servers_[0]->Address());
    ASSERT_GE(x, 0) << TH_ScreenDump();
    TH_Click(SDL_BUTTON_LEFT, x - 9, y);
    Settle();
    EXPECT_TRUE(IsFavouriteServer(servers_[0]->Address()));
    EXPECT_EQ(TopWindowTitle(), "Find Internet server");
}

TEST_F(Browser, AFavouriteTakenOffAndRefreshedAwayLeavesNothingSelected) {
    // The master's name is not found and only the favourites answer; the
    // selected one is taken off with F2, and the next search ends without
    // it (the list shrinks under the selection).
    PacedServer first(Server("First favourite", 1), 0);
    PacedServer second(Server("Second favourite", 2), 0);
    ASSERT_TRUE(SetFavouriteServer(first.Address(), true));
    ASSERT_TRUE(SetFavouriteServer(second.Address(), true));
    ScopedEnv unresolvable(NET_MASTER_SERVER_VARIABLE, "no-such-master.invalid");
    testing::internal::CaptureStderr();
    Search();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(ServerRows().size(), 2u) << TH_ScreenDump();
    // What answered is counted, and the master's failure still said.
    EXPECT_EQ(BrowserStatusLine(), "2 servers, 2 answered; master server no-such-master.invalid: "
                                   "the name could not be looked up");
    Press(SDL_SCANCODE_END);
    const std::string taken_off = ServerRows().back().address;
    Press(SDL_SCANCODE_F2);
    testing::internal::CaptureStderr();
    Press(SDL_SCANCODE_F5);
    ASSERT_TRUE(RunToEnd()) << TH_ScreenDump();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(ServerRows().size(), 1u) << TH_ScreenDump();
    EXPECT_NE(ServerRows()[0].address, taken_off);
    EXPECT_EQ(BrowserSelectedText().find(taken_off), std::string::npos);
    EXPECT_NE(BrowserSelectedText(), "");
    // And the last one too: nothing left, nothing selected.
    Press(SDL_SCANCODE_F2);
    testing::internal::CaptureStderr();
    Press(SDL_SCANCODE_F5);
    ASSERT_TRUE(RunToEnd()) << TH_ScreenDump();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ServerRows().empty());
    EXPECT_EQ(BrowserSelectedText(), "");
    EXPECT_GE(FindText("No compatible servers found.").first, 0) << TH_ScreenDump();
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(TopWindowTitle(), "Find Internet server");
}

TEST_F(Browser, ADamagedServersFileKeepsTheGoodEntriesAndACopy) {
    struct Case {
        const char *name;
        const char *content;                      // null: no file
        const char *message;                      // in the box, or null for none
        std::vector<std::string> favourites = {}; // what is kept of it
        std::size_t size = 0;                     // of a content with NULs in it; else its length
    };
    // The start of a program's header, NULs included.
    static constexpr char kElf[] = "\x7f"
                                   "ELF\x02\x01\x01\x00\x00\x00\x00";
    const Case cases[] = {
        {"missing", nullptr, nullptr},
        {"damaged",
         "favourite 10.0.0.1\nfavourite 10.0.0.2 extra words\n",
         "was damaged (line 2: not a server address)",
         {"10.0.0.1"}},
        {"binary", kElf, "was damaged (line 1", {}, sizeof(kElf) - 1},
        {"fine", "# kept\n\nrecent 127.0.0.1:9\r\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResetSavedServers();
        const std::string path = files_ / SAVED_SERVERS_FILENAME;
        std::remove(path.c_str());
        std::remove((path + ".damaged").c_str());
        if (c.content != nullptr) {
            files_.Write(SAVED_SERVERS_FILENAME,
                         std::string(c.content, c.size != 0 ? c.size : std::strlen(c.content)));
        }
        StartMaster({});
        testing::internal::CaptureStderr();
        ClickText("Find server on Internet...");
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.message != nullptr) {
            EXPECT_EQ(TopWindowTitle(), "Favourite servers") << TH_ScreenDump();
            EXPECT_THAT(err, testing::HasSubstr(c.message));
            EXPECT_THAT(err, testing::HasSubstr("is kept as " + path + ".damaged."));
            EXPECT_EQ(files_.Read(std::string(SAVED_SERVERS_FILENAME) + ".damaged").substr(0, 4),
                      std::string(c.content).substr(0, 4));
            Press(SDL_SCANCODE_ESCAPE);
            EXPECT_EQ(SavedServers().favourites, c.favourites);
            EXPECT_TRUE(SavedServers().recent.empty());
        } else {
            EXPECT_EQ(err, "");
        }
        ASSERT_EQ(TopWindowTitle(), "Find Internet server") << TH_ScreenDump();
        ASSERT_TRUE(RunToEnd());
        if (std::string(c.name) == "fine") {
            EXPECT_EQ(SavedServers().recent, std::vector<std::string>{"127.0.0.1:9"});
        }
        // What was kept is written at the next change.
        Press(SDL_SCANCODE_ESCAPE);
        RecordRecentServer("127.0.0.1:7");
        EXPECT_THAT(files_.Read(SAVED_SERVERS_FILENAME),
                    testing::HasSubstr("recent 127.0.0.1:7" + std::string(PLAT_LINE_END)));
        for (const std::string &kept : c.favourites) {
            EXPECT_THAT(files_.Read(SAVED_SERVERS_FILENAME),
                        testing::HasSubstr("favourite " + kept + PLAT_LINE_END));
        }
    }
}

TEST_F(Browser, EscapeStopsTheSearchAtOnce) {
    // Servers that never answer keep the search going for seconds.
    std::vector<std::unique_ptr<TestServer>> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<TestServer>(qvtest::Silent));
    }
    StartMaster({silent[0]->Address(), silent[1]->Address(), silent[2]->Address()});
    ClickText("Find server on Internet...");
    ASSERT_TRUE(RunUntil([&] { return silent[2]->RequestCount() > 0; }));
    // The status line follows the search.
    EXPECT_TRUE(RunUntil([] { return BrowserStatusLine() == "Querying 3 of 3 servers"; }))
        << BrowserStatusLine();

    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TopWindowTitle(), "Join multiplayer game");
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // what left before lands
    std::vector<size_t> counts = {master_->RequestCount()};
    for (const auto &server : silent) {
        counts.push_back(server->RequestCount());
    }
    // Well past the next query's time and a resend's.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2300);
    while (std::chrono::steady_clock::now() < until) {
        Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<size_t> later = {master_->RequestCount()};
    for (const auto &server : silent) {
        later.push_back(server->RequestCount());
    }
    EXPECT_EQ(later, counts);
}

TEST_F(Browser, ASearchWithoutAnswersSaysSo) {
    struct Case {
        const char *name;
        std::function<void(Browser &)> world;
        const char *warning; // on standard error, or null
        const char *status;  // in the window
    };
    const Case cases[] = {
        {"master server not resolvable", [](Browser &) {},
         "Warning: Failed to resolve address for master server: no-such-master.invalid:2342",
         "Master server no-such-master.invalid: the name could not be looked up"},
        {"an empty list", [](Browser &b) { b.StartMaster({}); }, nullptr, "0 servers, 0 answered"},
        {"only an unknown protocol",
         [](Browser &b) {
             ServerInfoFields unknown = Server("Some other game");
             unknown.protocols = std::vector<std::string>{"SOMETHING_ELSE_7"};
             b.StartServers({unknown});
         },
         nullptr, "1 server, 0 answered; 1 left out (unknown protocol)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        servers_.clear();
        master_env_.reset();
        ScopedEnv unresolvable(NET_MASTER_SERVER_VARIABLE, "no-such-master.invalid");
        c.world(*this);
        testing::internal::CaptureStderr();
        ClickText("Find server on Internet...");
        RunToEnd();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(BrowserListTexts().empty());
        EXPECT_GE(FindText("No compatible servers found.").first, 0) << TH_ScreenDump();
        if (c.warning != nullptr) {
            EXPECT_THAT(err, testing::HasSubstr(c.warning));
        }
        EXPECT_GE(FindText(c.status).first, 0) << TH_ScreenDump();
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_EQ(TopWindowTitle(), "Join multiplayer game");
    }
}

// A name server that answers only when the test lets it, and then not.
struct HeldNameServer {
    static inline std::atomic<bool> release{false};
    static inline std::atomic<int> asked{0};
    static int Resolve(IPaddress *, const char *, Uint16) {
        ++asked;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }
};

TEST_F(Browser, TheMastersLookupNeverHoldsTheWindow) {
    HeldNameServer::release = false;
    HeldNameServer::asked = 0;
    NET_SDL_SetResolver(HeldNameServer::Resolve);
    master_env_.reset();
    ScopedEnv slow(NET_MASTER_SERVER_VARIABLE, "slow-master.example");
    testing::internal::CaptureStderr();

    // The window opens, draws and says what it waits for while the name
    // server holds its answer.
    ClickText("Find server on Internet...");
    ASSERT_EQ(TopWindowTitle(), "Find Internet server");
    for (int i = 0; i < 20; ++i) {
        Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(FindText("Looking up slow-master.example...").first, 0) << TH_ScreenDump();
    EXPECT_EQ(HeldNameServer::asked, 1);
    // Escape closes it at once, with the lookup still waiting.
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TopWindowTitle(), "Join multiplayer game");
    EXPECT_FALSE(HeldNameServer::release);

    // Opened again, the failure shows in the window once the answer comes.
    ClickText("Find server on Internet...");
    HeldNameServer::release = true;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (FindText("No compatible servers found.").first < 0 &&
           std::chrono::steady_clock::now() < deadline) {
        Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GE(FindText("Master server slow-master.example: the name could not be looked up").first,
              0)
        << TH_ScreenDump();
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TopWindowTitle(), "Join multiplayer game");
    qvtest::UseTestEnvironment();
}

// ---------------------------------------------------------------- LAN

using LanBrowser = qvtest::NamespaceTest;

TEST_F(LanBrowser, ListsTheServersThatAnswerTheBroadcast) {
    qvtest::Namespace client("bc");
    qvtest::Namespace servers("bs");
    ASSERT_EQ(client.Error(), "");
    ASSERT_EQ(servers.Error(), "");
    const std::string id = std::to_string(qvtest::ProcessId() % 100000) + "b";
    ASSERT_EQ(qvtest::LinkNamespaces(client, servers, id, {"10.231.0.2", "10.231.0.3"}), "");
    qvtest::Child server_child(qvtest::StartServers(
        servers.Name(), 2342,
        {{"10.231.0.2", Server("Upstairs", 1)}, {"10.231.0.3", Server("Downstairs")}}));
    ASSERT_TRUE(server_child.Running()) << "the servers did not start";

    const qvtest::ProbeOutput probe = qvtest::RunProbe(client.Name(), {QV_BROWSER_PROBE, "2"});
    EXPECT_EQ(probe.status, 0) << probe.out << probe.err;
    std::vector<std::string> lines = qvtest::Lines(probe.out);
    ASSERT_GE(lines.size(), 4u) << probe.out;
    EXPECT_EQ(lines[0], "Find LAN server");
    // Each server once, on the protocol's port (so no ":2342"), in the order
    // their answers came.
    std::vector<std::string> rows;
    for (const std::string &line : lines) {
        // Marked "!": no IWAD is installed where the probe runs.
        if (line.find("ms 10.231.0.") != std::string::npos) {
            rows.push_back(line.substr(line.find("ms 10.231.0.") + 3));
        }
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"10.231.0.2 1/4 Doom II Upstairs",
                                              "10.231.0.3 0/4 Doom II Downstairs"}))
        << probe.out;
}

TEST_F(LanBrowser, WithoutABroadcastRouteItEndsWithNothingFoundAndAWarning) {
    qvtest::Namespace loopback_only("bl");
    ASSERT_EQ(loopback_only.Error(), "");
    const qvtest::ProbeOutput probe =
        qvtest::RunProbe(loopback_only.Name(), {QV_BROWSER_PROBE, "1"});
    EXPECT_EQ(probe.status, 0) << probe.out << probe.err;
    EXPECT_NE(probe.out.find("\nNo compatible servers found.\n"), std::string::npos) << probe.out;
    const std::vector<std::string> warnings = qvtest::Lines(probe.err);
    ASSERT_EQ(warnings.size(), 1u) << probe.err;
    EXPECT_EQ(warnings[0].rfind("Warning: NET_SDL_SendPacket: Error transmitting packet", 0), 0u)
        << warnings[0];
}

} // namespace
