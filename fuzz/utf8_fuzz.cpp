// libFuzzer target: any bytes as UTF-8 text for the toolkit's decoder and the
// routines built on it. Decoding must stay inside the terminated text, agree
// between Decode, Strlen and SkipChars, and give back what Encode wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tallowmere/tui_draw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // An exact-size copy with its terminator: one byte past it is an overflow.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const char *start = text.data();
    const char *end = start + std::strlen(start);

    unsigned int count = 0;
    const char *p = start;
    while (p < end) {
        const char *before = p;
        const unsigned int c = TUI_UTF8_Decode(&p);
        if (c == 0) {
            if (p != before) {
                std::abort(); // 0 means "no character here": the position stays
            }
            break;
        }
        const std::ptrdiff_t used = p - before;
        if (used < 1 || used > 4 || p > end || c > 0x1FFFFF) {
            std::abort();
        }
        // Encoding a code point and decoding it again is the identity, and a
        // shortest form reads back to the same bytes.
        char encoded[5] = {};
        char *after = TUI_UTF8_Encode(encoded, c);
        const char *q = encoded;
        if (TUI_UTF8_Decode(&q) != c || q != after) {
            std::abort();
        }
        if (after - encoded == used &&
            std::memcmp(encoded, before, static_cast<size_t>(used)) != 0) {
            std::abort();
        }
        ++count;
    }

    if (TUI_UTF8_Strlen(start) != count) {
        std::abort();
    }
    if (TUI_UTF8_SkipChars(start, count) != p && count > 0) {
        std::abort();
    }
    if (TUI_UTF8_SkipChars(start, count + 1) > end) {
        std::abort();
    }

    // The glyph mapping of each decoded character is a glyph or "none", and a
    // glyph maps back to its code point.
    p = start;
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int c = TUI_UTF8_Decode(&p);
        const int glyph = TUI_UnicodeToCP437(c);
        if (glyph < -1 || glyph > 255 ||
            (glyph > 0 && TUI_CP437ToUnicode(glyph) != c && !(c >= 32 && c <= 126))) {
            std::abort();
        }
    }
    return 0;
}
