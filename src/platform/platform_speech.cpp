// Speech sessions: a thread per session owns the connection to the speech
// service (speech-dispatcher on Linux, SAPI on Windows) and says the newest
// utterance it was handed; the caller only ever takes a lock to hand it over.
#include "platform/platform_speech.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>

#include <sapi.h>
#else
#include <dbus/dbus.h>
#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#endif

namespace {

// How long a stop waits for the speech thread before leaving it behind.
constexpr auto kStopWait = std::chrono::milliseconds(500);

struct plat_speech_session_t {
    std::mutex mutex;
    std::condition_variable wake;    // new text, or the stop
    std::condition_variable settled; // left `starting`, or finished
    std::optional<std::string> pending;
    plat_speech_state_t state = plat_speech_state_t::starting;
    bool only_with_screen_reader = false;
    bool stop = false;
    bool finished = false;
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

#if defined(_WIN32)

// SAPI's voice, in a thread of its own COM apartment. SPF_ASYNC returns at
// once; SPF_PURGEBEFORESPEAK cuts off what is being said.
constexpr GUID kClsidSpVoice = {
    0x96749377, 0x3391, 0x11d2, {0x9e, 0xe3, 0x00, 0xc0, 0x4f, 0x79, 0x73, 0x96}};
constexpr GUID kIidSpVoice = {
    0x6c44df74, 0x72b9, 0x4992, {0xa1, 0xec, 0xef, 0x99, 0x6e, 0x04, 0x22, 0xd4}};

class plat_speech_backend_t {
  public:
    bool Open(std::string *error) {
        HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        com_started_ = SUCCEEDED(result);
        result = CoCreateInstance(kClsidSpVoice, nullptr, CLSCTX_ALL, kIidSpVoice,
                                  reinterpret_cast<void **>(&voice_));
        if (FAILED(result) || voice_ == nullptr) {
            char text[64];
            std::snprintf(text, sizeof(text), "error 0x%08lx", static_cast<unsigned long>(result));
            *error = text;
            voice_ = nullptr;
            return false;
        }
        return true;
    }

    bool Say(const std::string &text) {
        int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
        if (length <= 0) {
            return true; // not UTF-8: nothing to say, the voice is fine
        }
        std::wstring wide(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
        HRESULT result =
            voice_->Speak(wide.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr);
        return SUCCEEDED(result);
    }

    void Close() {
        if (voice_ != nullptr) {
            voice_->Release();
            voice_ = nullptr;
        }
        if (com_started_) {
            CoUninitialize();
        }
    }

    static const char *OpenFailure() {
        return "Speech: no SAPI voice could be started (%s); going on without speech.\n";
    }
    static const char *LostConnection() {
        return "Speech: the SAPI voice stopped working%s; going on without speech.\n";
    }

  private:
    ISpVoice *voice_ = nullptr;
    bool com_started_ = false;
};

#else

// How long the service may take to answer one command once connected.
constexpr int kReplyTimeoutSeconds = 5;

// speech-dispatcher through its client library, one connection per session.
class plat_speech_backend_t {
  public:
    bool Open(std::string *error) {
        // An address given on purpose (a test's private socket, a remote
        // service) is used as it is; only the default one is started on
        // demand, as every client of the service does.
        const char *address = std::getenv("SPEECHD_ADDRESS");
        int autospawn = address == nullptr || *address == '\0' ? 1 : 0;
        char *message = nullptr;
        connection_ = spd_open2("quillvane-setup", "main", nullptr, SPD_MODE_SINGLE, nullptr,
                                autospawn, &message);
        if (connection_ == nullptr) {
            *error = message != nullptr ? message : "no connection";
            std::free(message);
            return false;
        }
        std::free(message);
        // A service that stops answering later ends the session instead of
        // holding this thread (and its stream) for good.
        timeval timeout = {kReplyTimeoutSeconds, 0};
        setsockopt(connection_->socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        setsockopt(connection_->socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        return true;
    }

    bool Say(const std::string &text) {
        // Cut off our own speech first; nothing of other clients.
        if (spd_cancel(connection_) != 0) {
            return false;
        }
        return spd_say(connection_, SPD_TEXT, text.c_str()) >= 0;
    }

    void Close() {
        if (connection_ != nullptr) {
            spd_close(connection_);
            connection_ = nullptr;
        }
    }

    static const char *OpenFailure() {
        return "Speech: speech-dispatcher could not be reached (%s); going on without "
               "speech.\n";
    }
    static const char *LostConnection() {
        return "Speech: the connection to speech-dispatcher was lost%s; going on without "
               "speech.\n";
    }

  private:
    SPDConnection *connection_ = nullptr;
};

#endif

void PLAT_SetState(plat_speech_session_t &session, plat_speech_state_t state) {
    std::lock_guard<std::mutex> lock(session.mutex);
    session.state = state;
    if (state != plat_speech_state_t::speaking) {
        session.pending.reset();
    }
    session.settled.notify_all();
}

void PLAT_FinishSession(plat_speech_session_t &session) {
    std::lock_guard<std::mutex> lock(session.mutex);
    session.finished = true;
    session.settled.notify_all();
}

void PLAT_SpeechThread(std::shared_ptr<plat_speech_session_t> session) {
#if !defined(_WIN32)
    // A service that goes away under a write must give an error here, not
    // a SIGPIPE that ends the program.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
#endif
    if (session->only_with_screen_reader && !PLAT_ScreenReaderRunning()) {
        PLAT_SetState(*session, plat_speech_state_t::off);
        PLAT_FinishSession(*session);
        return;
    }

    plat_speech_backend_t backend;
    std::string error;
    if (!backend.Open(&error)) {
        // A session stopped while it waited (a hung service) goes quietly.
        bool stopped = false;
        {
            std::lock_guard<std::mutex> lock(session->mutex);
            stopped = session->stop;
        }
        if (!stopped) {
            PLAT_Warn(plat_speech_backend_t::OpenFailure(), error);
        }
        backend.Close();
        PLAT_SetState(*session, plat_speech_state_t::unavailable);
        PLAT_FinishSession(*session);
        return;
    }
    PLAT_SetState(*session, plat_speech_state_t::speaking);

    for (;;) {
        std::string text;
        {
            std::unique_lock<std::mutex> lock(session->mutex);
            session->wake.wait(lock, [&] { return session->stop || session->pending; });
            if (session->stop) {
                break;
            }
            text = std::move(*session->pending);
            session->pending.reset();
        }
        if (!backend.Say(text)) {
            PLAT_Warn(plat_speech_backend_t::LostConnection(), "");
            PLAT_SetState(*session, plat_speech_state_t::unavailable);
            break;
        }
    }
    backend.Close();
    PLAT_FinishSession(*session);
}

} // namespace

void PLAT_StartSpeech(bool only_with_screen_reader) {
    std::lock_guard<std::mutex> lock(PLAT_SessionMutex());
    std::shared_ptr<plat_speech_session_t> &current = PLAT_CurrentSession();
    if (current != nullptr) {
        return;
    }
    auto session = std::make_shared<plat_speech_session_t>();
    session->only_with_screen_reader = only_with_screen_reader;
    current = session;
    std::thread(PLAT_SpeechThread, session).detach();
}

void PLAT_Speak(const char *utterance) {
    std::shared_ptr<plat_speech_session_t> session = PLAT_GetSession();
    if (session == nullptr || utterance == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(session->mutex);
    if (session->state == plat_speech_state_t::starting ||
        session->state == plat_speech_state_t::speaking) {
        session->pending = utterance;
        session->wake.notify_one();
    }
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
    session->wake.notify_one();
    session->settled.wait_for(lock, kStopWait, [&] { return session->finished; });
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

#if defined(_WIN32)

bool PLAT_ScreenReaderRunning() {
    BOOL running = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0)) {
        return false;
    }
    return running != FALSE;
}

#else

namespace {

// How long the session bus may take to answer the one question.
constexpr int kBusReplyTimeoutMs = 2000;

// The session bus as libdbus would find it, without its fallback of
// launching a bus: no bus, no desktop to ask.
std::string PLAT_SessionBusAddress() {
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return address;
    }
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return "";
    }
    std::string path = std::string(runtime) + "/bus";
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return "";
    }
    char *escaped = dbus_address_escape_value(path.c_str());
    if (escaped == nullptr) {
        return "";
    }
    std::string result = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return result;
}

// The accessibility bus launcher's ScreenReaderEnabled property: it lives
// on the session bus, beside the accessibility bus's address.
bool PLAT_AskScreenReaderEnabled(DBusConnection *bus, DBusError *error) {
    DBusMessage *call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                     "org.freedesktop.DBus.Properties", "Get");
    if (call == nullptr) {
        return false;
    }
    // Asked, never started: no launcher running means no screen reader.
    dbus_message_set_auto_start(call, FALSE);
    const char *interface_name = "org.a11y.Status";
    const char *property = "ScreenReaderEnabled";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface_name, DBUS_TYPE_STRING, &property,
                             DBUS_TYPE_INVALID);
    DBusMessage *reply =
        dbus_connection_send_with_reply_and_block(bus, call, kBusReplyTimeoutMs, error);
    dbus_message_unref(call);
    if (reply == nullptr) {
        return false;
    }
    bool enabled = false;
    DBusMessageIter iter;
    if (dbus_message_iter_init(reply, &iter) &&
        dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
        DBusMessageIter variant;
        dbus_message_iter_recurse(&iter, &variant);
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t value = FALSE;
            dbus_message_iter_get_basic(&variant, &value);
            enabled = value != FALSE;
        }
    }
    dbus_message_unref(reply);
    return enabled;
}

} // namespace

bool PLAT_ScreenReaderRunning() {
    std::string address = PLAT_SessionBusAddress();
    if (address.empty()) {
        return false;
    }
    dbus_threads_init_default();
    DBusError error;
    dbus_error_init(&error);
    // A private connection: nothing shared with SDL's use of the bus, and
    // closed again at once.
    DBusConnection *bus = dbus_connection_open_private(address.c_str(), &error);
    if (bus == nullptr) {
        dbus_error_free(&error);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    bool enabled = false;
    if (dbus_bus_register(bus, &error)) {
        enabled = PLAT_AskScreenReaderEnabled(bus, &error);
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return enabled;
}

#endif
