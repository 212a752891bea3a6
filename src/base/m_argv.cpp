// The process-wide argument vector: its lookups and the two response-file
// passes that rewrite it at start-up.
#include "base/m_argv.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "base/i_system.h"
#include "base/m_misc.h"
#include "platform/platform.h"
#include "platform/platform_process.h"

std::vector<std::string> myargv;
std::string exe_dir;

namespace {

// The vector a response file is spliced into holds at most this many entries.
constexpr size_t kMaxResponseArgs = 100;

// Far more than the 99 arguments of any length a command line takes; a
// stream that goes on (a device, an endless pipe) ends there.
constexpr size_t kMaxResponseFileBytes = 4 * 1024 * 1024;

// The bytes of the response file; ends the program when it cannot be read.
std::string ReadWholeFile(FILE *stream, const char *filename) {
    // A pipe (say, -response <(...)) is read to its end as a file is.
    m_read_failure_t failure;
    std::optional<std::string> text = M_ReadStreamBounded(stream, kMaxResponseFileBytes, &failure);
    std::fclose(stream);
    if (failure.too_long) {
        I_Error("Response file '%s' is larger than %d KiB", filename,
                static_cast<int>(kMaxResponseFileBytes / 1024));
    }
    if (failure.error == ENOMEM) {
        I_Error("Failed to allocate memory for response file '%s'", filename);
    }
    if (!text) {
        I_Error("Failed to read full contents of '%s'", filename);
    }
    return std::move(*text);
}

} // namespace

bool M_IsResponseSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int M_FindParmWithValues(const char *name, int n) {
    // Signed arithmetic so that a large n on a short command line finds nothing.
    long limit = static_cast<long>(myargv.size()) - (n > 0 ? n : 0);
    for (long i = 1; i < limit; ++i) {
        if (M_StringCaseEqual(myargv[static_cast<size_t>(i)], name)) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

int M_FindParm(const char *name) {
    return M_FindParmWithValues(name, 0);
}

int M_HasParm(const char *name) {
    return M_FindParm(name) != 0 ? 1 : 0;
}

void M_InitArgv(int argc, char **argv) {
    std::vector<std::string> args;
    try {
        args.reserve(argc > 0 ? static_cast<size_t>(argc) : 0);
        for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
            args.emplace_back(argv[i]);
        }
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "i_main: assertion \"myargv != NULL\" failed: out of memory\n");
        std::exit(-1);
    }
    myargv = std::move(args);
}

response_split_t M_SplitResponseText(std::string_view text, std::vector<std::string> &args,
                                     size_t max_entries) {
    const size_t size = text.size();
    size_t k = 0;
    while (k < size) {
        if (M_IsResponseSpace(text[k])) {
            ++k;
            continue;
        }
        size_t start;
        size_t end;
        if (text[k] == '"') {
            // No escapes: the argument runs to the next quote on the same line.
            start = ++k;
            while (k < size && text[k] != '"' && text[k] != '\n') {
                ++k;
            }
            if (k >= size || text[k] == '\n') {
                return RESPONSE_QUOTES_UNCLOSED;
            }
            end = k++;
        } else {
            start = k;
            while (k < size && !M_IsResponseSpace(text[k])) {
                ++k;
            }
            end = k;
        }
        if (args.size() >= max_entries) {
            return RESPONSE_TOO_MANY;
        }
        // Arguments are C strings to everything downstream (the game's own
        // command line included): a NUL byte ends one.
        std::string_view arg = text.substr(start, end - start);
        args.emplace_back(arg.substr(0, std::min(arg.size(), arg.find('\0'))));
    }
    return RESPONSE_OK;
}

void M_ReadResponseFile(int p, const char *filename) {
    // The name may live in myargv, which is rebuilt below.
    const std::string name = filename;

    FILE *stream = name.empty() ? nullptr : M_OpenFile(name.c_str(), "rb");
    if (stream == nullptr) {
        // The name and why, on standard error and in a box when one may be
        // shown, as other errors of the command line are; status 1 as ever.
        if (name.empty()) {
            I_ErrorWithStatus(1, "\nNo such response file! No file name was given.");
        }
        const std::string reason = std::strerror(errno);
        I_ErrorWithStatus(1, "\nNo such response file! %s: %s", name.c_str(), reason.c_str());
    }
    I_PrintMessage("Found response file %s!\n", name.c_str());

    const std::string buffer = ReadWholeFile(stream, name.c_str());
    std::string_view buffer_text = buffer;
    // Editors on Windows like to start a UTF-8 file with a byte-order mark;
    // it is not part of the first argument.
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (buffer_text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        buffer_text.remove_prefix(kUtf8Bom.size());
    }

    if (p < 0 || static_cast<size_t>(p) >= kMaxResponseArgs) {
        I_Error("Too many arguments up to the response file!");
    }
    const size_t pos = static_cast<size_t>(p);

    // Built aside and installed only when complete: a fatal error on the way
    // still sees the whole command line (-nogui in particular).
    std::vector<std::string> newargv;
    newargv.reserve(kMaxResponseArgs);
    for (size_t i = 0; i < pos && i < myargv.size(); ++i) {
        newargv.push_back(myargv[i]);
    }

    switch (M_SplitResponseText(buffer_text, newargv, kMaxResponseArgs)) {
    case RESPONSE_QUOTES_UNCLOSED:
        I_Error("Quotes unclosed in response file '%s'", name.c_str());
    case RESPONSE_TOO_MANY:
        I_Error("Too many arguments in the response file!");
    case RESPONSE_OK:
        break;
    }

    const size_t following = myargv.size() > pos + 1 ? myargv.size() - pos - 1 : 0;
    if (newargv.size() + following > kMaxResponseArgs - 1) {
        I_Error("Too many arguments following the response file!");
    }
    for (size_t i = pos + 1; i < myargv.size(); ++i) {
        newargv.push_back(std::move(myargv[i]));
    }
    myargv = std::move(newargv);
}

void M_ExpandResponseFiles() {
    // Arguments read from a file are spliced in at i; continuing at i + 1
    // means the first of them is not examined again, later ones are.
    for (size_t i = 1; i < myargv.size(); ++i) {
        if (!myargv[i].empty() && myargv[i][0] == '@') {
            const std::string name = myargv[i].substr(1);
            M_ReadResponseFile(static_cast<int>(i), name.c_str());
        }
    }

    for (;;) {
        int i = M_FindParmWithValues("-response", 1);
        if (i == 0) {
            break;
        }
        // Marked so the same parameter is not found again.
        myargv[static_cast<size_t>(i)] = "-_";
        const std::string name = myargv[static_cast<size_t>(i) + 1];
        M_ReadResponseFile(i + 1, name.c_str());
    }
}

void M_SetExeDir() {
    // The program's real file, not argv[0]: a program started through PATH
    // sees only the name that was typed, and its folder would be wherever
    // the user stood. argv[0] serves only where the system cannot tell.
    if (std::optional<std::string> own = PLAT_GetExecutableDir()) {
        exe_dir = *own + DIR_SEPARATOR_S;
        return;
    }
    exe_dir = (myargv.empty() ? std::string(".") : M_ParentDir(myargv[0])) + DIR_SEPARATOR_S;
}
