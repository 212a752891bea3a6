// Handing an address or a folder to the desktop's own handler: the help
// pages of the toolkit's windows and the setup's music-pack folder.
#pragma once

// Opens target (a web address or a path) with the desktop's handler and
// returns at once. Returns false when no handler could be started (on Linux
// a missing xdg-open is such a case); callers that do not care may ignore it.
bool PLAT_OpenWithShell(const char *target);

// Like PLAT_OpenWithShell, but waits for the handler and returns true only
// when it started and finished successfully (exit status 0).
bool PLAT_OpenWithShellAndWait(const char *target);
