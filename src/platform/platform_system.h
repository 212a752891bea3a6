// What the start-up and fatal-error code needs from the system: a
// millisecond tick count, the fatal-error box and closing the media layer
// before the process ends.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start; wraps after about 49 days.
std::uint32_t PLAT_GetTicks();

// Shows a modal error box with no parent window. Returns 0 when it was
// shown, -1 when the system could not show it (on Linux at once when neither
// DISPLAY nor WAYLAND_DISPLAY names a display: the callers have written the
// message on standard error).
int PLAT_ShowErrorBox(const char *title, const char *message);

// Gives the user text asked for on the command line (--help, --version):
// printed on standard output. A Windows desktop program started from a
// console has no output of its own, so there it borrows the console it was
// started from; started from Explorer or a shortcut, with no console at all,
// it shows the text in a box titled `title`.
void PLAT_ShowUserText(const char *title, const char *text);

// Closes the media layer (windows, display modes, audio) so a fatal exit
// leaves the desktop as it was. Harmless when nothing was opened.
void PLAT_ShutdownMedia();
