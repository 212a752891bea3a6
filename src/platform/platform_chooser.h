// Inside the file chooser: what its pieces share. platform_filechooser.cpp
// keeps the requests and the rules every chooser's answer goes through (which
// names are taken, what the user is told); each system's chooser only shows
// its dialog and hands back the names it gave: the portal and zenity or
// kdialog on Linux (platform_chooser_portal.cpp, platform_chooser_helpers.cpp),
// the common item dialog on Windows (platform_chooser_windows.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform_chooser_types.h"

#if defined(_WIN32)
#include <windows.h>
#endif

// How often a waiting chooser thread looks whether it was abandoned.
inline constexpr int kChooserPollMs = 100;

// The request with its starting folder worked out.
struct plat_chooser_ask_t : plat_file_chooser_request_t {
    std::string folder; // an existing folder as a full path, or empty
    std::string parent; // the portal's name of the parent window, or empty
};

// One request: who to tell, and whether anyone still listens.
struct plat_chooser_state_t {
    std::uint64_t id = 0;
    std::mutex mutex;
    plat_file_chooser_done_t done; // emptied once called or abandoned
    std::atomic<bool> abandoned{false};
#if defined(_WIN32)
    std::atomic<HWND> dialog{nullptr};
    std::atomic<DWORD> thread{0}; // the thread that shows the dialog
#endif
};

// Shows the system's chooser and waits for it, on the request's own thread;
// returns what to tell the caller (names already checked).
plat_file_chooser_result_t PLAT_RunSystemChooser(plat_chooser_state_t &state,
                                                 const plat_chooser_ask_t &request);

// Asks the system's chooser to close, from the caller's thread, after the
// request was abandoned.
void PLAT_CloseSystemChooser(plat_chooser_state_t &state);

// The portal's name of the window ("x11:<id in hex>"), or "". Asked on the
// caller's thread: SDL's window may only be asked about there.
std::string PLAT_ChooserParentId(SDL_Window *window);

// True when the path names an existing folder.
bool PLAT_ChooserIsFolder(const std::string &path);

plat_file_chooser_result_t PLAT_ChooserFailure(plat_file_chooser_status_t status,
                                               std::string message);

// Prints what a service said on standard error, for whoever looks into why
// the chooser failed; the box gets a short reason of its own.
void PLAT_ChooserLogDetail(const char *what, const std::string &detail);

#if !defined(_WIN32)
// Asks the desktop portal. False when no portal took the request (no
// session bus, nobody owns the portal's name, or it has no file chooser),
// with `why_not` saying so briefly: the helper programs are tried next. True
// with `result` set otherwise.
bool PLAT_AskPortal(const plat_chooser_ask_t &request, plat_chooser_state_t &state,
                    plat_file_chooser_result_t &result, std::string &why_not);

// "*.[wW][aA][dD]": the patterns of portals and zenity tell letter case
// apart, and WAD files come in both.
std::string PLAT_CaseFreePattern(const std::string &extension);

// "*.wad, *.lmp": what the filter is called in the chooser.
std::string PLAT_FilterName(const std::vector<std::string> &extensions);
#endif
