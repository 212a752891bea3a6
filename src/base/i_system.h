// Fatal errors, informational messages and checked reallocation.
#pragma once

#include <cstddef>

#if defined(__MINGW32__) && __USE_MINGW_ANSI_STDIO
// MinGW's C++ runtime formats as C99 does (%zu and all); GCC's plain "printf"
// would check against the old Microsoft runtime instead.
#define QV_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__)
#define QV_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QV_PRINTF(fmt, args)
#endif

// Prints to standard error, shows a message box unless -nogui, exits with -1.
[[noreturn]] void I_Error(const char *format, ...) QV_PRINTF(1, 2);
// A printf-style line on standard output.
void I_PrintMessage(const char *format, ...) QV_PRINTF(1, 2);
// realloc that ends the program when a non-zero request fails.
void *I_Realloc(void *ptr, size_t size);

// Shows the fatal-error box (title, message); the system's error box by
// default. Tests replace it to see whether a box would appear; null restores
// the system's.
using i_error_box_t = int (*)(const char *title, const char *message);
void I_SetErrorBox(i_error_box_t box);
