// The sound window, driven headless with real SDL events: the rows each game
// shows, the options that follow the device choice, the OPL chip type and
// snd_dmxoption, the native-MIDI device list, the two file selectors and the
// "Music Packs" action.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "config/m_config.h"
#include "gamedata/game_mode.h"
#include "harness/fake_chooser.h"
#include "harness/tui_harness.h"
#include "platform/platform_midi.h"
#include "setup/core/mode.h"
#include "setup/core/sound.h"
#include "setup/core/startup.h"
#include "setup/setup_test_support.h"
#include "setup/ui_test_support.h"
#include "support/test_opener.h"
#include "support/test_platform.h"

namespace {

using setup_test::ReadFile;
using setup_test::RunInChild;
using setup_test::ScopedArgs;
using setup_test::ScopedEnv;
using setup_test::ScopedRestore;
using setup_test::TempDir;
using setup_ui_test::ClickText;
using setup_ui_test::FindText;
using setup_ui_test::Press;
using setup_ui_test::Settle;
using setup_ui_test::TopWindowLines;
using setup_ui_test::TopWindowTitle;

using device_list_t = std::vector<std::optional<std::string>>;

// FindText gives a column and a row; a negative column means the text was not found.
bool Shown(const std::string &text) {
    return FindText(text).first >= 0;
}

// The lines of the top window from the one starting with `first` up to (not
// including) the one starting with `end`.
std::vector<std::string> LinesBetween(const std::string &first, const std::string &end) {
    // Works on a copy of the lines taken now, so call it after the window has settled. If no line
    // starts with `first`, the result is empty; if none starts with `end`, it runs to the last
    // line.
    std::vector<std::string> lines = TopWindowLines();
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string &line : lines) {
        // The end is looked for only once inside the section, so a line starting with `end` higher
        // up does not cut it short. rfind from position 0 can match only at the start of the line.
        if (inside && line.rfind(end, 0) == 0) {
            break;
        }
        // Once set, this stays set, so the lines after the caption are collected without having to
        // match.
        inside = inside || line.rfind(first, 0) == 0;
        if (inside) {
            section.push_back(line);
        }
    }
    return section;
}

// Each test starts from Doom with digital effects, OPL music and empty settings, and changes what
// it needs before calling Open(). The settings are process-wide globals, so the restoring members
// below keep one test's values from reaching the next.
class SoundWindow : public TuiHarnessTest {
  protected:
    void SetUp() override {
        TuiHarnessTest::SetUp();
        current_mission = MISSION_DOOM;
        snd_sfxdevice = SFX_DEVICE_DIGITAL;
        snd_musicdevice = MUSIC_DEVICE_OPL;
        snd_dmxoption = std::string();
        winmm_midi_device = std::string();
    }
    void TearDown() override {
        TuiHarnessTest::TearDown();
        // No value is not the same as an empty list here: an empty list plays a machine without
        // MIDI devices, while no value withdraws the list a test has set.
        PLAT_SetMidiOutputDevicesForTest(std::nullopt);
    }

    // Settle() comes before the caller reads the screen or the variables, some of which are
    // written by opening the window.
    void Open() {
        OpenSoundWindow(nullptr, nullptr);
        Settle();
    }

    // Members are built before SetUp() runs and destroyed after TearDown(), so these hold the
    // values from before the defaults were written. A test that changes another global setting
    // needs another such member.
    ScopedRestore<int> mission_{current_mission};
    ScopedRestore<int> sfxdevice_{snd_sfxdevice};
    ScopedRestore<int> musicdevice_{snd_musicdevice};
    ScopedRestore<config_string_t> dmxoption_{snd_dmxoption};
    ScopedRestore<config_string_t> midi_device_{winmm_midi_device};
    ScopedRestore<config_string_t> gus_patch_path_{gus_patch_path};
    ScopedRestore<config_string_t> timidity_cfg_path_{timidity_cfg_path};
    ScopedRestore<config_string_t> music_pack_path_{music_pack_path};
};

// With the defaults of the fixture, only the options of digital effects and OPL appear. The empty
// snd_dmxoption is what makes the chip type OPL2.
TEST_F(SoundWindow, ShowsItsRowsWithTheHelpPageAndTheMusicPacksAction) {
    Open();
    EXPECT_EQ(TopWindowLines(), (std::vector<std::string>{
                                    "Sound configuration",
                                    "─ Sound effects ──────────────────────────",
                                    "( ) Disabled",
                                    "( ) PC speaker effects",
                                    "(•) Digital sound effects",
                                    "( ) Pitch-shifted sounds",
                                    "─ Music ──────────────────────────────────",
                                    "( ) Disabled",
                                    "(•) OPL (Adlib/Soundblaster)",
                                    "Chip type: OPL2",
                                    "( ) GUS (emulated)",
                                    "( ) Native MIDI",
                                    "---",
                                    "ESC=Close M=Music Packs F4=Browse",
                                }))
        << TH_ScreenDump();
    // The options sit four columns in from their device.
    EXPECT_EQ(FindText("( ) Pitch-shifted").first, FindText("(•) Digital").first + 4);
    EXPECT_EQ(FindText("Chip type:").first, FindText("(•) OPL").first + 4);
    // Centred, its top border on row 3.
    const tui_window_t *window = TUI_GetTopWindow();
    EXPECT_EQ(window->window_y, 3);
    // The left margin is compared with the right one on an 80-column screen. They may differ by
    // one, because an odd remainder cannot be split evenly: a window 43 wide at column 18 leaves
    // 19 columns on its right.
    EXPECT_LE(std::abs(window->window_x - (80 - (window->window_x + window->window_w))), 1);
    EXPECT_EQ(TUI_GetHelpAddress(window), std::string(TUI_GetHelpBaseURL()) + "setup-sound");
}

// The device stays digital throughout, so the differences come from the mission alone: Heretic and
// Hexen have no PC speaker row, and Strife offers its voice text option in place of pitch
// shifting.
TEST_F(SoundWindow, EachGameShowsItsOwnSoundEffectRows) {
    struct Case {
        int mission;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {MISSION_DOOM,
         {"( ) Disabled", "( ) PC speaker effects", "(•) Digital sound effects",
          "( ) Pitch-shifted sounds"}},
        {MISSION_HERETIC,
         {"( ) Disabled", "(•) Digital sound effects", "( ) Pitch-shifted sounds"}},
        {MISSION_HEXEN, {"( ) Disabled", "(•) Digital sound effects", "( ) Pitch-shifted sounds"}},
        {MISSION_STRIFE,
         {"( ) Disabled", "( ) PC speaker effects", "(•) Digital sound effects",
          "( ) Show text with voices"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission);
        current_mission = c.mission;
        Open();
        // LinesBetween keeps the caption it starts from, so the caption goes in front of the
        // expected rows.
        std::vector<std::string> expected = {"─ Sound effects ──────────────────────────"};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(LinesBetween("─ Sound effects", "─ Music"), expected) << TH_ScreenDump();
        // The next pass must open a new window, built under its own mission, rather than put one
        // on top of this one.
        TH_CloseAllWindows();
    }
}

TEST_F(SoundWindow, OptionsFollowTheDeviceChoice) {
    // A device number the window does not offer, as a file may hold: no
    // button of the group is chosen and no option shows until one is.
    snd_musicdevice = 2;
    // In Strife the option of the digital device is "Show text with voices", which the steps below
    // look for.
    current_mission = MISSION_STRIFE;
    Open();
    EXPECT_EQ(LinesBetween("─ Music", "---"),
              (std::vector<std::string>{"─ Music ──────────────────────────────────",
                                        "( ) Disabled", "( ) OPL (Adlib/Soundblaster)",
                                        "( ) GUS (emulated)", "( ) Native MIDI"}))
        << TH_ScreenDump();

    // The options of both groups. Each step checks the full list, so an option that lingers after
    // its device was left is caught as well as one that fails to appear.
    const char *const options[] = {"Show text with voices", "Chip type:", "Path to patch files:",
                                   "Device:", "Timidity configuration file:"};
    // The device numbers expected after the click are given for both groups, which also shows that
    // a click in one group leaves the other alone.
    struct Step {
        const char *click;
        int sfx, music;
        std::vector<std::string> shown;
    };
    // The steps share one open window and build on each other, so their order matters. "PC speaker
    // effects" still expects music 8 because "Native MIDI" was clicked just before it, and
    // "Disabled" expects music 3 from the OPL click two steps earlier.
    const Step steps[] = {
        {"GUS (emulated)", 3, 5, {"Show text with voices", "Path to patch files:"}},
        {"Native MIDI", 3, 8, {"Show text with voices", "Device:", "Timidity configuration file:"}},
        {"PC speaker effects", 1, 8, {"Device:", "Timidity configuration file:"}},
        {"OPL (Adlib/Soundblaster)", 1, 3, {"Chip type:"}},
        {"Digital sound effects", 3, 3, {"Show text with voices", "Chip type:"}},
        {"Disabled", 0, 3, {"Chip type:"}},
        {"music Disabled", 0, 0, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.click);
        const std::string click = step.click;
        // Both groups have a "Disabled" button and a search by text finds the one for sound
        // effects. This name is therefore only a marker for the music button and is not text on
        // the screen.
        if (click == "music Disabled") {
            // The music group's first button, right below its caption.
            TH_Click(SDL_BUTTON_LEFT, FindText("Disabled").first, FindText("─ Music").second + 1);
            Settle();
        } else {
            ClickText(click);
        }
        EXPECT_EQ(snd_sfxdevice, step.sfx);
        EXPECT_EQ(snd_musicdevice, step.music);
        for (const char *option : options) {
            const bool expected =
                std::find(step.shown.begin(), step.shown.end(), option) != step.shown.end();
            EXPECT_EQ(Shown(option), expected) << option << "\n" << TH_ScreenDump();
        }
    }

    // The keyboard reaches an option once its device is chosen: Down from
    // "Native MIDI" selects the device list, Enter opens it.
    ClickText("Native MIDI");
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    // The sound window and the pop-up on top of it. The pop-up is told apart by having no title.
    EXPECT_EQ(TUI_WindowCount(), 2); // the device pop-up
    EXPECT_FALSE(TUI_GetTopWindow()->title.has_value());
}

// The first part shows that the chip type is read from the option string wherever "-opl3" stands
// in it, and that a string without it means OPL2. The second part shows that choosing a chip
// replaces the whole string.
TEST_F(SoundWindow, ChipTypeComesFromAndRewritesTheDmxOption) {
    struct Case {
        const char *dmxoption;
        const char *shown;
    };
    const Case cases[] = {
        {"-opl3 -reverse", "OPL3"}, {"-reverse -opl3", "OPL3"}, {"-reverse", "OPL2"}, {"", "OPL2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dmxoption);
        snd_dmxoption = std::string(c.dmxoption);
        Open();
        EXPECT_TRUE(Shown(std::string("Chip type: ") + c.shown)) << TH_ScreenDump();
        // The window is closed before the string is compared, so the check covers closing as well
        // as opening.
        TH_CloseAllWindows();
        // Opening alone changes nothing.
        EXPECT_EQ(snd_dmxoption, config_string_t(c.dmxoption));
    }

    // OPL2, then OPL3 again: the other options are gone.
    snd_dmxoption = std::string("-opl3 -reverse");
    Open();
    // Clicking the current value opens the list of chip types; the value itself changes only with
    // the choice made there.
    ClickText("OPL3");
    ASSERT_EQ(TUI_WindowCount(), 2) << TH_ScreenDump();
    ClickText("OPL2"); // in the pop-up, on the row above the list
    EXPECT_EQ(snd_dmxoption, config_string_t(""));
    EXPECT_TRUE(Shown("Chip type: OPL2")) << TH_ScreenDump();
    // The button now reads OPL2, so this opens the list again. Down moves from OPL2 to OPL3 and
    // Enter takes it, which covers the keyboard where the first choice used the mouse.
    ClickText("OPL2");
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(snd_dmxoption, config_string_t("-opl3"));
    EXPECT_TRUE(Shown("Chip type: OPL3")) << TH_ScreenDump();
}

// The numbers start at 0, so a count of 25 gives "Synth 0" to "Synth 24", and the 20th device is
// "Synth 19".
std::vector<std::optional<std::string>> NumberedDevices(int count) {
    std::vector<std::optional<std::string>> devices;
    for (int i = 0; i < count; ++i) {
        devices.push_back("Synth " + std::to_string(i));
    }
    return devices;
}

// Each case sets the attached devices and the saved name, opens the window, and checks three
// things: the name stored, the name on the button and the list in the pop-up.
TEST_F(SoundWindow, MidiDeviceListOffersTheAttachedDevicesAndChoosesTheSavedOne) {
    const device_list_t three = {"SB Live! MIDI Synth", "Roland SC-55", "USB MIDI Cable"};
    // A device name of the full 32 characters, and a saved name that goes on.
    const std::string full_name = "Wavetable Synth With A Long Name";
    // An entry without a value plays a device whose query failed. It must leave no gap or blank
    // row in the list.
    const device_list_t with_failure = {std::nullopt, full_name, "Roland SC-55"};
    // The mapper and 19 devices make 20 entries, ending with "Synth 18". That is why a saved
    // "Synth 18" is kept, while "Synth 19" falls back to the mapper.
    std::vector<std::string> offered_of_25 = {kMidiMapperName};
    for (int i = 0; i < 19; ++i) {
        offered_of_25.push_back("Synth " + std::to_string(i));
    }
    struct Case {
        const char *name;
        device_list_t devices;
        // No value means there is no setting at all, which must give the mapper just as an unknown
        // name does.
        std::optional<std::string> saved;
        std::vector<std::string> offered;
        // Spelled as the device list has it, not as it was saved: "roland sc-55" becomes "Roland
        // SC-55", and the saved name ending in " (2)" becomes the 32-character name.
        std::string chosen;
    };
    const Case cases[] = {
        {"no device", {}, std::string("Roland SC-55"), {kMidiMapperName}, kMidiMapperName},
        {"no setting at all", {}, std::nullopt, {kMidiMapperName}, kMidiMapperName},
        {"the saved device, in another case",
         three,
         std::string("roland sc-55"),
         {kMidiMapperName, "SB Live! MIDI Synth", "Roland SC-55", "USB MIDI Cable"},
         "Roland SC-55"},
        {"a device no longer attached",
         three,
         std::string("Yamaha MU-80"),
         {kMidiMapperName, "SB Live! MIDI Synth", "Roland SC-55", "USB MIDI Cable"},
         kMidiMapperName},
        {"compared on 32 characters, a failed query skipped",
         with_failure,
         full_name + " (2)",
         {kMidiMapperName, full_name, "Roland SC-55"},
         full_name},
        {"25 devices", NumberedDevices(25), std::string("Synth 18"), offered_of_25, "Synth 18"},
        {"the 20th of 25 is not offered", NumberedDevices(25), std::string("Synth 19"),
         offered_of_25, kMidiMapperName},
    };
    // The device button shows only while native MIDI is the chosen music device.
    snd_musicdevice = MUSIC_DEVICE_NATIVE_MIDI;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The devices and the saved name must both be in place before Open(), because the choice
        // is made and stored while the window opens.
        PLAT_SetMidiOutputDevicesForTest(c.devices);
        winmm_midi_device = c.saved;
        Open();
        // Chosen and stored as soon as the window is open.
        EXPECT_EQ(winmm_midi_device, config_string_t(c.chosen));
        EXPECT_TRUE(Shown("Device: " + c.chosen)) << TH_ScreenDump();

        auto [x, y] = FindText("Device: " + c.chosen);
        // "Device: " is 8 characters long, so the click lands on the first letter of the name,
        // which is the button.
        TH_Click(SDL_BUTTON_LEFT, x + 8, y);
        Settle();
        // Without the pop-up, the lines read next would be those of the sound window.
        ASSERT_EQ(TUI_WindowCount(), 2) << TH_ScreenDump();
        std::vector<std::string> popup = TopWindowLines();
        // The pop-up has no action bar, only its labels.
        EXPECT_EQ(popup, c.offered) << TH_ScreenDump();
        TH_CloseAllWindows();
    }
}

// Covers the choice made by the user, where the test above covers the choice made on opening.
TEST_F(SoundWindow, ChoosingAMidiDeviceStoresItsName) {
    PLAT_SetMidiOutputDevicesForTest(device_list_t{"SB Live! MIDI Synth", "Roland SC-55"});
    snd_musicdevice = MUSIC_DEVICE_NATIVE_MIDI;
    Open();
    // SetUp() left the saved name empty, so the window opens with the mapper chosen. Its name is
    // the button that opens the list.
    ClickText("Microsoft MIDI Mapper");
    ClickText("Roland SC-55");
    // Choosing a device closes the pop-up and leaves the sound window open.
    EXPECT_EQ(TUI_WindowCount(), 1);
    EXPECT_EQ(winmm_midi_device, config_string_t("Roland SC-55"));
    // The index counts in the offered list, where the mapper is 0 and "SB Live! MIDI Synth" is 1.
    EXPECT_EQ(midi_device_index, 2);
    EXPECT_TRUE(Shown("Device: Roland SC-55")) << TH_ScreenDump();
}

// Both selectors go through the same steps: click the field, type a path, press Enter, then
// compare the stored path with the shortened one on the screen.
TEST_F(SoundWindow, FileSelectorsStoreLongTypedPathsAndShowTheirTail) {
    struct Case {
        int device;
        const char *label;
        // Points at the global setting itself, so the test can clear it first and read what the
        // window stored in it.
        config_string_t *variable;
        std::string path;
    };
    const Case cases[] = {
        {MUSIC_DEVICE_GUS, "Path to patch files:", &gus_patch_path,
         "/home/player/games/music/gus/patches"},
        {MUSIC_DEVICE_NATIVE_MIDI, "Timidity configuration file:", &timidity_cfg_path,
         "/home/player/.config/timidity/eawpats-12.cfg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A selector shows only under its own device, so the device is set before the window
        // opens.
        snd_musicdevice = c.device;
        *c.variable = std::string();
        Open();
        auto [label_x, label_y] = FindText(c.label);
        ASSERT_GE(label_x, 0) << TH_ScreenDump();
        // The selector is on the row below its label, in line with it.
        ASSERT_TRUE(TH_TextAt(label_x, label_y + 1, "≡ ")) << TH_ScreenDump();
        // Two columns in, past the mark and its space, the click lands on the path and starts
        // typing. On the mark itself it would open the chooser.
        TH_Click(SDL_BUTTON_LEFT, label_x + 2, label_y + 1);
        Settle();
        TH_TypeText(c.path.c_str());
        Settle();
        Press(SDL_SCANCODE_RETURN);
        // Guards the case data: with a path that fits the field, there would be no shortened form
        // to check.
        ASSERT_GT(c.path.size(), 31u);
        EXPECT_EQ(*c.variable, config_string_t(c.path));
        // The start gives way to "«" and the last 30 characters stay. The patch path has 36
        // characters, so "/home/" goes and "player/games/music/gus/patches" is shown; the stored
        // value above keeps all 36.
        EXPECT_TRUE(TH_TextAt(label_x, label_y + 1, "≡ «" + c.path.substr(c.path.size() - 30)))
            << TH_ScreenDump();
        TH_CloseAllWindows();
    }
}

// The mark opens the desktop's chooser: a folder for the patches, a ".cfg"
// for Timidity, starting where the current path is.
TEST_F(SoundWindow, FileSelectorsOpenTheDesktopsChooser) {
    struct Case {
        int device;
        const char *label;
        // The setting is both the start of the request and the place where the answer must arrive.
        config_string_t *variable;
        const char *prompt;
        bool directory;
        std::vector<std::string> extensions;
    };
    const Case cases[] = {
        {MUSIC_DEVICE_GUS,
         "Path to patch files:",
         &gus_patch_path,
         "Select directory containing GUS patches",
         true,
         {}},
        {MUSIC_DEVICE_NATIVE_MIDI,
         "Timidity configuration file:",
         &timidity_cfg_path,
         "Select Timidity config file",
         false,
         {"cfg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new chooser for each case, so that the count of requests below starts from zero.
        th_chooser::FakeChooser chooser;
        snd_musicdevice = c.device;
        *c.variable = std::string("/old/place");
        Open();
        auto [label_x, label_y] = FindText(c.label);
        ASSERT_GE(label_x, 0) << TH_ScreenDump();
        // The click is on the first column, where the mark is, unlike the typing test, which
        // clicks two columns further right.
        TH_Click(SDL_BUTTON_LEFT, label_x, label_y + 1);
        Settle();
        // Must stop the test on failure, since the next line reads the first request. Exactly one
        // also means that a single click does not ask twice.
        ASSERT_EQ(chooser.requests().size(), 1u);
        const plat_file_chooser_request_t request = chooser.requests()[0];
        EXPECT_EQ(request.title, c.prompt);
        EXPECT_EQ(request.directory, c.directory);
        EXPECT_EQ(request.extensions, c.extensions);
        EXPECT_EQ(request.start, "/old/place");
        // The request stays open until it is answered here, so the setting can take the new path
        // only after this call.
        chooser.Answer(th_chooser::Chosen({"/new/place"}));
        EXPECT_EQ(*c.variable, config_string_t("/new/place"));
        // The answer must leave the user in the sound window, with no other window on top.
        EXPECT_EQ(TopWindowTitle(), "Sound configuration");
        TH_CloseAllWindows();
    }
}

// ---------------------------------------------------------------- music packs

class MusicPacks : public SoundWindow {
  protected:
    // A real folder, made anew for each test. The setting that names it, music_pack_path, is
    // restored by the base class.
    TempDir packs{"qv-music-packs"};
};

// The action needs both a folder and a handler that succeeds. Each of the three ways to fail must
// end in the same error window, and success must leave the sound window on top with no message.
TEST_F(MusicPacks, OpensTheFolderOrSaysItCannot) {
    struct Case {
        const char *name;
        std::optional<int> opener_status; // none: no handler at all
        bool has_folder;
        bool error;
    };
    const Case cases[] = {
        {"opened", 0, true, false},
        {"the opener fails", 1, true, true},
        {"no opener", std::nullopt, true, true},
        {"no folder", 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one case, so the targets it records are from this key press alone.
        qv_test::ScopedOpener opener(c.opener_status);
        // An empty setting is what "no folder" means here.
        music_pack_path = c.has_folder ? packs.path() : std::string();
        Open();
        Press(SDL_SCANCODE_M);
        if (c.error) {
            EXPECT_EQ(TopWindowTitle(), "Error");
            EXPECT_TRUE(Shown("Failed to open music pack directory.")) << TH_ScreenDump();
            // The folder is named, so the user can go there by hand; a long
            // one keeps its end.
            const std::string named = c.has_folder
                                          ? std::filesystem::path(packs.path()).filename().string()
                                          : "No folder is set for music packs.";
            EXPECT_GE(FindText(named).first, 0) << named << "\n" << TH_ScreenDump();
        } else {
            EXPECT_EQ(TopWindowTitle(), "Sound configuration") << TH_ScreenDump();
        }
        // A failing opener was still called, so its target is checked too. Without a handler
        // nothing could record one, and without a folder there is nothing to open.
        if (c.opener_status && c.has_folder) {
            EXPECT_EQ(opener.Targets(), std::vector<std::string>{packs.path()});
        }
        TH_CloseAllWindows();
    }
}

// ---------------------------------------------------------------- saving

// A whole start-up of Doom with the given extra file in a child process, the
// sound window opened and closed, then the settings saved. Returns the
// saved extra file, or no value when the child failed.
std::optional<std::string> SaveAfterOpeningTheWindow(const std::string &extra_file,
                                                     const device_list_t &devices) {
    // Belongs to the parent process and lives until the function returns, so the file the child
    // saved can still be read after the child has ended.
    const setup_test::PrivateHome home;
    const TempDir &dir = home.dir;
    // Only a path: the test does not write this file, whereas the extra file is written with the
    // setting under test.
    const std::string main_path = dir / "default.cfg";
    const std::string extra_path = dir.Write("quillvane-doom.cfg", extra_file);
    // A start-up sets the game and loads the settings into globals. In a child process those
    // changes end with it and do not reach the other tests. The exit status is what comes back: 2
    // when the screen did not start, 3 when the window stayed open or saving failed.
    const int status = RunInChild([&] {
        ScopedArgs args(
            {"quillvane-setup", "-game", "doom", "-config", main_path, "-extraconfig", extra_path});
        if (!TH_Start()) {
            return 2;
        }
        // Set before the window opens, as that is when the saved name is matched against the
        // devices.
        PLAT_SetMidiOutputDevicesForTest(devices);
        SetGame(&game_table[0]);
        StartSetupForGame();
        OpenSoundWindow(nullptr, nullptr);
        Settle();
        Press(SDL_SCANCODE_ESCAPE);
        // Escape must have closed the window first; if it has not, the settings are not saved at
        // all and the status is 3.
        return TUI_WindowCount() == 0 && M_SaveConfig() ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    // The failed status is already recorded above. Returning no value keeps the caller from taking
    // the untouched input file for a saved one.
    return status == 0 ? ReadFile(extra_path) : std::nullopt;
}

// Nobody picks a device here: opening and closing the window is enough to change the saved file.
// It is a plain test without the fixture because the window is opened in the child process.
TEST(SoundWindowSaving, TheDeviceChosenOnOpeningIsSaved) {
    const device_list_t devices = {"SB Live! MIDI Synth", "Roland SC-55"};
    struct Case {
        const char *saved;
        const char *written;
    };
    // A name that is not attached is saved as the mapper. A name that differs only in case is
    // saved in the spelling of the device.
    const Case cases[] = {
        {"Yamaha MU-80", "Microsoft MIDI Mapper"},
        {"ROLAND SC-55", "Roland SC-55"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved);
        std::optional<std::string> extra = SaveAfterOpeningTheWindow(
            std::string("winmm_midi_device             \"") + c.saved + "\"\n", devices);
        // Stops here when the child failed, since the file's text is read through this value
        // below.
        ASSERT_TRUE(extra);
        // The line break in front makes the setting match only at the start of a line, and the
        // closing quote keeps a longer name from passing.
        EXPECT_NE(extra->find(qv_test::WithLineEnds(
                      std::string("\nwinmm_midi_device             \"") + c.written + "\"\n")),
                  std::string::npos)
            << *extra;
    }
}

} // namespace
