// libFuzzer target: a server search fed with fuzzed datagrams, the master
// server's list included. The UDP transport keeps its real address handling
// (host:port parsing, the shared address records) but sends nowhere, receives
// the fuzzed datagrams and resolves names without asking any name server.
//
// Input: byte 0 picks the search (bit 0: 1 = Internet, 0 = LAN), then
// datagrams of [flags][length, 2 bytes big-endian][length bytes], at most the
// 1,500 bytes the receiver takes. Flags bits 0-5: sender (0 = the master
// server, n = 10.0.0.n:2342); bit 6: the reply callback starts a new search,
// as a user pressing refresh would; bit 7: 2.5 seconds pass first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>

#include "base/i_timer.h"
#include "net/net_buffer.h"
#include "net/net_context.h"
#include "net/net_sdl.h"
#include "net/net_search.h"

namespace {

// An address, not a name: a name is looked up on a worker thread, whose
// timing would make an input run differently each time (and race with the
// resolver's record below).
constexpr const char *kMasterName = "10.0.1.1";

std::uint32_t ticks = 0;

// Every address resolved during one input, as (host, port) in network order.
std::set<std::pair<Uint32, Uint16>> resolved;
std::uint32_t FakeTicks() {
    return ticks;
}

// Dotted quads as themselves, other plain host names hashed into 10.1.0.0/16,
// anything else unknown.
int FakeResolve(IPaddress *address, const char *host, Uint16 port) {
    in_addr parsed{};
    if (inet_pton(AF_INET, host, &parsed) == 1) {
        address->host = parsed.s_addr;
    } else {
        std::uint32_t hash = 2166136261u;
        for (const char *p = host; *p != '\0'; ++p) {
            const char c = *p;
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-')) {
                return -1;
            }
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        address->host = htonl(0x0A010000u | (hash & 0xFFFFu));
    }
    SDLNet_Write16(port, &address->port);
    resolved.insert({address->host, address->port});
    return 0;
}

// What the UDP transport receives at most.
constexpr std::size_t kMaxDatagram = 1500;

// Numeric addresses resolve without the resolver, so the ones a list from
// the master names are noted here for the reference check at the end.
void RecordListedAddresses(const std::uint8_t *data, std::size_t size) {
    std::size_t start = 2; // after the message type
    for (std::size_t i = start; i < size; ++i) {
        if (data[i] != 0) {
            continue;
        }
        const std::string text(reinterpret_cast<const char *>(data) + start, i - start);
        start = i + 1;
        if (!NET_SDL_IsNumericAddress(text.c_str())) {
            continue;
        }
        if (net_endpoint_t *endpoint = net_udp_transport.resolve_address(text.c_str())) {
            const IPaddress &ip = *static_cast<const IPaddress *>(endpoint->native);
            resolved.insert({ip.host, ip.port});
            // Resolving made the record without a reference; drop it again
            // unless the search holds it.
            if (endpoint->ref_count == 0) {
                NET_RetainEndpoint(endpoint);
                NET_ReleaseEndpoint(endpoint);
            }
        }
    }
}

const std::uint8_t *pending_data = nullptr;
std::size_t pending_size = 0;
net_endpoint_t *pending_sender = nullptr;
bool has_pending = false;

int FakeInit() {
    return 1;
}
void FakeSend(net_endpoint_t *, net_buffer_t *) {}

int FakeRecv(net_endpoint_t **endpoint, net_buffer_t **buffer) {
    if (!has_pending) {
        return 0;
    }
    has_pending = false;
    net_buffer_t *received = NET_BufferNew(static_cast<std::uint32_t>(pending_size));
    NET_BufferWriteBytes(received, pending_data, static_cast<std::uint32_t>(pending_size));
    *buffer = received;
    *endpoint = pending_sender;
    return 1;
}

bool restart_in_callback = false;

void CheckShowable(const char *text) {
    if (text == nullptr) {
        std::abort();
    }
    for (const char *p = text; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c != '\n' && (c < 32 || c > 126)) {
            std::abort();
        }
    }
}

} // namespace

// The replies of the last input, sender and ping: the harness's own test
// replays inputs and compares them.
std::vector<std::string> net_search_fuzz_replies;

namespace {

void OnReply(net_endpoint_t *endpoint, net_server_info_t *info, int ping, void *) {
    if (endpoint == nullptr || ping < 0) {
        std::abort();
    }
    net_search_fuzz_replies.push_back(std::string(NET_EndpointText(endpoint)) + " " +
                                      std::to_string(ping));
    CheckShowable(info->version);
    CheckShowable(info->description);
    CheckShowable(NET_EndpointText(endpoint));
    // What a receiver keeps, it copies while the texts live.
    std::string kept = std::string(info->version) + info->description;
    if (restart_in_callback) {
        NET_BeginLANSearch();
    }
}

void Setup() {
    net_udp_transport.init_client = FakeInit;
    net_udp_transport.send_packet = FakeSend;
    net_udp_transport.recv_packet = FakeRecv;
    NET_SDL_SetResolver(FakeResolve);
    I_SetTickSource(FakeTicks);
    setenv(NET_MASTER_SERVER_VARIABLE, kMasterName, 1);
}

// Every input runs on a clock of its own from zero, and the search's pacing
// stands as in a fresh process (its last query at 0), so that a finding
// replays alone just as it ran after thousands of other inputs. A step at 0
// sends unless the last query left at 0, and so leaves it there.
void StartFromZero() {
    ticks = 0;
    I_SetTickSource(FakeTicks);
    NET_BeginLANSearch();
    NET_QueryStep(OnReply, nullptr);
    NET_SearchReset();
    I_SetTickSource(FakeTicks);
}

net_endpoint_t *Sender(unsigned index) {
    const std::string address =
        index == 0 ? std::string(kMasterName) : "10.0.0." + std::to_string(index);
    return net_udp_transport.resolve_address(address.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool ready = (Setup(), true);
    (void)ready;
    if (size == 0) {
        return 0;
    }
    StartFromZero();
    net_search_fuzz_replies.clear();
    if ((data[0] & 1) != 0) {
        if (!NET_BeginInternetSearch()) {
            std::abort(); // the master's address needs no lookup
        }
    } else {
        NET_BeginLANSearch();
    }
    std::size_t pos = 1;
    while (pos + 3 <= size) {
        const std::uint8_t flags = data[pos];
        const std::size_t wanted = (static_cast<std::size_t>(data[pos + 1]) << 8) | data[pos + 2];
        const std::size_t length = std::min({wanted, kMaxDatagram, size - pos - 3});
        pos += 3;
        if ((flags & 0x3F) == 0) {
            RecordListedAddresses(data + pos, length);
        }
        ticks += (flags & 0x80) != 0 ? 2600 : 100;
        restart_in_callback = (flags & 0x40) != 0;
        pending_sender = Sender(flags & 0x3F);
        pending_data = data + pos;
        pending_size = length;
        has_pending = true;
        NET_QueryStep(OnReply, nullptr);
        has_pending = false;
        pos += length;
    }
    // Gives every endpoint reference back: afterwards no address may still
    // be held. Resolving hands out the shared record without a reference.
    NET_SearchReset();
    const auto addresses = std::move(resolved);
    resolved.clear();
    for (const auto &[host, port] : addresses) {
        in_addr in{};
        in.s_addr = host;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &in, text, sizeof(text));
        const std::string address = std::string(text) + ":" + std::to_string(SDLNet_Read16(&port));
        net_endpoint_t *endpoint = net_udp_transport.resolve_address(address.c_str());
        if (endpoint == nullptr || endpoint->ref_count != 0) {
            std::abort(); // a reference was kept past the search
        }
        NET_RetainEndpoint(endpoint); // and released: the record goes away
        NET_ReleaseEndpoint(endpoint);
    }
    resolved.clear();
    return 0;
}
