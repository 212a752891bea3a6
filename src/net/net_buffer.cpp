// Packet buffers: byte order and the bounds of received data live here only.
#include "net/net_buffer.h"

#include <cstring>

#include "base/i_system.h"
#include "base/z_zone.h"

namespace {

// Stores outgoing values at the end of a zone-allocated array and takes received ones from a
// separate position, so writing never moves the reader. All writers go through
// NET_BufferWriteBytes, which makes room before it copies. The readers compare their position with
// the length in use, not the capacity. Strings are handed out as pointers into the storage,
// without a copy.
constexpr std::uint32_t kDefaultCapacity = 256;

// Doubles the storage until n more bytes fit.
void NET_BufferReserve(net_buffer_t *buffer, std::uint32_t n) {
    // Summed in 64 bits so an overflow can be seen: 10 + 4294967290 would wrap to 4 in 32 bits and
    // pass as fitting.
    std::uint64_t needed = std::uint64_t{buffer->length} + n;
    if (needed > UINT32_MAX) {
        I_Error("NET_BufferReserve: buffer of %u bytes cannot grow by %u", buffer->length, n);
    }
    std::uint64_t capacity = buffer->capacity;
    if (capacity >= needed) {
        return;
    }
    // Doubling zero would keep the loop below running forever.
    if (capacity == 0) {
        capacity = 1;
    }
    // With 250 bytes used of 256, a write of 600 needs 850, so the capacity goes to 512 and then
    // 1024.
    while (capacity < needed) {
        capacity *= 2;
    }
    // Z_Malloc is given its size as an int, so the doubled capacity must fit one, not just the
    // bytes needed.
    if (capacity > INT32_MAX) {
        I_Error("NET_BufferReserve: buffer of %u bytes cannot grow by %u", buffer->length, n);
    }
    auto *storage =
        static_cast<std::uint8_t *>(Z_Malloc(static_cast<int>(capacity), PU_STATIC, nullptr));
    if (buffer->length > 0) {
        std::memcpy(storage, buffer->data, buffer->length);
    }
    // Freed only after the copy. Growth moves the bytes, so pointers into the old storage, such as
    // strings from the readers, are no longer valid.
    Z_Free(buffer->data);
    buffer->data = storage;
    buffer->capacity = static_cast<std::uint32_t>(capacity);
}

} // namespace

net_buffer_t *NET_BufferNew(std::uint32_t initial_capacity) {
    if (initial_capacity == 0) {
        initial_capacity = kDefaultCapacity;
    }
    if (initial_capacity > INT32_MAX) {
        I_Error("NET_BufferNew: capacity of %u bytes is too large", initial_capacity);
    }
    auto *buffer = static_cast<net_buffer_t *>(Z_Malloc(sizeof(net_buffer_t), PU_STATIC, nullptr));
    buffer->data = static_cast<std::uint8_t *>(
        Z_Malloc(static_cast<int>(initial_capacity), PU_STATIC, nullptr));
    buffer->length = 0;
    buffer->capacity = initial_capacity;
    buffer->read_pos = 0;
    return buffer;
}

void NET_BufferFree(net_buffer_t *buffer) {
    if (buffer == nullptr) {
        return;
    }
    // The storage goes first, since its pointer is kept in the record.
    Z_Free(buffer->data);
    Z_Free(buffer);
}

void NET_BufferWriteBytes(net_buffer_t *buffer, const void *bytes, std::uint32_t count) {
    if (count == 0) {
        return;
    }
    NET_BufferReserve(buffer, count);
    std::memcpy(buffer->data + buffer->length, bytes, count);
    buffer->length += count;
}

void NET_BufferWriteU8(net_buffer_t *buffer, std::uint32_t value) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value & 0xFF);
    NET_BufferWriteBytes(buffer, &byte, 1);
}

// Higher bits are dropped: 0x51234 is stored as 0x12, 0x34.
void NET_BufferWriteU16(net_buffer_t *buffer, std::uint32_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>((value >> 8) & 0xFF),
                                   static_cast<std::uint8_t>(value & 0xFF)};
    NET_BufferWriteBytes(buffer, bytes, 2);
}

void NET_BufferWriteString(net_buffer_t *buffer, const char *text) {
    NET_BufferWriteBytes(buffer, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}

int NET_BufferReadU8(net_buffer_t *buffer, std::uint32_t *value) {
    if (buffer->read_pos >= buffer->length) {
        return 0;
    }
    *value = buffer->data[buffer->read_pos];
    buffer->read_pos += 1;
    return 1;
}

int NET_BufferReadU16(net_buffer_t *buffer, std::uint32_t *value) {
    // The first test keeps the unsigned subtraction from wrapping. At position 4 of 5 bytes one
    // byte is left, so the read fails and the position stays at 4.
    if (buffer->read_pos > buffer->length || buffer->length - buffer->read_pos < 2) {
        return 0;
    }
    const std::uint8_t *p = buffer->data + buffer->read_pos;
    *value = (std::uint32_t{p[0]} << 8) | p[1];
    buffer->read_pos += 2;
    return 1;
}

const char *NET_BufferReadString(net_buffer_t *buffer) {
    if (buffer->read_pos >= buffer->length) {
        return nullptr;
    }
    const std::uint32_t start = buffer->read_pos;
    while (buffer->read_pos < buffer->length) {
        const std::uint8_t byte = buffer->data[buffer->read_pos];
        ++buffer->read_pos;
        // A zero as the first byte gives an empty string, not null, and the position moves past
        // it.
        if (byte == 0) {
            return reinterpret_cast<const char *>(buffer->data + start);
        }
    }
    // No terminator: the unterminated rest of the datagram is consumed.
    return nullptr;
}

const char *NET_BufferReadCleanString(net_buffer_t *buffer) {
    const char *text = NET_BufferReadString(buffer);
    if (text == nullptr) {
        return nullptr;
    }
    // The string lies in our own storage, so it can be compacted in place.
    char *out = const_cast<char *>(text);
    // The write pointer never gets ahead of the read pointer, so no byte is overwritten before it
    // is looked at: "a", tab, "b" becomes "ab". The read position already lies past the original
    // terminator, so shortening the text does not disturb later reads.
    for (const char *in = text; *in != '\0'; ++in) {
        const unsigned char c = static_cast<unsigned char>(*in);
        if ((c >= 0x20 && c <= 0x7E) || c == '\n') {
            *out++ = static_cast<char>(c);
        }
    }
    *out = '\0';
    return text;
}
