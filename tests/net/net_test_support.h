// Helpers for the network tests: UDP servers on 127.0.0.1 run by a thread of
// the test, datagram builders, a resolver that never asks name servers, and a
// clock the test moves by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include "net/net_buffer.h"
#include "net/net_context.h"
#include "net/net_wire.h"

namespace qvtest {

using Bytes = std::vector<std::uint8_t>;

// A UDP server on 127.0.0.1 (any free port) answering each datagram with
// whatever the responder returns. Stops and closes its socket when destroyed.
class TestServer {
  public:
    using Responder = std::function<std::vector<Bytes>(const Bytes &request)>;

    explicit TestServer(Responder responder);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    std::uint16_t Port() const { return port_; }
    // "127.0.0.1:port", the form a master list carries.
    std::string Address() const;
    std::vector<Bytes> Requests() const;
    std::size_t RequestCount() const;
    // Waits (bounded) until at least n datagrams have arrived.
    bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;
    // Sends a datagram to whoever sent the last request.
    void SendToLastClient(const Bytes &datagram);

  private:
    void Run();

#if defined(_WIN32)
    SOCKET fd_ = INVALID_SOCKET;
#else
    int fd_ = -1;
#endif
    std::uint16_t port_ = 0;
    Responder responder_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Bytes> requests_;
    sockaddr_in last_client_{};
    bool have_client_ = false;
    std::thread thread_;
};

// A responder that never answers.
std::vector<Bytes> Silent(const Bytes &request);

struct ServerInfoFields {
    std::string version = "3.1.0";
    std::uint8_t game_running = 0;
    std::uint8_t player_count = 0;
    std::uint8_t player_limit = 4;
    std::uint8_t game_mode = 2;
    std::uint8_t game_mission = 1;
    std::string description = "A server";
    // No value: the datagram ends after the description.
    std::optional<std::vector<std::string>> protocols =
        std::vector<std::string>{"QUILLVANE_DOOM_0"};
};

Bytes TypeOnly(std::uint16_t type);
// A whole SERVER_INFO datagram, message type included.
Bytes ServerInfoDatagram(const ServerInfoFields &fields);
Bytes MasterListDatagram(const std::vector<std::string> &addresses);
// Answers SERVER_QUERY with the datagrams given, ignores anything else.
TestServer::Responder AnswerQueries(std::vector<Bytes> replies);
// A master: answers a list request with the datagrams given, ignores
// anything else.
TestServer::Responder AnswerListRequests(std::vector<Bytes> replies);

struct BufferDeleter {
    void operator()(net_buffer_t *buffer) const { NET_BufferFree(buffer); }
};
using BufferPtr = std::unique_ptr<net_buffer_t, BufferDeleter>;
BufferPtr BufferOf(const Bytes &bytes);
Bytes BytesOf(const net_buffer_t *buffer);

// Moves the clock of I_ClockMS by hand. Each instance starts far from the
// previous one so search state left by an earlier test cannot interfere.
class ManualClock {
  public:
    ManualClock();
    ~ManualClock();
    // Sets I_ClockMS to read exactly this value.
    void Set(std::uint32_t clock_ms);
    void Advance(std::uint32_t ms);
    std::uint32_t Now() const;
};

// What a search reported for one server, with its texts copied.
struct Result {
    std::string address;
    net_server_info_t info;
    std::string version;
    std::string description;
    int ping;
};
void CollectResult(net_endpoint_t *endpoint, net_server_info_t *info, int ping, void *user_data);

// Steps the current search until it ends, moving the clock step_ms per step
// and pausing briefly so loopback replies land. False when it did not end
// within max_steps.
bool RunSearchToEnd(ManualClock &clock, std::vector<Result> &results, std::uint32_t step_ms = 5,
                    int max_steps = 6000);

// Reads and drops anything waiting on the client socket.
void DrainClient();

// Process-wide set-up every network test wants: a numeric-only resolver,
// "-nogui" so fatal errors print instead of opening a box.
void UseTestEnvironment();

} // namespace qvtest
