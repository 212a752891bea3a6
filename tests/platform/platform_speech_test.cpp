// Speech sessions against a stand-in speech-dispatcher on a private socket,
// and the screen-reader question against a private session bus.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_speech.h"
#include "support/test_scope.h"

#if !defined(_WIN32)
#include <signal.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "platform/platform_process.h"
#include "support/ssip_stand_in.h"
#endif

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kStartTimeoutMs = 10000;

#if defined(_WIN32)

// SAPI's voice, where the system has one (Wine's may have no engine): the
// session settles either way, handing text over never waits, and a missing
// voice is one warning.
TEST(SpeechSession, SapiVoiceStartsOrWarnsOnce) {
    testing::internal::CaptureStderr();
    PLAT_StartSpeech(false);
    plat_speech_state_t state = PLAT_WaitForSpeechStart(kStartTimeoutMs);
    EXPECT_TRUE(state == plat_speech_state_t::speaking ||
                state == plat_speech_state_t::unavailable);
    auto start = steady_clock::now();
    for (int i = 0; i < 50; ++i) {
        PLAT_Speak("Main Menu. Configure Display, button");
    }
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    PLAT_StopSpeech();
    std::string errors = testing::internal::GetCapturedStderr();
    // Looks for a second "Speech:" behind the first. No warning at all is fine too, as when the
    // voice did start.
    size_t first = errors.find("Speech:");
    if (first != std::string::npos) {
        EXPECT_EQ(errors.find("Speech:", first + 1), std::string::npos) << errors;
    }
    EXPECT_EQ(PLAT_SpeechState(), plat_speech_state_t::stopped);
}

#else

class SpeechSession : public testing::Test {
  protected:
    // Ends the session even when a failed assertion left the test early, so that it does not run
    // on into the next one. Tests that stopped it themselves make this a second stop.
    void TearDown() override { PLAT_StopSpeech(); }
};

TEST_F(SpeechSession, EachUtteranceCutsOffTheOneBefore) {
    qv_test::SsipStandIn service;
    ASSERT_TRUE(service.ok());
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
    PLAT_StartSpeech(false);
    ASSERT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::speaking);

    PLAT_Speak("Main Menu. Configure Display, button");
    // Each text must arrive before the next is handed over; otherwise a later one could cut in
    // first and the exact count of three below would not hold.
    ASSERT_TRUE(service.WaitForLast("Main Menu. Configure Display, button"));
    PLAT_Speak("Configure Sound, button");
    ASSERT_TRUE(service.WaitForLast("Configure Sound, button"));
    // A line of its own that starts with a dot survives the protocol's escape.
    PLAT_Speak("Press the new key...\n.");
    ASSERT_TRUE(service.WaitForLast("Press the new key...\n."));

    // The flag is cleared after each SPEAK, so one CANCEL SELF cannot serve for two messages. The
    // first message needs one as well.
    int speaks = 0;
    bool cancelled = false;
    for (const std::string &command : service.Commands()) {
        if (command == "CANCEL SELF") {
            cancelled = true;
        } else if (command == "SPEAK") {
            ++speaks;
            EXPECT_TRUE(cancelled) << "our own speech is cut off before message " << speaks;
            cancelled = false;
        }
    }
    EXPECT_EQ(speaks, 3);
    EXPECT_EQ(service.Connections(), 1) << "connected once";

    PLAT_StopSpeech();
    EXPECT_EQ(PLAT_SpeechState(), plat_speech_state_t::stopped);
    PLAT_Speak("after the stop"); // dropped, no session
}

TEST_F(SpeechSession, HungServiceNeverHoldsTheCaller) {
    qv_test::SsipStandIn service(/*mute=*/true);
    ASSERT_TRUE(service.ok());
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
    PLAT_StartSpeech(false);
    // Waits until the session has connected, so that what follows meets a service that took the
    // connection and then says nothing.
    ASSERT_TRUE(service.WaitForConnections(1));

    // A bound on a hang, not a benchmark: handing text over takes a lock.
    auto start = steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        PLAT_Speak(("utterance " + std::to_string(i)).c_str());
    }
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
    // Without a reply the session cannot get past its start, however much text was handed over.
    EXPECT_EQ(PLAT_SpeechState(), plat_speech_state_t::starting);

    start = steady_clock::now();
    PLAT_StopSpeech();
    EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5)) << "the stop leaves it behind";
    // With the service the thread left behind gives up, quietly.
}

TEST_F(SpeechSession, NoServiceGivesOneWarning) {
    qv_test::SocketDir dir;
    qv_test::ScopedEnv address("SPEECHD_ADDRESS",
                               ("unix_socket:" + dir.path() + "/no-such.sock").c_str());
    testing::internal::CaptureStderr();
    PLAT_StartSpeech(false);
    // Two texts are handed over while the start may still be under way and one after it has
    // failed; none of them may add a warning of its own.
    PLAT_Speak("one");
    PLAT_Speak("two");
    EXPECT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::unavailable);
    PLAT_Speak("three");
    PLAT_StopSpeech();
    std::string errors = testing::internal::GetCapturedStderr();
    size_t first = errors.find("Speech: speech-dispatcher could not be reached");
    EXPECT_NE(first, std::string::npos) << errors;
    EXPECT_EQ(errors.find("Speech:", first + 1), std::string::npos) << "only one: " << errors;
}

// ------------------------------------------------------------ screen reader

// A session bus of the test's own (dbus-daemon on a private socket), and a
// stand-in accessibility bus launcher on it whose ScreenReaderEnabled is
// what the test says.
class PrivateSessionBus {
  public:
    // The daemon goes into the background, so its pid comes from the pid file and not from the
    // process started here. If no program is found, the preset result keeps its failing code and
    // message. Without a pid file pid_ stays 0 and ok_ is false, which the test turns into a skip.
    PrivateSessionBus() {
        socket_ = dir_.path() + "/bus";
        std::string config = dir_.path() + "/bus.conf";
        pid_file_ = dir_.path() + "/bus.pid";
        // The system's session bus rules, on our own socket, with a pid file
        // to stop it by.
        std::ofstream(config) << "<busconfig><include>/usr/share/dbus-1/session.conf</include>"
                              << "<pidfile>" << pid_file_ << "</pidfile></busconfig>";
        plat_process_result_t result = {-1, "dbus-daemon is not installed", 0, ""};
        for (const char *program : {"/usr/bin/dbus-daemon", "/bin/dbus-daemon"}) {
            if (access(program, X_OK) == 0) {
                result = PLAT_RunProcess(program, {"--config-file=" + config,
                                                   "--address=unix:path=" + socket_, "--fork"});
                break;
            }
        }
        std::ifstream pid_in(pid_file_);
        pid_in >> pid_;
        ok_ = result.exit_code == 0 && pid_ > 0;
        error_ = result.error;
    }
    // The launcher leaves the bus first, while the daemon still runs.
    ~PrivateSessionBus() {
        StopService();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
        }
    }
    bool ok() const { return ok_; }
    const std::string &error() const { return error_; }
    std::string Address() const { return "unix:path=" + socket_; }

    // Owns org.a11y.Bus and answers the property with enabled.
    bool StartService(bool enabled) {
        enabled_ = enabled;
        int r = sd_bus_new(&service_);
        if (r >= 0) {
            r = sd_bus_set_address(service_, Address().c_str());
        }
        if (r >= 0) {
            r = sd_bus_set_bus_client(service_, 1);
        }
        if (r >= 0) {
            r = sd_bus_start(service_);
        }
        if (r >= 0) {
            r = sd_bus_request_name(service_, "org.a11y.Bus", 0);
        }
        if (r >= 0) {
            r = sd_bus_add_object(service_, nullptr, "/org/a11y/bus", Answer, this);
        }
        if (r < 0) {
            ADD_FAILURE() << "the stand-in launcher: " << std::strerror(-r);
            return false;
        }
        stop_ = false;
        thread_ = std::thread([this] { Serve(); });
        return true;
    }
    // The thread must have ended before the connection it works on is released. The release
    // returns null and accepts null, so calling this twice, or without a service, does no harm.
    void StopService() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        service_ = sd_bus_flush_close_unref(service_);
    }

  private:
    // A static function because sd-bus takes a plain callback; data is the object registered with
    // it. The reply is a variant holding a boolean, which sd-bus takes as an int.
    static int Answer(sd_bus_message *message, void *data, sd_bus_error *) {
        auto *bus = static_cast<PrivateSessionBus *>(data);
        const char *interface_name = nullptr;
        const char *property = nullptr;
        if (!sd_bus_message_is_method_call(message, "org.freedesktop.DBus.Properties", "Get") ||
            sd_bus_message_read(message, "ss", &interface_name, &property) < 0 ||
            std::string(interface_name) != "org.a11y.Status" ||
            std::string(property) != "ScreenReaderEnabled") {
            return 0; // not ours: the bus answers that it is unknown
        }
        return sd_bus_reply_method_return(message, "v", "b", bus->enabled_ ? 1 : 0);
    }
    void Serve() {
        // Handles messages until none is left, then sleeps for at most 20 * 1000 microseconds. So
        // a stop is noticed within about 20 ms without any wake-up.
        while (!stop_) {
            if (sd_bus_process(service_, nullptr) > 0) {
                continue;
            }
            sd_bus_wait(service_, 20 * 1000);
        }
    }

    qv_test::SocketDir dir_;
    std::string socket_;
    std::string pid_file_;
    int pid_ = 0;
    bool ok_ = false;
    std::string error_;
    sd_bus *service_ = nullptr;
    // Needs no lock: it is written only while no service thread runs.
    bool enabled_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(SpeechSession, ScreenReaderQuestion) {
    PrivateSessionBus bus;
    if (!bus.ok()) {
        GTEST_SKIP() << "dbus-daemon could not be started: " << bus.error();
    }
    qv_test::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    EXPECT_FALSE(PLAT_ScreenReaderRunning()) << "no accessibility bus launcher on the bus";

    qv_test::SsipStandIn service;
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
    // With the launcher present and saying no, a session started with true must end up off and
    // make no connection. The sessions started with false in the other tests do not ask.
    ASSERT_TRUE(bus.StartService(false));
    EXPECT_FALSE(PLAT_ScreenReaderRunning());
    PLAT_StartSpeech(true);
    EXPECT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::off);
    PLAT_Speak("unheard");
    PLAT_StopSpeech();
    EXPECT_EQ(service.Connections(), 0) << "no screen reader: the service is never asked";

    // The same bus and speech service are used again with only the answer changed, so the
    // different outcome comes from the property alone.
    bus.StopService();
    ASSERT_TRUE(bus.StartService(true));
    EXPECT_TRUE(PLAT_ScreenReaderRunning());
    PLAT_StartSpeech(true);
    EXPECT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::speaking);
    PLAT_Speak("heard");
    EXPECT_TRUE(service.WaitForLast("heard"));
}

TEST_F(SpeechSession, NoSessionBusMeansNoScreenReader) {
    qv_test::SocketDir dir;
    const std::string missing = "unix:path=" + dir.path() + "/none";
    // The rows are an address with no socket behind it, a runtime folder without a bus in it, and
    // neither variable given. Each must give a plain no.
    struct Case {
        const char *address;
        const char *runtime_dir;
    } cases[] = {
        {missing.c_str(), nullptr},
        {nullptr, dir.path().c_str()}, // no bus socket in the runtime folder
        {nullptr, nullptr},
    };
    for (const Case &c : cases) {
        qv_test::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", c.address);
        qv_test::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime_dir);
        EXPECT_FALSE(PLAT_ScreenReaderRunning())
            << (c.address ? c.address : "(no address)") << " "
            << (c.runtime_dir ? c.runtime_dir : "(no runtime folder)");
    }
}

#endif

} // namespace
