// Host name lookup through getaddrinfo, which, unlike gethostbyname, is safe
// on a worker thread and says why a lookup failed.
#include "platform/platform_net.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

bool PLAT_LookupHostIPv4(const char *host, std::uint32_t *address, std::string *reason) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const int status = getaddrinfo(host, nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        if (reason != nullptr) {
#if defined(_WIN32)
            // gai_strerror is not thread-safe on Windows; the code says enough.
            *reason = "lookup failed (error " + std::to_string(status) + ")";
#else
            *reason = status == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(status);
#endif
        }
        if (found != nullptr) {
            freeaddrinfo(found);
        }
        return false;
    }
    const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    std::memcpy(address, &ipv4->sin_addr, sizeof(*address));
    freeaddrinfo(found);
    return true;
}
