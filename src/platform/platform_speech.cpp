// Speech sessions: a thread per session owns the connection to the speech
// service (speech-dispatcher's protocol, or SAPI on Windows) and says the
// newest utterance it was handed; a second thread follows the desktop's
// screen-reader flag when the session depends on it. The caller only ever
// takes a lock to hand text over.
#include "platform/platform_speech.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_ssip.h"

#if defined(_WIN32)
#include <windows.h>

#include <sapi.h>

#include "platform/platform_win32.h"
#else
#include <systemd/sd-bus.h>
#endif

namespace {

using plat_clock_t = std::chrono::steady_clock;

// How long a stop waits for the speech thread before leaving it behind: a
// session that never reached its service, and one that did and has the
// program's last words to hand over ("Failed to start the game"), which a
// loaded machine's service may take a while to take.
constexpr auto kStopWait = std::chrono::milliseconds(500);
constexpr auto kLastWordsWait = std::chrono::milliseconds(3000);
// How often the screen-reader watcher looks at its stop flag (and, on
// Windows, at the system's flag).
constexpr int kWatchPeriodMs = 250;
// An autospawned service may take this long before it listens.
constexpr int kAutospawnConnectMs = 3000;
constexpr const char *kSpeechBack = "Speech is back.";

std::atomic<int> g_reply_timeout_ms{kSpeechReplyTimeoutMs};
std::atomic<int> g_retry_interval_ms{kSpeechRetryIntervalMs};

// Utterances waiting behind the one being said; older ones go first when a
// service that stopped answering lets more pile up.
constexpr size_t kMaxWaiting = 16;

// One utterance to hand over: cut marks one that cuts off what is being
// said (empty text: only that).
struct plat_utterance_t {
    std::string text;
    bool cut;
};

struct plat_speech_session_t {
    std::mutex mutex;
    std::condition_variable wake;    // new text, the screen reader's flag, or the stop
    std::condition_variable settled; // left `starting`, or finished
    std::vector<plat_utterance_t> pending;
    plat_speech_state_t state = plat_speech_state_t::starting;
    bool only_with_screen_reader = false;
    // The desktop's flag as last read; no value until the first answer.
    std::optional<bool> screen_reader;
    bool stop = false;
    bool finished = false;
    int reply_timeout_ms = kSpeechReplyTimeoutMs;
    int retry_interval_ms = kSpeechRetryIntervalMs;
};

// Never destroyed: a thread left behind by a hung service may still touch
// its session while the program exits.
std::mutex &PLAT_SessionMutex() {
    static auto *mutex = new std::mutex;
    return *mutex;
}

std::shared_ptr<plat_speech_session_t> &PLAT_CurrentSession() {
    static auto *session = new std::shared_ptr<plat_speech_session_t>;
    return *session;
}

std::shared_ptr<plat_speech_session_t> PLAT_GetSession() {
    std::lock_guard<std::mutex> lock(PLAT_SessionMutex());
    return PLAT_CurrentSession();
}

void PLAT_Warn(const char *format, const std::string &detail) {
    std::fprintf(stderr, format, detail.c_str());
    std::fflush(stderr);
}

// One way of speaking. Open and Say may wait (each bounded by the session's
// reply time-out); errors come back as a reason for standard error.
class plat_speech_backend_t {
  public:
    virtual ~plat_speech_backend_t() = default;
    virtual bool Open(std::string *error) = 0;
    // With cut, what is being said is cut off first; empty text: only that.
    virtual bool Say(const std::string &text, bool cut, std::string *error) = 0;
    // With cut_off, what is being said ends with the connection.
    virtual void Close(bool cut_off) = 0;
    // printf formats with one %s, the reason.
    virtual const char *OpenFailure() const = 0;
    virtual const char *SayFailure(bool ever_spoken) const = 0;
};

// speech-dispatcher, through its protocol.
class plat_ssip_backend_t : public plat_speech_backend_t {
  public:
    explicit plat_ssip_backend_t(int timeout_ms) : timeout_ms_(timeout_ms) {}

    bool Open(std::string *error) override {
        plat_ssip_address_t address;
        if (!PLAT_SsipParseAddress(std::getenv("SPEECHD_ADDRESS"), &address, error)) {
            return false;
        }
        if (connection_.Open(address, timeout_ms_, error) || !address.autospawn) {
            return connection_.IsOpen();
        }
        std::string first_error = *error;
        if (!PLAT_SsipAutospawn(timeout_ms_, error)) {
            *error = first_error + "; " + *error;
            return false;
        }
        // The service listens once it has read its configuration.
        auto deadline = plat_clock_t::now() + std::chrono::milliseconds(kAutospawnConnectMs);
        while (!connection_.Open(address, timeout_ms_, error)) {
            if (plat_clock_t::now() >= deadline) {
                *error = "started on demand, " + *error;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    bool Say(const std::string &text, bool cut, std::string *error) override {
        return connection_.Say(text, cut, timeout_ms_, error);
    }
    void Close(bool cut_off) override { connection_.Close(cut_off); }
    const char *OpenFailure() const override {
        return "Speech: speech-dispatcher could not be reached (%s); going on without speech "
               "until it answers.\n";
    }
    const char *SayFailure(bool) const override {
        return "Speech: the connection to speech-dispatcher was lost (%s); going on without "
               "speech until it answers.\n";
    }

  private:
    int timeout_ms_;
    plat_ssip_connection_t connection_;
};

#if defined(_WIN32)

// SAPI's voice, in a thread of its own COM apartment. SPF_ASYNC returns at
// once; SPF_PURGEBEFORESPEAK cuts off what is being said.
constexpr GUID kClsidSpVoice = {
    0x96749377, 0x3391, 0x11d2, {0x9e, 0xe3, 0x00, 0xc0, 0x4f, 0x79, 0x73, 0x96}};
constexpr GUID kIidSpVoice = {
    0x6c44df74, 0x72b9, 0x4992, {0xa1, 0xec, 0xef, 0x99, 0x6e, 0x04, 0x22, 0xd4}};

std::string PLAT_ComError(HRESULT result) {
    char text[64];
    std::snprintf(text, sizeof(text), "error 0x%08lx", static_cast<unsigned long>(result));
    return text;
}

class plat_sapi_backend_t : public plat_speech_backend_t {
  public:
    ~plat_sapi_backend_t() override {
        Close(true);
        if (com_started_) {
            CoUninitialize();
        }
    }
    bool Open(std::string *error) override {
        if (!com_started_) {
            com_started_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        }
        HRESULT result = CoCreateInstance(kClsidSpVoice, nullptr, CLSCTX_ALL, kIidSpVoice,
                                          reinterpret_cast<void **>(&voice_));
        if (FAILED(result) || voice_ == nullptr) {
            *error = PLAT_ComError(result);
            voice_ = nullptr;
            return false;
        }
        return true;
    }
    bool Say(const std::string &text, bool cut, std::string *error) override {
        // What is not UTF-8 is said as a replacement character; empty text
        // still goes to the voice (with cut, it stops what is being said).
        const std::wstring wide = PLAT_ToWideForDisplay(text);
        DWORD flags = SPF_ASYNC | SPF_IS_NOT_XML | (cut ? SPF_PURGEBEFORESPEAK : 0);
        HRESULT result = voice_->Speak(wide.c_str(), flags, nullptr);
        if (FAILED(result)) {
            *error = PLAT_ComError(result);
            return false;
        }
        return true;
    }
    void Close(bool) override {
        if (voice_ != nullptr) {
            voice_->Release();
            voice_ = nullptr;
        }
    }
    const char *OpenFailure() const override {
        return "Speech: no SAPI voice could be started (%s); going on without speech.\n";
    }
    // A voice that was made but never said a word has no engine behind it
    // (a system without voices): that is not a voice that stopped.
    const char *SayFailure(bool ever_spoken) const override {
        return ever_spoken ? "Speech: the SAPI voice stopped working (%s); going on without "
                             "speech.\n"
                           : "Speech: the SAPI voice could not say anything (%s): the system "
                             "may have no voice installed; going on without speech.\n";
    }

  private:
    ISpVoice *voice_ = nullptr;
    bool com_started_ = false;
};

#endif

std::unique_ptr<plat_speech_backend_t> PLAT_MakeBackend(int timeout_ms) {
#if defined(_WIN32)
    // SAPI is Windows' own; a speech-dispatcher named on purpose (on
    // another machine) is spoken to instead.
    const char *address = std::getenv("SPEECHD_ADDRESS");
    if (address == nullptr || *address == '\0') {
        return std::make_unique<plat_sapi_backend_t>();
    }
#endif
    return std::make_unique<plat_ssip_backend_t>(timeout_ms);
}

void PLAT_SetState(plat_speech_session_t &session, plat_speech_state_t state) {
    session.state = state;
    if (state != plat_speech_state_t::speaking && state != plat_speech_state_t::unavailable) {
        session.pending.clear();
    }
    session.settled.notify_all();
}

// What the speech thread does next, decided under the session's lock.
enum class plat_speech_step_t { stop, close, connect, say };

void PLAT_SpeechThread(std::shared_ptr<plat_speech_session_t> session) {
    std::unique_ptr<plat_speech_backend_t> backend = PLAT_MakeBackend(session->reply_timeout_ms);
    const auto retry_interval = std::chrono::milliseconds(session->retry_interval_ms);
    bool connected = false;
    bool ever_spoken = false;
    // A warning went out and speech has not come back since: the next
    // failures stay quiet, the next success says so.
    bool outage = false;
    plat_clock_t::time_point next_try = plat_clock_t::now();

    for (;;) {
        plat_speech_step_t step = plat_speech_step_t::stop;
        std::vector<plat_utterance_t> utterances;
        {
            std::unique_lock<std::mutex> lock(session->mutex);
            for (;;) {
                // A stop still hands over what waits: the program's last
                // words ("Saving settings").
                if (session->stop) {
                    step = connected && !session->pending.empty() ? plat_speech_step_t::say
                                                                  : plat_speech_step_t::stop;
                    break;
                }
                if (session->only_with_screen_reader && !session->screen_reader.has_value()) {
                    session->wake.wait(lock);
                    continue;
                }
                bool wanted = !session->only_with_screen_reader || *session->screen_reader;
                if (!wanted) {
                    if (connected) {
                        step = plat_speech_step_t::close;
                        break;
                    }
                    if (session->state != plat_speech_state_t::off) {
                        PLAT_SetState(*session, plat_speech_state_t::off);
                    }
                    session->wake.wait(lock);
                    continue;
                }
                if (session->state == plat_speech_state_t::off) {
                    // The screen reader came on: connect at once, so the
                    // first words after it are not kept waiting.
                    PLAT_SetState(*session, plat_speech_state_t::starting);
                }
                if (connected) {
                    if (!session->pending.empty()) {
                        step = plat_speech_step_t::say;
                        break;
                    }
                    session->wake.wait(lock);
                    continue;
                }
                if (session->state == plat_speech_state_t::starting) {
                    step = plat_speech_step_t::connect;
                    break;
                }
                // Unavailable: the next utterance tries again, once the
                // retry interval has passed since the last try.
                if (session->pending.empty()) {
                    session->wake.wait(lock);
                    continue;
                }
                if (plat_clock_t::now() < next_try) {
                    session->wake.wait_until(lock, next_try);
                    continue;
                }
                step = plat_speech_step_t::connect;
                break;
            }
            if (step == plat_speech_step_t::say || step == plat_speech_step_t::connect) {
                utterances.swap(session->pending);
            }
        }

        if (step == plat_speech_step_t::stop) {
            break;
        }
        if (step == plat_speech_step_t::close) {
            backend->Close(true);
            connected = false;
            std::lock_guard<std::mutex> lock(session->mutex);
            PLAT_SetState(*session, plat_speech_state_t::off);
            continue;
        }
        std::string error;
        if (step == plat_speech_step_t::connect) {
            connected = backend->Open(&error);
            std::lock_guard<std::mutex> lock(session->mutex);
            if (!connected) {
                // A session stopped while it waited (a hung service) goes quietly.
                if (!outage && !session->stop) {
                    PLAT_Warn(backend->OpenFailure(), error);
                }
                outage = true;
                next_try = plat_clock_t::now() + retry_interval;
                PLAT_SetState(*session, plat_speech_state_t::unavailable);
                continue;
            }
            PLAT_SetState(*session, plat_speech_state_t::speaking);
            // Text handed over while connecting is newer than what was
            // taken: a cut among it drops what came before.
            for (plat_utterance_t &utterance : session->pending) {
                if (utterance.cut) {
                    utterances.clear();
                }
                utterances.push_back(std::move(utterance));
            }
            session->pending.clear();
            if (utterances.empty() && !outage) {
                continue;
            }
        }
        // Back only once words went through: a voice that is made but
        // cannot speak (a system without voices) is not back.
        if (outage) {
            if (utterances.empty()) {
                utterances.push_back({kSpeechBack, true});
            } else {
                utterances.front().text = std::string(kSpeechBack) + " " + utterances.front().text;
            }
        }
        bool said = true;
        for (const plat_utterance_t &utterance : utterances) {
            said = backend->Say(utterance.text, utterance.cut, &error);
            if (!said) {
                break;
            }
        }
        if (!said) {
            backend->Close(true);
            connected = false;
            std::lock_guard<std::mutex> lock(session->mutex);
            if (!outage && !session->stop) {
                PLAT_Warn(backend->SayFailure(ever_spoken), error);
            }
            outage = true;
            next_try = plat_clock_t::now() + retry_interval;
            PLAT_SetState(*session, plat_speech_state_t::unavailable);
            continue;
        }
        ever_spoken = true;
        if (outage) {
            outage = false;
            std::fprintf(stderr, "Speech: speech is back.\n");
            std::fflush(stderr);
        }
    }
    // Stopped: the last words handed over are left to finish.
    backend->Close(false);
    std::lock_guard<std::mutex> lock(session->mutex);
    session->finished = true;
    session->settled.notify_all();
}

// Hands the watcher's reading of the desktop's flag to the session.
void PLAT_SetScreenReader(plat_speech_session_t &session, bool running) {
    std::lock_guard<std::mutex> lock(session.mutex);
    if (session.screen_reader != running) {
        session.screen_reader = running;
        session.wake.notify_all();
    }
}

bool PLAT_WatcherStopped(plat_speech_session_t &session) {
    std::lock_guard<std::mutex> lock(session.mutex);
    return session.stop;
}

} // namespace

#if defined(_WIN32)

bool PLAT_ScreenReaderRunning() {
    BOOL running = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0)) {
        return false;
    }
    return running != FALSE;
}

namespace {

// The system's flag has no change notice a thread without a window gets:
// it is read again every watch period.
void PLAT_ScreenReaderWatch(std::shared_ptr<plat_speech_session_t> session) {
    while (!PLAT_WatcherStopped(*session)) {
        PLAT_SetScreenReader(*session, PLAT_ScreenReaderRunning());
        std::this_thread::sleep_for(std::chrono::milliseconds(kWatchPeriodMs));
    }
}

} // namespace

#else

namespace {

// How long the session bus may take to answer one question.
constexpr uint64_t kBusReplyTimeoutUs = 2000 * 1000;

// Asks the accessibility bus launcher for ScreenReaderEnabled; no value
// when it does not answer (not running: it is asked, never started).
std::optional<bool> PLAT_AskScreenReader(sd_bus *bus) {
    sd_bus_message *call = nullptr;
    sd_bus_message *reply = nullptr;
    // SD_BUS_ERROR_NULL, without its compound literal, which clang refuses in C++.
    sd_bus_error error{};
    int enabled = 0;
    bool answered =
        sd_bus_message_new_method_call(bus, &call, "org.a11y.Bus", "/org/a11y/bus",
                                       "org.freedesktop.DBus.Properties", "Get") >= 0 &&
        sd_bus_message_set_auto_start(call, 0) >= 0 &&
        sd_bus_message_append(call, "ss", "org.a11y.Status", "ScreenReaderEnabled") >= 0 &&
        sd_bus_call(bus, call, kBusReplyTimeoutUs, &error, &reply) >= 0 &&
        sd_bus_message_enter_container(reply, 'v', "b") >= 0 &&
        sd_bus_message_read(reply, "b", &enabled) >= 0;
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_error_free(&error);
    if (!answered) {
        return std::nullopt;
    }
    return enabled != 0;
}

// Set by the signal handlers: the flag must be read again. A change notice
// is only a prompt; the value is always the launcher's own answer, so a
// notice from anyone else on the bus cannot switch speech on.
int PLAT_FlagMayHaveChanged(sd_bus_message *, void *data, sd_bus_error *) {
    *static_cast<bool *>(data) = true;
    return 0;
}

// Follows the launcher's flag: its PropertiesChanged notice, and the
// launcher itself coming and going on the bus.
void PLAT_ScreenReaderWatch(std::shared_ptr<plat_speech_session_t> session) {
    sd_bus *bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        PLAT_SetScreenReader(*session, false);
        return;
    }
    sd_bus_set_method_call_timeout(bus, kBusReplyTimeoutUs);
    bool ask = true;
    sd_bus_add_match(bus, nullptr,
                     "type='signal',path='/org/a11y/bus',interface='org.freedesktop.DBus."
                     "Properties',member='PropertiesChanged',arg0='org.a11y.Status'",
                     PLAT_FlagMayHaveChanged, &ask);
    sd_bus_add_match(bus, nullptr,
                     "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop."
                     "DBus',member='NameOwnerChanged',arg0='org.a11y.Bus'",
                     PLAT_FlagMayHaveChanged, &ask);
    while (!PLAT_WatcherStopped(*session)) {
        if (ask) {
            ask = false;
            PLAT_SetScreenReader(*session, PLAT_AskScreenReader(bus).value_or(false));
            continue;
        }
        int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) {
            break; // the bus went away: the flag stays as last read
        }
        if (processed == 0) {
            sd_bus_wait(bus, static_cast<uint64_t>(kWatchPeriodMs) * 1000);
        }
    }
    // A launcher that never answered leaves the session waiting otherwise.
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        if (!session->screen_reader.has_value()) {
            session->screen_reader = false;
            session->wake.notify_all();
        }
    }
    sd_bus_flush_close_unref(bus);
}

} // namespace

// The accessibility bus launcher's ScreenReaderEnabled property: it lives
// on the session bus, beside the accessibility bus's address. No session
// bus (sd-bus never launches one), no launcher, no answer: no screen reader.
bool PLAT_ScreenReaderRunning() {
    sd_bus *bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return false;
    }
    std::optional<bool> running = PLAT_AskScreenReader(bus);
    sd_bus_flush_close_unref(bus);
    return running.value_or(false);
}

#endif

void PLAT_StartSpeech(bool only_with_screen_reader) {
    std::lock_guard<std::mutex> lock(PLAT_SessionMutex());
    std::shared_ptr<plat_speech_session_t> &current = PLAT_CurrentSession();
    if (current != nullptr) {
        return;
    }
    auto session = std::make_shared<plat_speech_session_t>();
    session->only_with_screen_reader = only_with_screen_reader;
    session->reply_timeout_ms = g_reply_timeout_ms;
    session->retry_interval_ms = g_retry_interval_ms;
    current = session;
    std::thread(PLAT_SpeechThread, session).detach();
    if (only_with_screen_reader) {
        std::thread(PLAT_ScreenReaderWatch, session).detach();
    }
}

namespace {

void PLAT_HandOver(const char *utterance, bool cut) {
    std::shared_ptr<plat_speech_session_t> session = PLAT_GetSession();
    if (session == nullptr || utterance == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(session->mutex);
    if (session->state == plat_speech_state_t::starting ||
        session->state == plat_speech_state_t::speaking ||
        session->state == plat_speech_state_t::unavailable) {
        std::vector<plat_utterance_t> &pending = session->pending;
        if (cut) {
            pending.clear(); // nothing that waited is worth saying any more
        } else if (pending.size() >= kMaxWaiting) {
            pending.erase(pending.begin());
        }
        pending.push_back({utterance, cut});
        session->wake.notify_all();
    }
}

} // namespace

void PLAT_Speak(const char *utterance) {
    PLAT_HandOver(utterance, true);
}

void PLAT_SpeakAfter(const char *utterance) {
    PLAT_HandOver(utterance, false);
}

void PLAT_StopSpeaking() {
    PLAT_HandOver("", true);
}

void PLAT_StopSpeech() {
    std::shared_ptr<plat_speech_session_t> session;
    {
        std::lock_guard<std::mutex> lock(PLAT_SessionMutex());
        session.swap(PLAT_CurrentSession());
    }
    if (session == nullptr) {
        return;
    }
    std::unique_lock<std::mutex> lock(session->mutex);
    session->stop = true;
    session->wake.notify_all();
    // Speaking: the thread ends as soon as the last words are handed over.
    const auto wait = session->state == plat_speech_state_t::speaking ? kLastWordsWait : kStopWait;
    session->settled.wait_for(lock, wait, [&] { return session->finished; });
}

plat_speech_state_t PLAT_SpeechState() {
    std::shared_ptr<plat_speech_session_t> session = PLAT_GetSession();
    if (session == nullptr) {
        return plat_speech_state_t::stopped;
    }
    std::lock_guard<std::mutex> lock(session->mutex);
    return session->state;
}

plat_speech_state_t PLAT_WaitForSpeechStart(int timeout_ms) {
    std::shared_ptr<plat_speech_session_t> session = PLAT_GetSession();
    if (session == nullptr) {
        return plat_speech_state_t::stopped;
    }
    std::unique_lock<std::mutex> lock(session->mutex);
    session->settled.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                              [&] { return session->state != plat_speech_state_t::starting; });
    return session->state;
}

void PLAT_SetSpeechTimeouts(int reply_timeout_ms, int retry_interval_ms) {
    g_reply_timeout_ms = reply_timeout_ms;
    g_retry_interval_ms = retry_interval_ms;
}
