/*
 * Checks the growing byte buffer that packets are written to and read from. Writers append at the
 * end and enlarge the storage when needed; readers advance read_pos and report failure at the end
 * of the data instead of reading past it. Integer reads leave everything unchanged when they fail,
 * whereas a failed string read uses up the rest of the buffer.
 */
#include "net/net_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "net_test_support.h"

using qvtest::BufferOf;
using qvtest::Bytes;
using qvtest::BytesOf;

TEST(NetBuffer, NewUsesTheDefaultCapacityAndGrowsByDoublingKeepingItsBytes) {
    // A size of 0 asks for the default capacity, not for an empty buffer.
    qvtest::BufferPtr standard(NET_BufferNew(0));
    EXPECT_EQ(standard->capacity, 256u);
    EXPECT_EQ(standard->length, 0u);
    EXPECT_EQ(standard->read_pos, 0u);

    qvtest::BufferPtr small(NET_BufferNew(10));
    EXPECT_EQ(small->capacity, 10u);
    for (std::uint32_t v = 1; v <= 6; ++v) {
        // The factor 0x0101 puts v into both bytes, so this check does not depend on byte order.
        // Five writes fill the 10 bytes, and the sixth doubles the capacity to 20.
        NET_BufferWriteU16(small.get(), v * 0x0101);
    }
    EXPECT_EQ(small->capacity, 20u);
    EXPECT_EQ(BytesOf(small.get()), (Bytes{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));

    // A long write grows several times over in one go.
    qvtest::BufferPtr tiny(NET_BufferNew(1));
    // 32 characters and the terminating null make 33 bytes. Doubling from 1 passes 32, which is
    // one too small, and stops at 64.
    const char text[] = "a text much longer than one byte";
    NET_BufferWriteString(tiny.get(), text);
    EXPECT_EQ(tiny->capacity, 64u);
    EXPECT_EQ(tiny->length, sizeof(text));
    EXPECT_STREQ(reinterpret_cast<const char *>(tiny->data), text);
}

TEST(NetBuffer, WritersAreBigEndian) {
    qvtest::BufferPtr buffer(NET_BufferNew(0));
    NET_BufferWriteU16(buffer.get(), 13);
    NET_BufferWriteU16(buffer.get(), 0x12345678); // only the low 16 bits
    // Only the low 8 bits are kept, so 0x1FF is stored as 0xFF.
    NET_BufferWriteU8(buffer.get(), 0x1FF);
    EXPECT_EQ(BytesOf(buffer.get()), (Bytes{0x00, 0x0D, 0x56, 0x78, 0xFF}));
}

TEST(NetBuffer, IntegerReadsStopAtTheEndWithoutMoving) {
    struct Case {
        Bytes bytes;
        std::uint32_t skip; // bytes already read
        int u8_ok;
        std::uint32_t u8_value;
        int u16_ok;
        std::uint32_t u16_value;
    };
    const Case cases[] = {
        {{0xAB, 0xCD}, 0, 1, 0xAB, 1, 0xABCD},
        {{0xAB, 0xCD, 0xEF}, 1, 1, 0xCD, 1, 0xCDEF},
        {{0xAB, 0xCD}, 1, 1, 0xCD, 0, 0},
        {{0xAB}, 1, 0, 0, 0, 0},
        {{}, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.bytes.size() << ", read from " << c.skip);
        for (int width : {8, 16}) {
            // Each width gets a buffer of its own, since a successful read moves the position.
            auto buffer = BufferOf(c.bytes);
            buffer->read_pos = c.skip;
            // A marker value: if it is still there after a failed read, the out value was not
            // touched.
            std::uint32_t value = 0x5A5A;
            const int ok = width == 8 ? NET_BufferReadU8(buffer.get(), &value)
                                      : NET_BufferReadU16(buffer.get(), &value);
            const int expected_ok = width == 8 ? c.u8_ok : c.u16_ok;
            EXPECT_EQ(ok, expected_ok) << width << "-bit";
            if (expected_ok) {
                EXPECT_EQ(value, width == 8 ? c.u8_value : c.u16_value) << width << "-bit";
                EXPECT_EQ(buffer->read_pos, c.skip + static_cast<std::uint32_t>(width / 8));
            } else {
                EXPECT_EQ(value, 0x5A5Au) << width << "-bit read changed its out value";
                EXPECT_EQ(buffer->read_pos, c.skip) << width << "-bit read moved";
            }
        }
    }
}

TEST(NetBuffer, StringReadsConsumeAnUnterminatedRest) {
    auto buffer = BufferOf({0x61, 0x62, 0x00, 0x63, 0x64});
    const char *first = NET_BufferReadString(buffer.get());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "ab");
    EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(first), buffer->data); // in place
    EXPECT_EQ(buffer->read_pos, 3u);
    // "cd" has no terminator, so the read fails, but it still moves to the end. The remaining
    // bytes are given up and the next read fails in the same place.
    EXPECT_EQ(NET_BufferReadString(buffer.get()), nullptr);
    EXPECT_EQ(buffer->read_pos, 5u);
    EXPECT_EQ(NET_BufferReadString(buffer.get()), nullptr);
    EXPECT_EQ(buffer->read_pos, 5u);

    // An empty string is a successful read and gives a pointer to "", which callers must keep
    // apart from the null at the end of the data.
    auto empty_text = BufferOf({0x00, 0x00});
    EXPECT_STREQ(NET_BufferReadString(empty_text.get()), "");
    EXPECT_STREQ(NET_BufferReadString(empty_text.get()), "");
    EXPECT_EQ(NET_BufferReadString(empty_text.get()), nullptr);
}

TEST(NetBuffer, CleanStringsKeepOnlyPrintableAsciiAndNewlines) {
    struct Case {
        Bytes bytes;
        const char *expected; // null: the read fails
    };
    // Unwanted bytes are removed one at a time, so an escape sequence loses its 0x1B but keeps
    // "[2J". The two bytes of a UTF-8 letter both go, which leaves an empty text and not a
    // failure. Tab and carriage return are dropped, and the newline stays.
    const Case cases[] = {
        {{0x09, 0x41, 0xE9, 0x42, 0x0A, 0x00}, "AB\n"},
        {{0x1B, '[', '2', 'J', 0x7F, 0x80, 0xFF, 0x0D, 0x00}, "[2J"},
        {{' ', '~', 0x00}, " ~"},
        {{0xC3, 0xA9, 0x00}, ""},
        {{'n', 'o', ' ', 'e', 'n', 'd'}, nullptr},
    };
    for (const Case &c : cases) {
        auto buffer = BufferOf(c.bytes);
        const char *text = NET_BufferReadCleanString(buffer.get());
        if (c.expected == nullptr) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(std::memcmp(buffer->data, c.bytes.data(), c.bytes.size()), 0)
                << "a failed read must not filter";
        } else {
            ASSERT_NE(text, nullptr) << c.expected;
            EXPECT_STREQ(text, c.expected);
            EXPECT_EQ(buffer->read_pos, c.bytes.size())
                << "read position is past the original terminator";
        }
    }
}
