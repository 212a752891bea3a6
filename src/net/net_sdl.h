// The UDP transport over SDL2_net: one socket, one receive packet and an
// address table that makes equal IPv4 addresses share one endpoint record.
#pragma once

#include <SDL_net.h>

#include <string>

#include "net/net_context.h"

// The query protocol's port when none is given ("-port" changes it).
constexpr int NET_DEFAULT_PORT = 2342;

extern net_transport_t net_udp_transport;

// The value of "-port" on the command line: 0 when there is none, -1 when
// it is no port from 1 to 65535 (the program's start refuses that).
int NET_SDL_PortParameter();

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
// It may be called on a worker thread (see the lookups below).
using net_sdl_resolver_t = int (*)(IPaddress *address, const char *host, Uint16 port);
// Null restores the system's resolver (getaddrinfo, which is safe on a
// worker thread and says why it failed).
void NET_SDL_SetResolver(net_sdl_resolver_t resolver);

// A host name looked up on a worker thread, so that a name server that is
// slow or absent (an offline machine waits about 10 s) never holds the
// caller. A dotted quad, or a text that is no address at all, is settled at
// once without a thread.
struct net_lookup_t;
// Starts looking "host" or "host:port" up.
net_lookup_t *NET_SDL_StartLookup(const char *address);
// 0 while the answer is awaited; 1 with the endpoint (one reference for the
// caller, on each call that returns 1); -1 with the reason it failed.
int NET_SDL_LookupResult(net_lookup_t *lookup, net_endpoint_t **endpoint, std::string *reason);
// Whether a worker looks it up (a host name), rather than settled at once.
bool NET_SDL_LookupThreaded(const net_lookup_t *lookup);
// Forgets the lookup (null is ignored). A worker still waiting for its name
// server ends on its own; its answer is dropped.
void NET_SDL_FreeLookup(net_lookup_t *lookup);
