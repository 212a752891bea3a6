// Packet buffers: one growable byte array per datagram, with big-endian
// writers at its end and bounds-checked readers at a separate read position.
#pragma once

#include <cstdint>

struct net_buffer_t {
    std::uint8_t *data;     // storage, owned by the buffer
    std::uint32_t length;   // bytes in use (written or received)
    std::uint32_t capacity; // size of the storage
    std::uint32_t read_pos; // offset of the next byte to read
};

// Capacity 0 stands for the usual 256 bytes. Record and storage come from the zone.
net_buffer_t *NET_BufferNew(std::uint32_t initial_capacity);
void NET_BufferFree(net_buffer_t *buffer);

void NET_BufferWriteU8(net_buffer_t *buffer, std::uint32_t value);
// Appends the low 16 bits, high byte first.
void NET_BufferWriteU16(net_buffer_t *buffer, std::uint32_t value);
// Appends the text and its terminating zero byte.
void NET_BufferWriteString(net_buffer_t *buffer, const char *text);
void NET_BufferWriteBytes(net_buffer_t *buffer, const void *bytes, std::uint32_t count);

// Integer readers return 1 and advance, or return 0 and change nothing when
// the datagram is too short.
int NET_BufferReadU8(net_buffer_t *buffer, std::uint32_t *value);
int NET_BufferReadU16(net_buffer_t *buffer, std::uint32_t *value);

// A NUL-terminated string read in place: the result points into the buffer's
// storage and lives as long as the buffer. Null when the buffer is exhausted or
// the rest of it holds no terminator (that rest is then consumed).
const char *NET_BufferReadString(net_buffer_t *buffer);
// As NET_BufferReadString, then keeps only printable ASCII and newlines, so
// text from the network can be shown safely.
const char *NET_BufferReadCleanString(net_buffer_t *buffer);
