// Fatal errors, informational messages and checked reallocation.
#include "base/i_system.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/m_argv.h"
#include "base/m_misc.h"
#include "platform/platform_system.h"

namespace {

// A fatal error is written to standard error first, then shown through a replaceable box function,
// and media is shut down before the process exits. Failed reallocations end on the same path.
constexpr const char *kErrorTitle = "Quillvane Doom 3.1.0";
constexpr size_t kErrorBufferSize = 512;

bool already_quitting = false;

i_error_box_t error_box = PLAT_ShowErrorBox;

} // namespace

void I_SetErrorBox(i_error_box_t box) {
    error_box = box != nullptr ? box : PLAT_ShowErrorBox;
}

void I_Error(const char *format, ...) {
    if (already_quitting) {
        std::fprintf(stderr, "Warning: recursive call to I_Error detected.\n");
        std::exit(-1);
    }
    // Set before any reporting, so an error raised by the box or the shutdown exits at once
    // instead of recursing.
    already_quitting = true;

    va_list args;
    va_start(args, format);
    // vfprintf uses up args, so the box text needs its own copy, taken beforehand.
    va_list again;
    va_copy(again, args);
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n\n");
    std::fflush(stderr);
    va_end(args);

    char message[kErrorBufferSize];
    M_FormatStringV(message, sizeof(message), format, again);
    va_end(again);

    if (!M_HasParm("-nogui")) {
        error_box(kErrorTitle, message);
    }

    PLAT_ShutdownMedia();
    std::exit(-1);
}

void I_PrintMessage(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void *I_Realloc(void *ptr, size_t size) {
    void *result = std::realloc(ptr, size);
    // With size 0, realloc may return null without having failed, so callers can get null back.
    if (result == nullptr && size != 0) {
        I_Error("I_Realloc: failed on reallocation of %zu bytes", size);
    }
    return result;
}
