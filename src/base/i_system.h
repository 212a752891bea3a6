// Fatal errors, informational messages and checked reallocation.
#pragma once

#include <cstddef>

#if defined(__GNUC__)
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
