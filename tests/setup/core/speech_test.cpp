// The setup spoken aloud: its windows walked headless with speech on
// (-speech), the words recorded by a stand-in speech-dispatcher on
// 127.0.0.1; and when speech is on at all, from the command line, the
// environment and the desktop's screen reader.
#include "support/ssip_stand_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "config/m_controls.h"
#include "gamedata/game_mode.h"
#include "harness/tui_harness.h"
#include "platform/platform_speech.h"
#include "setup/controls/joystick_test_support.h"
#include "setup/controls/mouse.h"
#include "setup/core/display.h"
#include "setup/core/mainmenu.h"
#include "setup/core/mode.h"
#include "setup/core/sound.h"
#include "setup/core/speech.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"

#if !defined(_WIN32)
#include "support/a11y_bus.h"
#endif

namespace {

using setup_test::ScopedArgs;
using setup_test::ScopedEnv;
using setup_test::ScopedRestore;
using setup_ui_test::Press;
using setup_ui_test::SelectedButtonLabel;
using setup_ui_test::TopWindowTitle;

constexpr int kStartTimeoutMs = 10000;

// GoogleTest builds the members before SetUp and destroys them after TearDown, so the address and
// arguments hold for the whole life of the speech session.
class SpokenSetup : public TuiHarnessTest {
  protected:
    // A failed ASSERT here skips the test body, but GoogleTest still runs TearDown, so
    // StopSetupSpeech is also reached when speech did not get as far as speaking.
    void SetUp() override {
        TuiHarnessTest::SetUp();
        ASSERT_TRUE(service_.ok());
        StartSetupSpeech();
        // Starting goes on in the background, so the test waits until the service has answered
        // before a window opens and its first words are due.
        ASSERT_EQ(PLAT_WaitForSpeechStart(kStartTimeoutMs), plat_speech_state_t::speaking);
        current_mission = MISSION_DOOM;
    }
    void TearDown() override {
        StopSetupSpeech();
        TuiHarnessTest::TearDown();
    }
    // Presses a key and checks what the service was asked to say last.
    testing::AssertionResult PressAndHear(SDL_Scancode key, const std::string &words) {
        Press(key);
        return Heard(words);
    }
    // Lets the interface settle first, then waits for the service's last message to be these
    // words. It is called on its own after a window is opened from code, and through PressAndHear
    // after a key. The full list is fetched just for the failure text, where an empty list must be
    // caught before back().
    testing::AssertionResult Heard(const std::string &words) {
        setup_ui_test::Settle();
        if (service_.WaitForLast(words)) {
            return testing::AssertionSuccess();
        }
        std::vector<std::string> spoken = service_.Spoken();
        return testing::AssertionFailure()
               << "expected to hear \"" << words << "\", last heard \""
               << (spoken.empty() ? std::string("(nothing)") : spoken.back()) << "\"";
    }

    // Must stay the first member: address_ reads its Address() while being built. Destruction runs
    // the other way round, so the variable is put back before the service goes.
    qv_test::SsipStandIn service_;
    ScopedEnv address_{"SPEECHD_ADDRESS", service_.Address().c_str()};
    ScopedArgs args_{{"quillvane-setup", "-speech"}};
    // The tests and the keys they press write to these globals, which would otherwise carry over
    // into later tests of the same process.
    ScopedRestore<int> mission_{current_mission};
    ScopedRestore<int> fullscreen_{fullscreen};
    ScopedRestore<int> key_up_{key_up};
    ScopedRestore<int> key_down_{key_down};
    ScopedRestore<int> music_{snd_musicdevice};
    ScopedRestore<int> mouse_fire_{mouseb_fire};
};

TEST_F(SpokenSetup, MainMenuCheckBoxKeyCaptureAndQuitBox) {
    // Known starting values, because they are read aloud: 1 makes the box "checked" and the size
    // group "unavailable", and TUI_KEY_UP is spoken as "UP".
    fullscreen = 1;
    key_up = TUI_KEY_UP;
    OpenMainMenu();
    EXPECT_TRUE(Heard(GetSetupTitle() + ". Main Menu. Configure Display, button, 1 of 11"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_DOWN, "Configure Sound, button, 2 of 11"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_UP, "Configure Display, button, 1 of 11"));

    // The display window and its check box.
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_RETURN,
                             "Display Configuration. Full screen, check box, checked. Window "
                             "size, 9 choices, unavailable while Full screen is checked"))
        << "a group the check box hides is told with it";
    // A toggle says the new state and what it did to the group, without repeating the box's name.
    // The variable behind it follows at once, from 1 to 0.
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_SPACE, "not checked. Window size, 9 choices, shown"));
    EXPECT_EQ(fullscreen, 0);
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_DOWN,
                             "Window size. 320x240, radio button, not selected, 1 of 9"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_ESCAPE, "Main Menu. Configure Display, button, 1 of 11"))
        << "the window returned to is named again";

    // A key binding captured.
    Press(SDL_SCANCODE_DOWN);
    // Focus came back to button 1 of 11, so two steps down reach the third. The ASSERT stops the
    // test here if the menu's order changes, since what follows needs the keyboard window.
    Press(SDL_SCANCODE_DOWN);
    ASSERT_STREQ(SelectedButtonLabel(), "Configure Keyboard");
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_RETURN,
                             "Keyboard configuration. Movement. Move Forward, key, UP, 1 of 10. "
                             "Another column with Right"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_RETURN,
                             "Press the new key... Escape cancels. F11 and F12 stay speech keys."));
    // F11 repeats the prompt without its hints and is not taken as the new key: the prompt is
    // still open, as the W pressed next is the key that gets bound.
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_F11, "Press the new key..."))
        << "with speech on, F11 keeps its meaning in the prompt";
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_W, "Move Forward, key, W, 1 of 10"));
    EXPECT_EQ(key_up, 'w');
    // The same key for Move Backward takes it from Move Forward: said.
    Press(SDL_SCANCODE_DOWN);
    // One step down goes from 1 of 10 to 3 of 10, so the spoken places do not simply count down
    // the column.
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(PressAndHear(
        SDL_SCANCODE_W, "Move Backward, key, W, 3 of 10. W taken from Move Forward, now none."));
    // 0 is the value for no key, spoken as "none". Binding W a second time clears the first
    // holder, so one key does not serve both movements.
    EXPECT_EQ(key_up, 0);
    Press(SDL_SCANCODE_UP);
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_F12, "ESC, Close. T, Test. ENTER, Select. F1, Help."))
        << "the action line on request";
    EXPECT_TRUE(
        PressAndHear(SDL_SCANCODE_ESCAPE, "Main Menu. Configure Keyboard, button, 3 of 11"));

    // The quit confirmation says its text before its first button.
    EXPECT_TRUE(
        PressAndHear(SDL_SCANCODE_ESCAPE, "Exiting setup. Save settings? Yes, button, 1 of 2"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_DOWN, "No, button, 2 of 2"));
    // Escape closes the box and keeps the setup running. "Main Menu" is not said again here,
    // unlike after leaving a full window.
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_ESCAPE, "Configure Keyboard, button, 3 of 11"));
}

TEST_F(SpokenSetup, DropDownListAndItsChoice) {
    // The sound window's OPL chip type, shown under the OPL music choice.
    snd_musicdevice = MUSIC_DEVICE_OPL;
    snd_dmxoption = std::string("");
    OpenSoundWindow(nullptr, nullptr);
    ASSERT_EQ(TopWindowTitle(), "Sound configuration");
    setup_ui_test::Settle();
    tui_widget_t *chip = nullptr;
    // Looks for the list by its spoken description, not by a fixed number of steps, so widgets may
    // be added above it. The focus is tested before each press, so the loop stops on the list
    // itself, and 20 rounds bound the search if it is not there.
    for (int i = 0; i < 20 && chip == nullptr; ++i) {
        tui_widget_t *leaf = TUI_GetFocusedLeaf(TUI_GetTopWindow());
        if (TUI_DescribeWidget(leaf).rfind("Chip type, list", 0) == 0) {
            chip = leaf;
        } else {
            Press(SDL_SCANCODE_DOWN);
        }
    }
    ASSERT_NE(chip, nullptr) << "the chip type list is reached with the arrows";
    EXPECT_TRUE(Heard("Chip type, list, OPL2"));
    // Return opens the list, Down moves inside it and Return takes the entry. While open, an entry
    // is told with its place; once closed, the list is told by name with its new value.
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_RETURN, "Chip type, list, open, 2 items. OPL2, 1 of 2"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_DOWN, "OPL3, 2 of 2"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_RETURN, "Chip type, list, OPL3"));
}

// The mouse-button and controller prompts take no key: they say how to
// leave them, F11 and F12 keep their speech meaning and Escape binds nothing.
TEST_F(SpokenSetup, MouseAndControllerPromptsSayHowToCancel) {
    // Buttons are stored from 0, and 0 is spoken as "LEFT". The same value is expected after
    // Escape, which shows that the prompt stored nothing.
    mouseb_fire = 0;
    OpenMouseWindow(nullptr, nullptr);
    setup_ui_test::Settle();
    // Gives up after ten steps without failing by itself; the Heard check after it reports a
    // widget that was not reached.
    for (int i = 0; i < 10 && TUI_DescribeWidget(TUI_GetFocusedLeaf(TUI_GetTopWindow()))
                                      .rfind("Fire/Attack, mouse button", 0) != 0;
         ++i) {
        Press(SDL_SCANCODE_DOWN);
    }
    EXPECT_TRUE(Heard("Buttons. Fire/Attack, mouse button, LEFT, 1 of 2"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_RETURN, "Press the new mouse button... Escape cancels."));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_F11, "Press the new mouse button..."));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_F12, "ESC, Close."));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_ESCAPE, "Fire/Attack, mouse button, LEFT, 1 of 2"));
    EXPECT_EQ(mouseb_fire, 0);
    // Clears the screen for the controller half, which goes on in the same speech session.
    TH_CloseAllWindows();

    joystick_test::ScopedPadSettings pad_settings;
    joystick_test::VirtualDevices devices;
    const SDL_JoystickID pad =
        devices.Attach({"Test Pad", 6, 15, 0, joystick_test::kMicrosoft, joystick_test::kXbox360Pad,
                        joystick_test::kTwinStickMapping});
    // The setting holds a position in the device list, while Attach returns SDL's instance ID, so
    // the ID has to be converted.
    joystick_index = joystick_test::VirtualDevices::Index(pad);
    use_gamepad = 1;
    // Stored from 0 but spoken from 1, so this is "BUTTON #1".
    joyb_fire = 0;
    // A window made by hand with one button widget is enough to reach the prompt. The label in the
    // first column gives the widget its spoken name, and nullptr ends the argument list. With a
    // single widget to choose, no "1 of" place is spoken.
    tui_window_t *window = TUI_CreateWindow("Buttons");
    TUI_SetTableColumns(window, 2);
    TUI_AppendWidgets(window, TUI_CreateLabel("Fire/Attack"), CreatePadButtonWidget(&joyb_fire),
                      nullptr);
    EXPECT_TRUE(Heard("Buttons. Fire/Attack, controller button, BUTTON #1"));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_RETURN,
                             "Press the new button on the controller... Escape cancels."));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_F11, "Press the new button on the controller..."));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_F12, "ESC, Close."));
    EXPECT_TRUE(PressAndHear(SDL_SCANCODE_ESCAPE, "Fire/Attack, controller button, BUTTON #1"));
    EXPECT_EQ(joyb_fire, 0);
    TH_CloseAllWindows();
}

// A service that takes the connection and never answers: keys are handled
// and drawn as if there were no speech at all.
TEST(SpokenSetupHungService, KeysAreNotDelayed) {
    // The fixture cannot be used here, as its SetUp insists on the speaking state, which a mute
    // service does not bring about.
    ASSERT_TRUE(TH_Start());
    qv_test::SsipStandIn service(qv_test::ssip_mode_t::mute);
    ASSERT_TRUE(service.ok());
    ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
    ScopedArgs args({"quillvane-setup", "-speech"});
    ScopedRestore<int> mission(current_mission);
    current_mission = MISSION_DOOM;
    StartSetupSpeech();
    // Waits for the connection, not for speech, so the keys are pressed while the handshake is
    // really hanging.
    ASSERT_TRUE(service.WaitForConnections(1));
    OpenMainMenu();
    setup_ui_test::Settle();
    for (const char *expected : {"Configure Sound", "Configure Keyboard", "Configure Mouse"}) {
        // A bound on a hang, not a benchmark.
        auto start = std::chrono::steady_clock::now();
        Press(SDL_SCANCODE_DOWN);
        // The time covers the key press alone; looking up the text and its colours comes
        // afterwards and does not count.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_STREQ(SelectedButtonLabel(), expected);
        // Checks the colours along the whole label, 15 cells for "Configure Sound", so the new
        // selection must be on the screen and not just in the widget's state.
        auto [x, y] = setup_ui_test::FindText(expected);
        EXPECT_TRUE(
            TH_ColorsAt(x, y, static_cast<int>(std::string(expected).size()), -1, TUI_COLOR_GREY))
            << "redrawn with the selection on it";
    }
    // Still waiting for the service's answer, so all three keys were handled during the hang and
    // not after speech had given up.
    EXPECT_EQ(PLAT_SpeechState(), plat_speech_state_t::starting);
    StopSetupSpeech();
    TH_Stop();
}

// When speech is on: -speech wins, QUILLVANE_SPEECH=1 turns it on and 0
// keeps it off even while a screen reader runs; unset, it follows the
// screen reader. Judged by what the service is asked to say.
TEST(SpeechChoice, CommandLineEnvironmentAndScreenReader) {
#if !defined(_WIN32)
    // A session bus of the test's own keeps a screen reader on the real desktop from deciding the
    // outcome.
    qv_test::PrivateSessionBus bus;
    if (!bus.ok()) {
        GTEST_SKIP() << "dbus-daemon could not be started: " << bus.error();
    }
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
#endif
    // A null variable means unset. The option is paired just with "0", the value that speaks
    // against it: if it wins there, with and without a screen reader, it outranks both.
    struct Case {
        bool speech_option;
        const char *variable;
        bool screen_reader;
        bool spoken;
    } cases[] = {
        {false, nullptr, false, false}, {false, nullptr, true, true}, {false, "1", false, true},
        {false, "1", true, true},       {false, "0", false, false},   {false, "0", true, false},
        {true, "0", false, true},       {true, "0", true, true},
    };
    ScopedRestore<int> mission(current_mission);
    current_mission = MISSION_DOOM;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.speech_option ? "-speech, " : "") +
                     "QUILLVANE_SPEECH=" + (c.variable ? c.variable : "(unset)") +
                     (c.screen_reader ? ", screen reader on" : ", no screen reader"));
#if defined(_WIN32)
        // The system's own flag, which a test must not change.
        if (c.screen_reader != PLAT_ScreenReaderRunning()) {
            continue;
        }
#else
        ASSERT_TRUE(bus.StartService(c.screen_reader));
#endif
        // A new service for each row starts with no words and no connections, so the silent rows
        // can be checked against empty counts.
        qv_test::SsipStandIn service;
        ASSERT_TRUE(service.ok());
        ScopedEnv address("SPEECHD_ADDRESS", service.Address().c_str());
        ScopedEnv variable("QUILLVANE_SPEECH", c.variable);
        ScopedArgs args(c.speech_option ? std::vector<std::string>{"quillvane-setup", "-speech"}
                                        : std::vector<std::string>{"quillvane-setup"});
        ASSERT_TRUE(TH_Start());
        StartSetupSpeech();
        plat_speech_state_t state = PLAT_WaitForSpeechStart(kStartTimeoutMs);
        // Silent rows go through the same window and key as spoken ones, so there is something
        // that would be said if speech were on by mistake.
        OpenMainMenu();
        setup_ui_test::Settle();
        Press(SDL_SCANCODE_DOWN);
        setup_ui_test::Settle();
        if (c.spoken) {
            EXPECT_EQ(state, plat_speech_state_t::speaking);
            EXPECT_TRUE(service.WaitForLast("Configure Sound, button, 2 of 11"));
        } else {
            // Silence cannot be waited for, so stray words get 200 ms to arrive. No connection at
            // all is the stronger check: speech that is off must not even contact the service.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(service.Spoken(), std::vector<std::string>{});
            EXPECT_EQ(service.Connections(), 0);
        }
        StopSetupSpeech();
        TH_Stop();
#if !defined(_WIN32)
        bus.StopService();
#endif
    }
}

} // namespace
