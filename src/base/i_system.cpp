// Fatal errors, informational messages and checked reallocation.
#include "base/i_system.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/platform_system.h"
#include "qv_version.h"

namespace {

// Both fatal-error calls hand their arguments to one routine that prints to standard error, shows
// a box if that is turned on, shuts media down and exits. The flags and the box function are
// process-wide state. A failed reallocation ends the same way.
constexpr const char *kErrorTitle = "Quillvane Doom " QV_VERSION;
constexpr size_t kErrorBufferSize = 512;

bool already_quitting = false;
bool box_shown = false;

i_error_box_t error_box = PLAT_ShowErrorBox;

[[noreturn]] void Quit(int status, const char *format, va_list args) {
    if (already_quitting) {
        std::fprintf(stderr, "Warning: recursive call to I_Error detected.\n");
        std::exit(-1);
    }
    // Set before any output or shutdown, so an error raised during those steps takes the short
    // exit above instead of starting over.
    already_quitting = true;

    va_list again;
    // vfprintf uses up args, so formatting the box text needs its own copy.
    va_copy(again, args);
    std::fflush(stdout);
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n\n");
    std::fflush(stderr);

    char message[kErrorBufferSize];
    PLAT_FormatStringV(message, sizeof(message), format, again);
    va_end(again);

    if (box_shown) {
        error_box(kErrorTitle, message);
    }

    PLAT_ShutdownMedia();
    std::exit(status);
}

} // namespace

void I_SetErrorBox(i_error_box_t box) {
    error_box = box != nullptr ? box : PLAT_ShowErrorBox;
}

void I_SetErrorBoxShown(bool shown) {
    box_shown = shown;
}

void I_Error(const char *format, ...) {
    va_list args;
    va_start(args, format);
    Quit(-1, format, args);
}

void I_ErrorWithStatus(int status, const char *format, ...) {
    va_list args;
    va_start(args, format);
    Quit(status, format, args);
}

void I_PrintMessage(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void *I_Realloc(void *ptr, size_t size) {
    void *result = std::realloc(ptr, size);
    // A null result for size 0 does not count as a failure.
    if (result == nullptr && size != 0) {
        I_Error("I_Realloc: failed on reallocation of %zu bytes", size);
    }
    return result;
}
