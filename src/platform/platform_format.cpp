// Bounded printf-style formatting.
#include "platform/platform_format.h"

#include <cstdio>

// Both entry points format through one vsnprintf call, whose result is turned into the length
// actually kept in the buffer.
int PLAT_FormatStringV(char *buf, size_t size, const char *format, va_list args) {
    if (size == 0) {
        return 0;
    }
    const int result = std::vsnprintf(buf, size, format, args);
    if (result < 0) {
        buf[0] = '\0';
        return 0;
    }
    // Equality already means a cut, since the terminator needs a byte: "hello" with size 5 yields
    // 5, keeps "hell" and returns 4.
    if (static_cast<size_t>(result) >= size) {
        buf[size - 1] = '\0';
        return static_cast<int>(size - 1);
    }
    return result;
}

int PLAT_FormatString(char *buf, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int result = PLAT_FormatStringV(buf, size, format, args);
    va_end(args);
    return result;
}
