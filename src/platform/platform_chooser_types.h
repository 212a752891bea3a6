// The file chooser's request and answer, shared by its public header and
// the pieces that show each system's dialog (platform_chooser.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

// What to ask for.
struct plat_file_chooser_request_t {
    std::string title;                   // the chooser's title, UTF-8
    std::vector<std::string> extensions; // "wad", "cfg" (no dot); none: any file
    bool directory = false;              // a folder instead of files
    bool multiple = false;               // several files at once
    // Where to start (UTF-8): in this folder, or else in the folder that
    // holds it (the current path's); nowhere in particular when neither is.
    std::string start;
    SDL_Window *parent = nullptr; // the window the chooser belongs to, or null
};

enum plat_file_chooser_status_t {
    PLAT_CHOOSER_CHOSEN,      // paths holds at least one path
    PLAT_CHOOSER_CANCELLED,   // closed without a choice, or abandoned
    PLAT_CHOOSER_FAILED,      // the chooser broke off; message says why
    PLAT_CHOOSER_UNAVAILABLE, // no chooser on this system; message says so
};

// A chosen item that cannot be used, and why.
struct plat_chooser_refusal_t {
    std::string name;   // as the chooser gave it: a path, or an address
    std::string reason; // "is not a file on this computer", ...
};

struct plat_file_chooser_result_t {
    plat_file_chooser_status_t status = PLAT_CHOOSER_CANCELLED;
    std::vector<std::string> paths; // UTF-8, in the chooser's order
    // Chosen items left out of paths, each with its reason; a choice of
    // nothing else is PLAT_CHOOSER_FAILED.
    std::vector<plat_chooser_refusal_t> refused;
    std::string message; // for FAILED and UNAVAILABLE
};

using plat_file_chooser_done_t = std::function<void(plat_file_chooser_result_t)>;
