/*
 * Checks the byte layout of the network messages, with no sockets involved. Requests are compared
 * with the exact bytes expected, while replies are built by the shared helpers or by hand, put
 * into a buffer and handed to the reader under test. The malformed cases are mostly cut from one
 * complete datagram, so their lengths depend on its default field values. Each test builds its own
 * buffers and shares no state with the others.
 */
#include "net/net_wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "net_test_support.h"

using qvtest::BufferOf;
using qvtest::Bytes;
using qvtest::ServerInfoDatagram;
using qvtest::ServerInfoFields;

namespace {

// The datagram without its type, as the reader sees it.
qvtest::BufferPtr Payload(const Bytes &datagram) {
    auto buffer = BufferOf(datagram);
    // Skips the two-byte message type, so a datagram passed here must hold at least those two
    // bytes.
    buffer->read_pos = 2;
    return buffer;
}

Bytes Truncated(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

} // namespace

TEST(NetWire, RequestsAreTheBareMessageType) {
    struct Case {
        net_query_message_t type;
        Bytes bytes;
        std::uint32_t capacity;
    };
    const Case cases[] = {
        {NET_PACKET_TYPE_QUERY, {0x00, 0x0D}, 10},
        {NET_MASTER_PACKET_TYPE_LIST_REQUEST, {0x00, 0x02}, 4},
        {NET_MASTER_PACKET_TYPE_FOLLOWUP, {0x00, 0x0B}, 4},
    };
    for (const Case &c : cases) {
        // The smart pointer takes over the new buffer and frees it at the end of each pass.
        qvtest::BufferPtr request(NET_NewRequest(c.type));
        EXPECT_EQ(qvtest::BytesOf(request.get()), c.bytes) << "type " << c.type;
        EXPECT_EQ(request->capacity, c.capacity) << "type " << c.type;
    }
}

TEST(NetWire, ServerInfoReadsEveryFieldInWireOrder) {
    ServerInfoFields fields;
    fields.version = "Quillvane Doom 3.1.0";
    fields.game_running = 1;
    fields.player_count = 3;
    fields.player_limit = 8;
    fields.game_mode = 3;
    fields.game_mission = 0;
    // Tab, 0x01 and the bytes from 0x80 up must vanish while the newline stays, so the last five
    // bytes, E9 't' C3 A9 after the newline, leave just "t".
    fields.description = "Friday\tdeath\x01match\n\xE9t\xC3\xA9";
    auto buffer = Payload(ServerInfoDatagram(fields));
    net_server_info_t info{};
    // Stops the test on failure, since the text pointers checked below mean something only after a
    // successful read.
    ASSERT_EQ(NET_ReadServerInfo(buffer.get(), &info), 1);
    EXPECT_STREQ(info.version, "Quillvane Doom 3.1.0");
    EXPECT_EQ(info.game_running, 1u);
    EXPECT_EQ(info.player_count, 3u);
    EXPECT_EQ(info.player_limit, 8u);
    EXPECT_EQ(info.game_mode, 3);
    EXPECT_EQ(info.game_mission, 0);
    EXPECT_STREQ(info.description, "Fridaydeathmatch\nt");
    EXPECT_EQ(info.protocol, NET_PROTOCOL_QUILLVANE_0);
    // The texts live in the datagram itself.
    EXPECT_GE(reinterpret_cast<const std::uint8_t *>(info.version), buffer->data);
    // Both texts point into the buffer, so it must outlive every use of info.
    EXPECT_LT(reinterpret_cast<const std::uint8_t *>(info.description),
              buffer->data + buffer->length);
}

TEST(NetWire, ServerInfoAcceptsOnlyWhatHasADescription) {
    const Bytes full = ServerInfoDatagram(ServerInfoFields{});
    // Two type bytes, five for "3.1.0" and its terminator make 8. The five single-byte fields take
    // offsets 8 to 12, so a cut at 8 + 5 leaves no description and one at 8 + 7 leaves two
    // unterminated characters of it.
    const std::size_t after_version = 2 + ServerInfoFields{}.version.size() + 1;
    ServerInfoFields no_list;
    no_list.protocols.reset();

    struct Case {
        const char *name;
        Bytes datagram;
        int ok;
        int protocol; // checked when ok
    };
    const Case cases[] = {
        {"complete", full, 1, NET_PROTOCOL_QUILLVANE_0},
        {"no protocol list", ServerInfoDatagram(no_list), 1, NET_PROTOCOL_UNKNOWN},
        {"ends after the player limit", Truncated(full, after_version + 3), 0, 0},
        {"ends after the mission", Truncated(full, after_version + 5), 0, 0},
        {"unterminated description", Truncated(full, after_version + 7), 0, 0},
        {"unterminated version", Truncated(full, 4), 0, 0},
        {"type only", Truncated(full, 2), 0, 0},
    };
    for (const Case &c : cases) {
        auto buffer = Payload(c.datagram);
        net_server_info_t info{};
        EXPECT_EQ(NET_ReadServerInfo(buffer.get(), &info), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(info.protocol, c.protocol) << c.name;
        }
    }
}

TEST(NetWire, ProtocolListNamesTheKnownProtocolExactlyAndCompletely) {
    struct Case {
        const char *name;
        Bytes list; // count byte and names
        int protocol;
    };
    // The count is written as given, not taken from the names, so a case can claim more or fewer
    // names than follow.
    auto list = [](std::uint8_t count, std::initializer_list<const char *> names) {
        Bytes bytes{count};
        for (const char *n : names) {
            // The extra 1 copies the terminating zero, which separates the names.
            bytes.insert(bytes.end(), n, n + std::strlen(n) + 1);
        }
        return bytes;
    };
    // A known name is not enough by itself: with count 2 and a single name the list is incomplete
    // and the result stays unknown, although the name that is there matches.
    const Case cases[] = {
        {"known and another", list(2, {"OTHER_1", "QUILLVANE_DOOM_0"}), NET_PROTOCOL_QUILLVANE_0},
        {"known first", list(2, {"QUILLVANE_DOOM_0", "OTHER_1"}), NET_PROTOCOL_QUILLVANE_0},
        {"only others", list(2, {"OTHER_1", "OTHER_2"}), NET_PROTOCOL_UNKNOWN},
        {"other case", list(1, {"quillvane_doom_0"}), NET_PROTOCOL_UNKNOWN},
        {"prefix only", list(1, {"QUILLVANE_DOOM_"}), NET_PROTOCOL_UNKNOWN},
        {"count 2, one name present", list(2, {"QUILLVANE_DOOM_0"}), NET_PROTOCOL_UNKNOWN},
        {"count 0", list(0, {"QUILLVANE_DOOM_0"}), NET_PROTOCOL_UNKNOWN},
        {"no count", {}, NET_PROTOCOL_UNKNOWN},
        {"unterminated name", {1, 'Q', 'U'}, NET_PROTOCOL_UNKNOWN},
    };
    for (const Case &c : cases) {
        // These bytes begin at the count, with no message type to skip, so Payload is not used.
        auto buffer = BufferOf(c.list);
        EXPECT_EQ(NET_ReadProtocolList(buffer.get()), c.protocol) << c.name;
    }
}
