// Handing an address or a folder to the desktop's own handler: the help
// pages of the toolkit's windows and the setup's music-pack folder.
#pragma once

#include <functional>

// Opens target (a web address or a path) with the desktop's handler and
// returns at once. Returns false when no handler could be started (on Linux
// a missing xdg-open is such a case); callers that do not care may ignore it.
bool PLAT_OpenWithShell(const char *target);

// Like PLAT_OpenWithShell, and tells how the handler ended: `done(true)`
// when it opened the target, `done(false)` when it failed. On Linux the
// handler is awaited in the background and `done` runs on that thread;
// where the system answers at once (Windows) it runs before this returns.
// Returns false, without calling `done`, when no handler could be started.
bool PLAT_OpenWithShellWatched(const char *target, std::function<void(bool)> done);

// Like PLAT_OpenWithShell, but waits for the handler and returns true only
// when it started and finished successfully (exit status 0).
bool PLAT_OpenWithShellAndWait(const char *target);

// Stands in for the desktop's handler, for tests: `opener` receives each
// target and returns 0 when it opened it, another status when it failed, or
// -1 when it could not be started. It answers at once, so nothing waits
// and `done` runs before the call returns. An empty function puts the
// desktop's handler back.
void PLAT_SetShellOpenerForTest(std::function<int(const char *target)> opener);
