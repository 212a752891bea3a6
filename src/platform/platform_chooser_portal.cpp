// The file chooser of the XDG desktop portal, asked over the session bus
// (sd-bus): OpenFile, then the request's Response signal, which only the
// portal itself may send.
#if !defined(_WIN32)

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

#include "platform/platform_chooser.h"
#include "platform/platform_filechooser.h"

namespace {

// How long an abandoned request waits for the portal to name it, to close it.
constexpr int kCloseWaitMs = 2000;

constexpr const char *kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char *kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char *kRequestInterface = "org.freedesktop.portal.Request";
// Response codes of a portal request.
constexpr std::uint32_t kPortalSuccess = 0;
constexpr std::uint32_t kPortalCancelled = 1;
// "Ended some other way": the GTK dialog closed with Escape or its window's
// close button. Nothing was chosen, as after Cancel.
constexpr std::uint32_t kPortalEnded = 2;
// The bus names of the portal's backends, which show its dialogs.
constexpr const char *kBackendPrefix = "org.freedesktop.impl.portal.desktop.";

struct plat_bus_closer_t {
    void operator()(sd_bus *bus) const { sd_bus_flush_close_unref(bus); }
};
struct plat_message_unref_t {
    void operator()(sd_bus_message *message) const { sd_bus_message_unref(message); }
};
struct plat_slot_unref_t {
    void operator()(sd_bus_slot *slot) const { sd_bus_slot_unref(slot); }
};
using plat_bus_t = std::unique_ptr<sd_bus, plat_bus_closer_t>;
using plat_message_t = std::unique_ptr<sd_bus_message, plat_message_unref_t>;
using plat_slot_t = std::unique_ptr<sd_bus_slot, plat_slot_unref_t>;

// What the portal has said so far about one request.
struct plat_portal_wait_t {
    sd_bus *bus = nullptr;
    std::string handle;   // the request object's path
    plat_slot_t response; // the match for its Response signal
    bool call_done = false;
    bool call_failed = false;
    std::string call_error;
    bool answered = false;
    std::uint32_t response_code = 0;
    std::vector<std::string> uris;
    bool malformed = false;
};

int PLAT_PortalResponse(sd_bus_message *message, void *user_data, sd_bus_error *) {
    auto *wait = static_cast<plat_portal_wait_t *>(user_data);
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
        if (std::strcmp(key, "uris") == 0 &&
            sd_bus_message_enter_container(message, 'v', "as") > 0) {
            char **uris = nullptr;
            if (sd_bus_message_read_strv(message, &uris) < 0) {
                wait->malformed = true;
                return 0;
            }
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
        sd_bus_message_exit_container(message);
    }
    return 0;
}

bool PLAT_WatchRequest(plat_portal_wait_t &wait, const std::string &handle) {
    sd_bus_slot *slot = nullptr;
    // Only the portal itself may answer: the bus checks the sender.
    if (sd_bus_match_signal(wait.bus, &slot, kPortalName, handle.c_str(), kRequestInterface,
                            "Response", PLAT_PortalResponse, &wait) < 0) {
        return false;
    }
    wait.response.reset(slot);
    wait.handle = handle;
    return true;
}

int PLAT_PortalReply(sd_bus_message *message, void *user_data, sd_bus_error *) {
    auto *wait = static_cast<plat_portal_wait_t *>(user_data);
    wait->call_done = true;
    if (sd_bus_message_is_method_error(message, nullptr)) {
        const sd_bus_error *error = sd_bus_message_get_error(message);
        wait->call_failed = true;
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

int PLAT_AppendChooserOptions(sd_bus_message *message, const plat_chooser_ask_t &request,
                              const std::string &token) {
    int r = sd_bus_message_open_container(message, 'a', "{sv}");
    if (r >= 0) {
        r = sd_bus_message_append(message, "{sv}", "handle_token", "s", token.c_str());
    }
    if (r >= 0) {
        r = sd_bus_message_append(message, "{sv}", "multiple", "b",
                                  request.multiple && !request.directory ? 1 : 0);
    }
    if (r >= 0) {
        r = sd_bus_message_append(message, "{sv}", "directory", "b", request.directory ? 1 : 0);
    }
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
        if (r >= 0) {
            r = PLAT_AppendFilter(message, name, patterns);
        }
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
// Whether any portal backend (org.freedesktop.impl.portal.desktop.gtk,
// .kde, ...) is on the bus or can be started there.
bool PLAT_PortalHasBackend(sd_bus *bus) {
    char **acquired = nullptr;
    char **activatable = nullptr;
    if (sd_bus_list_names(bus, &acquired, &activatable) < 0) {
        return true; // cannot tell: take the portal's word
    }
    bool found = false;
    for (char **list : {acquired, activatable}) {
        for (char **name = list; name != nullptr && *name != nullptr; ++name) {
            found = found || std::strncmp(*name, kBackendPrefix, std::strlen(kBackendPrefix)) == 0;
            std::free(*name);
        }
        std::free(list);
    }
    return found;
}

} // namespace

bool PLAT_AskPortal(const plat_chooser_ask_t &request, plat_chooser_state_t &state,
                    plat_file_chooser_result_t &result, std::string &why_not) {
    sd_bus *raw_bus = nullptr;
    int r = sd_bus_open_user(&raw_bus);
    if (r < 0) {
        why_not = "no session bus";
        return false;
    }
    plat_bus_t bus(raw_bus);
    const char *unique = nullptr;
    if (sd_bus_get_unique_name(bus.get(), &unique) < 0 || unique == nullptr || unique[0] != ':') {
        why_not = "no name on the session bus";
        return false;
    }
    // The portal names the request after the caller and a token of its own.
    std::string sender(unique + 1);
    for (char &c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    const std::string token = "quillvane" + std::to_string(state.id);
    plat_portal_wait_t wait;
    wait.bus = bus.get();
    if (!PLAT_WatchRequest(wait, std::string(kPortalPath) + "/request/" + sender + "/" + token)) {
        why_not = "the session bus refused a match";
        return false;
    }

    sd_bus_message *raw_message = nullptr;
    r = sd_bus_message_new_method_call(bus.get(), &raw_message, kPortalName, kPortalPath,
                                       kChooserInterface, "OpenFile");
    plat_message_t message(raw_message);
    if (r >= 0) {
        r = sd_bus_message_append(message.get(), "ss", request.parent.c_str(),
                                  request.title.c_str());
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
    plat_slot_t call(raw_call);
    if (r < 0) {
        PLAT_ChooserLogDetail("the request to the desktop portal could not be sent",
                              std::strerror(-r));
        why_not = "the desktop portal could not be asked";
        return false;
    }

    std::optional<std::chrono::steady_clock::time_point> abandoned_at;
    for (;;) {
        if (state.abandoned) {
            // A portal that has not yet said which request it opened may
            // still open its dialog: wait a little for that, so it can be
            // closed too.
            if (!abandoned_at) {
                abandoned_at = std::chrono::steady_clock::now();
            }
            const bool waited_enough = std::chrono::steady_clock::now() - *abandoned_at >=
                                       std::chrono::milliseconds(kCloseWaitMs);
            if (wait.call_done || waited_enough) {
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
            // The service's own words are for standard error; the box gets
            // the short reason.
            PLAT_ChooserLogDetail("the desktop portal did not take the request", wait.call_error);
            why_not = "the desktop portal did not answer";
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
        if (r == 0) {
            sd_bus_wait(bus.get(), static_cast<std::uint64_t>(kChooserPollMs) * 1000);
        }
    }
    if (wait.malformed) {
        result = PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                     "The desktop portal gave an answer that could not be read.");
    } else if (wait.response_code == kPortalSuccess) {
        result = PLAT_ChooserResultFromUris(wait.uris, request.directory);
    } else if (wait.response_code == kPortalEnded && !PLAT_PortalHasBackend(bus.get())) {
        // The portal answers "ended" too when it has no backend to show a
        // dialog with: no one closed anything, so the helpers are tried.
        PLAT_ChooserLogDetail("the desktop portal", "no backend (xdg-desktop-portal-gtk, -kde, "
                                                    "...) is running to show its dialog");
        why_not = "the desktop portal has no dialog to show";
        return false;
    } else if (wait.response_code == kPortalCancelled || wait.response_code == kPortalEnded) {
        result = PLAT_ChooserFailure(PLAT_CHOOSER_CANCELLED, "");
    } else {
        PLAT_ChooserLogDetail("the desktop portal answered with code",
                              std::to_string(wait.response_code));
        result = PLAT_ChooserFailure(PLAT_CHOOSER_FAILED,
                                     "The file chooser was closed without a choice.");
    }
    return true;
}

#endif
