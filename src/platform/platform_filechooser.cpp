// The desktop's file chooser. Each request runs on a thread of its own so
// the toolkit keeps drawing: on Linux it asks the XDG desktop portal over
// the session bus (sd-bus), and when no portal answers it runs zenity or
// kdialog from PATH; on Windows it shows the common item dialog (COM).
#include "platform/platform_filechooser.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/platform_files.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(_WIN32)
#include <windows.h>

// After windows.h: the shell headers use its types without including it.
#include <shobjidl.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
// POSIX leaves this declaration to the program. PLAT_RunHelper passes it on, so a helper inherits
// the whole environment, including the variables that name the display.
extern char **environ;
#endif

namespace {

#if defined(_WIN32)
// Windows takes either slash in a path, so PLAT_StartFolder cuts at whichever comes last.
constexpr const char *PLAT_SEPARATORS = "\\/";
#else
constexpr const char *PLAT_SEPARATORS = "/";
#endif

// How often a waiting chooser thread looks whether it was abandoned.
constexpr int kAbandonPollMs = 100;
// How long an abandoned request waits for the portal to name it, to close it.
constexpr int kCloseWaitMs = 2000;

// The request with its starting folder worked out.
struct plat_chooser_ask_t : plat_file_chooser_request_t {
    std::string folder; // an existing folder, or empty
};

// One request: who to tell, and whether anyone still listens.
struct plat_chooser_state_t {
    // The key of this request in the registry. PLAT_AskPortal also builds its token from it, which
    // keeps two open requests of this process apart.
    std::uint64_t id = 0;
    // Guards done alone; the atomics below are read and written without it.
    std::mutex mutex;
    plat_file_chooser_done_t done; // emptied once called or abandoned
    // Set by PLAT_AbandonFileChooser and never cleared. The chooser's thread is not interrupted by
    // it but looks at it between short waits.
    std::atomic<bool> abandoned{false};
#if defined(_WIN32)
    // Null until PLAT_ShowItemDialog's event sink has learned the window; PLAT_AbandonFileChooser
    // then has to go by the thread instead.
    std::atomic<HWND> dialog{nullptr};
    std::atomic<DWORD> thread{0}; // the thread that shows the dialog
#endif
};

// Shared by every thread that opens, finishes or abandons a request. No code here takes a state's
// mutex while holding this one, and that has to stay so: a result callback runs under its state's
// mutex and may open another chooser, which needs this one.
struct plat_chooser_registry_t {
    std::mutex mutex;
    // Starts at 1, so 0 is not the id of any request.
    std::uint64_t next_id = 1;
    // Requests neither delivered nor abandoned yet. The chooser's thread holds its own reference,
    // so erasing an entry does not pull the state from under it.
    std::map<std::uint64_t, std::shared_ptr<plat_chooser_state_t>> open;
    // When set, PLAT_OpenFileChooser calls it in place of the portal, the helpers or the Windows
    // dialog.
    plat_file_chooser_fake_t fake;
};

// Never destroyed: a chooser thread may still report while the program exits.
plat_chooser_registry_t &PLAT_ChooserRegistry() {
    static auto *registry = new plat_chooser_registry_t;
    return *registry;
}

// Does nothing when PLAT_AbandonFileChooser has already taken the id out, so a late thread may
// call it as well.
void PLAT_ForgetChooser(std::uint64_t id) {
    plat_chooser_registry_t &registry = PLAT_ChooserRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.open.erase(id);
}

// Hands the result over unless the request was abandoned. The callback runs
// under the state's lock so that PLAT_AbandonFileChooser, once it returns,
// can be sure it is not running.
void PLAT_DeliverChooserResult(const std::shared_ptr<plat_chooser_state_t> &state,
                               plat_file_chooser_result_t result) {
    {
        // The callback must not abandon its own request: the id is still registered at this point,
        // and PLAT_AbandonFileChooser would lock this same non-recursive mutex a second time on
        // the same thread.
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->done) {
            // Moved out and then set to null, since a moved-from function has no defined content.
            // A second delivery for the same request thus finds nothing to call.
            plat_file_chooser_done_t done = std::move(state->done);
            state->done = nullptr;
            done(std::move(result));
        }
    }
    // Only after the callback has returned. If the id went first, PLAT_AbandonFileChooser would
    // not find it and would return while the callback was still running.
    PLAT_ForgetChooser(state->id);
}

// Gives 0 to 15, or -1 for a character that is no hex digit; PLAT_FileUriToPath relies on the
// negative value to refuse a bad escape.
int PLAT_HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Only the text is folded to lower case, so the prefix has to be given in lower case. A text
// shorter than the prefix fails at the first missing character, and an empty prefix matches
// everything.
bool PLAT_StartsWithNoCase(const std::string &text, const char *prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Builds a result without paths. Cancelled requests use it too, with an empty message, as there is
// nothing to report to the player.
plat_file_chooser_result_t PLAT_ChooserFailure(plat_file_chooser_status_t status,
                                               std::string message) {
    plat_file_chooser_result_t result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

#if !defined(_WIN32)

// ---------------------------------------------------------------- Linux: helpers

// "*.[wW][aA][dD]": the patterns of portals and zenity tell letter case
// apart, and WAD files come in both.
std::string PLAT_CaseFreePattern(const std::string &extension) {
    // Digits and other characters that are not letters go in unchanged: "mp3" becomes
    // "*.[mM][pP]3". The cast to unsigned char is needed because the ctype functions are undefined
    // for negative values, which a plain char may hold.
    std::string pattern = "*.";
    for (char c : extension) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(u));
            pattern += static_cast<char>(std::toupper(u));
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// "*.wad, *.lmp": what the filter is called in the chooser.
std::string PLAT_FilterName(const std::vector<std::string> &extensions) {
    std::string name;
    for (const std::string &extension : extensions) {
        if (!name.empty()) {
            name += ", ";
        }
        name += "*." + extension;
    }
    return name;
}

// stat follows symbolic links, so a link to a folder counts as a folder. An error such as a
// missing path or a denied lookup reads as "no folder".
bool PLAT_IsDirectory(const std::string &path) {
    struct stat info = {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The chooser's parent: "x11:<window id in hex>", or "" when the window is
// not an X11 one (a Wayland surface would first have to be exported).
std::string PLAT_ParentWindowId(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window != nullptr) {
        SDL_SysWMinfo info;
        // SDL compares this version with its own before it fills the structure, so it has to be
        // set before the call.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
            char text[32];
            std::snprintf(text, sizeof(text), "x11:%lx",
                          static_cast<unsigned long>(info.info.x11.window));
            return text;
        }
    }
#else
    (void)window;
#endif
    // A null window, a failed query and a window of another system all end here. The portal
    // accepts an empty parent, and PLAT_KdialogArguments then leaves out --attach.
    return "";
}

// ---------------------------------------------------------------- Linux: the portal

constexpr const char *kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char *kChooserInterface = "org.freedesktop.portal.FileChooser";
// The interface of the object that stands for one open request: its Response signal brings the
// choice, and its Close method takes the dialog down.
constexpr const char *kRequestInterface = "org.freedesktop.portal.Request";
// Response codes of a portal request.
constexpr std::uint32_t kPortalSuccess = 0;
// Any code other than these two is reported as a failure by PLAT_AskPortal.
constexpr std::uint32_t kPortalCancelled = 1;

// Flushes before closing: the Close call for an abandoned request is only queued when
// PLAT_AskPortal returns, and without the flush it might never reach the portal.
struct plat_bus_closer_t {
    void operator()(sd_bus *bus) const { sd_bus_flush_close_unref(bus); }
};
struct plat_message_unref_t {
    void operator()(sd_bus_message *message) const { sd_bus_message_unref(message); }
};
// Dropping the last reference to a slot also removes its match or pending call, so the callback
// can no longer run with a pointer to a wait that is gone.
struct plat_slot_unref_t {
    void operator()(sd_bus_slot *slot) const { sd_bus_slot_unref(slot); }
};
using plat_bus_t = std::unique_ptr<sd_bus, plat_bus_closer_t>;
using plat_message_t = std::unique_ptr<sd_bus_message, plat_message_unref_t>;
using plat_slot_t = std::unique_ptr<sd_bus_slot, plat_slot_unref_t>;

// What the portal has said so far about one request.
struct plat_portal_wait_t {
    // Borrowed from PLAT_AskPortal, where the owning pointer is declared before this structure and
    // therefore outlives it and its slot.
    sd_bus *bus = nullptr;
    std::string handle;   // the request object's path
    plat_slot_t response; // the match for its Response signal
    // Set once the OpenFile call has come back, whether with a request path or an error. It says
    // nothing about the player's choice, which arrives later as the Response signal.
    bool call_done = false;
    bool call_failed = false;
    std::string call_error;
    // Set by the first Response signal, readable or not; response_code and uris count only when
    // malformed is still false.
    bool answered = false;
    std::uint32_t response_code = 0;
    std::vector<std::string> uris;
    bool malformed = false;
};

// Called by sd_bus_process when the Response signal arrives. It only records what came, and
// PLAT_AskPortal judges it once its loop sees answered. The body is a number followed by a
// dictionary of named values, of which only "uris" is kept. Each container entered has to be left
// again before the next one is read, or the reading position is off. An unreadable body sets
// malformed instead of returning an error.
int PLAT_PortalResponse(sd_bus_message *message, void *user_data, sd_bus_error *) {
    auto *wait = static_cast<plat_portal_wait_t *>(user_data);
    // A second signal would otherwise append its URIs to those of the first.
    if (wait->answered) {
        return 0;
    }
    wait->answered = true;
    if (sd_bus_message_read(message, "u", &wait->response_code) < 0 ||
        sd_bus_message_enter_container(message, 'a', "{sv}") < 0) {
        wait->malformed = true;
        return 0;
    }
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char *key = nullptr;
        if (sd_bus_message_read(message, "s", &key) < 0) {
            wait->malformed = true;
            return 0;
        }
        // A "uris" value that is not an array of strings does not open here. It falls to the
        // branch below and is skipped whole like any other key, which leaves the position at the
        // end of the entry.
        if (std::strcmp(key, "uris") == 0 &&
            sd_bus_message_enter_container(message, 'v', "as") > 0) {
            char **uris = nullptr;
            if (sd_bus_message_read_strv(message, &uris) < 0) {
                wait->malformed = true;
                return 0;
            }
            // sd-bus hands over the array and each string as separate allocations owned by the
            // caller, so every string is freed after it is copied and the array last. An empty
            // list may come back as a null pointer.
            for (char **uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
                wait->uris.emplace_back(*uri);
                std::free(*uri);
            }
            std::free(uris);
            sd_bus_message_exit_container(message);
        } else if (sd_bus_message_skip(message, "v") < 0) {
            wait->malformed = true;
            return 0;
        }
        // Leaves the dictionary entry; the variant inside it was left or skipped above.
        sd_bus_message_exit_container(message);
    }
    return 0;
}

// Adds the match for one request path. The bus keeps the address of wait as callback data, so wait
// must stay where it is for as long as the slot lives.
bool PLAT_WatchRequest(plat_portal_wait_t &wait, const std::string &handle) {
    sd_bus_slot *slot = nullptr;
    // Only the portal itself may answer: the bus checks the sender.
    if (sd_bus_match_signal(wait.bus, &slot, kPortalName, handle.c_str(), kRequestInterface,
                            "Response", PLAT_PortalResponse, &wait) < 0) {
        return false;
    }
    // Taking the new slot releases an earlier one, so after a change of path only the new path is
    // listened to. On failure above, the earlier match and handle stay as they were.
    wait.response.reset(slot);
    wait.handle = handle;
    return true;
}

// Called by sd_bus_process with the answer to OpenFile: an error, a time-out, or the path of the
// request object. An error leads PLAT_AskPortal to report that no portal took the request, so that
// the helper programs get their turn.
int PLAT_PortalReply(sd_bus_message *message, void *user_data, sd_bus_error *) {
    auto *wait = static_cast<plat_portal_wait_t *>(user_data);
    wait->call_done = true;
    if (sd_bus_message_is_method_error(message, nullptr)) {
        const sd_bus_error *error = sd_bus_message_get_error(message);
        wait->call_failed = true;
        // Takes the error's text if there is one, else its name, for the sentence shown when no
        // helper is installed either.
        wait->call_error = error != nullptr && error->message != nullptr ? error->message
                           : error != nullptr && error->name != nullptr  ? error->name
                                                                         : "no answer";
        return 0;
    }
    const char *handle = nullptr;
    if (sd_bus_message_read(message, "o", &handle) < 0) {
        wait->call_failed = true;
        wait->call_error = "a malformed answer";
        return 0;
    }
    // Older portals choose the request's path themselves.
    if (wait->handle != handle && !PLAT_WatchRequest(*wait, handle)) {
        wait->call_failed = true;
        wait->call_error = "the request could not be followed";
    }
    return 0;
}

// Writes one filter as a structure: the name shown, then an array of (kind, pattern) pairs. Kind 0
// marks a glob pattern, as opposed to a MIME type. After the first error r stays negative and each
// further step is skipped, so the caller needs to test only the returned value.
int PLAT_AppendFilter(sd_bus_message *message, const std::string &name,
                      const std::vector<std::string> &patterns) {
    int r = sd_bus_message_open_container(message, 'r', "sa(us)");
    if (r >= 0) {
        r = sd_bus_message_append(message, "s", name.c_str());
    }
    if (r >= 0) {
        r = sd_bus_message_open_container(message, 'a', "(us)");
    }
    for (const std::string &pattern : patterns) {
        if (r >= 0) {
            r = sd_bus_message_append(message, "(us)", 0u, pattern.c_str());
        }
    }
    if (r >= 0) {
        r = sd_bus_message_close_container(message);
    }
    if (r >= 0) {
        r = sd_bus_message_close_container(message);
    }
    return r;
}

// Writes the option dictionary of the OpenFile call. Each hand-built option is a dictionary entry
// holding a key and a variant, and its containers have to be closed from the inside out. As in
// PLAT_AppendFilter, the first negative r stops everything after it and is returned.
int PLAT_AppendChooserOptions(sd_bus_message *message, const plat_chooser_ask_t &request,
                              const std::string &token) {
    int r = sd_bus_message_open_container(message, 'a', "{sv}");
    if (r >= 0) {
        // Makes the portal use our token as the last part of the request path, which is what lets
        // PLAT_AskPortal watch that path before it calls.
        r = sd_bus_message_append(message, "{sv}", "handle_token", "s", token.c_str());
    }
    if (r >= 0) {
        // Choosing a folder is limited to one, so directory overrules multiple. The integer form
        // matters: sd-bus reads a "b" argument as an int.
        r = sd_bus_message_append(message, "{sv}", "multiple", "b",
                                  request.multiple && !request.directory ? 1 : 0);
    }
    if (r >= 0) {
        r = sd_bus_message_append(message, "{sv}", "directory", "b", request.directory ? 1 : 0);
    }
    // Without extensions no filter is sent at all, and the chooser shows what it shows by default.
    if (r >= 0 && !request.directory && !request.extensions.empty()) {
        std::vector<std::string> patterns;
        for (const std::string &extension : request.extensions) {
            patterns.push_back(PLAT_CaseFreePattern(extension));
        }
        const std::string name = PLAT_FilterName(request.extensions);
        r = sd_bus_message_open_container(message, 'e', "sv");
        if (r >= 0) {
            r = sd_bus_message_append(message, "s", "filters");
        }
        if (r >= 0) {
            r = sd_bus_message_open_container(message, 'v', "a(sa(us))");
        }
        if (r >= 0) {
            r = sd_bus_message_open_container(message, 'a', "(sa(us))");
        }
        if (r >= 0) {
            r = PLAT_AppendFilter(message, name, patterns);
        }
        if (r >= 0) {
            r = PLAT_AppendFilter(message, "All files", {"*"});
        }
        // Closes the array of filters, the variant and the dictionary entry, in that order.
        for (int i = 0; i < 3 && r >= 0; ++i) {
            r = sd_bus_message_close_container(message);
        }
        if (r >= 0) {
            r = sd_bus_message_open_container(message, 'e', "sv");
        }
        if (r >= 0) {
            r = sd_bus_message_append(message, "s", "current_filter");
        }
        if (r >= 0) {
            r = sd_bus_message_open_container(message, 'v', "(sa(us))");
        }
        // The portal expects the current filter to be one of those in "filters", so it is written
        // again with the same name and patterns rather than referred to by position.
        if (r >= 0) {
            r = PLAT_AppendFilter(message, name, patterns);
        }
        // Two this time, the variant and the entry: the value is a single filter, with no array
        // around it.
        for (int i = 0; i < 2 && r >= 0; ++i) {
            r = sd_bus_message_close_container(message);
        }
    }
    if (r >= 0 && !request.folder.empty()) {
        // A byte string with its terminator, as the portal wants paths.
        r = sd_bus_message_open_container(message, 'e', "sv");
        if (r >= 0) {
            r = sd_bus_message_append(message, "s", "current_folder");
        }
        if (r >= 0) {
            r = sd_bus_message_open_container(message, 'v', "ay");
        }
        if (r >= 0) {
            // The size plus 1 takes in the terminating zero: "/tmp" goes out as 5 bytes.
            r = sd_bus_message_append_array(message, 'y', request.folder.c_str(),
                                            request.folder.size() + 1);
        }
        for (int i = 0; i < 2 && r >= 0; ++i) {
            r = sd_bus_message_close_container(message);
        }
    }
    if (r >= 0) {
        r = sd_bus_message_close_container(message);
    }
    return r;
}

// Asks the portal. False when no portal took the request (no session bus,
// nobody owns the portal's name, or it has no file chooser): the caller then
// tries the helper programs. True with `result` set otherwise.
bool PLAT_AskPortal(const plat_chooser_ask_t &request, const std::string &parent,
                    plat_chooser_state_t &state, plat_file_chooser_result_t &result,
                    std::string &why_not) {
    sd_bus *raw_bus = nullptr;
    int r = sd_bus_open_user(&raw_bus);
    if (r < 0) {
        why_not = "no session bus";
        return false;
    }
    plat_bus_t bus(raw_bus);
    const char *unique = nullptr;
    // A unique name looks like ":1.42". The leading colon is checked because the next step cuts it
    // off without looking.
    if (sd_bus_get_unique_name(bus.get(), &unique) < 0 || unique == nullptr || unique[0] != ':') {
        why_not = "no name on the session bus";
        return false;
    }
    // The portal names the request after the caller and a token of its own.
    std::string sender(unique + 1);
    // The request path may not contain dots, so ":1.42" becomes "1_42". With id 7 the path watched
    // ends in "/request/1_42/quillvane7".
    for (char &c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    const std::string token = "quillvane" + std::to_string(state.id);
    plat_portal_wait_t wait;
    wait.bus = bus.get();
    // Before the call is sent: the portal may emit Response as soon as it has the request, and a
    // signal that arrives before the match exists is lost.
    if (!PLAT_WatchRequest(wait, std::string(kPortalPath) + "/request/" + sender + "/" + token)) {
        why_not = "the session bus refused a match";
        return false;
    }

    sd_bus_message *raw_message = nullptr;
    r = sd_bus_message_new_method_call(bus.get(), &raw_message, kPortalName, kPortalPath,
                                       kChooserInterface, "OpenFile");
    // Taken over even when the creation failed; the pointer is then null and the deleter is not
    // called.
    plat_message_t message(raw_message);
    if (r >= 0) {
        r = sd_bus_message_append(message.get(), "ss", parent.c_str(), request.title.c_str());
    }
    if (r >= 0) {
        r = PLAT_AppendChooserOptions(message.get(), request, token);
    }
    sd_bus_slot *raw_call = nullptr;
    if (r >= 0) {
        // The default time-out: a portal that does not even take the request
        // within it counts as none, and the helpers are tried.
        r = sd_bus_call_async(bus.get(), &raw_call, message.get(), PLAT_PortalReply, &wait, 0);
    }
    // Declared after wait, so it is destroyed first. Returning while the call is still pending
    // cancels it, and PLAT_PortalReply cannot be called with a dead wait.
    plat_slot_t call(raw_call);
    if (r < 0) {
        why_not = std::string("the request could not be sent: ") + std::strerror(-r);
        return false;
    }

    std::optional<std::chrono::steady_clock::time_point> abandoned_at;
    // Each round looks at the flags the two callbacks set, then lets the bus handle one piece of
    // work. The abandoned test comes first, so that an abandoned request ends as cancelled even if
    // the portal has just failed or answered, and does not go on to start a helper.
    for (;;) {
        if (state.abandoned) {
            // A portal that has not yet said which request it opened may
            // still open its dialog: wait a little for that, so it can be
            // closed too.
            if (!abandoned_at) {
                // Kept from the first round that noticed the abandonment; setting it anew each
                // time would keep the 2000 ms from ever running out.
                abandoned_at = std::chrono::steady_clock::now();
            }
            const bool waited_enough = std::chrono::steady_clock::now() - *abandoned_at >=
                                       std::chrono::milliseconds(kCloseWaitMs);
            if (wait.call_done || waited_enough) {
                // A failed call opened no request, so there is nothing to close. When the time ran
                // out instead, it is not known whether the portal uses the path we worked out, and
                // no Close is sent.
                if (wait.call_done && !wait.call_failed) {
                    // Ask the portal to take its dialog down; no answer needed.
                    sd_bus_call_method_async(bus.get(), nullptr, kPortalName, wait.handle.c_str(),
                                             kRequestInterface, "Close", nullptr, nullptr, "");
                }
                result = PLAT_ChooserFailure(PLAT_CHOOSER_CANCELLED, "");
                return true;
            }
        }
        if (wait.call_failed) {
            why_not = "the desktop portal did not take the request (" + wait.call_error + ")";
            // False rather than a failed result: PLAT_RunChooser then tries zenity and kdialog,
            // and uses why_not only if neither is found.
            return false;
        }
        if (wait.answered) {
            break;
        }
        r = sd_bus_process(bus.get(), nullptr);
        if (r < 0) {
            result = PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                         "The connection to the desktop portal was lost.");
            return true;
        }
        // Zero means nothing was waiting to be handled. A positive value means there may be more,
        // so the loop goes round without sleeping. The wait is given in microseconds, 100 * 1000,
        // so an abandonment is noticed after about a tenth of a second even on a silent bus.
        if (r == 0) {
            sd_bus_wait(bus.get(), static_cast<std::uint64_t>(kAbandonPollMs) * 1000);
        }
    }
    if (wait.malformed) {
        result = PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                     "The desktop portal gave an answer that could not be read.");
    } else if (wait.response_code == kPortalSuccess) {
        // A success without any URI comes out as cancelled, and one with only unusable URIs as
        // failed.
        result = PLAT_ChooserResultFromUris(wait.uris);
    } else if (wait.response_code == kPortalCancelled) {
        result = PLAT_ChooserFailure(PLAT_CHOOSER_CANCELLED, "");
    } else {
        result = PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                     "The file chooser was closed without a choice.");
    }
    return true;
}

// ---------------------------------------------------------------- Linux: zenity and kdialog

// The program's full path when an executable of that name is on PATH.
std::optional<std::string> PLAT_FindOnPath(const char *name) {
    const char *path = std::getenv("PATH");
    if (path == nullptr) {
        return std::nullopt;
    }
    std::string entries(path);
    std::size_t start = 0;
    // "<=" rather than "<" is safe for the last entry: with "/usr/bin:/bin", 13 characters long,
    // the entries start at 0 and 9, and the next start, 14, ends the loop.
    while (start <= entries.size()) {
        std::size_t end = entries.find(':', start);
        if (end == std::string::npos) {
            end = entries.size();
        }
        std::string dir = entries.substr(start, end - start);
        // By old custom an empty entry means the current folder; it is passed over, so a program
        // that happens to lie there is not run.
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            struct stat info = {};
            // A folder can carry the execute bit too, so the candidate must also be a regular
            // file.
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Each element reaches zenity as one argument of its own, so titles and folders need no quoting,
// whatever characters they hold.
std::vector<std::string> PLAT_ZenityArguments(const plat_chooser_ask_t &request) {
    std::vector<std::string> args = {"--file-selection", "--title=" + request.title};
    if (request.directory) {
        args.emplace_back("--directory");
    } else if (request.multiple) {
        args.emplace_back("--multiple");
    }
    // One path per line: "|", the default, may be part of a name.
    args.emplace_back("--separator=\n");
    if (!request.folder.empty()) {
        // The trailing slash makes zenity open the folder itself; without it the last part would
        // be taken for a file name to preselect in the folder above.
        args.push_back("--filename=" + request.folder + "/");
    }
    if (!request.directory && !request.extensions.empty()) {
        std::string patterns;
        for (const std::string &extension : request.extensions) {
            patterns += " " + PLAT_CaseFreePattern(extension);
        }
        // For "wad" this gives "--file-filter=*.wad | *.[wW][aA][dD]": the name shown, a bar, then
        // patterns separated by spaces. Each pattern brings its own leading space, including the
        // first.
        args.push_back("--file-filter=" + PLAT_FilterName(request.extensions) + " |" + patterns);
        args.emplace_back("--file-filter=All files | *");
    }
    return args;
}

std::vector<std::string> PLAT_KdialogArguments(const plat_chooser_ask_t &request,
                                               const std::string &parent) {
    std::vector<std::string> args = {"--title", request.title};
    // Turns "x11:3a00007" into "0x3a00007", the same window number in the form --attach reads. An
    // empty parent, as for a Wayland window, adds nothing.
    if (parent.rfind("x11:", 0) == 0) {
        args.emplace_back("--attach");
        args.push_back("0x" + parent.substr(4));
    }
    const std::string folder = !request.folder.empty() ? request.folder + "/" : "";
    if (request.directory) {
        args.emplace_back("--getexistingdirectory");
        // kdialog takes the starting folder by position, so something has to stand here even when
        // no folder is known. The filter below is likewise placed by position and must follow
        // directly.
        args.push_back(folder.empty() ? "." : folder);
        return args;
    }
    args.emplace_back("--getopenfilename");
    args.push_back(folder.empty() ? "." : folder);
    std::string filter;
    for (const std::string &extension : request.extensions) {
        filter += (filter.empty() ? "" : " ") + PLAT_CaseFreePattern(extension);
    }
    if (!filter.empty()) {
        // The other way round from zenity: patterns first, then the bar and the name, as in
        // "*.[wW][aA][dD]|*.wad".
        args.push_back(filter + "|" + PLAT_FilterName(request.extensions));
    }
    if (request.multiple) {
        args.emplace_back("--multiple");
        // Puts each chosen path on a line of its own, the form PLAT_RunHelper splits.
        args.emplace_back("--separate-output");
    }
    return args;
}

// Runs the helper with its output read back; stops it when the request is
// abandoned. The arguments go straight to the program, never through a shell.
plat_file_chooser_result_t PLAT_RunHelper(const std::string &program, const char *name,
                                          const std::vector<std::string> &args,
                                          plat_chooser_state_t &state) {
    int fds[2];
    // Close-on-exec keeps both ends out of any program started meanwhile by another thread. A
    // stray copy of the write end would hold the pipe open, and the read loop below would not see
    // its end. The copy that dup2 makes for the helper's standard output does not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                   std::string("The file chooser could not be started: ") +
                                       std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The pointers lead into args and name, which both outlive the spawn. The casts satisfy the
    // old C signature, and the null entry marks the end of the list.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(name));
    for (const std::string &arg : args) {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end has to go as well, or read would never report the end of the
    // output after the helper exits.
    close(fds[1]);
    // posix_spawn returns its error number and need not set errno, hence strerror(spawned) below.
    if (spawned != 0) {
        close(fds[0]);
        return PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                   std::string("The file chooser ") + name +
                                       " could not be started: " + std::strerror(spawned));
    }
    std::string output;
    bool stopped = false;
    // Reads until the helper closes its output. The poll time-out of 100 ms exists only to look at
    // the abandoned flag, since a dialog may stay open for minutes without printing anything.
    for (;;) {
        // Sent once; the loop then carries on until the output ends. The helper is not reaped
        // before the loop is over, so pid still belongs to it here even if it has already exited.
        if (state.abandoned && !stopped) {
            kill(pid, SIGTERM);
            stopped = true;
        }
        pollfd poll_fd = {fds[0], POLLIN, 0};
        const int ready = poll(&poll_fd, 1, kAbandonPollMs);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // A time-out or an interrupting signal: go round again and look at the flag.
        if (ready <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Zero is the end of the output, the normal way out of the loop.
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    // Reaps the helper so that no zombie stays behind; only an interruption by a signal repeats
    // the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Comes before the status is judged: a helper ended by SIGTERM did not exit normally and would
    // otherwise be reported as failed.
    if (stopped) {
        return PLAT_ChooserFailure(PLAT_CHOOSER_CANCELLED, "");
    }
    // Status 1 is how both helpers report Cancel, so only other statuses and death by a signal
    // count as failure.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        return PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                   std::string("The file chooser ") + name + " failed.");
    }
    plat_file_chooser_result_t result;
    std::size_t start = 0;
    // One path per line, empty lines dropped. "/a/x.wad\n/a/y.wad\n" gives two paths; a last line
    // without a line break is taken up to the end of the output.
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        if (end > start) {
            result.paths.push_back(output.substr(start, end - start));
        }
        start = end + 1;
    }
    // Status 1, or nothing chosen: the dialog was cancelled or closed.
    result.status = WEXITSTATUS(status) == 0 && !result.paths.empty() ? PLAT_CHOOSER_CHOSEN
                                                                      : PLAT_CHOOSER_CANCELLED;
    if (result.status != PLAT_CHOOSER_CHOSEN) {
        // Text printed along with status 1 is no choice and must not reach the receiver as paths.
        result.paths.clear();
    }
    return result;
}

// Body of the chooser's own thread, which works on copies of the request and parent. The portal
// has the first say; zenity comes before kdialog, and only the first one found is run, with no
// second try if it fails. Whatever happens, the thread ends by delivering, as that also removes
// the request from the registry.
void PLAT_RunChooser(std::shared_ptr<plat_chooser_state_t> state, plat_chooser_ask_t request,
                     std::string parent) {
    plat_file_chooser_result_t result;
    std::string why_not;
    if (!PLAT_AskPortal(request, parent, *state, result, why_not) && !state->abandoned) {
        if (std::optional<std::string> zenity = PLAT_FindOnPath("zenity")) {
            result = PLAT_RunHelper(*zenity, "zenity", PLAT_ZenityArguments(request), *state);
        } else if (std::optional<std::string> kdialog = PLAT_FindOnPath("kdialog")) {
            result =
                PLAT_RunHelper(*kdialog, "kdialog", PLAT_KdialogArguments(request, parent), *state);
        } else {
            result = PLAT_ChooserFailure(PLAT_CHOOSER_UNAVAILABLE,
                                         "No file chooser is available: " + why_not +
                                             ", and neither zenity nor kdialog is installed.");
        }
    }
    PLAT_DeliverChooserResult(state, std::move(result));
}

#else // _WIN32

// ---------------------------------------------------------------- Windows: the item dialog

std::wstring PLAT_Wide(const std::string &text) {
    std::u16string wide;
    if (!PLAT_Utf8ToUtf16(text.c_str(), wide)) {
        return L"";
    }
    return std::wstring(wide.begin(), wide.end());
}

bool PLAT_IsDirectory(const std::string &path) {
    if (path.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(PLAT_Wide(path).c_str());
    // The error value has all bits set, so it has to be ruled out before the folder bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// As the dialog's Cancel button would: the dialog returns "cancelled".
void PLAT_CloseDialog(HWND dialog) {
    // Posted, not sent: the caller is often another thread, which must not wait for the dialog to
    // handle the message.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Returning TRUE continues the enumeration, so every top-level window of the chooser's thread gets
// the message.
BOOL CALLBACK PLAT_CloseThreadWindow(HWND window, LPARAM) {
    PLAT_CloseDialog(window);
    return TRUE;
}

// Learns the dialog's window once it is on screen, so that abandoning the
// request from the setup's thread can close it.
class plat_dialog_events_t : public IFileDialogEvents {
  public:
    // Keeps a reference only; the state lives at least as long as PLAT_RunChooser's shared
    // pointer, and so longer than this object.
    explicit plat_dialog_events_t(plat_chooser_state_t &state) : state_(state) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFileDialogEvents)) {
            *object = static_cast<IFileDialogEvents *>(this);
            // COM wants every pointer handed out to be counted. Here the call has no effect on the
            // object's life, as the fixed counts below show.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of the thread that shows the dialog.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // Never 0 and never a delete: the object is a local variable of PLAT_ShowItemDialog and ends
    // with that function, not with its last reference.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // S_OK lets the dialog accept the choice; any other answer would keep it open.
    HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog *, IShellItem *) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog *dialog) override {
        Learn(dialog);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog *dialog) override {
        Learn(dialog);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog *, IShellItem *,
                                               FDE_SHAREVIOLATION_RESPONSE *) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog *dialog) override {
        Learn(dialog);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog *, IShellItem *,
                                          FDE_OVERWRITE_RESPONSE *) override {
        return S_OK;
    }

  private:
    // Called from several events because it is not certain which comes first; once the window is
    // known the rest return at once.
    void Learn(IFileDialog *dialog) {
        if (state_.dialog.load() != nullptr) {
            return;
        }
        IOleWindow *window = nullptr;
        if (SUCCEEDED(dialog->QueryInterface(IID_IOleWindow, reinterpret_cast<void **>(&window)))) {
            HWND hwnd = nullptr;
            if (SUCCEEDED(window->GetWindow(&hwnd)) && hwnd != nullptr) {
                // Stores the window first and looks at the flag second, while
                // PLAT_AbandonFileChooser sets the flag first and reads the window second.
                // Whichever order the two threads run in, at least one of them sees the other's
                // write, so the dialog is not left open.
                state_.dialog = hwnd;
                if (state_.abandoned) {
                    PLAT_CloseDialog(hwnd);
                }
            }
            window->Release();
        }
    }

    plat_chooser_state_t &state_;
};

// Runs the dialog from creation to result on the calling thread, where COM must already be
// initialised. Show blocks until the dialog is closed, by the player or by a message from
// PLAT_AbandonFileChooser.
plat_file_chooser_result_t PLAT_ShowItemDialog(const plat_chooser_ask_t &request,
                                               plat_chooser_state_t &state) {
    // Set before the dialog exists, so that an abandonment can look for its windows from the
    // start.
    state.thread = GetCurrentThreadId();
    IFileOpenDialog *dialog = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, reinterpret_cast<void **>(&dialog));
    if (FAILED(hr) || dialog == nullptr) {
        char text[96];
        std::snprintf(text, sizeof(text),
                      "The system's file chooser could not be created (error 0x%08lx).",
                      static_cast<unsigned long>(hr));
        return PLAT_ChooserFailure(PLAT_CHOOSER_UNAVAILABLE, text);
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the dialog's defaults rather than replacing them. FOS_FORCEFILESYSTEM limits the
    // choice to items that have a real path, which SIGDN_FILESYSPATH needs below; FOS_NOCHANGEDIR
    // keeps the process's current folder as it was.
    options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    if (request.directory) {
        options |= FOS_PICKFOLDERS;
    } else {
        options |= FOS_FILEMUSTEXIST;
        if (request.multiple) {
            options |= FOS_ALLOWMULTISELECT;
        }
    }
    dialog->SetOptions(options);
    dialog->SetTitle(PLAT_Wide(request.title).c_str());

    std::wstring name;
    std::wstring patterns;
    for (const std::string &extension : request.extensions) {
        // The two lists differ only in the separator: for "wad" and "lmp" the name is "*.wad,
        // *.lmp" and the pattern list "*.wad;*.lmp".
        name += (name.empty() ? L"" : L", ") + PLAT_Wide("*." + extension);
        patterns += (patterns.empty() ? L"" : L";") + PLAT_Wide("*." + extension);
    }
    if (!request.directory && !patterns.empty()) {
        const COMDLG_FILTERSPEC types[] = {{name.c_str(), patterns.c_str()},
                                           {L"All files", L"*.*"}};
        dialog->SetFileTypes(2, types);
        // File types are counted from 1, so this selects the request's own filter, not "All
        // files".
        dialog->SetFileTypeIndex(1);
    }
    if (!request.folder.empty()) {
        IShellItem *folder = nullptr;
        if (SUCCEEDED(SHCreateItemFromParsingName(PLAT_Wide(request.folder).c_str(), nullptr,
                                                  IID_IShellItem,
                                                  reinterpret_cast<void **>(&folder)))) {
            // The dialog keeps its own reference to the folder, so ours is released right away. If
            // the folder cannot be opened as a shell item, the dialog starts where the system
            // chooses.
            dialog->SetFolder(folder);
            folder->Release();
        }
    }

    plat_dialog_events_t events(state);
    DWORD cookie = 0;
    // Without the events the dialog still works; abandoning it then goes by the thread's windows.
    const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));
    // No owner: an owned dialog would disable the setup's window, and the
    // setup keeps drawing and answering keys while the dialog is open.
    hr = dialog->Show(nullptr);
    if (advised) {
        // Must happen before events goes out of scope, or the dialog would keep a pointer to a
        // dead stack object.
        dialog->Unadvise(cookie);
    }
    plat_file_chooser_result_t result;
    // An abandoned request counts as cancelled even if the player confirmed a choice at the same
    // moment.
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED) || state.abandoned) {
        result = PLAT_ChooserFailure(PLAT_CHOOSER_CANCELLED, "");
    } else if (FAILED(hr)) {
        char text[80];
        std::snprintf(text, sizeof(text), "The system's file chooser failed (error 0x%08lx).",
                      static_cast<unsigned long>(hr));
        result = PLAT_ChooserFailure(PLAT_CHOOSER_FAILED, text);
    } else {
        std::vector<std::u16string> names;
        IShellItemArray *items = nullptr;
        DWORD count = 0;
        if (SUCCEEDED(dialog->GetResults(&items)) && items != nullptr &&
            SUCCEEDED(items->GetCount(&count))) {
            for (DWORD i = 0; i < count; ++i) {
                IShellItem *item = nullptr;
                PWSTR path = nullptr;
                if (SUCCEEDED(items->GetItemAt(i, &item)) &&
                    SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                    // The copy is made before the path is freed; the string belongs to us and
                    // comes from COM's allocator, hence CoTaskMemFree.
                    names.emplace_back(reinterpret_cast<const char16_t *>(path));
                    CoTaskMemFree(path);
                }
                // Released outside the test above, since the item may exist although its path
                // could not be had.
                if (item != nullptr) {
                    item->Release();
                }
            }
        }
        if (items != nullptr) {
            items->Release();
        }
        result = PLAT_ChooserResultFromUtf16(names);
    }
    dialog->Release();
    return result;
}

void PLAT_RunChooser(std::shared_ptr<plat_chooser_state_t> state, plat_chooser_ask_t request,
                     std::string) {
    // The item dialog needs a single-threaded apartment. This thread is new and used for nothing
    // else, so its COM mode cannot clash with an earlier one.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    plat_file_chooser_result_t result =
        SUCCEEDED(init) ? PLAT_ShowItemDialog(request, *state)
                        : PLAT_ChooserFailure(PLAT_CHOOSER_UNAVAILABLE,
                                              "The system's file chooser could not be started.");
    if (SUCCEEDED(init)) {
        // Only a successful initialisation may be balanced. The dialog and its items have all been
        // released by now, as COM requires.
        CoUninitialize();
    }
    PLAT_DeliverChooserResult(state, std::move(result));
}

#endif

} // namespace

std::optional<std::string> PLAT_FileUriToPath(const std::string &uri) {
    if (!PLAT_StartsWithNoCase(uri, "file://")) {
        return std::nullopt;
    }
    std::string rest = uri.substr(7);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    // Only this computer: no host, or "localhost".
    const std::string host = rest.substr(0, slash);
    // The length test makes the prefix test an exact one: "LocalHost" passes, "localhost.example"
    // does not.
    if (!host.empty() && !(host.size() == 9 && PLAT_StartsWithNoCase(host, "localhost"))) {
        return std::nullopt;
    }
    std::string path;
    for (std::size_t i = slash; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#') {
            return std::nullopt; // a query or fragment names no file
        }
        if (c != '%') {
            path += c;
            continue;
        }
        // Both digits must be there. In a text of 10 characters a "%" at 7 still has them at 8 and
        // 9, while at 8 the sum is 10 and the URI is refused.
        if (i + 2 >= rest.size()) {
            return std::nullopt;
        }
        const int high = PLAT_HexValue(rest[i + 1]);
        const int low = PLAT_HexValue(rest[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt; // a zero byte would cut the path short
        }
        // "%20" gives 2 * 16 + 0 = 32, a space. Names beyond ASCII come as several escapes, and
        // their bytes are put together here in order, without any check of the encoding.
        path += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop itself steps over the "%".
        i += 2;
    }
#if defined(_WIN32)
    // "file:///C:/Games/doom.wad" names C:\Games\doom.wad.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':') {
        path.erase(0, 1);
    }
    for (char &c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
#endif
    return path;
}

// One name that cannot be converted fails the whole choice, so the receiver does not get part of a
// selection without knowing. An empty list counts as cancelled.
plat_file_chooser_result_t PLAT_ChooserResultFromUtf16(const std::vector<std::u16string> &names) {
    plat_file_chooser_result_t result;
    for (const std::u16string &name : names) {
        std::string path;
        if (!PLAT_Utf16ToUtf8(name.c_str(), path)) {
            return PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                       "The name of a chosen file could not be read.");
        }
        result.paths.push_back(std::move(path));
    }
    result.status = result.paths.empty() ? PLAT_CHOOSER_CANCELLED : PLAT_CHOOSER_CHOSEN;
    return result;
}

// Sorts the URIs into usable paths and refused ones. A mixed choice still counts as chosen, with
// the rest in refused for the receiver to mention; only when nothing is usable does the result
// become a failure, and with no URIs at all it is cancelled.
plat_file_chooser_result_t PLAT_ChooserResultFromUris(const std::vector<std::string> &uris) {
    plat_file_chooser_result_t result;
    for (const std::string &uri : uris) {
        if (std::optional<std::string> path = PLAT_FileUriToPath(uri)) {
            result.paths.push_back(std::move(*path));
        } else {
            result.refused.push_back(uri);
        }
    }
    if (!result.paths.empty()) {
        result.status = PLAT_CHOOSER_CHOSEN;
    } else if (!result.refused.empty()) {
        result.status = PLAT_CHOOSER_FAILED;
        result.message = "The chosen item is not a file on this computer.";
    } else {
        result.status = PLAT_CHOOSER_CANCELLED;
    }
    return result;
}

namespace {

// The folder itself, or the one that holds it, whichever exists first.
std::string PLAT_StartFolder(const std::string &start) {
    if (PLAT_IsDirectory(start)) {
        return start;
    }
    std::size_t cut = start.find_last_of(PLAT_SEPARATORS);
    if (cut == std::string::npos) {
        return "";
    }
    // The root keeps its separator.
    std::string parent = start.substr(0, cut == 0 ? 1 : cut);
    return PLAT_IsDirectory(parent) ? parent : "";
}

} // namespace

// Registers the request, then starts a detached thread and returns at once. The receiver is
// normally called on that thread, but it can also run inside this call, before the id is returned:
// when the thread cannot be started, or when a test's chooser answers immediately.
std::uint64_t PLAT_OpenFileChooser(const plat_file_chooser_request_t &request,
                                   plat_file_chooser_done_t done) {
    auto state = std::make_shared<plat_chooser_state_t>();
    state->done = std::move(done);
    plat_file_chooser_fake_t fake;
    {
        plat_chooser_registry_t &registry = PLAT_ChooserRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        state->id = registry.next_id++;
        // Before anything is started, so that even the quickest answer finds its entry to remove.
        registry.open[state->id] = state;
        fake = registry.fake;
    }
    // Called on a copy and without the registry's lock, because it may deliver straight away, and
    // delivering takes that lock to forget the request.
    if (fake) {
        fake(request, state->id, [state](plat_file_chooser_result_t result) {
            PLAT_DeliverChooserResult(state, std::move(result));
        });
        return state->id;
    }
#if defined(_WIN32)
    std::string parent;
#else
    // Read here: SDL's window may only be asked about on its own thread.
    std::string parent = PLAT_ParentWindowId(request.parent);
#endif
    plat_chooser_ask_t ask;
    // Assigns only the base part; folder is this structure's own and is worked out next.
    static_cast<plat_file_chooser_request_t &>(ask) = request;
    ask.folder = PLAT_StartFolder(request.start);
    try {
        // The state is passed as a copy of the shared pointer, so it is still valid in the handler
        // below if starting the thread throws.
        std::thread(PLAT_RunChooser, state, std::move(ask), std::move(parent)).detach();
    } catch (const std::system_error &) {
        PLAT_DeliverChooserResult(
            state,
            PLAT_ChooserFailure(PLAT_CHOOSER_FAILED, "The file chooser could not be started."));
    }
    return state->id;
}

// May be called with an id that is already finished or was never given out; it then does nothing.
// It can block for as long as a callback of this request is running, but not for the dialog to
// close, which the chooser's thread sees to later.
void PLAT_AbandonFileChooser(std::uint64_t id) {
    std::shared_ptr<plat_chooser_state_t> state;
    {
        plat_chooser_registry_t &registry = PLAT_ChooserRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto found = registry.open.find(id);
        if (found == registry.open.end()) {
            return;
        }
        state = found->second;
        registry.open.erase(found);
    }
    // Set before the state's lock is taken, so the chooser's thread can begin to wind down even
    // while this call waits, and before the dialog's window is read, which the check in Learn
    // relies on.
    state->abandoned = true;
    {
        // Waits for a callback already running; none runs after this.
        std::lock_guard<std::mutex> lock(state->mutex);
        // Also frees whatever the callback had captured, now rather than when the chooser's thread
        // ends.
        state->done = nullptr;
    }
#if defined(_WIN32)
    if (HWND dialog = state->dialog.load()) {
        PLAT_CloseDialog(dialog);
    } else if (const DWORD thread = state->thread.load()) {
        // Where the dialog told nothing of its window: the chooser's thread
        // shows no other.
        EnumThreadWindows(thread, PLAT_CloseThreadWindow, 0);
    }
#endif
}

// An empty function brings back the real choosers. Requests already open are not affected, since
// PLAT_OpenFileChooser copies the value when it starts.
void PLAT_SetFileChooserForTest(plat_file_chooser_fake_t fake) {
    plat_chooser_registry_t &registry = PLAT_ChooserRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.fake = std::move(fake);
}
