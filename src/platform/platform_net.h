// Looking a host name up with the system's resolver. Blocking: callers that
// must not wait run it on a thread of their own (it is safe to call from
// several threads at once).
#pragma once

#include <cstdint>
#include <string>

// The first IPv4 address of the host, in network byte order, into *address;
// false with the system's reason ("Name or service not known") otherwise.
bool PLAT_LookupHostIPv4(const char *host, std::uint32_t *address, std::string *reason);
