// The desktop's file chooser: the requests and their threads, and the rules
// every system's chooser shares: which names it may hand back, and what the
// user is told. Each request runs on a thread of its own so the toolkit
// keeps drawing; the system's own dialog is shown by
// platform_chooser_portal.cpp and platform_chooser_helpers.cpp on Linux and
// by platform_chooser_windows.cpp on Windows.
#include "platform/platform_filechooser.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/platform_chooser.h"
#include "platform/platform_files.h"
#include "platform/platform_paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
// PLAT_StartFolder searches for these as a set, so on Windows either slash ends the parent's name.
constexpr const char *PLAT_SEPARATORS = "\\/";
#else
constexpr const char *PLAT_SEPARATORS = "/";
#endif

// The mutex guards all the other fields. It is not held while a callback or the fake runs, since
// both can lead back to functions that lock it.
struct plat_chooser_registry_t {
    std::mutex mutex;
    // Ids start at 1 and are not given out again, so a late PLAT_ForgetChooser cannot remove
    // another request.
    std::uint64_t next_id = 1;
    // An entry stays from PLAT_OpenFileChooser until the answer is delivered or the request is
    // abandoned. The chooser's thread holds its own reference, so erasing the entry does not free
    // a state still in use.
    std::map<std::uint64_t, std::shared_ptr<plat_chooser_state_t>> open;
    plat_file_chooser_fake_t fake;
};

// Never destroyed: a chooser thread may still report while the program exits.
plat_chooser_registry_t &PLAT_ChooserRegistry() {
    static auto *registry = new plat_chooser_registry_t;
    return *registry;
}

// An id that is no longer there is ignored, as happens when an abandoned chooser still reports.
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
        // The callback must not abandon its own request: the entry is still registered, so
        // PLAT_AbandonFileChooser would wait for this same lock on the same thread.
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->done) {
            // A moved-from std::function has no defined content, so it is set to null as well; a
            // second delivery then finds nothing to call.
            plat_file_chooser_done_t done = std::move(state->done);
            state->done = nullptr;
            done(std::move(result));
        }
    }
    // Only after the callback has run: erased earlier, the entry would be missing for an abandon
    // made during the callback, which would then return without waiting for it.
    PLAT_ForgetChooser(state->id);
}

// Both arguments are taken by value because the thread is detached and may outlive the caller's
// request.
void PLAT_RunChooserThread(std::shared_ptr<plat_chooser_state_t> state,
                           plat_chooser_ask_t request) {
    plat_file_chooser_result_t result = PLAT_RunSystemChooser(*state, request);
    PLAT_DeliverChooserResult(state, std::move(result));
}

// The value of one hexadecimal digit in either case, or -1 for any other character.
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

bool PLAT_StartsWithNoCase(const std::string &text, const char *prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

enum plat_path_kind_t { PLAT_PATH_MISSING, PLAT_PATH_FILE, PLAT_PATH_FOLDER, PLAT_PATH_OTHER };

// Follows symbolic links: a link to a folder is a folder, and a dangling one is missing. A path
// that cannot be examined for another reason, such as a folder without search permission, counts
// as missing too. On Windows what is not a folder is a file, so PLAT_PATH_OTHER arises only
// elsewhere.
plat_path_kind_t PLAT_PathKind(const std::string &path) {
#if defined(_WIN32)
    std::u16string wide;
    if (path.empty() || !PLAT_Utf8ToUtf16(path.c_str(), wide)) {
        return PLAT_PATH_MISSING;
    }
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t *>(wide.c_str()));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return PLAT_PATH_MISSING;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PLAT_PATH_FOLDER : PLAT_PATH_FILE;
#else
    struct stat info = {};
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        return PLAT_PATH_MISSING;
    }
    if (S_ISDIR(info.st_mode)) {
        return PLAT_PATH_FOLDER;
    }
    return S_ISREG(info.st_mode) ? PLAT_PATH_FILE : PLAT_PATH_OTHER;
#endif
}

// Why the name cannot be used, or null when it can.
const char *PLAT_NameProblem(const std::string &name, bool directory) {
    // The game's response file holds one name a line: a line break would
    // cut the name in two and make its pieces other parameters.
    if (name.find_first_of(std::string("\n\r\0", 3)) != std::string::npos) {
        return "holds a line break, which cannot be given to the game";
    }
    if (!PLAT_IsAbsolutePath(name)) {
        return "is not a full path";
    }
    // The tests above must come first: the lookup takes a C string, so a name with a zero byte
    // would be judged by the part before it, and a relative one by the current directory.
    switch (PLAT_PathKind(name)) {
    case PLAT_PATH_MISSING:
        return "does not exist";
    case PLAT_PATH_FILE:
        return directory ? "is not a folder" : nullptr;
    case PLAT_PATH_FOLDER:
        return directory ? nullptr : "is a folder, not a file";
    case PLAT_PATH_OTHER:
        // Devices, pipes and sockets, which are refused for either kind of request.
        break;
    }
    return directory ? "is not a folder" : "is not a file";
}

// What the chooser's answer says once its names are sorted.
void PLAT_SettleChooserStatus(plat_file_chooser_result_t &result) {
    // One usable path is enough for CHOSEN; the refused ones stay listed beside it. Safe to run
    // again after refusals are added, as PLAT_ChooserResultFromUtf16 does.
    if (!result.paths.empty()) {
        result.status = PLAT_CHOOSER_CHOSEN;
    } else if (!result.refused.empty()) {
        result.status = PLAT_CHOOSER_FAILED;
        result.message = result.refused.size() == 1 ? "The chosen item cannot be used."
                                                    : "None of the chosen items can be used.";
    } else {
        result.status = PLAT_CHOOSER_CANCELLED;
    }
}

// The folder itself, or the one that holds it, whichever exists first, as a
// full path: a helper would read a relative "-games" as one of its options.
std::string PLAT_StartFolder(const std::string &start) {
    if (start.empty()) {
        return "";
    }
    std::string full = start;
    if (!PLAT_IsAbsolutePath(full)) {
#if defined(_WIN32)
        return ""; // Windows' dialog is given full paths only
#else
        // A current directory that does not fit makes getcwd fail, and the dialog then gets no
        // starting folder.
        std::string here(4096, '\0');
        if (getcwd(here.data(), here.size()) == nullptr) {
            return "";
        }
        // Drops the zero bytes left after the name, which would otherwise stand between it and the
        // part appended next.
        here.resize(std::char_traits<char>::length(here.c_str()));
        // From "/home/u", "games" becomes "/home/u/games"; from "/" it becomes "/games", without a
        // doubled separator.
        full = (here == "/" ? "" : here) + "/" + start;
#endif
    }
    if (PLAT_ChooserIsFolder(full)) {
        return full;
    }
    // For "/games/doom.wad" the cut is 6 and the parent "/games"; for "/doom.wad" it is 0 and the
    // parent "/". Only this one level up is tried.
    std::size_t cut = full.find_last_of(PLAT_SEPARATORS);
    if (cut == std::string::npos) {
        return "";
    }
    // The root keeps its separator.
    std::string parent = full.substr(0, cut == 0 ? 1 : cut);
    return PLAT_ChooserIsFolder(parent) ? parent : "";
}

} // namespace

bool PLAT_ChooserIsFolder(const std::string &path) {
    return PLAT_PathKind(path) == PLAT_PATH_FOLDER;
}

plat_file_chooser_result_t PLAT_ChooserFailure(plat_file_chooser_status_t status,
                                               std::string message) {
    plat_file_chooser_result_t result;
    result.status = status;
    result.message = std::move(message);
    return result;
}

void PLAT_ChooserLogDetail(const char *what, const std::string &detail) {
    std::fprintf(stderr, "file chooser: %s: %s\n", what, detail.c_str());
    std::fflush(stderr);
}

plat_file_chooser_result_t PLAT_ChooserResultFromNames(const std::vector<std::string> &names,
                                                       bool directory) {
    plat_file_chooser_result_t result;
    for (const std::string &name : names) {
        // An empty name is neither taken nor refused, so a list of nothing else settles as
        // cancelled.
        if (name.empty()) {
            continue;
        }
        if (const char *problem = PLAT_NameProblem(name, directory)) {
            result.refused.push_back({name, problem});
        } else {
            result.paths.push_back(name);
        }
    }
    PLAT_SettleChooserStatus(result);
    return result;
}

std::vector<std::string> PLAT_ChooserNamesFromOutput(const std::string &output, bool multiple) {
    std::string text = output;
    // Just one line break is the helper's own. A further one belongs to the name and makes
    // PLAT_NameProblem refuse it.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (!multiple) {
        return {text};
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        // The first line is taken whatever it holds, so there is a last name to compare with from
        // then on. Empty output gives one empty name, which PLAT_ChooserResultFromNames skips.
        if (names.empty()) {
            names.push_back(line);
        } else {
            std::string &last = names.back();
            const std::string joined = last + "\n" + line;
            // With "/a/x" and then "/b/y", the second is a name of its own if "/a/x" exists and no
            // file is called "/a/x", line break, "/b/y". If "/a/x" is missing, it is taken for the
            // first piece of a broken name and the line is joined to it.
            const bool own = PLAT_IsAbsolutePath(line) &&
                             PLAT_PathKind(last) != PLAT_PATH_MISSING &&
                             PLAT_PathKind(joined) == PLAT_PATH_MISSING;
            if (own) {
                names.push_back(line);
            } else {
                last = joined;
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return names;
}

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
    // The length is compared as well because the prefix test alone would accept a longer host that
    // merely begins with "localhost".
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
        // Both digits must lie inside the text: in "/a%4" the sign is at 2 and the size is 4, so
        // the escape is cut short and the address is refused.
        if (i + 2 >= rest.size()) {
            return std::nullopt;
        }
        const int high = PLAT_HexValue(rest[i + 1]);
        const int low = PLAT_HexValue(rest[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt; // a zero byte would cut the path short
        }
        // "%20" gives 2 * 16 + 0 = 32, a space. A UTF-8 character of several bytes is put together
        // one escape at a time.
        path += static_cast<char>(high * 16 + low);
        // The loop's own step passes the third character. Decoded bytes are not read again, so
        // "%2541" yields "%41", not "A".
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

plat_file_chooser_result_t PLAT_ChooserResultFromUtf16(const std::vector<std::u16string> &names,
                                                       bool directory) {
    std::vector<std::string> converted;
    std::vector<plat_chooser_refusal_t> unreadable;
    for (const std::u16string &name : names) {
        std::string path;
        if (PLAT_Utf16ToUtf8(name.c_str(), path)) {
            converted.push_back(std::move(path));
        } else {
            // Without a UTF-8 form there is no name to show, so fixed words stand in for it.
            unreadable.push_back({"(a name that is not valid text)", "cannot be read"});
        }
    }
    plat_file_chooser_result_t result = PLAT_ChooserResultFromNames(converted, directory);
    result.refused.insert(result.refused.end(), unreadable.begin(), unreadable.end());
    // Settled a second time because the first saw only the converted names: if none converted, it
    // said cancelled, and the refusals just added turn that into a failure.
    PLAT_SettleChooserStatus(result);
    return result;
}

plat_file_chooser_result_t PLAT_ChooserResultFromUris(const std::vector<std::string> &uris,
                                                      bool directory) {
    plat_file_chooser_result_t result;
    for (const std::string &uri : uris) {
        std::optional<std::string> path = PLAT_FileUriToPath(uri);
        if (!path) {
            result.refused.push_back({uri, "is not a file on this computer"});
            continue;
        }
        // One address at a time, so that refusals from the rule and from the conversion keep the
        // chooser's order. The status of this partial result is not used.
        plat_file_chooser_result_t one = PLAT_ChooserResultFromNames({*path}, directory);
        result.paths.insert(result.paths.end(), one.paths.begin(), one.paths.end());
        result.refused.insert(result.refused.end(), one.refused.begin(), one.refused.end());
    }
    PLAT_SettleChooserStatus(result);
    return result;
}

std::uint64_t PLAT_OpenFileChooser(const plat_file_chooser_request_t &request,
                                   plat_file_chooser_done_t done) {
    auto state = std::make_shared<plat_chooser_state_t>();
    state->done = std::move(done);
    plat_file_chooser_fake_t fake;
    {
        plat_chooser_registry_t &registry = PLAT_ChooserRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        state->id = registry.next_id++;
        // Registered before anything can answer; a chooser that finished sooner would find no
        // entry to erase, and one added afterwards would stay for good.
        registry.open[state->id] = state;
        fake = registry.fake;
    }
    if (fake) {
        // Runs the copy after the registry's lock is released, since the fake may answer at once
        // and delivery takes that lock. It gets the caller's request with the start folder
        // unresolved.
        fake(request, state->id, [state](plat_file_chooser_result_t result) {
            PLAT_DeliverChooserResult(state, std::move(result));
        });
        return state->id;
    }
    plat_chooser_ask_t ask;
    static_cast<plat_file_chooser_request_t &>(ask) = request;
    // Worked out before the thread starts, so a relative start refers to the current directory at
    // the time of the call.
    ask.folder = PLAT_StartFolder(request.start);
    ask.parent = PLAT_ChooserParentId(request.parent);
    try {
        std::thread(PLAT_RunChooserThread, state, std::move(ask)).detach();
    } catch (const std::system_error &) {
        // No thread exists to report, so the callback runs here, before the caller has the id.
        PLAT_DeliverChooserResult(
            state,
            PLAT_ChooserFailure(PLAT_CHOOSER_FAILED, "The file chooser could not be started."));
    }
    return state->id;
}

void PLAT_AbandonFileChooser(std::uint64_t id) {
    std::shared_ptr<plat_chooser_state_t> state;
    {
        plat_chooser_registry_t &registry = PLAT_ChooserRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        auto found = registry.open.find(id);
        // Already delivered, already abandoned or never given out: there is nothing to stop.
        if (found == registry.open.end()) {
            return;
        }
        state = found->second;
        registry.open.erase(found);
    }
    // Set before the dialog is looked for. On Windows the dialog's thread stores its window first
    // and then reads this flag, so whichever side comes second sees the other and closes the
    // dialog.
    state->abandoned = true;
    {
        // Waits for a callback already running; none runs after this.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->done = nullptr;
    }
    // The state's lock is free again here, and the local reference keeps the state alive even if
    // the chooser's thread ends meanwhile.
    PLAT_CloseSystemChooser(*state);
}

void PLAT_SetFileChooserForTest(plat_file_chooser_fake_t fake) {
    plat_chooser_registry_t &registry = PLAT_ChooserRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Affects later requests only; PLAT_OpenFileChooser copies the fake when it registers a
    // request.
    registry.fake = std::move(fake);
}
