// The network context, endpoint reference counts and the once-per-search warnings.
#include "net/net_context.h"

#include <cstdarg>
#include <cstdio>

#include "base/i_system.h"
#include "base/z_zone.h"

// Passes sends, receives and address lookups to the transports' function tables, trying modules in
// the order they were added. Resolving and receiving add one reference to the endpoint they
// return, which the caller gives back with NET_ReleaseEndpoint. The warning flags are shared by
// the whole process, not kept per context.
net_endpoint_t net_broadcast_endpoint = {nullptr, 0, nullptr};

namespace {

constexpr int kEndpointTextSize = 128;

bool warned[NET_NUM_WARNINGS];

} // namespace

net_context_t *NET_NewContext() {
    auto *context =
        static_cast<net_context_t *>(Z_Malloc(sizeof(net_context_t), PU_STATIC, nullptr));
    for (auto &module : context->modules) {
        module = nullptr;
    }
    context->num_modules = 0;
    return context;
}

void NET_AddModule(net_context_t *context, net_transport_t *transport) {
    // Valid slots are 0 to 15, so a seventeenth module stops here before it is written past the
    // array.
    if (context->num_modules >= NET_MAXMODULES) {
        I_Error("NET_AddModule: No more modules for context");
    }
    context->modules[context->num_modules++] = transport;
}

net_endpoint_t *NET_ContextResolve(net_context_t *context, const char *address) {
    for (int i = 0; i < context->num_modules; ++i) {
        net_endpoint_t *endpoint = context->modules[i]->resolve_address(address);
        if (endpoint != nullptr) {
            NET_RetainEndpoint(endpoint);
            return endpoint;
        }
    }
    return nullptr;
}

// Uses the endpoint's own transport and needs no context; the broadcast endpoint's is null, so it
// must go through NET_ContextBroadcast.
void NET_ContextSend(net_endpoint_t *endpoint, net_buffer_t *buffer) {
    endpoint->transport->send_packet(endpoint, buffer);
}

void NET_ContextBroadcast(net_context_t *context, net_buffer_t *buffer) {
    for (int i = 0; i < context->num_modules; ++i) {
        context->modules[i]->send_packet(&net_broadcast_endpoint, buffer);
    }
}

// Takes at most one datagram per call and starts at the first module each time, so later modules
// are read only when earlier ones have nothing waiting.
int NET_ContextReceive(net_context_t *context, net_endpoint_t **endpoint, net_buffer_t **buffer) {
    for (int i = 0; i < context->num_modules; ++i) {
        if (context->modules[i]->recv_packet(endpoint, buffer)) {
            NET_RetainEndpoint(*endpoint);
            return 1;
        }
    }
    return 0;
}

const char *NET_EndpointText(net_endpoint_t *endpoint) {
    static char text[kEndpointTextSize];
    // A null or broadcast endpoint returns this empty text.
    text[0] = '\0';
    if (endpoint != nullptr && endpoint->transport != nullptr) {
        endpoint->transport->address_to_text(endpoint, text, kEndpointTextSize - 1);
    }
    return text;
}

void NET_RetainEndpoint(net_endpoint_t *endpoint) {
    // The broadcast endpoint has no owner to count references for.
    if (endpoint == nullptr || endpoint->transport == nullptr) {
        return;
    }
    ++endpoint->ref_count;
}

void NET_ReleaseEndpoint(net_endpoint_t *endpoint) {
    if (endpoint == nullptr || endpoint->transport == nullptr) {
        return;
    }
    --endpoint->ref_count;
    // A count of 1 drops to 0 and the record is freed; one never retained goes from 0 to -1 and is
    // freed too.
    if (endpoint->ref_count <= 0) {
        endpoint->transport->free_address(endpoint);
    }
}

void NET_VWarnOnce(bool &already, const char *format, va_list args) {
    if (already) {
        return;
    }
    already = true;
    std::vfprintf(stderr, format, args);
    std::fflush(stderr);
}

void NET_WarnOnce(net_warning_t kind, const char *format, ...) {
    // The kind indexes the flag array, so NET_NUM_WARNINGS itself is refused.
    if (kind < 0 || kind >= NET_NUM_WARNINGS) {
        return;
    }
    va_list args;
    va_start(args, format);
    NET_VWarnOnce(warned[kind], format, args);
    va_end(args);
}

void NET_ResetWarnings() {
    for (bool &flag : warned) {
        flag = false;
    }
}
