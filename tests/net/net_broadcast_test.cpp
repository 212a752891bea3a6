// LAN searches by broadcast, run in network namespaces made by the test: a
// client namespace joined to a server namespace by a veth pair, and a
// namespace with only loopback. Nothing leaves for the machine's own network.
#include <gtest/gtest.h>


#include <algorithm>
#include <string>
#include <vector>

#include "net_namespace_support.h"
#include "net_test_support.h"

namespace {

using qvtest::Child;
using qvtest::Lines;
using qvtest::Namespace;
using qvtest::ProbeOutput;

// One player out of four, which the probe is expected to print as "players=1/4".
qvtest::LanServer PlayingServer(const char *host, const char *description) {
    qvtest::ServerInfoFields fields;
    fields.player_count = 1;
    fields.player_limit = 4;
    fields.description = description;
    return {host, fields};
}

using NetBroadcast = qvtest::NamespaceTest;

std::vector<std::string> SearchProbe(const std::vector<std::string> &extra_args) {
    std::vector<std::string> argv{QV_NET_SEARCH_PROBE, "lan"};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    return argv;
}

} // namespace

TEST_F(NetBroadcast, TwoServersAnswerOneBroadcastOnceEach) {
    struct Case {
        std::vector<std::string> probe_args;
        int port;
        const char *suffix; // how the port shows in the address text
    };
    const Case cases[] = {
        {{}, 2342, ""},
        {{"-port", "2400"}, 2400, ":2400"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port);
        // Both namespaces are made anew for each case, as the two cases use the same addresses.
        Namespace client("c");
        Namespace servers("s");
        ASSERT_EQ(client.Error(), "");
        ASSERT_EQ(servers.Error(), "");
        // At most six digits: five from the process id and the last one of the port. Process
        // 1234567 gives "345672" for port 2342 and "345670" for port 2400, so the two cases
        // differ.
        const std::string id = std::to_string(qvtest::ProcessId() % 100000) + std::to_string(c.port % 10);
        ASSERT_EQ(qvtest::LinkNamespaces(client, servers, id, {"10.231.0.2", "10.231.0.3"}), "");
        Child server_child(qvtest::StartServers(servers.Name(), c.port,
                                                {PlayingServer("10.231.0.2", "Server one"),
                                                 PlayingServer("10.231.0.3", "Server two")}));
        // A search sent before the servers listen would find nothing, so there is no point in
        // going on without them.
        ASSERT_TRUE(server_child.Running()) << "the servers did not start";

        const ProbeOutput probe = qvtest::RunProbe(client.Name(), SearchProbe(c.probe_args));
        EXPECT_EQ(probe.status, 0) << probe.err;
        EXPECT_EQ(probe.err, "");
        std::vector<std::string> lines = Lines(probe.out);
        // Two results and the closing "finished". A server that was listed twice would make a
        // fourth line.
        ASSERT_EQ(lines.size(), 3u) << probe.out;
        EXPECT_EQ(lines.back(), "finished");
        lines.pop_back();
        // The servers may answer in either order; sorted, the address ending in 2 comes first.
        std::sort(lines.begin(), lines.end());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string host = i == 0 ? "10.231.0.2" : "10.231.0.3";
            const std::string description = i == 0 ? "Server one" : "Server two";
            // The ping time differs from run to run, so only the text before it and the
            // description at the end of the line are compared. The suffix is empty for 2342,
            // because the default port is not shown.
            const std::string start = "result " + host + c.suffix + " protocol=0 players=1/4 ping=";
            EXPECT_EQ(lines[i].rfind(start, 0), 0u) << lines[i];
            EXPECT_EQ(lines[i].substr(lines[i].size() - description.size()), description)
                << lines[i];
        }
    }
}

TEST_F(NetBroadcast, WithoutABroadcastRouteTheSearchWarnsOnceAndEnds) {
    Namespace loopback_only("l");
    ASSERT_EQ(loopback_only.Error(), "");
    const ProbeOutput probe = qvtest::RunProbe(loopback_only.Name(), SearchProbe({}));
    EXPECT_EQ(probe.status, 0) << probe.err;
    // The failed broadcast is no error for the probe: it still ends normally, with status 0 and no
    // results.
    EXPECT_EQ(probe.out, "finished\n");
    const std::vector<std::string> warnings = Lines(probe.err);
    // The name of the test sets the rule: the search complains a single time, even if more than
    // one send fails.
    ASSERT_EQ(warnings.size(), 1u) << probe.err;
    EXPECT_EQ(warnings[0].rfind("Warning: NET_SDL_SendPacket: Error transmitting packet", 0), 0u)
        << warnings[0];
}
