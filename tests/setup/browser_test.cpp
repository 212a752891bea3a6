// The server browser against real UDP peers started by the test: a master
// server and game servers on 127.0.0.1, and, for the LAN search, servers in
// network namespaces the test made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "gamedata/game_mode.h"
#include "gamedata/iwad.h"
#include "harness/tui_harness.h"
#include "net/net_namespace_support.h"
#include "net/net_sdl.h"
#include "net/net_search.h"
#include "net/net_test_support.h"
#include "setup/browser.h"
#include "setup/launch.h"
#include "setup/mode.h"
#include "setup/multiplayer.h"
#include "setup_test_support.h"
#include "ui_test_support.h"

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

// Upper bound for the polling loops below. A loop that runs out of time just ends without failing,
// and the assertions after it then report what is missing.
constexpr auto kDeadline = std::chrono::seconds(10);

TEST(BrowserDescription, ShowsPlayersAndCutsAtACharacterBoundary) {
    // With the "a" that the last case adds, 45 bytes are used, so the two bytes of the accented
    // letter would be bytes 46 and 47. The expected text therefore stops at 45 bytes.
    const std::string forty_four(44, 'x');
    struct Case {
        unsigned players, limit;
        std::string description;
        std::string text;
    };
    // The limit of 46 bytes includes the player count: "(1/8) " takes 6, which leaves 40 of the 60
    // letters. With no players the count is dropped and all 46 go to the description. The C1
    // control is two bytes long, yet it shows as a single "?".
    const Case cases[] = {
        {3, 4, "Deathmatch all night", "(3/4) Deathmatch all night"},
        {0, 4, "Nobody here yet", "Nobody here yet"},
        {1, 8, std::string(60, 'd'), "(1/8) " + std::string(40, 'd')},
        {0, 4, std::string(60, 'd'), std::string(46, 'd')},
        // Control characters, DEL and C1 controls, and broken UTF-8 show as "?".
        {0, 4, "a\x1b[2Jb\x07\nc\x7f", "a?[2Jb??c?"},
        {0, 4, "x\xc2\x9by \xff z", "x?y ? z"},
        {0, 4, "Caf\xc3\xa9", "Caf\xc3\xa9"},
        // A two-byte character that would end past byte 46 is left out whole.
        {0, 4, forty_four + "a\xc3\xa9", forty_four + "a"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BrowserDescriptionText(c.players, c.limit, c.description.c_str()), c.text)
            << testing::PrintToString(c.description);
    }
}

// Builds the reply of one game server. The player limit is fixed at 4, which is where the "/4" in
// the expected rows comes from. Fields not set here, such as the protocols, keep their defaults,
// and callers change them afterwards to make special servers.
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

// A master server answering the list request with the addresses given.
TestServer::Responder MasterListing(std::vector<std::string> addresses) {
    // The list is captured by value because the responder is called long after this function has
    // returned.
    return [addresses](const Bytes &request) {
        if (request == qvtest::TypeOnly(NET_MASTER_PACKET_TYPE_LIST_REQUEST)) {
            return std::vector<Bytes>{qvtest::MasterListDatagram(addresses)};
        }
        return std::vector<Bytes>{};
    };
}

// The join window open over the main menu's place, with Doom's and Doom II's
// IWADs listed, and the game servers below behind a master server.
class Browser : public TuiHarnessTest {
  protected:
    // The environment, the arguments, the mission and the list of IWADs are all in place before
    // the join window opens. Each test therefore starts with that window on top and can click its
    // search button at once.
    void SetUp() override {
        TuiHarnessTest::SetUp();
        qvtest::UseTestEnvironment();
        myargv = {"quillvane-setup", "-nogui"};
        current_mission = MISSION_DOOM;
        setup_test::UseLaunchGames({"doom.wad", "doom2.wad"});
        MultiplayerJoinWindow(nullptr, nullptr);
        Settle();
    }
    void TearDown() override {
        TuiHarnessTest::TearDown();
        ResetLaunchSettings();
    }

  public:
    // Starts the servers and a master listing them in this order.
    void StartServers(const std::vector<ServerInfoFields> &servers) {
        // The servers must exist before the master does, since their addresses are known only once
        // they are running. New servers are appended to servers_, so a test that calls this in a
        // loop clears the vector first. Otherwise servers_[0] would still be the previous round's
        // server.
        std::vector<std::string> addresses;
        for (const ServerInfoFields &fields : servers) {
            servers_.push_back(std::make_unique<TestServer>(
                qvtest::AnswerQueries({qvtest::ServerInfoDatagram(fields)})));
            addresses.push_back(servers_.back()->Address());
        }
        StartMaster(addresses);
    }
    void StartMaster(const std::vector<std::string> &addresses) {
        master_ = std::make_unique<TestServer>(MasterListing(addresses));
        master_env_.reset(); // restores the variable before the next one saves it
        // The new object is built before the assignment destroys an old one. Without the reset
        // above, the old one would restore its saved value last and so wipe out the new master's
        // address.
        master_env_ = std::make_unique<ScopedEnv>(NET_MASTER_SERVER_VARIABLE, master_->Address());
    }

  protected:
    // "Find server on Internet...", then the loop until the rows are listed
    // and every server has been asked.
    void Search(size_t rows) {
        ClickText("Find server on Internet...");
        // A failed ASSERT returns from this helper only, not from the test that called it, so
        // callers check the number of rows again themselves.
        ASSERT_EQ(TopWindowTitle(), "Find Internet server");
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            Settle();
            // Rows alone are not enough to wait for: a server with an unknown protocol never gets
            // one, so the loop also needs to see that it was asked. With no servers this stays
            // true and only the rows count.
            bool all_asked = true;
            for (const auto &server : servers_) {
                all_asked = all_asked && server->RequestCount() > 0;
            }
            if (all_asked && ResultRows().size() >= rows) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Time for the last replies to land and be read.
        for (int i = 0; i < 50; ++i) {
            // Fifty rounds of 2 ms give at least 100 ms, enough for a row too many to turn up
            // before the caller checks the exact number.
            Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The browser's rows as text: ping, address, description, from the
    // results table (the pane shows only part of a long row).
    static std::vector<std::vector<std::string>> ResultRows() {
        std::vector<std::vector<std::string>> rows;
        tui_table_t *table = ResultsTable();
        // With another window on top there is no table. Returning no rows lets the waiting loop go
        // on and a later size check fail, instead of reading the wrong widgets.
        if (table == nullptr) {
            return rows;
        }
        // The table keeps its cells in one flat list, three to a row. Starting at 3 passes over
        // the table's first row, so widgets 3, 4 and 5 become rows[0].
        for (size_t i = 3; i < table->widgets.size(); i += 3) {
            std::vector<std::string> row;
            // The last row may be short. With five widgets in the table, i is 3 and only widgets 3
            // and 4 are read, which is why the row for an empty search has two entries and not
            // three.
            for (size_t column = 0; column < 3 && i + column < table->widgets.size(); ++column) {
                tui_widget_t *cell = table->widgets[i + column];
                // This has to come before the cell is used as a widget: an empty place is either
                // null or the TUI_TABLE_EMPTY marker, and neither may be queried.
                if (cell == nullptr || cell == TUI_TABLE_EMPTY) {
                    row.emplace_back("");
                } else if (TUI_SelectableWidget(cell)) {
                    row.push_back(static_cast<tui_button_t *>(cell)->label); // the address
                } else {
                    // The casts check nothing. They hold only as long as each selectable cell is a
                    // button and each other cell is a label, so a new kind of widget in the table
                    // needs a branch here.
                    row.push_back(static_cast<tui_label_t *>(cell)->text);
                }
            }
            rows.push_back(row);
        }
        return rows;
    }

    static tui_table_t *ResultsTable() {
        tui_window_t *window = TUI_GetTopWindow();
        // Searching backwards from position 0 makes this a test of the prefix. It accepts both
        // "Find Internet server" and "Find LAN server", and refuses the join window or a message
        // on top of the browser.
        if (window == nullptr || TopWindowTitle().rfind("Find ", 0) != 0) {
            return nullptr;
        }
        // The window holds its column strut, its separator and the pane.
        auto *pane = static_cast<tui_scrollpane_t *>(window->widgets.back());
        // Relies on the pane being the last widget added to the window and on the table being its
        // direct child.
        return static_cast<tui_table_t *>(pane->child);
    }

    // Kept in the order in which the master lists them, so an index here is also the place in the
    // master's list.
    std::vector<std::unique_ptr<TestServer>> servers_;
    std::unique_ptr<TestServer> master_;
    // Declared after master_ and so destroyed before it: the variable is restored while the master
    // it names still exists.
    std::unique_ptr<ScopedEnv> master_env_;

  private:
    // Members are built before SetUp runs and destroyed after TearDown, so the value taken here is
    // the mission from before SetUp changed it.
    setup_test::ScopedRestore<int> mission_{current_mission};
    ScopedArgs args_{{}};
};

// The servers of the listing test, in the master's order.
std::vector<ServerInfoFields> MixedServers() {
    // Six servers, of which five are listed: the one at index 2 offers only a protocol the browser
    // does not know.
    ServerInfoFields unknown = Server("Some other game");
    unknown.protocols = std::vector<std::string>{"SOMETHING_ELSE_7"};
    ServerInfoFields running = Server("Game on", 2);
    // A game in progress still gets its row. It is refused only when it is chosen, which the next
    // test checks.
    running.game_running = 1;
    return {
        Server("Empty server"),
        Server("Three of four", 3),
        unknown,
        running,
        Server("\x1b]0;owned\x07"
               "Bell\nand\rreturn\x7f"),
        Server("A description much longer than the column could ever hold", 1),
    };
}

TEST_F(Browser, ListsEachCompatibleServerAsItAnswers) {
    StartServers(MixedServers());
    Search(5);
    const std::vector<std::vector<std::string>> rows = ResultRows();
    ASSERT_EQ(rows.size(), 5u) << TH_ScreenDump();
    // In the fourth text the escape, bell, carriage return and DEL are gone without a trace, and
    // only the newline is left to become "?".
    const std::vector<std::string> descriptions = {
        "Empty server",
        "(3/4) Three of four",
        "(2/4) Game on",
        // The wire reader drops the control bytes but keeps line breaks,
        // which would split the row.
        "]0;ownedBell?andreturn",
        "(1/4) A description much longer than the colum",
    };
    // The unknown protocol (third) is not listed; the others in the order
    // they answered, which is the master's.
    const size_t server_of_row[] = {0, 1, 3, 4, 5};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(descriptions[i]);
        // The ping differs from run to run, so only its form is compared.
        EXPECT_THAT(rows[i][0], MatchesRegex("[0-9]+ms"));
        EXPECT_EQ(rows[i][1], servers_[server_of_row[i]]->Address());
        EXPECT_EQ(rows[i][2], descriptions[i]);
    }
    // Checks the expected text itself: 6 bytes of "(1/4) " and 40 of description make 46, so the
    // row really was cut at the limit.
    EXPECT_EQ(descriptions[4].size(), 46u);

    // The rows above come from the table's widgets. These two lines check that the text is also
    // drawn on the screen, where FindText gives a negative first value for text it cannot find.
    EXPECT_GE(FindText("]0;ownedBell?andreturn").first, 0) << TH_ScreenDump();
    EXPECT_GE(FindText("(3/4) Three of four").first, 0);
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
    // Only the third case changes the game, to index 1, which is doom2.wad in the list from SetUp.
    // The empty Heretic server shows that without players the server's game brings neither a
    // change nor a warning, although heretic.wad is missing there too.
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        servers_.clear();
        StartServers({c.server});
        // Known old values, so that a setting left alone can be told from one that was filled in.
        // They are set again each round because the round before may have changed them.
        launch_settings.connect_address = std::string("old.example:2400");
        launch_settings.game_index = 0;
        launch_settings.game_file = std::string("doom.wad");
        Search(1);
        ASSERT_EQ(ResultRows().size(), 1u) << TH_ScreenDump();
        const std::string address = servers_[0]->Address();
        ClickText(address);

        EXPECT_EQ(TopWindowTitle(), c.title_after) << TH_ScreenDump();
        if (c.message != nullptr) {
            EXPECT_GE(FindText(c.message).first, 0) << TH_ScreenDump();
        }
        EXPECT_EQ(launch_settings.connect_address,
                  tui_string_t(c.address_filled ? address : "old.example:2400"));
        EXPECT_EQ(launch_settings.game_index, c.game_index);
        EXPECT_EQ(launch_settings.game_file,
                  tui_string_t(c.game_index == 1 ? "doom2.wad" : "doom.wad"));
        // Tied to the name of the case, so this string and the one in the table must stay the same
        // for the check to run.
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
        // The message lies on top of whatever is below it and must be closed before the title
        // underneath can be checked.
        if (c.message != nullptr) {
            Press(SDL_SCANCODE_ESCAPE);
        }
        if (!c.address_filled) {
            // A game in progress leaves the browser open under its message.
            EXPECT_EQ(TopWindowTitle(), "Find Internet server");
            Press(SDL_SCANCODE_ESCAPE);
        }
        // The setting was compared above. This looks for the same address on the screen, now that
        // the join window is back on top.
        EXPECT_EQ(FindText(c.address_filled ? address : "old.example:2400").first >= 0, true)
            << TH_ScreenDump();
        // Each round has to end in the join window, because the next Search clicks a button there.
        ASSERT_EQ(TopWindowTitle(), "Join multiplayer game");
    }
}

TEST_F(Browser, EscapeStopsTheSearchAtOnce) {
    // Servers that never answer keep the search going for seconds.
    for (int i = 0; i < 3; ++i) {
        servers_.push_back(std::make_unique<TestServer>(qvtest::Silent));
    }
    StartMaster({servers_[0]->Address(), servers_[1]->Address(), servers_[2]->Address()});
    ClickText("Find server on Internet...");
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // Waits until the first server has been asked, so that Escape comes in the middle of a search
    // and not before it has begun.
    while (servers_[0]->RequestCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(servers_[0]->RequestCount(), 1u);

    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(TopWindowTitle(), "Join multiplayer game");
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // what left before lands
    // The master is counted as well, so a repeated list request would also show as a difference.
    std::vector<size_t> counts = {master_->RequestCount()};
    for (const auto &server : servers_) {
        counts.push_back(server->RequestCount());
    }
    // Well past the next query's time and a resend's.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2300);
    while (std::chrono::steady_clock::now() < until) {
        // The interface has to keep running here. If it stood still, nothing could be sent and
        // equal counts would prove nothing.
        Settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<size_t> later = {master_->RequestCount()};
    for (const auto &server : servers_) {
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
         nullptr, "1 server, 1 answered"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        servers_.clear();
        master_env_.reset();
        // Set before the case prepares its world. The first case starts nothing and keeps this
        // name, while the others start a master whose address replaces it.
        ScopedEnv unresolvable(NET_MASTER_SERVER_VARIABLE, "no-such-master.invalid");
        c.world(*this);
        testing::internal::CaptureStderr();
        ClickText("Find server on Internet...");
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (FindText("No compatible servers found.").first < 0 &&
               std::chrono::steady_clock::now() < deadline) {
            Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // This also ends the capture, which the next round needs: GoogleTest allows only one
        // capture of standard error at a time.
        const std::string err = testing::internal::GetCapturedStderr();
        // The message stands in the address column, under no ping.
        EXPECT_EQ(ResultRows(),
                  (std::vector<std::vector<std::string>>{{"", "No compatible servers found."}}))
            << TH_ScreenDump();
        if (c.warning != nullptr) {
            EXPECT_THAT(err, testing::HasSubstr(c.warning));
        }
        // In the last case the server counts as answered although it has no row, so the status
        // tells a silent server from an incompatible one.
        EXPECT_GE(FindText(c.status).first, 0) << TH_ScreenDump();
        Press(SDL_SCANCODE_ESCAPE);
        ASSERT_EQ(TopWindowTitle(), "Join multiplayer game");
    }
}

// A name server that answers only when the test lets it, and then not.
struct HeldNameServer {
    // Static, because the resolver is a plain function that carries no object with it. Atomic,
    // because the lookup waits in Resolve while the test goes on and sets the flag.
    static inline std::atomic<bool> release{false};
    static inline std::atomic<int> asked{0};
    static int Resolve(IPaddress *, const char *, Uint16) {
        // Counted before the wait, so the test can see that the lookup has begun while its answer
        // is still held back.
        ++asked;
        // If a test ends early and never sets the flag, the lookup still returns after 20 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }
};

TEST_F(Browser, TheMastersLookupNeverHoldsTheWindow) {
    // Both values are static and outlive a test, so they are set afresh in case the test runs more
    // than once in one process.
    HeldNameServer::release = false;
    HeldNameServer::asked = 0;
    NET_SDL_SetResolver(HeldNameServer::Resolve);
    master_env_.reset();
    ScopedEnv slow(NET_MASTER_SERVER_VARIABLE, "slow-master.example");
    // Keeps the warning about the failed lookup out of the test's output. The captured text is
    // dropped below, since the previous test already checks such a warning.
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
    // Twenty rounds of the interface must lead to one lookup, not to a new one each time the
    // window is drawn.
    EXPECT_EQ(HeldNameServer::asked, 1);
    // Escape closes it at once, with the lookup still waiting.
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(TopWindowTitle(), "Join multiplayer game");
    EXPECT_FALSE(HeldNameServer::release);

    // Opened again, the failure shows in the window once the answer comes.
    ClickText("Find server on Internet...");
    // Released only after the window is open again, so the failure arrives while this second
    // window is waiting for it.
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
    // The process number keeps tests that run side by side apart, and the remainder keeps the id
    // to six characters at most: process 1234567 gives "34567b".
    const std::string id = std::to_string(getpid() % 100000) + "b";
    ASSERT_EQ(qvtest::LinkNamespaces(client, servers, id, {"10.231.0.2", "10.231.0.3"}), "");
    qvtest::Child server_child(qvtest::StartServers(
        servers.Name(), 2342,
        {{"10.231.0.2", Server("Upstairs", 1)}, {"10.231.0.3", Server("Downstairs")}}));
    ASSERT_TRUE(server_child.Running()) << "the servers did not start";

    // The browser runs as a program of its own inside the client's namespace, so the test sees it
    // only through its exit status and its output.
    const qvtest::ProbeOutput probe = qvtest::RunProbe(client.Name(), {QV_BROWSER_PROBE, "2"});
    EXPECT_EQ(probe.status, 0) << probe.out << probe.err;
    std::vector<std::string> lines = qvtest::Lines(probe.out);
    ASSERT_GE(lines.size(), 4u) << probe.out;
    EXPECT_EQ(lines[0], "Find LAN server");
    // Each server once, on the protocol's port (so no ":2342"), in the order
    // their answers came.
    std::vector<std::string> rows;
    for (const std::string &line : lines) {
        if (line.find("ms 10.231.0.") != std::string::npos) {
            rows.push_back(line.substr(line.find(' ') + 1));
        }
    }
    // Either server may answer first, so the rows are sorted before they are compared.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows,
              (std::vector<std::string>{"10.231.0.2 (1/4) Upstairs", "10.231.0.3 Downstairs"}))
        << probe.out;
}

TEST_F(LanBrowser, WithoutABroadcastRouteItEndsWithNothingFoundAndAWarning) {
    // This namespace is never linked to another, so the broadcast has nowhere to go.
    qvtest::Namespace loopback_only("bl");
    ASSERT_EQ(loopback_only.Error(), "");
    const qvtest::ProbeOutput probe =
        qvtest::RunProbe(loopback_only.Name(), {QV_BROWSER_PROBE, "1"});
    // A broadcast that cannot be sent is no failure of the program: it still ends normally.
    EXPECT_EQ(probe.status, 0) << probe.out << probe.err;
    // The line breaks on both sides make sure that the message stands on a line of its own.
    EXPECT_NE(probe.out.find("\nNo compatible servers found.\n"), std::string::npos) << probe.out;
    const std::vector<std::string> warnings = qvtest::Lines(probe.err);
    // Exactly one line: the failed send must be reported, but not again and again.
    ASSERT_EQ(warnings.size(), 1u) << probe.err;
    // Only the beginning is compared, which leaves the rest of the warning free to vary.
    EXPECT_EQ(warnings[0].rfind("Warning: NET_SDL_SendPacket: Error transmitting packet", 0), 0u)
        << warnings[0];
}

} // namespace
