// The query wire format: message types, the server information reply and
// its protocol list. Game servers and the master server already speak it.
#pragma once

#include <cstdint>

#include "net/net_buffer.h"

// Message types, the big-endian 16-bit number that starts every datagram.
enum net_query_message_t {
    NET_MASTER_PACKET_TYPE_LIST_REQUEST = 2,
    NET_MASTER_PACKET_TYPE_LIST = 3,
    NET_MASTER_PACKET_TYPE_FOLLOWUP = 11,
    NET_PACKET_TYPE_QUERY = 13,
    NET_PACKET_TYPE_QUERY_RESPONSE = 14,
};

// Game protocols, indexed like protocol_names.
enum net_protocol_t {
    NET_PROTOCOL_QUILLVANE_0 = 0,
    NET_PROTOCOL_UNKNOWN = 2,
};

extern const char *const protocol_names[1];

// A parsed SERVER_INFO. The two texts point into the received buffer and
// live only as long as it does.
struct net_server_info_t {
    const char *version;
    std::uint32_t game_running;
    std::uint32_t player_count;
    std::uint32_t player_limit;
    std::int32_t game_mode;    // game_mode_t; 4 while the server has not learned its game
    std::int32_t game_mission; // game_mission_t
    const char *description;
    std::int32_t protocol; // net_protocol_t
};

// Reads a reply positioned after its message type; 1 when usable, else 0.
int NET_ReadServerInfo(net_buffer_t *buffer, net_server_info_t *info);
// NET_PROTOCOL_QUILLVANE_0 when the list names it, NET_PROTOCOL_UNKNOWN otherwise.
int NET_ReadProtocolList(net_buffer_t *buffer);

// A new buffer holding just the 16-bit message type, sized as the client
// sizes its requests.
net_buffer_t *NET_NewRequest(net_query_message_t type);
