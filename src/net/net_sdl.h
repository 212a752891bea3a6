// The UDP transport over SDL2_net: one socket, one receive packet and an
// address table that makes equal IPv4 addresses share one endpoint record.
#pragma once

#include <SDL_net.h>

#include "net/net_context.h"

// The query protocol's port when none is given ("-port" changes it).
constexpr int NET_DEFAULT_PORT = 2342;

extern net_transport_t net_udp_transport;

int NET_SDL_InitClient();
int NET_SDL_InitServer();
void NET_SDL_SendPacket(net_endpoint_t *endpoint, net_buffer_t *buffer);
int NET_SDL_RecvPacket(net_endpoint_t **endpoint, net_buffer_t **buffer);
void NET_SDL_AddressToText(net_endpoint_t *endpoint, char *text, int size);
void NET_SDL_FreeAddress(net_endpoint_t *endpoint);
// "host" or "host:port" with a decimal port from 1 to 65535; null when the
// host does not resolve or the port is not a valid number.
// A dotted-quad host is taken as it is; only a host name goes to the resolver.
net_endpoint_t *NET_SDL_ResolveAddress(const char *address);
// Whether the host part of "host" or "host:port" is a dotted quad, which
// resolves without asking a name server.
bool NET_SDL_IsNumericAddress(const char *address);

// Host name resolution, with the signature of SDLNet_ResolveHost (port in
// host order; 0 on success). Tests install one that never asks name servers.
using net_sdl_resolver_t = int (*)(IPaddress *address, const char *host, Uint16 port);
// Null restores SDLNet_ResolveHost.
void NET_SDL_SetResolver(net_sdl_resolver_t resolver);
