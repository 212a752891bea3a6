// libFuzzer target: the platform's strict UTF-8 <-> UTF-16 conversions and
// the utilities over them. Bytes are tried as UTF-8 and, paired, as UTF-16.
// What converts must convert back to exactly the input, both directions must
// agree on what is valid, and a rejected text leaves the output untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/m_misc.h"
#include "platform/platform_files.h"

namespace {

// An independent reading of well-formed UTF-8 (Unicode's table 3-7).
bool IsWellFormedUtf8(const std::string &text) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.c_str());
    while (*s != 0) {
        const unsigned c = *s;
        int extra;
        unsigned low = 0x80, high = 0xBF;
        if (c < 0x80) {
            extra = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        ++s;
        for (int i = 0; i < extra; ++i, ++s) {
            const unsigned b = *s;
            if (b < (i == 0 ? low : 0x80) || b > (i == 0 ? high : 0xBF)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // As UTF-8, up to the first NUL, as a C string arrives.
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::string c_text(text.c_str());
    std::u16string wide = u"untouched";
    const bool valid = PLAT_Utf8ToUtf16(c_text.c_str(), wide);
    if (valid != IsWellFormedUtf8(c_text) || (!valid && wide != u"untouched")) {
        std::abort();
    }
    if (valid) {
        std::string back = "untouched";
        if (!PLAT_Utf16ToUtf8(wide.c_str(), back) || back != c_text) {
            std::abort();
        }
        const std::optional<std::u16string> converted = ConvertMultiByteToWide(c_text.c_str());
        if (!converted || *converted != wide) {
            std::abort();
        }
    }

    // As UTF-16 code units, up to the first zero unit.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        units += unit;
    }
    std::string narrow = "untouched";
    if (PLAT_Utf16ToUtf8(units.c_str(), narrow)) {
        std::u16string again;
        if (!IsWellFormedUtf8(narrow) || !PLAT_Utf8ToUtf16(narrow.c_str(), again) ||
            again != units) {
            std::abort();
        }
        const std::optional<std::string> converted = ConvertWideToMultiByte(units.c_str());
        if (!converted || *converted != narrow) {
            std::abort();
        }
    } else if (narrow != "untouched") {
        std::abort();
    }
    return 0;
}
