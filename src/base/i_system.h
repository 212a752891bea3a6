// Fatal errors, informational messages and checked reallocation. The lowest
// file of base: it calls nothing above it, so the program's entry tells it
// at start whether a fatal error may show a box.
#pragma once

#include <cstddef>

#include "platform/platform_format.h"

// Prints to standard error, shows a message box when boxes are on, exits
// with -1.
[[noreturn]] void I_Error(const char *format, ...) QV_PRINTF(1, 2);
// As I_Error, ending with the given exit status.
[[noreturn]] void I_ErrorWithStatus(int status, const char *format, ...) QV_PRINTF(2, 3);
// A printf-style line on standard output, flushed, so that it comes in its
// place among the other messages even when the output is a pipe.
void I_PrintMessage(const char *format, ...) QV_PRINTF(1, 2);
// realloc that ends the program when a non-zero request fails.
void *I_Realloc(void *ptr, size_t size);

// Whether fatal errors show a message box besides standard error: the
// program's entry turns them on unless -nogui is given. Off until then, as
// in the libraries' tests, which must never open a window.
void I_SetErrorBoxShown(bool shown);

// Shows the fatal-error box (title, message); the system's error box by
// default. Tests replace it to see whether a box would appear; null restores
// the system's.
using i_error_box_t = int (*)(const char *title, const char *message);
void I_SetErrorBox(i_error_box_t box);
