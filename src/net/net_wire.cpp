// Parsing of server information replies and building of the 2-byte requests.
#include "net/net_wire.h"

#include <cstring>

// Indexed by net_protocol_t. NET_PROTOCOL_UNKNOWN is 2 and lies outside this one-entry table, so
// it must not be used as an index.
const char *const protocol_names[1] = {"QUILLVANE_DOOM_0"};

namespace {

constexpr std::uint32_t kQueryCapacity = 10;
constexpr std::uint32_t kMasterRequestCapacity = 4;

} // namespace

// Reads every name even after a match, because a string missing later in the list still turns the
// result into unknown. Unfamiliar names are skipped: a count of 2 with one foreign name and
// QUILLVANE_DOOM_0 gives NET_PROTOCOL_QUILLVANE_0 in either order.
int NET_ReadProtocolList(net_buffer_t *buffer) {
    std::uint32_t count = 0;
    if (!NET_BufferReadU8(buffer, &count) || count == 0) {
        return NET_PROTOCOL_UNKNOWN;
    }
    int result = NET_PROTOCOL_UNKNOWN;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char *name = NET_BufferReadString(buffer);
        if (name == nullptr) {
            // A truncated list is not trusted, whatever it named before.
            return NET_PROTOCOL_UNKNOWN;
        }
        if (std::strcmp(name, protocol_names[NET_PROTOCOL_QUILLVANE_0]) == 0) {
            result = NET_PROTOCOL_QUILLVANE_0;
        }
    }
    return result;
}

// The reads follow the order of the fields on the wire, so they cannot be rearranged. An unknown
// protocol does not make the reply unusable; a missing version, number or description does, and
// info may then be partly filled.
int NET_ReadServerInfo(net_buffer_t *buffer, net_server_info_t *info) {
    info->version = NET_BufferReadCleanString(buffer);
    if (info->version == nullptr) {
        return 0;
    }
    std::uint32_t game_mode = 0;
    std::uint32_t game_mission = 0;
    if (!NET_BufferReadU8(buffer, &info->game_running) ||
        !NET_BufferReadU8(buffer, &info->player_count) ||
        !NET_BufferReadU8(buffer, &info->player_limit) || !NET_BufferReadU8(buffer, &game_mode) ||
        !NET_BufferReadU8(buffer, &game_mission)) {
        return 0;
    }
    info->game_mode = static_cast<std::int32_t>(game_mode);
    info->game_mission = static_cast<std::int32_t>(game_mission);
    info->description = NET_BufferReadCleanString(buffer);
    info->protocol = NET_ReadProtocolList(buffer);
    return info->description != nullptr;
}

net_buffer_t *NET_NewRequest(net_query_message_t type) {
    net_buffer_t *buffer =
        NET_BufferNew(type == NET_PACKET_TYPE_QUERY ? kQueryCapacity : kMasterRequestCapacity);
    NET_BufferWriteU16(buffer, type);
    return buffer;
}
