// Speech sessions: a thread per session owns the connection to the speech
// service (speech-dispatcher on Linux, SAPI on Windows) and says the newest
// utterance it was handed; the caller only ever takes a lock to hand it over.
#include "platform/platform_speech.h"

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

#if defined(_WIN32)
#include <windows.h>

#include <sapi.h>
#else
#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <systemd/sd-bus.h>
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
constexpr uint64_t kBusReplyTimeoutUs = 2000 * 1000;

} // namespace

// The accessibility bus launcher's ScreenReaderEnabled property: it lives
// on the session bus, beside the accessibility bus's address. No session
// bus (sd-bus never launches one), no launcher, no answer: no screen reader.
bool PLAT_ScreenReaderRunning() {
    sd_bus *bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return false;
    }
    sd_bus_message *call = nullptr;
    sd_bus_message *reply = nullptr;
    // SD_BUS_ERROR_NULL, without its compound literal, which clang refuses in C++.
    sd_bus_error error{};
    int enabled = 0;
    // Asked, never started: no launcher running means no screen reader.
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
    sd_bus_flush_close_unref(bus);
    return answered && enabled != 0;
}

#endif
