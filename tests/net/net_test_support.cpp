/*
 * Gives the network tests both ends of an exchange. A TestServer binds a loopback socket, and its
 * thread records each request it receives under a mutex before sending back what the responder
 * returns, while the test thread reads that record through locked accessors. The datagram builders
 * produce the bytes those responders hand out. ManualClock feeds a shared tick counter to
 * I_ClockMS, and RunSearchToEnd alternates search steps with clock advances while CollectResult
 * gathers what the search reports.
 */
#include "net_test_support.h"

#if defined(_WIN32)
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstring>

#include "base/i_timer.h"
#include "base/m_argv.h"
#include "net/net_sdl.h"
#include "net/net_search.h"

namespace qvtest {

namespace {

// Upper bound on one wait in Run, and so roughly on how long the destructor waits for an idle
// server thread to notice stop_.
constexpr int kPollMs = 5;

#if defined(_WIN32)
using socklen_t = int;
using ssize_t = long long;
constexpr SOCKET kNoSocket = INVALID_SOCKET;
int poll(pollfd *fds, unsigned long count, int timeout_ms) {
    return WSAPoll(fds, count, timeout_ms);
}
void CloseSocket(SOCKET fd) {
    closesocket(fd);
}
// Winsock wants its start-up before the first socket; SDL_net's own comes
// later, and the two are counted.
bool StartSockets() {
    // A function-local static runs its initialiser once, so later servers reuse the first outcome,
    // including a failure.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
#else
constexpr int kNoSocket = -1;
void CloseSocket(int fd) {
    close(fd);
}
bool StartSockets() {
    return true;
}
#endif

// Numeric IPv4 only: a name never reaches the machine's name servers.
int NumericResolver(IPaddress *address, const char *host, Uint16 port) {
    in_addr parsed{};
    // inet_pton returns 1 only for a well-formed dotted address, so a host name fails here like a
    // null host does.
    if (host == nullptr || inet_pton(AF_INET, host, &parsed) != 1) {
        return -1;
    }
    // s_addr is already in network byte order and is copied as it is; the port arrives in host
    // order, so SDLNet_Write16 stores it big-endian.
    address->host = parsed.s_addr;
    SDLNet_Write16(port, &address->port);
    return 0;
}

// One counter serves every ManualClock, so two alive at once would move each other's time.
std::atomic<std::uint32_t> fake_ticks{0};
std::uint32_t next_start = 1000;

std::uint32_t FakeTicks() {
    return fake_ticks.load();
}

// Writes the text and a terminating zero with no length in front: "ab" becomes 61 62 00.
void AppendString(Bytes &bytes, const std::string &text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

} // namespace

TestServer::TestServer(Responder responder) : responder_(std::move(responder)) {
    fd_ = StartSockets() ? socket(AF_INET, SOCK_DGRAM, 0) : kNoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (fd_ == kNoSocket ||
        bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        std::perror("TestServer: socket");
        std::abort();
    }
    socklen_t length = sizeof(address);
    getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because Run uses the socket at once and the constructor must be done writing
    // the members.
    thread_ = std::thread([this] { Run(); });
}

TestServer::~TestServer() {
    // The order matters: the flag ends the loop, join waits for the thread to leave it, and only
    // then can the socket close without Run still using it.
    stop_ = true;
    thread_.join();
    CloseSocket(fd_);
}

std::string TestServer::Address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<Bytes> TestServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t TestServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

// Polls the count about every millisecond. The count is checked before the deadline, so n = 0
// returns true at once even with a zero timeout.
bool TestServer::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (RequestCount() < n) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void TestServer::SendToLastClient(const Bytes &datagram) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Until a first request has arrived there is no address to send to, and the datagram is
    // dropped silently.
    if (have_client_) {
        sendto(fd_, reinterpret_cast<const char *>(datagram.data()),
               static_cast<int>(datagram.size()), 0,
               reinterpret_cast<const sockaddr *>(&last_client_), sizeof(last_client_));
    }
}

void TestServer::Run() {
    std::uint8_t data[2048];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // A timeout gives 0 and an error a negative value; both go back to the stop_ check.
        if (poll(&p, 1, kPollMs) <= 0) {
            continue;
        }
        sockaddr_in from{};
        socklen_t from_length = sizeof(from);
        const ssize_t n = recvfrom(fd_, reinterpret_cast<char *>(data), sizeof(data), 0,
                                   reinterpret_cast<sockaddr *>(&from), &from_length);
        if (n < 0) {
            continue;
        }
        const Bytes request(data, data + n);
        {
            // Recorded before the reply goes out, so a client that has its answer can rely on the
            // request being counted. The lock ends before the responder runs, so a responder may
            // call Requests() without deadlock. It runs on the server thread.
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            last_client_ = from;
            have_client_ = true;
        }
        for (const Bytes &reply : responder_(request)) {
            sendto(fd_, reinterpret_cast<const char *>(reply.data()),
                   static_cast<int>(reply.size()), 0, reinterpret_cast<sockaddr *>(&from),
                   sizeof(from));
        }
    }
}

std::vector<Bytes> Silent(const Bytes &) {
    return {};
}

Bytes TypeOnly(std::uint16_t type) {
    // High byte first: 0x0102 becomes 01 02.
    return Bytes{static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type & 0xFF)};
}

Bytes ServerInfoDatagram(const ServerInfoFields &fields) {
    Bytes bytes = TypeOnly(NET_PACKET_TYPE_QUERY_RESPONSE);
    AppendString(bytes, fields.version);
    bytes.push_back(fields.game_running);
    bytes.push_back(fields.player_count);
    bytes.push_back(fields.player_limit);
    bytes.push_back(fields.game_mode);
    bytes.push_back(fields.game_mission);
    AppendString(bytes, fields.description);
    // An empty list still writes a count byte of 0, unlike no value, which writes nothing. The
    // count is one byte, so the list may hold at most 255 names.
    if (fields.protocols) {
        bytes.push_back(static_cast<std::uint8_t>(fields.protocols->size()));
        for (const std::string &name : *fields.protocols) {
            AppendString(bytes, name);
        }
    }
    return bytes;
}

Bytes MasterListDatagram(const std::vector<std::string> &addresses) {
    Bytes bytes = TypeOnly(NET_MASTER_PACKET_TYPE_LIST);
    for (const std::string &address : addresses) {
        AppendString(bytes, address);
    }
    return bytes;
}

namespace {

TestServer::Responder AnswerRequestsOfType(std::uint16_t type, std::vector<Bytes> replies) {
    return [type, replies = std::move(replies)](const Bytes &request) {
        // Compares the whole datagram, so a request with even one byte after the type gets no
        // answer. The replies are copied out on each match and can be served repeatedly.
        if (request == TypeOnly(type)) {
            return replies;
        }
        return std::vector<Bytes>{};
    };
}

} // namespace

TestServer::Responder AnswerQueries(std::vector<Bytes> replies) {
    return AnswerRequestsOfType(NET_PACKET_TYPE_QUERY, std::move(replies));
}

TestServer::Responder AnswerListRequests(std::vector<Bytes> replies) {
    return AnswerRequestsOfType(NET_MASTER_PACKET_TYPE_LIST_REQUEST, std::move(replies));
}

BufferPtr BufferOf(const Bytes &bytes) {
    BufferPtr buffer(NET_BufferNew(0));
    NET_BufferWriteBytes(buffer.get(), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return buffer;
}

Bytes BytesOf(const net_buffer_t *buffer) {
    return Bytes(buffer->data, buffer->data + buffer->length);
}

ManualClock::ManualClock() {
    // Must come before the I_ClockMS call, or ticks left by an earlier clock would become the
    // base. With a base of 0, the value given to Set is what the clock reads.
    fake_ticks = 0;
    I_SetTickSource(FakeTicks);
    I_ClockMS(); // records the base: the clock now reads the fake ticks
    // Far from where earlier tests left the last query time.
    next_start += 1000000;
    Set(next_start);
}

ManualClock::~ManualClock() {
    I_SetTickSource(nullptr);
}

void ManualClock::Set(std::uint32_t clock_ms) {
    fake_ticks = clock_ms;
}

void ManualClock::Advance(std::uint32_t ms) {
    fake_ticks += ms;
}

std::uint32_t ManualClock::Now() const {
    return fake_ticks.load();
}

void CollectResult(net_endpoint_t *endpoint, net_server_info_t *info, int ping, void *user_data) {
    // user_data must point to a std::vector<Result>, as RunSearchToEnd passes it.
    auto *results = static_cast<std::vector<Result> *>(user_data);
    Result result{NET_EndpointText(endpoint), *info, info->version != nullptr ? info->version : "",
                  info->description != nullptr ? info->description : "", ping};
    // The struct copy shares its text pointers with the search's own info. They are cleared so
    // that a stored Result cannot dangle; the strings hold the texts, empty where the pointer was
    // null.
    result.info.version = nullptr;
    result.info.description = nullptr;
    results->push_back(result);
}

bool RunSearchToEnd(ManualClock &clock, std::vector<Result> &results, std::uint32_t step_ms,
                    int max_steps) {
    // With the defaults, 6000 steps of 5 ms cover 30000 ms of fake time, while the pauses alone
    // take at least 1.8 s of real time.
    for (int step = 0; step < max_steps; ++step) {
        if (!NET_QueryStep(CollectResult, &results)) {
            return true;
        }
        clock.Advance(step_ms);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
}

void DrainClient() {
    net_endpoint_t *endpoint = nullptr;
    net_buffer_t *buffer = nullptr;
    // The cap of 1000 packets keeps the loop finite even if a sender keeps the socket busy.
    for (int i = 0; i < 1000 && net_udp_transport.recv_packet(&endpoint, &buffer); ++i) {
        NET_RetainEndpoint(endpoint);
        NET_ReleaseEndpoint(endpoint);
        NET_BufferFree(buffer);
    }
}

void UseTestEnvironment() {
    NET_SDL_SetResolver(NumericResolver);
    myargv = {"net_tests", "-nogui"};
}

} // namespace qvtest
