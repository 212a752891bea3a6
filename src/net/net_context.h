// The network context: an ordered list of transport modules, and the
// reference-counted endpoints those modules hand out. Every protocol
// operation goes through here, so the query code never sees a socket.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "base/i_system.h"
#include "net/net_buffer.h"

struct net_endpoint_t;

// A transport module's operations; the slot order is the table's layout.
struct net_transport_t {
    int (*init_client)();
    int (*init_server)();
    void (*send_packet)(net_endpoint_t *endpoint, net_buffer_t *buffer);
    // 1 with a new endpoint (no reference added) and buffer when a datagram was waiting, else 0.
    int (*recv_packet)(net_endpoint_t **endpoint, net_buffer_t **buffer);
    void (*address_to_text)(net_endpoint_t *endpoint, char *text, int size);
    void (*free_address)(net_endpoint_t *endpoint);
    net_endpoint_t *(*resolve_address)(const char *address);
};

// An address. Records are owned by their transport; equal addresses share one
// record, so endpoints compare by identity.
struct net_endpoint_t {
    net_transport_t *transport; // the module that made it; null for the broadcast endpoint
    std::int32_t ref_count;     // references handed out and not yet released
    void *native;               // the module's own address data
};

constexpr int NET_MAXMODULES = 16;

struct net_context_t {
    net_transport_t *modules[NET_MAXMODULES];
    std::int32_t num_modules;
};

// Stands for every host on the local network; transports recognise it by
// identity. Never reference-counted or freed.
extern net_endpoint_t net_broadcast_endpoint;

net_context_t *NET_NewContext();
// More than NET_MAXMODULES modules is a fatal error.
void NET_AddModule(net_context_t *context, net_transport_t *transport);
// The first module's endpoint for the text, with one reference for the caller; null when none
// resolves it.
net_endpoint_t *NET_ContextResolve(net_context_t *context, const char *address);
void NET_ContextSend(net_endpoint_t *endpoint, net_buffer_t *buffer);
void NET_ContextBroadcast(net_context_t *context, net_buffer_t *buffer);
// 1 with the sender (one reference for the caller) and a buffer the caller frees; 0 when nothing
// waits.
int NET_ContextReceive(net_context_t *context, net_endpoint_t **endpoint, net_buffer_t **buffer);

// The address as text in one static buffer, valid until the next call.
const char *NET_EndpointText(net_endpoint_t *endpoint);
void NET_RetainEndpoint(net_endpoint_t *endpoint);
// Frees the record through its transport when the last reference goes.
void NET_ReleaseEndpoint(net_endpoint_t *endpoint);

// Warnings of the transports for everyday conditions that would otherwise
// repeat on every datagram (no route to the broadcast address, ICMP errors):
// each kind is printed on standard error at most once until the next reset,
// which every new search performs.
enum net_warning_t {
    NET_WARNING_SEND,
    NET_WARNING_RECEIVE,
    NET_NUM_WARNINGS,
};
void NET_WarnOnce(net_warning_t kind, const char *format, ...) QV_PRINTF(2, 3);
// The printing behind it, for other modules' warnings with flags of their own:
// prints and sets `warned` unless it is already set.
void NET_VWarnOnce(bool &warned, const char *format, va_list args);
void NET_ResetWarnings();
