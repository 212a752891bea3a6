// libFuzzer target: any bytes as the body of a server's reply (after the
// message type) and as a bare protocol list. The readers must stay inside the
// datagram, and what they hand on must be safe to show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/net_buffer.h"
#include "net/net_wire.h"

namespace {

net_buffer_t *BufferOf(const std::uint8_t *data, std::size_t size) {
    // Sized to the datagram exactly, as the receiver does, so that a read past
    // its end is an overflow the sanitizer sees.
    net_buffer_t *buffer = NET_BufferNew(static_cast<std::uint32_t>(size));
    NET_BufferWriteBytes(buffer, data, static_cast<std::uint32_t>(size));
    return buffer;
}

void CheckShowable(const net_buffer_t *buffer, const char *text) {
    if (text == nullptr) {
        return;
    }
    // In place: the text lies inside the received bytes, terminated there.
    if (reinterpret_cast<const std::uint8_t *>(text) < buffer->data ||
        reinterpret_cast<const std::uint8_t *>(text) >= buffer->data + buffer->length) {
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65535) {
        return 0; // no UDP datagram is larger
    }
    net_buffer_t *buffer = BufferOf(data, size);
    net_server_info_t info{};
    const int usable = NET_ReadServerInfo(buffer, &info);
    if (buffer->read_pos > buffer->length) {
        std::abort();
    }
    CheckShowable(buffer, info.version);
    if (usable) {
        if (info.version == nullptr || info.description == nullptr) {
            std::abort();
        }
        CheckShowable(buffer, info.description);
        if (info.game_running > 255 || info.player_count > 255 || info.player_limit > 255 ||
            info.game_mode < 0 || info.game_mode > 255 || info.game_mission < 0 ||
            info.game_mission > 255) {
            std::abort(); // each came from one byte
        }
        if (info.protocol != NET_PROTOCOL_QUILLVANE_0 && info.protocol != NET_PROTOCOL_UNKNOWN) {
            std::abort();
        }
    }
    NET_BufferFree(buffer);

    buffer = BufferOf(data, size);
    const int protocol = NET_ReadProtocolList(buffer);
    if (protocol != NET_PROTOCOL_QUILLVANE_0 && protocol != NET_PROTOCOL_UNKNOWN) {
        std::abort();
    }
    if (buffer->read_pos > buffer->length) {
        std::abort();
    }
    NET_BufferFree(buffer);
    return 0;
}
