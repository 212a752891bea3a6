// A stand-in for the desktop portal's file chooser on a private session bus.
// It owns org.freedesktop.portal.Desktop, records every OpenFile request it
// gets (one "key=value" line each, into the file named first on the command
// line) and answers as the mode (second argument) says:
//   answer URI...  success with these addresses
//   later URI...   the same once a file named RECORD.go exists
//   cancel         the user cancelled
//   ended          code 2, as the GTK portal answers Escape in its dialog
//   no-backend     code 2 without a backend on the bus, as the portal
//                  answers when it has none to show a dialog with
// Except in no-backend mode it also owns a backend's name, as the portal's
// GTK backend does.
//   refuse         the call fails with a long error of the service's own
//   silent         never answers (a Close of the request is recorded)
//   mute           takes the call and never even replies to it
//   impostor       never answers; another connection, which does not own
//                  the portal's name, sends a success in its place
// Prints "ready" once the name is owned.
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set by main before any call is served, then read by the bus callbacks, which run on the same
// thread from sd_bus_process.
std::string record_path;
std::string mode;
std::vector<std::string> uris;
// Opened only in impostor mode. It never requests the portal's name, so its signals carry a
// different unique sender name.
sd_bus *impostor = nullptr;
std::string later_handle; // a request that waits for RECORD.go

// Opens and closes the file for each line, so a test can read a line as soon as it is recorded. A
// file that cannot be opened drops the line.
void Record(const std::string &line) {
    FILE *file = std::fopen(record_path.c_str(), "a");
    if (file != nullptr) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

int Close(sd_bus_message *message, void *, sd_bus_error *) {
    Record("closed");
    return sd_bus_reply_method_return(message, "");
}

const sd_bus_vtable request_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Close", "", "", Close, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Response", "ua{sv}", 0),
    SD_BUS_VTABLE_END,
};

// "name:pattern,pattern" for one (sa(us)) filter.
int ReadFilter(sd_bus_message *message, std::string &out) {
    const char *name = nullptr;
    // Gives 0 once the surrounding array has no more filters, which ends the loop in ReadOptions.
    int r = sd_bus_message_enter_container(message, 'r', "sa(us)");
    if (r <= 0) {
        return r;
    }
    if ((r = sd_bus_message_read(message, "s", &name)) < 0) {
        return r;
    }
    out = std::string(name) + ":";
    if ((r = sd_bus_message_enter_container(message, 'a', "(us)")) < 0) {
        return r;
    }
    unsigned kind = 0;
    const char *pattern = nullptr;
    bool first = true;
    // The kind is read to get past it but not recorded. A filter "Maps" with patterns "*.wad" and
    // "*.pk3" becomes "Maps:*.wad,*.pk3".
    while ((r = sd_bus_message_read(message, "(us)", &kind, &pattern)) > 0) {
        out += (first ? "" : ",") + std::string(pattern);
        first = false;
    }
    // Leaves the pattern array, then the filter's struct, so the next call starts at the next
    // filter.
    sd_bus_message_exit_container(message);
    sd_bus_message_exit_container(message);
    return 1;
}

// Records the options in the order the caller sent them. The token keeps the caller's default when
// no handle_token is present.
int ReadOptions(sd_bus_message *message, std::string &token) {
    int r = sd_bus_message_enter_container(message, 'a', "{sv}");
    if (r < 0) {
        return r;
    }
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char *key = nullptr;
        sd_bus_message_read(message, "s", &key);
        const std::string name = key;
        if (name == "handle_token") {
            const char *value = nullptr;
            sd_bus_message_read(message, "v", "s", &value);
            token = value;
            Record("handle_token=" + token);
        } else if (name == "multiple" || name == "directory" || name == "modal") {
            // An int, not a bool: sd-bus stores a D-Bus boolean through an int pointer.
            int value = 0;
            sd_bus_message_read(message, "v", "b", &value);
            Record(name + "=" + std::to_string(value));
        } else if (name == "current_folder") {
            const void *bytes = nullptr;
            size_t size = 0;
            sd_bus_message_enter_container(message, 'v', "ay");
            sd_bus_message_read_array(message, 'y', &bytes, &size);
            sd_bus_message_exit_container(message);
            // The terminator the portal asks for is part of the bytes.
            std::string folder(static_cast<const char *>(bytes), size);
            // The five bytes of "/tmp" and its zero are recorded as "/tmp"; the four bytes alone
            // give "/tmp<unterminated>", as a test can then see. An empty array counts as
            // unterminated too.
            if (!folder.empty() && folder.back() == '\0') {
                folder.pop_back();
            } else {
                folder += "<unterminated>";
            }
            Record("current_folder=" + folder);
        } else if (name == "filters") {
            sd_bus_message_enter_container(message, 'v', "a(sa(us))");
            sd_bus_message_enter_container(message, 'a', "(sa(us))");
            std::string filter;
            while (ReadFilter(message, filter) > 0) {
                Record("filter=" + filter);
            }
            sd_bus_message_exit_container(message);
            sd_bus_message_exit_container(message);
        } else if (name == "current_filter") {
            sd_bus_message_enter_container(message, 'v', "(sa(us))");
            std::string filter;
            ReadFilter(message, filter);
            Record("current_filter=" + filter);
            sd_bus_message_exit_container(message);
        } else {
            // An option not handled above still leaves its name in the record, and its value must
            // be skipped to reach the next entry.
            Record("option=" + name);
            sd_bus_message_skip(message, "v");
        }
        // Works only when the branch above has read the whole value; anything left unread would
        // stop the walk through the options.
        sd_bus_message_exit_container(message);
    }
    return sd_bus_message_exit_container(message);
}

// Sends response code 0 with one result, "uris", holding an array of strings. The connection
// passed in decides who the signal's sender is.
int EmitSuccess(sd_bus *bus, const std::string &handle) {
    sd_bus_message *signal = nullptr;
    int r = sd_bus_message_new_signal(bus, &signal, handle.c_str(),
                                      "org.freedesktop.portal.Request", "Response");
    if (r < 0) {
        return r;
    }
    sd_bus_message_append(signal, "u", 0u);
    sd_bus_message_open_container(signal, 'a', "{sv}");
    sd_bus_message_open_container(signal, 'e', "sv");
    sd_bus_message_append(signal, "s", "uris");
    sd_bus_message_open_container(signal, 'v', "as");
    sd_bus_message_open_container(signal, 'a', "s");
    for (const std::string &uri : uris) {
        sd_bus_message_append(signal, "s", uri.c_str());
    }
    // Closes in reverse order the string array, the variant, the dictionary entry and the
    // dictionary.
    sd_bus_message_close_container(signal);
    sd_bus_message_close_container(signal);
    sd_bus_message_close_container(signal);
    sd_bus_message_close_container(signal);
    r = sd_bus_send(bus, signal, nullptr);
    sd_bus_message_unref(signal);
    return r;
}

int OpenFile(sd_bus_message *message, void *, sd_bus_error *) {
    if (mode == "refuse") {
        Record("refused");
        return sd_bus_reply_method_errorf(
            message, "org.freedesktop.DBus.Error.Failed",
            "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
            "org.freedesktop.impl.portal.desktop.gtk was not provided by any .service files");
    }
    if (mode == "mute") {
        sd_bus_message_ref(message); // kept, so no reply is ever sent
        Record("muted");
        return 1;
    }
    const char *parent = nullptr;
    const char *title = nullptr;
    int r = sd_bus_message_read(message, "ss", &parent, &title);
    if (r < 0) {
        return r;
    }
    Record(std::string("parent=") + parent);
    Record(std::string("title=") + title);
    std::string token = "none";
    if ((r = ReadOptions(message, token)) < 0) {
        return r;
    }
    std::string sender = sd_bus_message_get_sender(message) + 1;
    for (char &c : sender) {
        if (c == '.') {
            c = '_';
        }
    }
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    sd_bus *bus = sd_bus_message_get_bus(message);
    sd_bus_add_object_vtable(bus, nullptr, handle.c_str(), "org.freedesktop.portal.Request",
                             request_vtable, nullptr);
    r = sd_bus_reply_method_return(message, "o", handle.c_str());
    if (r < 0) {
        return r;
    }
    sd_bus_flush(bus);
    if (mode == "answer") {
        EmitSuccess(bus, handle);
    } else if (mode == "cancel") {
        sd_bus_emit_signal(bus, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                           "ua{sv}", 1u, 0);
    } else if (mode == "ended" || mode == "no-backend") {
        sd_bus_emit_signal(bus, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                           "ua{sv}", 2u, 0);
    } else if (mode == "later") {
        later_handle = handle;
    } else if (mode == "impostor" && impostor != nullptr) {
        EmitSuccess(impostor, handle);
        sd_bus_flush(impostor);
    }
    Record("answered");
    return 1;
}

const sd_bus_vtable chooser_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", OpenFile, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fake_portal RECORD MODE [URI...]\n");
        return 2;
    }
    record_path = argv[1];
    mode = argv[2];
    for (int i = 3; i < argc; ++i) {
        uris.emplace_back(argv[i]);
    }
    sd_bus *bus = nullptr;
    int r = sd_bus_open_user(&bus);
    if (r < 0) {
        std::fprintf(stderr, "fake_portal: no bus: %s\n", std::strerror(-r));
        return 1;
    }
    if (mode == "impostor" && sd_bus_open_user(&impostor) < 0) {
        return 1;
    }
    r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/portal/desktop",
                                 "org.freedesktop.portal.FileChooser", chooser_vtable, nullptr);
    if (r >= 0 && mode != "no-backend") {
        r = sd_bus_request_name(bus, "org.freedesktop.impl.portal.desktop.stand_in", 0);
    }
    if (r >= 0) {
        r = sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0);
    }
    if (r < 0) {
        std::fprintf(stderr, "fake_portal: %s\n", std::strerror(-r));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const std::string go = record_path + ".go";
    for (;;) {
        r = sd_bus_process(bus, nullptr);
        if (r < 0) {
            return 0; // the bus went away
        }
        if (!later_handle.empty()) {
            if (FILE *file = std::fopen(go.c_str(), "r")) {
                std::fclose(file);
                EmitSuccess(bus, later_handle);
                later_handle.clear();
                Record("answered later");
                continue;
            }
        }
        if (r == 0 && sd_bus_wait(bus, later_handle.empty() ? UINT64_MAX : 50000) < 0) {
            return 0;
        }
    }
}
