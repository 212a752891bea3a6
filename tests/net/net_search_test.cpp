/*
 * Drives the server search one NET_QueryStep at a time and checks which servers are reported, how
 * often each is asked and what state its target ends in. Targets come from a master's list, from
 * AddServer or are set up by hand, and the answers come from loopback TestServers or from the
 * in-memory queue of FakeDatagrams. Search time is mostly a ManualClock, which makes retries and
 * pings exact; the steady_clock deadlines only limit how long a test waits for real sockets and
 * threads. The search table, the transport hooks and the master variable are shared by the whole
 * process, so the fixture resets the search before a test and clears the variable after it.
 */
#include "net/net_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "base/i_timer.h"
#include "net/net_sdl.h"
#include "net_test_support.h"
#include "support/test_scope.h"

using qvtest::Bytes;
using qvtest::ManualClock;
using qvtest::Result;
using qvtest::ServerInfoDatagram;
using qvtest::ServerInfoFields;
using qvtest::TestServer;

namespace {

// Helpers here name a server by its address text and resolve it again on each call, so a test can
// look its target up at any time without keeping an endpoint pointer.
class NetSearch : public testing::Test {
  protected:
    void SetUp() override {
        qvtest::UseTestEnvironment();
        NET_SearchReset(); // starts the network before anything is drained
        // Drained after the reset so that datagrams still waiting from an earlier test cannot be
        // taken for replies in this one.
        qvtest::DrainClient();
    }

    // Passing null unsets the variable, so a master set by one test does not redirect the Internet
    // search of the next.
    void TearDown() override { qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, nullptr); }

    // Points the Internet search at a loopback master.
    static void UseMaster(const TestServer &master) {
        qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, master.Address().c_str());
    }

    // Adds a plain server target for a loopback test server.
    static net_search_target_t *AddServer(const TestServer &server) {
        // The second argument of NET_SearchTarget is what separates the two helpers: 1 adds an
        // entry when there is none, 0 only looks.
        net_endpoint_t *endpoint = net_udp_transport.resolve_address(server.Address().c_str());
        return NET_SearchTarget(endpoint, 1);
    }

    // Yields null when the search has no entry for the server, and leaves the table as it was, so
    // it is fit for checking absence.
    static net_search_target_t *TargetOf(const TestServer &server) {
        return NET_SearchTarget(net_udp_transport.resolve_address(server.Address().c_str()), 0);
    }
};

// The whole query datagram, not just its start: request logs are compared with it byte for byte,
// so a query with anything after its type would fail.
const Bytes kQuery = qvtest::TypeOnly(NET_PACKET_TYPE_QUERY);

} // namespace

TEST_F(NetSearch, MasterServerAddressComesFromTheEnvironment) {
    struct Case {
        const char *setting; // null: unset
        const char *address;
    };
    const Case cases[] = {
        {nullptr, "master.quillvane.org:2342"},
        {"", "master.quillvane.org:2342"},
        {"127.0.0.1:40000", "127.0.0.1:40000"},
        {"master.example.test", "master.example.test:2342"},
    };
    for (const Case &c : cases) {
        if (c.setting == nullptr) {
            qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, nullptr);
        } else {
            qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, c.setting);
        }
        // The null check matters for the message: streaming a null char pointer is undefined, and
        // the first case has one.
        EXPECT_EQ(NET_MasterServerAddress(), c.address) << (c.setting ? c.setting : "(unset)");
    }
}

TEST_F(NetSearch, InternetSearchQueriesEveryListedServerOnce) {
    ServerInfoFields valid;
    valid.version = "3.1.0";
    valid.player_count = 3;
    valid.player_limit = 4;
    valid.game_mode = 2;
    valid.game_mission = 1;
    // The escape character must be dropped from the reported text, or a server could send control
    // sequences to a terminal. What follows it is ordinary text and stays, hence the "[31m" in the
    // expected description.
    valid.description = "Valid \x1b[31mserver";
    ServerInfoFields unknown_protocol;
    unknown_protocol.description = "Other game";
    unknown_protocol.protocols = std::vector<std::string>{"SOMETHING_ELSE_7"};
    ServerInfoFields no_list;
    no_list.description = "No protocol list";
    // An absent protocol list, unlike the list with one unknown name above, tests a reply that
    // ends without the field. Both must still be reported, with the protocol unknown.
    no_list.protocols.reset();
    ServerInfoFields twice;
    twice.description = "First reply";
    ServerInfoFields twice_second = twice;
    twice_second.description = "Second reply";
    Bytes truncated = ServerInfoDatagram(ServerInfoFields{});
    // Keeps the two type bytes, the version with its terminator and three bytes more, so the reply
    // has the right type and a readable start but breaks off inside its fields.
    truncated.resize(2 + ServerInfoFields{}.version.size() + 1 + 3);

    TestServer valid_server(qvtest::AnswerQueries({ServerInfoDatagram(valid)}));
    TestServer truncated_server(qvtest::AnswerQueries({truncated}));
    TestServer no_list_server(qvtest::AnswerQueries({ServerInfoDatagram(no_list)}));
    TestServer unknown_server(qvtest::AnswerQueries({ServerInfoDatagram(unknown_protocol)}));
    TestServer twice_server(
        qvtest::AnswerQueries({ServerInfoDatagram(twice), ServerInfoDatagram(twice_second)}));
    TestServer silent_server(qvtest::Silent);
    // Eight entries, of which one is a host name and one a repeat, leave six servers to query. Two
    // of those give no usable answer, so four results are expected below.
    const Bytes list = qvtest::MasterListDatagram({
        valid_server.Address(),
        truncated_server.Address(),
        no_list_server.Address(),
        "no-such-host.invalid",
        unknown_server.Address(),
        valid_server.Address(), // listed twice
        twice_server.Address(),
        silent_server.Address(),
    });
    Bytes list_with_fragment = list;
    list_with_fragment.push_back('1'); // an unterminated rest is ignored
    TestServer master(qvtest::AnswerListRequests({list_with_fragment}));
    UseMaster(master);

    ManualClock clock;
    ASSERT_EQ(NET_BeginInternetSearch(), 1);
    std::vector<Result> results;
    ASSERT_TRUE(qvtest::RunSearchToEnd(clock, results));

    std::map<std::string, Result> by_address;
    for (const Result &r : results) {
        // emplace reports false when the address is already a key, which is how a second report
        // for the same server shows up.
        EXPECT_TRUE(by_address.emplace(r.address, r).second) << r.address << " reported twice";
    }
    EXPECT_EQ(by_address.size(), 4u);
    ASSERT_TRUE(by_address.count(valid_server.Address()));
    // The reference stays good through the lookups below, since inserting into a std::map does not
    // move its elements. The check before it matters because operator[] would otherwise create an
    // empty result.
    const Result &v = by_address[valid_server.Address()];
    EXPECT_EQ(v.version, "3.1.0");
    EXPECT_EQ(v.description, "Valid [31mserver");
    EXPECT_EQ(v.info.player_count, 3u);
    EXPECT_EQ(v.info.player_limit, 4u);
    EXPECT_EQ(v.info.game_mode, 2);
    EXPECT_EQ(v.info.game_mission, 1);
    EXPECT_EQ(v.info.protocol, NET_PROTOCOL_QUILLVANE_0);
    EXPECT_GE(v.ping, 0);
    // The manual clock decides the ping, so an answered first query must come in below the 2000 ms
    // after which a query is repeated.
    EXPECT_LT(v.ping, 2000);
    EXPECT_EQ(by_address[no_list_server.Address()].info.protocol, NET_PROTOCOL_UNKNOWN);
    EXPECT_EQ(by_address[unknown_server.Address()].info.protocol, NET_PROTOCOL_UNKNOWN);
    // The second reply arrives for a target that has already been answered, so it must neither
    // replace the first text nor add a result.
    EXPECT_EQ(by_address[twice_server.Address()].description, "First reply");
    EXPECT_FALSE(by_address.count(truncated_server.Address()));
    EXPECT_FALSE(by_address.count(silent_server.Address()));

    // The master got the list request and its follow-up, each exactly once.
    EXPECT_EQ(master.Requests(), (std::vector<Bytes>{{0x00, 0x02}, {0x00, 0x0B}}));
    // Answering servers are asked once; the others three times before being given up.
    EXPECT_EQ(valid_server.Requests(), std::vector<Bytes>{kQuery});
    EXPECT_EQ(twice_server.Requests(), std::vector<Bytes>{kQuery});
    EXPECT_EQ(silent_server.Requests(), (std::vector<Bytes>{kQuery, kQuery, kQuery}));
    // A reply that cannot be parsed counts as no reply: the server is asked again and given up
    // just like the silent one.
    EXPECT_EQ(truncated_server.Requests(), (std::vector<Bytes>{kQuery, kQuery, kQuery}));

    struct Expected {
        const TestServer *server;
        int state;
    };
    // The states are read after the search has ended, which shows that finished targets stay in
    // the table until the next reset.
    for (const Expected &e :
         {Expected{&master, TARGET_ANSWERED}, Expected{&valid_server, TARGET_ANSWERED},
          Expected{&silent_server, TARGET_SILENT}, Expected{&truncated_server, TARGET_SILENT}}) {
        const net_search_target_t *target = TargetOf(*e.server);
        ASSERT_NE(target, nullptr) << e.server->Address();
        EXPECT_EQ(target->state, e.state) << e.server->Address();
        EXPECT_EQ(target->info.description, nullptr) << "no text outlives its datagram";
    }
    EXPECT_EQ(TargetOf(master)->kind, TARGET_MASTER);
}

TEST_F(NetSearch, RealClockSearchReportsEachServerWithItsPing) {
    // The one test on the real clock: every target answers, so it ends quickly.
    TestServer server(qvtest::AnswerQueries({ServerInfoDatagram(ServerInfoFields{})}));
    const Bytes list = qvtest::MasterListDatagram({server.Address()});
    TestServer master(qvtest::AnswerListRequests({list}));
    UseMaster(master);
    ASSERT_EQ(NET_BeginInternetSearch(), 1);
    std::vector<Result> results;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The step comes first in the condition, so the search is advanced at least once and its end
    // is noticed before the deadline is looked at.
    while (NET_QueryStep(qvtest::CollectResult, &results) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].address, server.Address());
    EXPECT_GE(results[0].ping, 0);
    EXPECT_LT(results[0].ping, 1000);
    // Stepping a finished search is allowed and keeps returning 0.
    EXPECT_EQ(NET_QueryStep(qvtest::CollectResult, &results), 0);
}

// Two silent servers show both timing rules at once: at least 10 ms between any two queries, and a
// repeat once more than 2000 ms have passed since a target's own last query. After the third query
// the same wait ends in giving up.
TEST_F(NetSearch, QueriesAreSpacedAndRetriedOnTheClockAcrossItsWrap) {
    TestServer first(qvtest::Silent);
    TestServer second(qvtest::Silent);
    // Once far from the wrap and once across it: time differences are unsigned.
    for (std::uint32_t start : {ManualClock().Now(), 0xFFFFF000u}) {
        SCOPED_TRACE(testing::Message() << "clock starts at " << start);
        ManualClock clock;
        clock.Set(start);
        // Empties the table from the round before, so that both servers start again as new
        // targets.
        NET_SearchReset();
        AddServer(first);
        AddServer(second);
        // The servers outlive both rounds and their counts keep growing, so each round measures
        // from where it began.
        const std::size_t first_before = first.RequestCount();
        const std::size_t second_before = second.RequestCount();

        struct Step {
            std::uint32_t at; // ms after start
            int first_total;  // queries that first has had by then
            int second_total;
            int going_on;
        };
        // First is asked at 0, second must wait for the gap until 10. First is due again at 2001,
        // not 2000, and second at 2011, which is both 10 ms after that and 2001 ms after its own
        // query. First is given up at 6003 (4002 + 2001) and second at 6013 (4012 + 2001), where
        // the step returns 0. Repeated times show that a step without progress of the clock sends
        // nothing.
        const Step steps[] = {
            {0, 1, 0, 1},    {0, 1, 0, 1},    {9, 1, 0, 1},    {10, 1, 1, 1},   {2000, 1, 1, 1},
            {2001, 2, 1, 1}, {2010, 2, 1, 1}, {2011, 2, 2, 1}, {4002, 3, 2, 1}, {4012, 3, 3, 1},
            {6002, 3, 3, 1}, {6003, 3, 3, 1}, {6013, 3, 3, 0},
        };
        for (const Step &s : steps) {
            // The sum is meant to overflow in the second round: from 0xFFFFF000, +6003 gives
            // 0x773.
            clock.Set(start + s.at);
            const int going_on = NET_QueryStep(nullptr, nullptr);
            EXPECT_EQ(going_on, s.going_on) << "at +" << s.at;
            // Queries cross a real socket, so the expected number is waited for first. Only then
            // can the exact comparison below tell a late datagram from a surplus one.
            ASSERT_TRUE(
                first.WaitForRequests(first_before + s.first_total, std::chrono::seconds(5)));
            ASSERT_TRUE(
                second.WaitForRequests(second_before + s.second_total, std::chrono::seconds(5)));
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // nothing extra arrives
            EXPECT_EQ(first.RequestCount() - first_before, static_cast<std::size_t>(s.first_total))
                << "at +" << s.at;
            EXPECT_EQ(second.RequestCount() - second_before,
                      static_cast<std::size_t>(s.second_total))
                << "at +" << s.at;
        }
        EXPECT_EQ(TargetOf(first)->state, TARGET_SILENT);
        EXPECT_EQ(TargetOf(first)->attempts, 3u);
    }
}

TEST_F(NetSearch, TheFirstSearchOfTheProcessWaitsForTheClockToReachTheQueryGap) {
    // In this style the death test starts the test program anew for the child instead of only
    // forking, so the child does not inherit the time of a query sent by an earlier test.
    // GoogleTest restores its flags after each test, so the setting does not spread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process: no query has left yet, and the clock starts at 0.
    EXPECT_EXIT(
        {
            TestServer server(qvtest::Silent);
            ManualClock clock;
            NET_SearchReset();
            AddServer(server);
            std::string sent;
            for (std::uint32_t at : {0u, 0u, 9u, 10u}) {
                // The search treats time 0 as the moment of the last query, so nothing may leave
                // at 0 or 9 and the first query goes at 10. One digit per step gives "0001".
                clock.Set(at);
                NET_QueryStep(nullptr, nullptr);
                // While nothing is expected, 20 ms of real time give a wrong query the chance to
                // arrive and be counted; at 10 the wait ends as soon as the query is there.
                server.WaitForRequests(1, std::chrono::milliseconds(at == 10 ? 5000 : 20));
                sent += std::to_string(server.RequestCount());
            }
            std::fprintf(stderr, "sent=%s\n", sent.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "sent=0001");
}

TEST_F(NetSearch, AServerGivenUpIsStillReportedWhenItAnswersLate) {
    TestServer late(qvtest::Silent);
    ManualClock clock;
    NET_SearchReset();
    AddServer(late);
    std::vector<Result> results;
    ASSERT_TRUE(qvtest::RunSearchToEnd(clock, results));
    ASSERT_EQ(TargetOf(late)->state, TARGET_SILENT);
    EXPECT_EQ(late.RequestCount(), 3u);

    late.SendToLastClient(ServerInfoDatagram(ServerInfoFields{}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (results.empty() && std::chrono::steady_clock::now() < deadline) {
        // The search is over and stays over, hence 0, but the step still reads datagrams and calls
        // back. A caller that keeps stepping therefore gets late answers too.
        EXPECT_EQ(NET_QueryStep(qvtest::CollectResult, &results), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].address, late.Address());
    // The late answer moves the target out of the silent state, so the table agrees with what was
    // reported.
    EXPECT_EQ(TargetOf(late)->state, TARGET_ANSWERED);
}

TEST_F(NetSearch, RepliesFromUnknownSendersCountOnlyWhileABroadcastWaits) {
    struct Case {
        const char *name;
        bool broadcast_target;
        int broadcast_state;
        bool reported;
    };
    // Only a broadcast in the queried state lets a reply from an address not in the table through.
    // Once it is given up or marked answered, the same datagram is dropped, as it is with no
    // broadcast at all.
    const Case cases[] = {
        {"broadcast waiting", true, TARGET_QUERIED, true},
        {"broadcast given up", true, TARGET_SILENT, false},
        {"broadcast answered", true, TARGET_ANSWERED, false},
        {"no broadcast", false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        NET_SearchReset();
        // The broadcast target is set up by hand: no broadcast leaves this host.
        if (c.broadcast_target) {
            // A target without an endpoint stands for the broadcast, which has no single address
            // to match a reply against.
            net_search_target_t *broadcast = NET_SearchTarget(nullptr, 1);
            broadcast->kind = TARGET_BROADCAST;
            broadcast->state = c.broadcast_state;
            broadcast->attempts = 1;
            // The reply has no query of its own to be timed from, so its ping is counted from this
            // time.
            broadcast->query_time = clock.Now();
        }
        // Another target keeps the search going, so every case steps alike.
        TestServer silent(qvtest::Silent);
        AddServer(silent)->state = TARGET_QUERIED;
        // Set to the current time so that the 7 ms that pass below are far from the repeat limit
        // and this target sends nothing.
        TargetOf(silent)->query_time = clock.Now();

        // A server the client never asked learns its address from a datagram of ours.
        TestServer stranger(qvtest::Silent);
        net_endpoint_t *stranger_endpoint =
            net_udp_transport.resolve_address(stranger.Address().c_str());
        // The test needs the endpoint after NET_SearchReset has given up the targets' references,
        // so it holds one of its own until the end of the case.
        NET_RetainEndpoint(stranger_endpoint);
        qvtest::BufferPtr hello(NET_BufferNew(0));
        NET_BufferWriteU16(hello.get(), 0x7777);
        // Sent directly rather than through the search, so the stranger gets no entry in the table
        // and remains unknown.
        NET_ContextSend(stranger_endpoint, hello.get());
        ASSERT_TRUE(stranger.WaitForRequests(1, std::chrono::seconds(5)));
        stranger.SendToLastClient(ServerInfoDatagram(ServerInfoFields{}));

        clock.Advance(7);
        std::vector<Result> results;
        // Cases that expect no report use up the full 300 ms, since absence can only be shown by
        // waiting; the reporting case leaves the loop at its first result.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (results.empty() && std::chrono::steady_clock::now() < deadline) {
            NET_QueryStep(qvtest::CollectResult, &results);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(!results.empty(), c.reported);
        // An accepted reply must have created a target for the sender, while a dropped one must
        // leave no trace in the table.
        const net_search_target_t *target = NET_SearchTarget(stranger_endpoint, 0);
        if (c.reported) {
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].ping, 7) << "timed from the broadcast";
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->state, TARGET_ANSWERED);
        } else {
            EXPECT_EQ(target, nullptr);
        }
        NET_SearchReset(); // gives back the targets' references before the servers go
        NET_ReleaseEndpoint(stranger_endpoint);
    }
}

TEST_F(NetSearch, MasterTrouble) {
    // A silent master: warned about once, after its third request times out.
    {
        TestServer master(qvtest::Silent);
        UseMaster(master);
        ManualClock clock;
        ASSERT_EQ(NET_BeginInternetSearch(), 1);
        // Capturing starts after the search has begun, so the exact comparison below covers what
        // the steps print, and a second warning would fail it.
        testing::internal::CaptureStderr();
        std::vector<Result> results;
        const bool ended = qvtest::RunSearchToEnd(clock, results);
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        EXPECT_EQ(errors, "NET_MasterQuery: no response from master server.\n");
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(master.RequestCount(), 6u) << "three list requests, each with its follow-up";
        EXPECT_EQ(NET_QueryStep(qvtest::CollectResult, &results), 0);
    }
    // A master that does not resolve: the search ends once the lookup has
    // failed, saying why; an address that is none at all fails at once.
    {
        qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, "no-such-host.invalid");
        testing::internal::CaptureStderr();
        // Returns 1 although the name does not exist: the lookup is still under way, and its
        // failure shows only in a later step.
        EXPECT_EQ(NET_BeginInternetSearch(), 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // No results vector is needed, because without a master there is no list and so no server
        // to report.
        while (NET_QueryStep(qvtest::CollectResult, nullptr) != 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(
            testing::internal::GetCapturedStderr(),
            "Warning: Failed to resolve address for master server: no-such-host.invalid:2342\n");
        EXPECT_EQ(NET_QueryStep(qvtest::CollectResult, nullptr), 0);
        const net_search_progress_t progress = NET_SearchProgress();
        EXPECT_FALSE(progress.master_lookup);
        EXPECT_EQ(progress.master_address, "no-such-host.invalid:2342");
        EXPECT_EQ(progress.master_problem, "the name could not be looked up");

        // Port 99999 does not fit into 16 bits, so the address is refused before any lookup and
        // the search does not begin.
        qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, "master.example:99999");
        testing::internal::CaptureStderr();
        EXPECT_EQ(NET_BeginInternetSearch(), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_THAT(NET_SearchProgress().master_problem, testing::HasSubstr("not an address"));
        EXPECT_EQ(NET_QueryStep(qvtest::CollectResult, nullptr), 0);
    }
    // Anything but a list from the master, and foreign datagrams, are ignored.
    {
        // Three wrong answers to a list request: a valid datagram of another type, a bare type
        // that is not a list, and a single byte, too short even for a type.
        TestServer master(qvtest::AnswerListRequests(
            {ServerInfoDatagram(ServerInfoFields{}), qvtest::TypeOnly(0), Bytes{0x00}}));
        UseMaster(master);
        ManualClock clock;
        ASSERT_EQ(NET_BeginInternetSearch(), 1);
        std::vector<Result> results;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(qvtest::RunSearchToEnd(clock, results));
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(results.empty());
        // None of these counted as an answer, so the master ran through its attempts as if it had
        // said nothing.
        EXPECT_EQ(TargetOf(master)->state, TARGET_SILENT);
    }
}

namespace {

// Master lists handed to the search without a socket: the transport's
// receive and send hooks are swapped for in-memory ones while it lives, so
// a flood of lists needs no network and nothing leaves this host.
class FakeDatagrams {
  public:
    FakeDatagrams() {
        // The whole table of hooks is saved, but only sending and receiving are replaced.
        // Addresses are still resolved by the real transport, so endpoints in the queue are the
        // ones the search knows.
        saved_ = net_udp_transport;
        net_udp_transport.send_packet = [](net_endpoint_t *, net_buffer_t *) {};
        // The hooks are plain function pointers, so the lambdas cannot capture this object; that
        // is why the queue is static. Returning 0 tells the search that nothing is waiting, 1 that
        // a datagram was delivered.
        net_udp_transport.recv_packet = [](net_endpoint_t **endpoint, net_buffer_t **buffer) {
            if (pending.empty()) {
                return 0;
            }
            *buffer = NET_BufferNew(0);
            NET_BufferWriteBytes(*buffer, pending.front().second.data(),
                                 static_cast<std::uint32_t>(pending.front().second.size()));
            *endpoint = pending.front().first;
            pending.erase(pending.begin());
            return 1;
        };
    }
    ~FakeDatagrams() {
        // The queue outlives the object, so what a test left unread must go before the next one
        // uses it.
        pending.clear();
        net_udp_transport = saved_;
    }
    FakeDatagrams(const FakeDatagrams &) = delete;
    FakeDatagrams &operator=(const FakeDatagrams &) = delete;

    // Only the pointer is stored, without a reference. The sender must be kept alive by a target
    // or by the test until its datagram has been read.
    void Queue(net_endpoint_t *sender, Bytes datagram) {
        pending.emplace_back(sender, std::move(datagram));
    }

    static inline std::vector<std::pair<net_endpoint_t *, Bytes>> pending;

  private:
    net_transport_t saved_{};
};

std::string LoopbackAddress(int n) {
    return "127.1." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1) + ":2342";
}

} // namespace

TEST_F(NetSearch, AHostileMasterCannotGrowTheSearchWithoutBound) {
    // The master keeps sending lists after it has answered; past the table's
    // limit the rest are dropped with one warning.
    constexpr int kListed = static_cast<int>(NET_MAX_SEARCH_TARGETS) + 900;
    constexpr int kPerList = 90;
    qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, "127.0.0.1:40001");
    ManualClock clock;
    FakeDatagrams datagrams;
    ASSERT_EQ(NET_BeginInternetSearch(), 1);
    net_endpoint_t *master = net_udp_transport.resolve_address("127.0.0.1:40001");
    for (int first = 0; first < kListed; first += kPerList) {
        std::vector<std::string> list;
        for (int n = first; n < std::min(kListed, first + kPerList); ++n) {
            list.push_back(LoopbackAddress(n));
        }
        datagrams.Queue(master, qvtest::MasterListDatagram(list));
    }
    testing::internal::CaptureStderr();
    // The step count is only a stop for the case that the queue does not drain; one datagram per
    // step would already be enough.
    for (int step = 0; step < kListed && !FakeDatagrams::pending.empty(); ++step) {
        NET_QueryStep(nullptr, nullptr);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FakeDatagrams::pending.empty());

    EXPECT_EQ(errors, "Warning: NET_SearchTarget: more than 4096 servers found; the rest are "
                      "left out of this search.\n");
    EXPECT_EQ(NET_SearchTarget(master, 0)->state, TARGET_ANSWERED);
    // The servers fill the table in list order; the master comes on top.
    const int kept = static_cast<int>(NET_MAX_SEARCH_TARGETS);
    // The indices sit on both sides of the limit: 4095 is the last server kept and 4096 the first
    // left out.
    for (int n : {0, kept - 1, kept, kListed - 1}) {
        net_endpoint_t *endpoint = net_udp_transport.resolve_address(LoopbackAddress(n).c_str());
        EXPECT_EQ(NET_SearchTarget(endpoint, 0) != nullptr, n < kept) << LoopbackAddress(n);
    }
    // A new search starts with room again.
    ASSERT_EQ(NET_BeginInternetSearch(), 1);
    master = net_udp_transport.resolve_address("127.0.0.1:40001");
    // This server was dropped from the full table a moment ago, so finding it now shows that the
    // count really started over.
    datagrams.Queue(master, qvtest::MasterListDatagram({LoopbackAddress(kListed - 1)}));
    NET_QueryStep(nullptr, nullptr);
    net_endpoint_t *last = net_udp_transport.resolve_address(LoopbackAddress(kListed - 1).c_str());
    EXPECT_NE(NET_SearchTarget(last, 0), nullptr);
    // Done while the in-memory hooks are still in place, before datagrams restores the transport
    // at the end of the test.
    NET_SearchReset();
}

TEST_F(NetSearch, HostNamesInAMasterListAreSkippedWithoutALookup) {
    // Static because the resolver is a lambda without captures; cleared because the list would
    // otherwise keep its names when the test is repeated in one process.
    static std::vector<std::string> asked;
    asked.clear();
    NET_SDL_SetResolver([](IPaddress *, const char *host, Uint16) {
        asked.emplace_back(host);
        return -1; // a name server that never answers would hold the window here
    });
    qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, "127.0.0.1:40002");
    ManualClock clock;
    FakeDatagrams datagrams;
    ASSERT_EQ(NET_BeginInternetSearch(), 1);
    net_endpoint_t *master = net_udp_transport.resolve_address("127.0.0.1:40002");
    // The numeric address stands between two names, so skipping an entry must not end the reading
    // of the list. The last name carries control characters, which must not reach the warning
    // output.
    datagrams.Queue(master, qvtest::MasterListDatagram(
                                {"slow.example", "127.0.0.5:3000", "\x1b]0;x\x07.example:2342"}));
    datagrams.Queue(master, qvtest::MasterListDatagram({"other.example", "127.0.0.6"}));
    testing::internal::CaptureStderr();
    NET_QueryStep(nullptr, nullptr);
    NET_QueryStep(nullptr, nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();

    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(asked.empty()) << asked.front();
    // Three names are skipped over two lists, but only the first is reported, which keeps a long
    // list from flooding the output.
    EXPECT_EQ(errors, "Warning: NET_MasterQuery: skipping \"slow.example\" in the master server's "
                      "list: not a numeric address.\n");
    for (const char *address : {"127.0.0.5:3000", "127.0.0.6"}) {
        EXPECT_NE(NET_SearchTarget(net_udp_transport.resolve_address(address), 0), nullptr)
            << address;
    }
    NET_SearchReset();
    qvtest::UseTestEnvironment();
}

TEST_F(NetSearch, AReplyCountsOnlyFromAServerThatWasAsked) {
    // The first target keeps the sender busy; the second has not been asked
    // when its reply comes, so the reply answers nothing of ours.
    TestServer busy(qvtest::Silent);
    TestServer eager(qvtest::Silent); // answers when the test says
    ManualClock clock;
    // With the gap surely over, the first step can query busy at once. The clock then stands
    // still, so eager cannot be asked until the test moves it.
    clock.Advance(100); // past any earlier query
    NET_SearchReset();
    AddServer(busy);
    net_search_target_t *target = AddServer(eager);
    ASSERT_EQ(target->state, TARGET_NEW);

    // The server learns the client's address from a datagram of ours, then
    // speaks before it is asked.
    net_endpoint_t *eager_endpoint = net_udp_transport.resolve_address(eager.Address().c_str());
    qvtest::BufferPtr hello(NET_BufferNew(0));
    NET_BufferWriteU16(hello.get(), 0x7777);
    NET_ContextSend(eager_endpoint, hello.get());
    ASSERT_TRUE(eager.WaitForRequests(1, std::chrono::seconds(5)));
    // Sent before the stepping starts, so the reply is there to be read while eager is still a new
    // target.
    eager.SendToLastClient(ServerInfoDatagram(ServerInfoFields{}));
    std::vector<Result> results;
    NET_QueryStep(qvtest::CollectResult, &results); // queries busy
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // Bounded by real time because the datagram needs some to arrive; the search's own clock does
    // not move here.
    while (std::chrono::steady_clock::now() < until) {
        NET_QueryStep(qvtest::CollectResult, &results);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(results.empty()) << "an unasked reply was reported, ping " << results[0].ping;
    EXPECT_EQ(TargetOf(eager)->state, TARGET_NEW);

    // Once asked, its answer is timed from its own query.
    clock.Advance(60);
    const std::uint32_t asked_at = clock.Now();
    NET_QueryStep(qvtest::CollectResult, &results);
    ASSERT_EQ(TargetOf(eager)->state, TARGET_QUERIED);
    ASSERT_EQ(TargetOf(eager)->query_time, asked_at);
    // The second request is the query, as the hello was the first. Waiting for it makes sure the
    // server answers after being asked.
    ASSERT_TRUE(eager.WaitForRequests(2, std::chrono::seconds(5)));
    clock.Advance(7);
    eager.SendToLastClient(ServerInfoDatagram(ServerInfoFields{}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (results.empty() && std::chrono::steady_clock::now() < deadline) {
        NET_QueryStep(qvtest::CollectResult, &results);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].address, eager.Address());
    // Exactly the 7 ms since its own query. Timing from an earlier moment, such as the query to
    // busy, would give 67.
    EXPECT_EQ(results[0].ping, 7);
    NET_SearchReset();
}

TEST_F(NetSearch, OneStepReadsEveryWaitingDatagramUpToABound) {
    // A backlog of foreign datagrams ahead of the answer: one step reaches
    // the answer all the same.
    qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, "127.0.0.1:40003");
    ManualClock clock;
    clock.Advance(100);
    FakeDatagrams datagrams;
    ASSERT_EQ(NET_BeginInternetSearch(), 1);
    // Must come before the list is queued, since an answer counts only from a target that has been
    // asked.
    NET_QueryStep(nullptr, nullptr); // the list request leaves
    net_endpoint_t *master = net_udp_transport.resolve_address("127.0.0.1:40003");
    net_endpoint_t *stranger = net_udp_transport.resolve_address("127.0.0.9:5000");
    // The stranger gets no target, and the queue holds no reference, so this one keeps the
    // endpoint valid for all the datagrams queued below.
    NET_RetainEndpoint(stranger);
    for (int i = 0; i < 200; ++i) {
        datagrams.Queue(stranger, ServerInfoDatagram(ServerInfoFields{}));
    }
    datagrams.Queue(master, qvtest::MasterListDatagram({"127.0.0.10:5000"}));
    NET_QueryStep(nullptr, nullptr);
    // All 201 datagrams were read in a single step, so the bound lies above the size of an
    // ordinary backlog.
    EXPECT_TRUE(FakeDatagrams::pending.empty());
    EXPECT_EQ(NET_SearchTarget(master, 0)->state, TARGET_ANSWERED);
    EXPECT_EQ(NET_SearchTarget(stranger, 0), nullptr) << "no broadcast waits for it";

    // A flood larger than the bound is worked through over several steps,
    // each bounded.
    constexpr std::size_t kFlood = 5000;
    for (std::size_t i = 0; i < kFlood; ++i) {
        datagrams.Queue(stranger, qvtest::TypeOnly(0x7777));
    }
    NET_QueryStep(nullptr, nullptr);
    const std::size_t left = FakeDatagrams::pending.size();
    // Something must be left, or the step would have no bound, and something must be gone, or the
    // flood would never be worked off. Together with the backlog above this allows any bound from
    // 201 to 4999.
    EXPECT_GT(left, 0u);
    EXPECT_LT(left, kFlood);
    for (std::size_t step = 0; step < kFlood && !FakeDatagrams::pending.empty(); ++step) {
        NET_QueryStep(nullptr, nullptr);
    }
    EXPECT_TRUE(FakeDatagrams::pending.empty());
    NET_SearchReset();
    // Given back last, once the queue is empty and nothing refers to the stranger any more.
    NET_ReleaseEndpoint(stranger);
}

namespace {

// A name server that answers only when the test lets it: the master's name
// then stands for a loopback master.
struct SlowNameServer {
    // Atomic because Resolve waits on another thread than the one that runs the steps and sets
    // these values.
    static inline std::atomic<bool> answer{false};
    static inline std::atomic<int> asked{0};
    static inline std::atomic<std::uint16_t> port{0};
    static int Resolve(IPaddress *ip, const char *host, Uint16) {
        ++asked;
        // The wait has an end of its own, so a test that fails before it sets answer does not
        // leave the lookup hanging for good.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answer && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (std::string(host) != "slow-master.example") {
            return -1;
        }
        // SDL_net keeps host and port in network byte order, so both are converted. The port asked
        // for is ignored in favour of the loopback master's, which is not known until that server
        // runs.
        ip->host = SDL_SwapBE32(0x7f000001);
        SDLNet_Write16(port, &ip->port);
        return 0;
    }
};

} // namespace

TEST_F(NetSearch, TheMastersNameIsLookedUpWithoutHoldingTheSteps) {
    TestServer server(qvtest::AnswerQueries({ServerInfoDatagram(ServerInfoFields{})}));
    const Bytes list = qvtest::MasterListDatagram({server.Address()});
    TestServer master(qvtest::AnswerListRequests({list}));
    SlowNameServer::answer = false;
    SlowNameServer::asked = 0;
    // Set before the search begins, because the lookup may read it as soon as it starts.
    SlowNameServer::port = master.Port();
    NET_SDL_SetResolver(SlowNameServer::Resolve);
    qv_test::SetEnvVar(NET_MASTER_SERVER_VARIABLE, "slow-master.example");

    ASSERT_EQ(NET_BeginInternetSearch(), 1);
    // The name server holds its answer: every step returns at once, and the
    // progress says what the search waits for.
    std::vector<Result> results;
    for (int i = 0; i < 20; ++i) {
        // A step that waited for the name would sit in Resolve for up to ten seconds. Returning 1
        // each time also shows that a search with no server yet is not taken for a finished one.
        EXPECT_EQ(NET_QueryStep(qvtest::CollectResult, &results), 1);
    }
    net_search_progress_t progress = NET_SearchProgress();
    EXPECT_TRUE(progress.master_lookup);
    EXPECT_EQ(progress.master_address, "slow-master.example:2342");
    EXPECT_EQ(progress.servers, 0u);
    // Nothing can have been sent to the master while its address is unknown.
    EXPECT_EQ(master.RequestCount(), 0u);

    SlowNameServer::answer = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (NET_QueryStep(qvtest::CollectResult, &results) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].address, server.Address());
    progress = NET_SearchProgress();
    EXPECT_FALSE(progress.master_lookup);
    EXPECT_EQ(progress.master_problem, "");
    // The master has answered as well but is left out of these counts, which cover game servers
    // only.
    EXPECT_EQ(progress.servers, 1u);
    EXPECT_EQ(progress.queried, 1u);
    EXPECT_EQ(progress.answered, 1u);
    // The steps did not start further lookups while the first was waiting.
    EXPECT_EQ(SlowNameServer::asked, 1);

    // A search abandoned while its lookup waits leaves nothing behind: the
    // late answer is dropped.
    SlowNameServer::answer = false;
    ASSERT_EQ(NET_BeginInternetSearch(), 1);
    // Starting another search is what abandons the first; no separate call to cancel the lookup is
    // needed.
    NET_BeginLANSearch();
    SlowNameServer::answer = true;
    // Gives the released lookup time to finish, so that the step after it meets the late answer
    // rather than one still on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    NET_QueryStep(nullptr, nullptr);
    // Had the answer been taken, the master's address would now be a target of the LAN search.
    EXPECT_EQ(NET_SearchTarget(net_udp_transport.resolve_address(master.Address().c_str()), 0),
              nullptr);
    NET_SearchReset();
    qvtest::UseTestEnvironment();
}
