// Speech sessions against a stand-in speech-dispatcher (answering as the
// real one does, or as a broken or hostile one would), the service's
// address rules, and the screen-reader flag followed on a private session
// bus.
#include "support/ssip_stand_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_speech.h"
#include "platform/platform_ssip.h"
#include "support/test_scope.h"

#if !defined(_WIN32)
#include <filesystem>

#include "support/a11y_bus.h"
#endif

namespace {

using qv_test::ssip_mode_t;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kStartTimeoutMs = 10000;
// Short, so that a broken service is given up on quickly here.
constexpr int kTestReplyTimeoutMs = 400;
constexpr int kTestRetryIntervalMs = 300;

// Waits (bounded) until the session is in state.
bool WaitForState(plat_speech_state_t state, milliseconds timeout = milliseconds(5000)) {
    auto deadline = steady_clock::now() + timeout;
    while (PLAT_SpeechState() != state) {
        if (steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// The lines of standard error that start with "Speech:".
std::vector<std::string> SpeechLines(const std::string &errors) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < errors.size()) {
        size_t end = errors.find('\n', start);
        std::string line = errors.substr(start, end == std::string::npos ? end : end - start);
        if (line.rfind("Speech:", 0) == 0) {
            lines.push_back(line);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

class SpeechSession : public testing::Test {
  protected:
    void SetUp() override { PLAT_SetSpeechTimeouts(kTestReplyTimeoutMs, kTestRetryIntervalMs); }
    void TearDown() override {
        PLAT_StopSpeech();
        PLAT_SetSpeechTimeouts(kSpeechReplyTimeoutMs, kSpeechRetryIntervalMs);
    }
};

TEST_F(SpeechSession, EachUtteranceCutsOffTheOneBefore) {
    qv_test::SsipStandIn service;
    ASSERT_TRUE(service.ok());
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
    PLAT_StartSpeech(false);
    ASSERT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::speaking);

    PLAT_Speak("Main Menu. Configure Display, button");
    ASSERT_TRUE(service.WaitForLast("Main Menu. Configure Display, button"));
    PLAT_Speak("Configure Sound, button");
    ASSERT_TRUE(service.WaitForLast("Configure Sound, button"));
    // Lines that start with a dot, or are one, survive the protocol's escape.
    PLAT_Speak("Press the new key...\n.\n..two");
    ASSERT_TRUE(service.WaitForLast("Press the new key...\n.\n..two"));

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
    ASSERT_FALSE(service.Commands().empty());
    EXPECT_EQ(service.Commands()[0].rfind("SET SELF CLIENT_NAME ", 0), 0u)
        << "the client names itself first";

    PLAT_StopSpeech();
    EXPECT_EQ(PLAT_SpeechState(), plat_speech_state_t::stopped);
    PLAT_Speak("after the stop"); // dropped, no session
}

// Words after the screen's wait for them; a stop cuts off without words; and
// the words handed over just before the session ends still reach the service.
TEST_F(SpeechSession, QueuedWordsStopsAndLastWords) {
    qv_test::SsipStandIn service;
    ASSERT_TRUE(service.ok());
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
    PLAT_StartSpeech(false);
    ASSERT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::speaking);

    PLAT_Speak("Find Internet server");
    PLAT_SpeakAfter("Looking up the master server");
    ASSERT_TRUE(service.WaitForLast("Looking up the master server"));
    PLAT_StopSpeaking();
    for (int i = 0; i < 500 && service.Commands().back() != "CANCEL SELF"; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    PLAT_Speak("Saving settings");
    PLAT_SpeakAfter("Goodbye");
    PLAT_StopSpeech();
    EXPECT_EQ(service.Spoken(),
              (std::vector<std::string>{"Find Internet server", "Looking up the master server",
                                        "Saving settings", "Goodbye"}));
    // Each SPEAK with whether a CANCEL SELF came just before it.
    std::vector<std::string> order;
    std::string before;
    for (const std::string &command : service.Commands()) {
        if (command == "SPEAK") {
            order.push_back(before == "CANCEL SELF" ? "cut, speak" : "speak");
        } else if (command == "CANCEL SELF" && before == "CANCEL SELF") {
            order.push_back("cut");
        }
        before = command;
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"cut, speak", "speak", "cut", "cut, speak", "speak"}))
        << "the queued words cut nothing off, the stop cuts without words";
    EXPECT_NE(service.Commands().back(), "CANCEL SELF") << "the last words are left to finish";
}

// A service slow to answer (a loaded machine): the words handed over just
// before the session ends still reach it before the stop returns, that is
// before the program leaves.
TEST_F(SpeechSession, LastWordsReachASlowService) {
    PLAT_SetSpeechTimeouts(kSpeechReplyTimeoutMs, kTestRetryIntervalMs);
    qv_test::SsipStandIn service;
    ASSERT_TRUE(service.ok());
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
    PLAT_StartSpeech(false);
    ASSERT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::speaking);
    PLAT_Speak("Settings saved. Starting Doom.");
    ASSERT_TRUE(service.WaitForLast("Settings saved. Starting Doom."));
    service.SetMode(ssip_mode_t::slow);
    PLAT_SpeakAfter("Failed to start the game.");
    PLAT_StopSpeech();
    EXPECT_EQ(service.Spoken(), (std::vector<std::string>{"Settings saved. Starting Doom.",
                                                          "Failed to start the game."}));
}

// No reply of a service may end, hang or slow the program: each broken
// service is one warning that says what it did, and the caller never waits.
TEST_F(SpeechSession, BrokenServicesNeverHoldOrEndTheProgram) {
    struct Case {
        ssip_mode_t mode;
        const char *name;
        plat_speech_state_t after_start; // once the connection settled
        const char *reason;              // in the one warning
    } cases[] = {
        {ssip_mode_t::mute, "no answer", plat_speech_state_t::unavailable,
         "no answer to \"SET SELF\""},
        {ssip_mode_t::nul_bytes, "NUL bytes", plat_speech_state_t::unavailable, "NUL bytes"},
        {ssip_mode_t::garbage, "garbage", plat_speech_state_t::unavailable, "not SSIP"},
        {ssip_mode_t::endless_line, "a line without end", plat_speech_state_t::unavailable,
         "line without end"},
        {ssip_mode_t::close_at_once, "a close at once", plat_speech_state_t::unavailable,
         "closed the connection"},
        {ssip_mode_t::never_accept, "a connect never answered", plat_speech_state_t::unavailable,
         "did not take the connection"},
        {ssip_mode_t::hang_on_speak, "a hang on SPEAK", plat_speech_state_t::speaking,
         "no answer to \"SPEAK\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qv_test::SsipStandIn service(c.mode);
        ASSERT_TRUE(service.ok());
        qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
        testing::internal::CaptureStderr();
        PLAT_StartSpeech(false);
        // A bound on a hang, not a benchmark: handing text over takes a lock.
        auto start = steady_clock::now();
        for (int i = 0; i < 200; ++i) {
            PLAT_Speak(("utterance " + std::to_string(i)).c_str());
        }
        EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
        EXPECT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), c.after_start);
        if (c.after_start == plat_speech_state_t::speaking) {
            PLAT_Speak("Configure Sound, button");
            EXPECT_TRUE(WaitForState(plat_speech_state_t::unavailable));
        }
        start = steady_clock::now();
        PLAT_StopSpeech();
        EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
        std::vector<std::string> warnings = SpeechLines(testing::internal::GetCapturedStderr());
        ASSERT_EQ(warnings.size(), 1u) << (warnings.empty() ? "" : warnings[0]);
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
    }
}

TEST_F(SpeechSession, SpeechComesBackWhenTheServiceDoes) {
    qv_test::SsipStandIn service;
    ASSERT_TRUE(service.ok());
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
    testing::internal::CaptureStderr();
    PLAT_StartSpeech(false);
    ASSERT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::speaking);
    PLAT_Speak("Main Menu");
    ASSERT_TRUE(service.WaitForLast("Main Menu"));

    // The service goes away: its connection is closed, new ones are refused.
    service.SetMode(ssip_mode_t::close_at_once, /*drop=*/true);
    std::this_thread::sleep_for(milliseconds(100));
    PLAT_Speak("Configure Sound, button");
    EXPECT_TRUE(WaitForState(plat_speech_state_t::unavailable));
    int connections = service.Connections();
    auto start = steady_clock::now();
    for (int i = 0; i < 15; ++i) {
        PLAT_Speak(("Configure Keyboard " + std::to_string(i)).c_str());
        std::this_thread::sleep_for(milliseconds(100));
    }
    double elapsed_ms =
        std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
    int tries = service.Connections() - connections;
    EXPECT_GE(tries, 1) << "a later utterance tries again";
    EXPECT_LE(tries, static_cast<int>(elapsed_ms / kTestRetryIntervalMs) + 1)
        << "at most one try per retry interval";

    service.SetMode(ssip_mode_t::answer);
    PLAT_Speak("Configure Mouse, button");
    auto said_last = [&] {
        std::vector<std::string> spoken = service.Spoken();
        const std::string last = spoken.empty() ? "" : spoken.back();
        return last.size() >= 23 &&
               last.compare(last.size() - 23, 23, "Configure Mouse, button") == 0;
    };
    for (int i = 0; i < 300 && !said_last(); ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_TRUE(said_last()) << "speech comes back with the service";
    PLAT_Speak("Configure Gamepad, button");
    EXPECT_TRUE(service.WaitForLast("Configure Gamepad, button"));

    int back = 0;
    for (const std::string &words : service.Spoken()) {
        back += words.rfind("Speech is back. ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(back, 1) << "the first words after the outage say that speech is back";
    PLAT_StopSpeech();
    std::vector<std::string> lines = SpeechLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 2u) << "one warning for the outage, one line when it ends";
    EXPECT_NE(lines[0].find("the connection to speech-dispatcher was lost"), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], "Speech: speech is back.");
}

TEST_F(SpeechSession, NoServiceGivesOneWarning) {
    // A port nothing listens on: the stand-in's, once it is gone.
    std::string missing;
    {
        qv_test::SsipStandIn gone;
        missing = gone.Address();
    }
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", missing.c_str());
    testing::internal::CaptureStderr();
    PLAT_StartSpeech(false);
    PLAT_Speak("one");
    PLAT_Speak("two");
    EXPECT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::unavailable);
    for (int i = 0; i < 5; ++i) {
        PLAT_Speak("three"); // tries again, quietly
        std::this_thread::sleep_for(milliseconds(kTestRetryIntervalMs / 2));
    }
    PLAT_StopSpeech();
    std::vector<std::string> lines = SpeechLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Speech: speech-dispatcher could not be reached"), std::string::npos)
        << lines[0];
}

// speech-dispatcher's address rules: SPEECHD_ADDRESS in either of its
// forms, else the runtime folder's socket, which alone is started on demand.
TEST(SpeechAddress, ReadAsTheServiceDocumentsIt) {
    struct Case {
        const char *given;
        const char *runtime_dir;
        bool ok;
        const char *described; // or a part of the error
        bool autospawn;
    } cases[] = {
        {nullptr, "/run/user/1000", true,
         "unix_socket:/run/user/1000/speech-dispatcher/speechd.sock", true},
        {"", "/run/user/1000", true, "unix_socket:/run/user/1000/speech-dispatcher/speechd.sock",
         true},
        {"unix_socket", "/run/user/7", true,
         "unix_socket:/run/user/7/speech-dispatcher/speechd.sock", false},
        {"unix_socket:/tmp/my.sock", nullptr, true, "unix_socket:/tmp/my.sock", false},
        {"inet_socket", nullptr, true, "inet_socket:127.0.0.1:6560", false},
        {"inet_socket:192.0.2.4", nullptr, true, "inet_socket:192.0.2.4:6560", false},
        {"inet_socket:192.0.2.4:6563", nullptr, true, "inet_socket:192.0.2.4:6563", false},
        {"inet_socket:192.0.2.4:99999", nullptr, false, "no port 1-65535", false},
        {"inet_socket:192.0.2.4:", nullptr, false, "no port 1-65535", false},
        {"inet_socket::6560", nullptr, false, "names no host", false},
        {"tcp:localhost", nullptr, false, "neither unix_socket", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given != nullptr ? c.given : "(unset)");
        qv_test::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime_dir);
        plat_ssip_address_t address;
        std::string error;
        ASSERT_EQ(PLAT_SsipParseAddress(c.given, &address, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(PLAT_SsipDescribeAddress(address), c.described);
            EXPECT_EQ(address.autospawn, c.autospawn);
        } else {
            EXPECT_NE(error.find(c.described), std::string::npos) << error;
        }
    }
}

#if defined(_WIN32)

// SAPI's voice, where the system has one (Wine's may have no engine): the
// session settles either way, handing text over never waits, and a voice
// that cannot speak is one warning that says what happened.
TEST_F(SpeechSession, SapiVoiceStartsOrWarnsOnce) {
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", nullptr);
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
    // Several retry intervals: a voice that cannot speak is tried again
    // quietly, and is never said to be back.
    for (int i = 0; i < 8; ++i) {
        PLAT_Speak("Configure Sound, button");
        std::this_thread::sleep_for(milliseconds(kTestRetryIntervalMs / 2));
    }
    PLAT_StopSpeech();
    std::vector<std::string> lines = SpeechLines(testing::internal::GetCapturedStderr());
    EXPECT_LE(lines.size(), 1u) << (lines.size() > 1 ? lines[1] : "");
    for (const std::string &line : lines) {
        EXPECT_EQ(line.find("stopped working"), std::string::npos)
            << "a voice that never spoke did not stop: " << line;
    }
    EXPECT_EQ(PLAT_SpeechState(), plat_speech_state_t::stopped);
}

#else

// Unset SPEECHD_ADDRESS: the socket in the runtime folder. SPEECHD_CMD
// names no program, so nothing is started on demand here.
TEST_F(SpeechSession, DefaultAddressIsTheRuntimeFolders) {
    qv_test::SocketDir runtime;
    std::filesystem::create_directory(runtime.path() + "/speech-dispatcher");
    qv_test::ScopedEnv no_address("SPEECHD_ADDRESS", nullptr);
    qv_test::ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().c_str());
    qv_test::ScopedEnv command("SPEECHD_CMD", (runtime.path() + "/none").c_str());
    testing::internal::CaptureStderr();
    PLAT_StartSpeech(false);
    EXPECT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::unavailable);
    PLAT_StopSpeech();
    std::vector<std::string> lines = SpeechLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("speech-dispatcher is not installed"), std::string::npos) << lines[0];

    qv_test::SsipStandIn service(ssip_mode_t::answer, /*unix_socket=*/true);
    ASSERT_TRUE(service.ok());
    std::filesystem::rename(service.Path(), runtime.path() + "/speech-dispatcher/speechd.sock");
    PLAT_StartSpeech(false);
    ASSERT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::speaking);
    PLAT_Speak("Main Menu");
    EXPECT_TRUE(service.WaitForLast("Main Menu"));
}

// ------------------------------------------------------------ screen reader

TEST_F(SpeechSession, FollowsTheScreenReaderWhileRunning) {
    qv_test::PrivateSessionBus bus;
    if (!bus.ok()) {
        GTEST_SKIP() << "dbus-daemon could not be started: " << bus.error();
    }
    qv_test::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    EXPECT_FALSE(PLAT_ScreenReaderRunning()) << "no accessibility bus launcher on the bus";
    qv_test::SsipStandIn service;
    qv_test::ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());

    // The launcher starts after the program, with a screen reader on.
    PLAT_StartSpeech(true);
    EXPECT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::off);
    PLAT_Speak("unheard");
    ASSERT_TRUE(bus.StartService(true));
    EXPECT_TRUE(PLAT_ScreenReaderRunning());
    ASSERT_TRUE(WaitForState(plat_speech_state_t::speaking));
    PLAT_Speak("heard");
    EXPECT_TRUE(service.WaitForLast("heard"));

    // Turned off: speech stops and the connection is closed.
    bus.SetEnabled(false);
    ASSERT_TRUE(WaitForState(plat_speech_state_t::off));
    PLAT_Speak("unheard again");
    auto said_goodbye = [&] {
        std::vector<std::string> commands = service.Commands();
        return !commands.empty() && commands.back() == "QUIT";
    };
    for (int i = 0; i < 100 && !said_goodbye(); ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(said_goodbye());

    // And on again.
    bus.SetEnabled(true);
    ASSERT_TRUE(WaitForState(plat_speech_state_t::speaking));
    PLAT_Speak("heard again");
    EXPECT_TRUE(service.WaitForLast("heard again"));
    std::vector<std::string> spoken = service.Spoken();
    EXPECT_EQ(spoken, (std::vector<std::string>{"heard", "heard again"}));
}

TEST_F(SpeechSession, NoSessionBusMeansNoScreenReader) {
    qv_test::SocketDir dir;
    const std::string missing = "unix:path=" + dir.path() + "/none";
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
        PLAT_StartSpeech(true);
        EXPECT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::off);
        PLAT_StopSpeech();
    }
}

#endif

} // namespace
