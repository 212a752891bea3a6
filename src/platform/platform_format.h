// Bounded printf-style formatting, one rule for every library: the text is
// cut to fit and always terminated, and a format that fails gives "".
#pragma once

#include <cstdarg>
#include <cstddef>

// Lets the compiler check printf-style arguments. MinGW's C++ runtime
// formats as C99 does (%zu and all); GCC's plain "printf" would check
// against the old Microsoft runtime instead.
#if defined(__MINGW32__) && __USE_MINGW_ANSI_STDIO
#define QV_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__)
#define QV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QV_PRINTF(fmt, args)
#endif

// Formats into buf of `size` bytes. Returns the length of the text when it
// fitted, else size - 1 (what was kept); 0 with buf "" when the formatting
// itself fails. With size 0 nothing is written and 0 returned.
int PLAT_FormatStringV(char *buf, size_t size, const char *format, va_list args);
int PLAT_FormatString(char *buf, size_t size, const char *format, ...) QV_PRINTF(3, 4);
