// The UDP transport over SDL2_net.
#include "net/net_sdl.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/i_system.h"
#include "base/m_argv.h"
#include "base/m_misc.h"
#include "base/z_zone.h"
#include "platform/platform_net.h"

net_transport_t net_udp_transport = {
    NET_SDL_InitClient,    NET_SDL_InitServer,  NET_SDL_SendPacket,     NET_SDL_RecvPacket,
    NET_SDL_AddressToText, NET_SDL_FreeAddress, NET_SDL_ResolveAddress,
};

namespace {

constexpr int kReceivePacketSize = 1500;
constexpr std::size_t kInitialAddressSlots = 16;

// The endpoint record of this transport: the generic header, then the address
// that its native pointer points at.
struct net_sdl_endpoint_t {
    net_endpoint_t endpoint;
    IPaddress ip;
};

UDPsocket udpsocket = nullptr;
UDPpacket *recvpacket = nullptr;
bool initialized = false;
int port = NET_DEFAULT_PORT;
// Grown by doubling and never shrunk; empty slots are null. Stays empty
// until first use.
std::vector<net_endpoint_t *> addresses;
// Beside the table, so that a flood of senders or a long master list costs
// the same per address as a short one: the slot of each address, and the
// empty slots in order (a new address takes the first).
std::unordered_map<std::uint64_t, std::size_t> address_slots;
std::set<std::size_t> empty_slots;
net_sdl_resolver_t resolver = nullptr;

const IPaddress &NET_SDL_Native(const net_endpoint_t *endpoint) {
    return *static_cast<const IPaddress *>(endpoint->native);
}

std::uint64_t NET_SDL_AddressKey(const IPaddress &ip) {
    return (static_cast<std::uint64_t>(ip.host) << 16) | ip.port;
}

// The one record for this address, made on first sight; no reference is added.
net_endpoint_t *NET_SDL_FindAddress(const IPaddress &ip) {
    if (addresses.empty()) {
        addresses.assign(kInitialAddressSlots, nullptr);
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            empty_slots.insert(i);
        }
    }
    const std::uint64_t key = NET_SDL_AddressKey(ip);
    if (const auto known = address_slots.find(key); known != address_slots.end()) {
        return addresses[known->second];
    }
    if (empty_slots.empty()) {
        const std::size_t old_size = addresses.size();
        addresses.resize(old_size * 2, nullptr);
        for (std::size_t i = old_size; i < addresses.size(); ++i) {
            empty_slots.insert(empty_slots.end(), i);
        }
    }
    const std::size_t slot = *empty_slots.begin();
    empty_slots.erase(empty_slots.begin());
    auto *record =
        static_cast<net_sdl_endpoint_t *>(Z_Malloc(sizeof(net_sdl_endpoint_t), PU_STATIC, nullptr));
    record->endpoint.transport = &net_udp_transport;
    record->endpoint.ref_count = 0;
    record->endpoint.native = &record->ip;
    record->ip = ip;
    addresses[slot] = &record->endpoint;
    address_slots.emplace(key, slot);
    return &record->endpoint;
}

// A dotted quad of four decimal numbers up to 255, in network order; the
// text never reaches a name server. A part with a leading zero is refused:
// older readers take it as octal.
bool NET_SDL_ParseDottedQuad(const char *text, Uint32 *host) {
    std::uint8_t parts[4];
    const char *p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.') {
            return false;
        }
        int value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            if (digits == 1 && value == 0) {
                return false;
            }
            value = value * 10 + (*p++ - '0');
            if (++digits > 3 || value > 255) {
                return false;
            }
        }
        if (digits == 0) {
            return false;
        }
        parts[i] = static_cast<std::uint8_t>(value);
    }
    if (*p != '\0') {
        return false;
    }
    // IPaddress keeps the host as the bytes appear on the wire.
    std::memcpy(host, parts, sizeof(parts));
    return true;
}

// A decimal port from 1 to 65535 and nothing else; 0 otherwise.
int NET_SDL_ParsePort(const char *text) {
    if (*text == '\0') {
        return 0;
    }
    long value = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return 0;
        }
        value = value * 10 + (*p - '0');
        if (value > 65535) {
            return 0;
        }
    }
    return static_cast<int>(value);
}

void NET_SDL_ReadPortParameter() {
    const int value = NET_SDL_PortParameter();
    if (value < 0) {
        const int p = M_FindParmWithValues("-port", 1);
        std::fprintf(stderr, "Warning: ignoring -port \"%s\": not a port from 1 to 65535.\n",
                     myargv[p + 1].c_str());
    } else if (value > 0) {
        port = value;
    }
}

// Opens the socket on the given port (0: any); false when that fails.
bool NET_SDL_Open(Uint16 socket_port) {
    if (SDLNet_Init() < 0) {
        return false;
    }
    udpsocket = SDLNet_UDP_Open(socket_port);
    if (udpsocket == nullptr) {
        return false;
    }
    recvpacket = SDLNet_AllocPacket(kReceivePacketSize);
    if (recvpacket == nullptr) {
        I_Error("NET_SDL_Open: Unable to allocate a packet of %i bytes", kReceivePacketSize);
    }
    initialized = true;
    return true;
}

// The system's resolver behind the resolver seam's signature; the reason of
// a failure, when wanted, goes to *reason.
int NET_SDL_SystemLookup(IPaddress *ip, const char *host, Uint16 host_port, std::string *reason) {
    std::uint32_t address = 0;
    if (!PLAT_LookupHostIPv4(host, &address, reason)) {
        return -1;
    }
    ip->host = address;
    SDLNet_Write16(host_port, &ip->port);
    return 0;
}

int NET_SDL_SystemResolver(IPaddress *ip, const char *host, Uint16 host_port) {
    return NET_SDL_SystemLookup(ip, host, host_port, nullptr);
}

// Splits "host" or "host:port"; false when the port is not a valid number or
// the host is empty.
bool NET_SDL_SplitAddress(const char *address, std::string *host, int *address_port) {
    *host = address;
    *address_port = port;
    const std::size_t colon = host->find(':');
    if (colon != std::string::npos) {
        // A port that is not a plain number would otherwise send to port 0 or
        // to a wrapped-around number.
        *address_port = NET_SDL_ParsePort(host->c_str() + colon + 1);
        if (*address_port == 0) {
            return false;
        }
        host->resize(colon);
    }
    return !host->empty();
}

// SDL_net leaves its error text empty when the system call itself failed;
// the system's reason is then the useful one.
const char *NET_SDL_ErrorText(int system_error) {
    const char *text = SDLNet_GetError();
    if (text != nullptr && *text != '\0') {
        return text;
    }
    return system_error != 0 ? std::strerror(system_error) : "unknown error";
}

} // namespace

int NET_SDL_PortParameter() {
    const int p = M_FindParmWithValues("-port", 1);
    if (p <= 0) {
        return 0;
    }
    const int value = NET_SDL_ParsePort(myargv[p + 1].c_str());
    return value == 0 ? -1 : value;
}

int NET_SDL_InitClient() {
    if (initialized) {
        return 1;
    }
    NET_SDL_ReadPortParameter();
    if (!NET_SDL_Open(0)) {
        I_Error("NET_SDL_InitClient: Unable to open a socket!");
    }
    return 1;
}

int NET_SDL_InitServer() {
    if (initialized) {
        return 1;
    }
    NET_SDL_ReadPortParameter();
    if (!NET_SDL_Open(static_cast<Uint16>(port))) {
        I_Error("NET_SDL_InitServer: Unable to bind to port %i", port);
    }
    return 1;
}

void NET_SDL_SendPacket(net_endpoint_t *endpoint, net_buffer_t *buffer) {
    IPaddress ip;
    if (endpoint == &net_broadcast_endpoint) {
        ip.host = INADDR_BROADCAST;
        SDLNet_Write16(static_cast<Uint16>(port), &ip.port);
    } else {
        ip = NET_SDL_Native(endpoint);
    }
    if (!initialized) {
        NET_WarnOnce(NET_WARNING_SEND,
                     "Warning: NET_SDL_SendPacket: the network is not initialised.\n");
        return;
    }
    UDPpacket packet{};
    packet.channel = -1;
    packet.data = buffer->data;
    packet.len = static_cast<int>(buffer->length);
    packet.maxlen = static_cast<int>(buffer->capacity);
    packet.address = ip;
    // No route (an offline machine, a broadcast without a broadcast route) or
    // an earlier ICMP error is an everyday condition: the target just stays
    // silent.
    SDLNet_SetError("%s", "");
    errno = 0;
    if (SDLNet_UDP_Send(udpsocket, -1, &packet) == 0) {
        const int system_error = errno;
        NET_WarnOnce(NET_WARNING_SEND,
                     "Warning: NET_SDL_SendPacket: Error transmitting packet: %s\n",
                     NET_SDL_ErrorText(system_error));
    }
}

int NET_SDL_RecvPacket(net_endpoint_t **endpoint, net_buffer_t **buffer) {
    if (!initialized) {
        return 0;
    }
    SDLNet_SetError("%s", "");
    errno = 0;
    const int result = SDLNet_UDP_Recv(udpsocket, recvpacket);
    if (result < 0) {
        const int system_error = errno;
        NET_WarnOnce(NET_WARNING_RECEIVE,
                     "Warning: NET_SDL_RecvPacket: Error receiving packet: %s\n",
                     NET_SDL_ErrorText(system_error));
        return 0;
    }
    if (result == 0) {
        return 0;
    }
    const std::uint32_t length =
        recvpacket->len > 0 ? static_cast<std::uint32_t>(recvpacket->len) : 0;
    net_buffer_t *received = NET_BufferNew(length);
    if (length > 0) {
        std::memcpy(received->data, recvpacket->data, length);
    }
    received->length = length;
    *buffer = received;
    *endpoint = NET_SDL_FindAddress(recvpacket->address);
    return 1;
}

void NET_SDL_AddressToText(net_endpoint_t *endpoint, char *text, int size) {
    if (size <= 0) {
        return;
    }
    const IPaddress &ip = NET_SDL_Native(endpoint);
    const auto *host = reinterpret_cast<const std::uint8_t *>(&ip.host);
    M_FormatString(text, static_cast<std::size_t>(size), "%i.%i.%i.%i", host[0], host[1], host[2],
                   host[3]);
    const int ip_port = SDLNet_Read16(&ip.port);
    // Compared with the protocol's port, not the current one: an address on
    // 2342 always reads without a port.
    if (ip_port != NET_DEFAULT_PORT) {
        char port_text[10];
        M_FormatString(port_text, sizeof(port_text), ":%i", ip_port);
        M_AppendString(text, port_text, static_cast<std::size_t>(size));
    }
}

void NET_SDL_FreeAddress(net_endpoint_t *endpoint) {
    const auto known = endpoint != nullptr && endpoint->transport == &net_udp_transport
                           ? address_slots.find(NET_SDL_AddressKey(NET_SDL_Native(endpoint)))
                           : address_slots.end();
    if (known == address_slots.end() || addresses[known->second] != endpoint) {
        I_Error("NET_SDL_FreeAddress: Attempted to remove an unused address!");
    }
    addresses[known->second] = nullptr;
    empty_slots.insert(known->second);
    address_slots.erase(known);
    Z_Free(endpoint);
}

net_endpoint_t *NET_SDL_ResolveAddress(const char *address) {
    std::string host;
    int address_port = 0;
    if (!NET_SDL_SplitAddress(address, &host, &address_port)) {
        return nullptr;
    }
    IPaddress ip{};
    if (NET_SDL_ParseDottedQuad(host.c_str(), &ip.host)) {
        SDLNet_Write16(static_cast<Uint16>(address_port), &ip.port);
        return NET_SDL_FindAddress(ip);
    }
    const net_sdl_resolver_t resolve = resolver != nullptr ? resolver : NET_SDL_SystemResolver;
    if (resolve(&ip, host.c_str(), static_cast<Uint16>(address_port)) != 0) {
        return nullptr;
    }
    return NET_SDL_FindAddress(ip);
}

bool NET_SDL_IsNumericAddress(const char *address) {
    std::string host = address;
    host.resize(std::min(host.find(':'), host.size()));
    Uint32 ip = 0;
    return NET_SDL_ParseDottedQuad(host.c_str(), &ip);
}

void NET_SDL_SetResolver(net_sdl_resolver_t new_resolver) {
    resolver = new_resolver;
}

// What a worker found, shared between it and the lookup's owner, so that
// either may go first.
struct net_lookup_answer_t {
    std::mutex mutex;
    bool done = false;
    bool found = false;
    IPaddress ip{};
    std::string reason;
};

struct net_lookup_t {
    std::shared_ptr<net_lookup_answer_t> answer;
    bool threaded = false;
};

net_lookup_t *NET_SDL_StartLookup(const char *address) {
    auto *lookup = new net_lookup_t{std::make_shared<net_lookup_answer_t>()};
    net_lookup_answer_t &answer = *lookup->answer;
    std::string host;
    int address_port = 0;
    if (!NET_SDL_SplitAddress(address, &host, &address_port)) {
        answer.done = true;
        answer.reason = "not an address (host, or host:port with a port from 1 to 65535)";
        return lookup;
    }
    if (NET_SDL_ParseDottedQuad(host.c_str(), &answer.ip.host)) {
        SDLNet_Write16(static_cast<Uint16>(address_port), &answer.ip.port);
        answer.done = answer.found = true;
        return lookup;
    }
    // Read here, on the caller's thread: the worker never touches the
    // transport's state.
    const net_sdl_resolver_t installed = resolver;
    lookup->threaded = true;
    std::thread([shared = lookup->answer, host, installed, address_port] {
        IPaddress ip{};
        std::string reason;
        const Uint16 host_port = static_cast<Uint16>(address_port);
        const bool found = installed != nullptr
                               ? installed(&ip, host.c_str(), host_port) == 0
                               : NET_SDL_SystemLookup(&ip, host.c_str(), host_port, &reason) == 0;
        if (!found && reason.empty()) {
            reason = "the name could not be looked up";
        }
        const std::lock_guard<std::mutex> hold(shared->mutex);
        shared->ip = ip;
        shared->found = found;
        shared->reason = reason;
        shared->done = true;
    }).detach();
    return lookup;
}

int NET_SDL_LookupResult(net_lookup_t *lookup, net_endpoint_t **endpoint, std::string *reason) {
    net_lookup_answer_t &answer = *lookup->answer;
    const std::lock_guard<std::mutex> hold(answer.mutex);
    if (!answer.done) {
        return 0;
    }
    if (!answer.found) {
        if (reason != nullptr) {
            *reason = answer.reason;
        }
        return -1;
    }
    *endpoint = NET_SDL_FindAddress(answer.ip);
    NET_RetainEndpoint(*endpoint);
    return 1;
}

bool NET_SDL_LookupThreaded(const net_lookup_t *lookup) {
    return lookup->threaded;
}

void NET_SDL_FreeLookup(net_lookup_t *lookup) {
    delete lookup;
}
