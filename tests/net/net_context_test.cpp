/*
 * Checks how a network context turns address texts into shared, counted endpoint records and
 * passes packets to its transport modules. Most tests use the UDP transport, partly with real
 * sockets, while two scripted modules record their calls to show the order in which they are
 * asked. Each successful resolve or receive hands the caller a reference, which has to be given
 * back with NET_ReleaseEndpoint. The transport, the resolver, the warning state and the command
 * line are shared by the process, so tests that start the network with other settings do so in a
 * child process.
 */
#include "net/net_context.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "net/net_sdl.h"
#include "net_test_support.h"
#include "support/test_platform.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, while Clang answers through __has_feature.
// That call sits in a nested #if, so a compiler without it does not have to parse it.
#define QV_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define QV_TEST_LSAN 1
#endif
#endif
#if defined(QV_TEST_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

class NetContext : public testing::Test {
  protected:
    void SetUp() override {
        qvtest::UseTestEnvironment();
        // This style starts the test program again for each death test, so the child begins with a
        // network that has not been started.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        context_ = NET_NewContext();
        NET_AddModule(context_, &net_udp_transport);
    }

    net_context_t *context_ = nullptr;
};

// Two scripted modules, to see the order in which the context asks them.
struct FakeModule {
    std::vector<std::string> calls;
    net_endpoint_t endpoint{};
    bool resolves = false;
    bool has_datagram = false;
};
// Global because the transport's functions are plain pointers that cannot carry an object with
// them; the number in the template tells each set of functions which entry is its own.
FakeModule fakes[2];

// Lambdas without captures convert to function pointers, and each value of N makes a separate set
// of them.
template <int N> net_transport_t MakeFake() {
    net_transport_t t{};
    t.init_client = [] { return 1; };
    t.init_server = [] { return 1; };
    t.send_packet = [](net_endpoint_t *endpoint, net_buffer_t *) {
        // A broadcast is recognised by the address of the one shared endpoint, not by its content.
        fakes[N].calls.push_back(endpoint == &net_broadcast_endpoint ? "broadcast" : "send");
    };
    t.recv_packet = [](net_endpoint_t **endpoint, net_buffer_t **buffer) {
        // Recorded before the check below, so that a poll that finds nothing is visible as well.
        fakes[N].calls.push_back("recv");
        if (!fakes[N].has_datagram) {
            return 0;
        }
        *endpoint = &fakes[N].endpoint;
        *buffer = NET_BufferNew(0);
        // The buffer is new and belongs to the caller, who frees it; the endpoint stays part of
        // the fake.
        return 1;
    };
    t.address_to_text = [](net_endpoint_t *, char *text, int size) {
        M_CopyString(text, N == 0 ? "fake-0" : "fake-1", static_cast<std::size_t>(size));
    };
    t.free_address = [](net_endpoint_t *) { fakes[N].calls.push_back("free"); };
    t.resolve_address = [](const char *) -> net_endpoint_t * {
        fakes[N].calls.push_back("resolve");
        return fakes[N].resolves ? &fakes[N].endpoint : nullptr;
    };
    return t;
}
net_transport_t fake_transport[2] = {MakeFake<0>(), MakeFake<1>()};

} // namespace

TEST_F(NetContext, ResolvingSharesOneRecordPerAddressAndCountsReferences) {
    net_endpoint_t *plain = NET_ContextResolve(context_, "10.0.0.7");
    net_endpoint_t *other_port = NET_ContextResolve(context_, "10.0.0.7:2343");
    // 2342 is the default port, so this text means the same address as the one without a port and
    // has to give the same record.
    net_endpoint_t *explicit_default = NET_ContextResolve(context_, "10.0.0.7:2342");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(other_port, nullptr);
    EXPECT_NE(plain, other_port);
    EXPECT_EQ(explicit_default, plain);
    EXPECT_EQ(plain->ref_count, 2);
    EXPECT_EQ(other_port->ref_count, 1);
    EXPECT_EQ(plain->transport, &net_udp_transport);
    EXPECT_STREQ(NET_EndpointText(plain), "10.0.0.7");
    EXPECT_STREQ(NET_EndpointText(other_port), "10.0.0.7:2343");

    // One release for each resolve: plain goes from 2 to 1 here and to 0 with the next call. After
    // that the pointers must not be used any more.
    NET_ReleaseEndpoint(explicit_default);
    EXPECT_EQ(plain->ref_count, 1);
    NET_ReleaseEndpoint(plain);
    NET_ReleaseEndpoint(other_port);

    // The last release removed the record: the address starts over with one reference.
    net_endpoint_t *again = NET_ContextResolve(context_, "10.0.0.7:2343");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ref_count, 1);
    NET_ReleaseEndpoint(again);
}

TEST_F(NetContext, MalformedAddressesDoNotResolve) {
    // A port has to be a plain decimal number from 1 to 65535: no sign, blank, letters or empty
    // text. The long number would not even fit into 32 bits. The last name is well formed, but
    // .invalid is reserved for names that do not exist.
    const char *cases[] = {
        "10.0.0.7:",
        "10.0.0.7:abc",
        "10.0.0.7:0",
        "10.0.0.7:65536",
        "10.0.0.7:99999999999",
        "10.0.0.7:-1",
        "10.0.0.7: 80",
        ":2342",
        "",
        "no-such-host.invalid",
    };
    for (const char *text : cases) {
        EXPECT_EQ(NET_ContextResolve(context_, text), nullptr) << '"' << text << '"';
    }
    net_endpoint_t *highest = NET_ContextResolve(context_, "10.0.0.7:65535");
    ASSERT_NE(highest, nullptr);
    EXPECT_STREQ(NET_EndpointText(highest), "10.0.0.7:65535");
    NET_ReleaseEndpoint(highest);
}

TEST_F(NetContext, OnlyHostNamesReachTheResolver) {
    // Static because the resolver is a lambda without captures and can only reach variables of
    // this kind. It keeps its content between runs, so it is cleared first.
    static std::vector<std::string> asked;
    asked.clear();
    NET_SDL_SetResolver([](IPaddress *, const char *host, Uint16) {
        asked.emplace_back(host);
        // The resolver reports failure, so a name that reaches it yields no endpoint. For every
        // case the endpoint is therefore present exactly when nothing was asked.
        return -1;
    });
    struct Case {
        const char *address;
        bool numeric; // resolved without the resolver
    };
    // Numeric means four decimal parts from 0 to 255, with an optional port. Too few or too many
    // parts, an empty part, a leading zero, hexadecimal or trailing letters make the text a host
    // name.
    const Case cases[] = {
        {"10.0.0.7", true},         {"127.0.0.1:5000", true},  {"255.255.255.255", true},
        {"0.0.0.0:1", true},        {"master.example", false}, {"1.2.3", false},
        {"1.2.3.4.5", false},       {"256.0.0.1", false},      {"010.0.0.1", false},
        {"1.2.3.4x", false},        {"1..3.4", false},         {"0x7f.0.0.1", false},
        {"1234.0.0.1:2342", false},
    };
    for (const Case &c : cases) {
        asked.clear();
        net_endpoint_t *endpoint = NET_ContextResolve(context_, c.address);
        EXPECT_EQ(endpoint != nullptr, c.numeric) << c.address;
        EXPECT_EQ(asked.empty(), c.numeric) << c.address;
        EXPECT_EQ(NET_SDL_IsNumericAddress(c.address), c.numeric) << c.address;
        if (endpoint != nullptr) {
            NET_ReleaseEndpoint(endpoint);
        }
    }
    net_endpoint_t *quad = NET_ContextResolve(context_, "192.168.1.20:4000");
    ASSERT_NE(quad, nullptr);
    EXPECT_STREQ(NET_EndpointText(quad), "192.168.1.20:4000");
    NET_ReleaseEndpoint(quad);
    // The recording resolver is process-wide and would also serve the following tests, so the call
    // from SetUp is repeated.
    qvtest::UseTestEnvironment();
}

TEST_F(NetContext, AddressTableGrowsPastSixteenKeepingEarlierRecords) {
    constexpr int kCount = 40;
    std::vector<net_endpoint_t *> endpoints;
    for (int i = 0; i < kCount; ++i) {
        const std::string text = "10.1.0." + std::to_string(i + 1) + ":5000";
        endpoints.push_back(NET_ContextResolve(context_, text.c_str()));
        ASSERT_NE(endpoints.back(), nullptr) << text;
    }
    for (int i = 0; i < kCount; ++i) {
        const std::string text = "10.1.0." + std::to_string(i + 1) + ":5000";
        // The same pointers have to come back after the table has grown, because callers hold on
        // to them; a record may not move.
        EXPECT_EQ(NET_ContextResolve(context_, text.c_str()), endpoints[i]) << text;
        EXPECT_EQ(endpoints[i]->ref_count, 2) << text;
        EXPECT_EQ(NET_EndpointText(endpoints[i]), text);
        for (int j = 0; j < i; ++j) {
            ASSERT_NE(endpoints[i], endpoints[j]);
        }
    }
    // Freeing from the middle leaves holes that new addresses reuse.
    for (int i = 0; i < kCount; i += 2) {
        // Two releases each, one for every round of resolving, bring the count to zero and remove
        // the record.
        NET_ReleaseEndpoint(endpoints[i]);
        NET_ReleaseEndpoint(endpoints[i]);
    }
    net_endpoint_t *fresh = NET_ContextResolve(context_, "10.2.0.1");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->ref_count, 1);
    // The records between the holes must have kept their own references while their neighbours
    // were removed and a new one was added.
    for (int i = 1; i < kCount; i += 2) {
        EXPECT_EQ(endpoints[i]->ref_count, 2);
        NET_ReleaseEndpoint(endpoints[i]);
        NET_ReleaseEndpoint(endpoints[i]);
    }
    NET_ReleaseEndpoint(fresh);
}

TEST_F(NetContext, ADatagramFromAKnownHostCarriesItsRecord) {
    ASSERT_EQ(net_udp_transport.init_client(), 1);
    // A datagram left over from an earlier test would be received first and spoil the comparison
    // below.
    qvtest::DrainClient();
    qvtest::TestServer echo(
        [](const qvtest::Bytes &request) { return std::vector<qvtest::Bytes>{request}; });
    net_endpoint_t *server = NET_ContextResolve(context_, echo.Address().c_str());
    ASSERT_NE(server, nullptr);

    qvtest::BufferPtr ping(NET_BufferNew(0));
    NET_BufferWriteU16(ping.get(), 0x7777);
    NET_BufferWriteString(ping.get(), "echo");
    NET_ContextSend(server, ping.get());
    ASSERT_TRUE(echo.WaitForRequests(1, std::chrono::seconds(5)));
    EXPECT_EQ(echo.Requests()[0], qvtest::BytesOf(ping.get()));

    net_endpoint_t *sender = nullptr;
    net_buffer_t *received = nullptr;
    int got = 0;
    // Receiving does not wait, so it is polled with a pause of one millisecond, for at least five
    // seconds in total before the test gives up.
    for (int i = 0; i < 5000 && !got; ++i) {
        got = NET_ContextReceive(context_, &sender, &received);
        if (!got) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_EQ(got, 1);
    EXPECT_EQ(sender, server);
    // One reference from the resolve and one from the receive; both are released below.
    EXPECT_EQ(server->ref_count, 2);
    EXPECT_EQ(qvtest::BytesOf(received), qvtest::BytesOf(ping.get()));
    EXPECT_EQ(received->read_pos, 0u);
    NET_BufferFree(received);
    NET_ReleaseEndpoint(sender);
    NET_ReleaseEndpoint(server);

    EXPECT_EQ(NET_ContextReceive(context_, &sender, &received), 0) << "nothing else waits";
}

TEST_F(NetContext, ModulesAreAskedInOrder) {
    // A context of its own, because the fixture's context already holds the UDP module, which
    // would be asked before the fakes.
    net_context_t *context = NET_NewContext();
    NET_AddModule(context, &fake_transport[0]);
    NET_AddModule(context, &fake_transport[1]);
    for (int n = 0; n < 2; ++n) {
        fakes[n] = FakeModule{};
        // Needed because the text, send and release calls take only the endpoint and find the
        // module through this field.
        fakes[n].endpoint.transport = &fake_transport[n];
    }

    // Resolve: the first module that knows the address wins and the caller gets a reference.
    fakes[1].resolves = true;
    EXPECT_EQ(NET_ContextResolve(context, "x"), &fakes[1].endpoint);
    EXPECT_EQ(fakes[1].endpoint.ref_count, 1);
    fakes[0].resolves = true;
    EXPECT_EQ(NET_ContextResolve(context, "x"), &fakes[0].endpoint);
    // The single entry is from the first resolve. In the second one the other module already had
    // an answer, so this one was not asked.
    EXPECT_EQ(fakes[1].calls, (std::vector<std::string>{"resolve"}));
    EXPECT_STREQ(NET_EndpointText(&fakes[1].endpoint), "fake-1");

    // Receive: modules are polled in order until one has a datagram.
    fakes[0].calls.clear();
    fakes[1].calls.clear();
    fakes[1].has_datagram = true;
    net_endpoint_t *from = nullptr;
    net_buffer_t *buffer = nullptr;
    ASSERT_EQ(NET_ContextReceive(context, &from, &buffer), 1);
    EXPECT_EQ(from, &fakes[1].endpoint);
    EXPECT_EQ(fakes[1].endpoint.ref_count, 2);
    NET_BufferFree(buffer);
    // The first module was polled although it had nothing, and only then the second.
    EXPECT_EQ(fakes[0].calls, (std::vector<std::string>{"recv"}));

    // Broadcast goes through every module; a send only through the endpoint's own.
    fakes[0].calls.clear();
    fakes[1].calls.clear();
    qvtest::BufferPtr datagram(NET_BufferNew(0));
    NET_ContextBroadcast(context, datagram.get());
    NET_ContextSend(&fakes[1].endpoint, datagram.get());
    EXPECT_EQ(fakes[0].calls, (std::vector<std::string>{"broadcast"}));
    EXPECT_EQ(fakes[1].calls, (std::vector<std::string>{"broadcast", "send"}));

    // The record goes back to its transport when the last reference does.
    fakes[1].calls.clear();
    // The count drops from 2 to 1, so the transport must not be told yet.
    NET_ReleaseEndpoint(&fakes[1].endpoint);
    EXPECT_TRUE(fakes[1].calls.empty());
    NET_ReleaseEndpoint(&fakes[1].endpoint);
    EXPECT_EQ(fakes[1].calls, (std::vector<std::string>{"free"}));
}

TEST_F(NetContext, TheBroadcastEndpointIsNeverCountedOrFreed) {
    NET_RetainEndpoint(&net_broadcast_endpoint);
    NET_ReleaseEndpoint(&net_broadcast_endpoint);
    // One more release than retains. With counting, this would take the shared endpoint below zero
    // and free it; a null endpoint is ignored by both calls.
    NET_ReleaseEndpoint(&net_broadcast_endpoint);
    NET_RetainEndpoint(nullptr);
    NET_ReleaseEndpoint(nullptr);
    EXPECT_EQ(net_broadcast_endpoint.ref_count, 0);
}

TEST_F(NetContext, ASeventeenthModuleIsFatal) {
    // The printed line proves that the process ends at the seventeenth call and not earlier. The
    // same transport is added each time, so repeated modules take up places too.
    EXPECT_EXIT(
        {
            net_context_t *context = NET_NewContext();
            for (int i = 0; i < NET_MAXMODULES; ++i) {
                NET_AddModule(context, &fake_transport[0]);
            }
            std::fprintf(stderr, "sixteen modules fit\n");
            NET_AddModule(context, &fake_transport[0]);
        },
        testing::ExitedWithCode(qv_test::kFatalExitCode),
        "sixteen modules fit\n.*NET_AddModule: No more modules for context");
}

TEST_F(NetContext, PortParameterChangesTheDefaultPortButNotTheText) {
    struct Case {
        std::vector<std::string> argv;
        const char *address;
        // The text leaves out the port only when it is 2342, whatever -port says: with -port 3000
        // a bare address shows ":3000" and an explicit 2342 shows none. A missing, too large or
        // partly numeric value leaves the default in place.
        const char *text;
    };
    const Case cases[] = {
        {{"net_tests", "-nogui", "-port", "3000"}, "10.0.0.7", "10.0.0.7:3000"},
        {{"net_tests", "-nogui", "-port", "3000"}, "10.0.0.7:2342", "10.0.0.7"},
        {{"net_tests", "-nogui", "-PORT", "2342"}, "10.0.0.7", "10.0.0.7"},
        {{"net_tests", "-nogui", "-port"}, "10.0.0.7", "10.0.0.7"},
        {{"net_tests", "-nogui", "-port", "70000"}, "10.0.0.7", "10.0.0.7"},
        {{"net_tests", "-nogui", "-port", "12ab"}, "10.0.0.8:4", "10.0.0.8:4"},
    };
    for (const Case &c : cases) {
        // A fresh process each time: the port is read once, when the network starts.
        EXPECT_EXIT(
            {
                myargv = c.argv;
                net_udp_transport.init_client();
                net_endpoint_t *endpoint = NET_ContextResolve(context_, c.address);
                std::fprintf(stderr, "text=[%s]\n",
                             endpoint ? NET_EndpointText(endpoint) : "(null)");
                std::exit(0);
            },
            testing::ExitedWithCode(0), std::string("text=\\[") + c.text + "\\]")
            << c.argv.back() << " " << c.address;
    }
}

TEST_F(NetContext, EachWarningKindPrintsOncePerSearch) {
    testing::internal::CaptureStderr();
    // An earlier test in the same process may already have used up a warning.
    NET_ResetWarnings();
    NET_WarnOnce(NET_WARNING_SEND, "send %d\n", 1);
    NET_WarnOnce(NET_WARNING_SEND, "send %d\n", 2);
    NET_WarnOnce(NET_WARNING_RECEIVE, "receive %d\n", 1);
    NET_WarnOnce(NET_WARNING_RECEIVE, "receive %d\n", 2);
    NET_ResetWarnings();
    NET_WarnOnce(NET_WARNING_SEND, "send %d\n", 3);
    // Each kind is counted for itself, so the first receive warning still prints after a send
    // warning. The second of each is lost, and the reset lets the send warning through again.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "send 1\nreceive 1\nsend 3\n");
}

namespace {

#if !defined(_WIN32)
void InitClientWithoutDescriptors() {
#if defined(QV_TEST_LSAN)
    // The leak check at exit needs descriptors of its own; run it now, while
    // there are some, so that exit skips it.
    __lsan_do_leak_check();
#endif
    // dup returns the lowest free descriptor number. With 0 to 2 open it is 3, and a limit of 3
    // then leaves no number for a new socket, while the open ones, stderr among them, keep working
    // for the message.
    const int lowest_free = dup(0);
    close(lowest_free);
    rlimit limit{};
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    limit.rlim_max = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &limit);
    net_udp_transport.init_client();
}
#endif

// The port can only be given through the command line, so myargv is set before the server starts.
void InitServerOnPort(const std::string &port) {
    myargv = std::vector<std::string>{"net_tests", "-nogui", "-port", port};
    net_udp_transport.init_server();
}

} // namespace

TEST_F(NetContext, AClientSocketThatCannotBeOpenedIsFatal) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no limit on open descriptors to run the client out of sockets";
#else
    // The lowered limit cannot be raised again without privileges, so it is set only in the child
    // process.
    EXPECT_EXIT(InitClientWithoutDescriptors(), testing::ExitedWithCode(qv_test::kFatalExitCode),
                "NET_SDL_InitClient: Unable to open a socket!");
#endif
}

TEST_F(NetContext, AServerPortThatIsTakenIsFatal) {
    // The death test runs in a fresh process with a holder of its own, on another port.
    qvtest::TestServer holder(qvtest::Silent);
    // The number is matched as any digits, because the child has its own holder and reports a port
    // that this process does not know.
    EXPECT_EXIT(InitServerOnPort(std::to_string(holder.Port())),
                testing::ExitedWithCode(qv_test::kFatalExitCode),
                std::string("NET_SDL_InitServer: Unable to bind to port ") + qv_test::kDigitRe +
                    "+");
}
