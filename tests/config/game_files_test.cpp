// Whole configuration files per game: every game's controls and settings
// bound as the setup binds them at start-up, saved with their defaults and
// compared against fixtures; and a DOS-era default.cfg loaded and saved.
//
// Set QV_WRITE_FIXTURES=1 to rewrite the fixtures from the current output
// (then review the difference by hand).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "base/m_misc.h"
#include "config_test_support.h"
#include "platform/platform.h"

namespace {

// One bit per game, so that a setting can name several at once: kDoom | kStrife is 9, and a test
// with & kHeretic gives 0.
constexpr int kDoom = 1, kHeretic = 2, kHexen = 4, kStrife = 8;
constexpr int kAll = kDoom | kHeretic | kHexen | kStrife;

// Ties a game's bit to its two configuration files. The same file names are used in the test's
// private folder and, below dir, among the fixtures. BindGame compares the bit with ==, so it must
// hold exactly one game.
struct GameInfo {
    int bit;
    const char *dir; // fixture folder
    const char *main_file;
    const char *extra_file;
};
// The order matters: later tests take Doom as element 0 and Strife as element 3.
const GameInfo kGames[] = {
    {kDoom, "doom", "default.cfg", "quillvane-doom.cfg"},
    {kHeretic, "heretic", "heretic.cfg", "quillvane-heretic.cfg"},
    {kHexen, "hexen", "hexen.cfg", "quillvane-hexen.cfg"},
    {kStrife, "strife", "strife.cfg", "quillvane-strife.cfg"},
};

// A setting that is not a control: its games and its default as text
// (null: no text at all). Storage shared between names uses one slot.
struct Setting {
    // A name may have several rows when its default differs by game: sfx_volume is 8 for Doom and
    // Strife but 10 for Heretic and Hexen.
    const char *name;
    // Rows with the same name must not share a game, or the later row would bind the variable
    // again and replace the earlier default.
    int games;
    // Kept as text because M_SetVariableFromText converts it to the variable's type, which lets
    // "0x388", "2.0" and "F_PAVE01" share one field.
    const char *default_text;
    // Key into the slot maps; null means the setting's own name. Both screenblocks and screensize
    // use "screen_size", for example.
    const char *slot = nullptr;
};

// The start-up binding order: compatibility, display, gamepad, keyboard,
// mouse, sound, per-game extras, multiplayer.
const Setting kSettings[] = {
    {"vanilla_savegame_limit", kAll, "1"},
    {"vanilla_demo_limit", kAll, "1"},
    {"video_display", kAll, "0"},
    {"aspect_ratio_correct", kAll, "1"},
    {"integer_scaling", kAll, "0"},
    {"smooth_pixel_scaling", kAll, "1"},
    {"fullscreen", kAll, "1"},
    {"fullscreen_width", kAll, "0"},
    {"fullscreen_height", kAll, "0"},
    {"window_width", kAll, "800"},
    {"window_height", kAll, "600"},
    {"startup_delay", kAll, "1000"},
    {"video_driver", kAll, ""},
    {"window_position", kAll, ""},
    {"usegamma", kAll, "0"},
    {"png_screenshots", kAll, "0"},
    {"vga_porch_flash", kAll, "0"},
    {"force_software_renderer", kAll, "0"},
    {"max_scaling_buffer_pixels", kAll, "16000000"},
    {"show_endoom", kDoom | kHeretic | kStrife, "1"},
    {"show_diskicon", kDoom | kStrife, "1"},
    {"graphical_startup", kHeretic | kHexen | kStrife, "1"},
    {"use_joystick", kAll, "0"},
    {"use_gamepad", kAll, "0"},
    {"gamepad_type", kAll, "0"},
    {"joystick_guid", kAll, ""},
    {"joystick_index", kAll, "-1"},
    {"joystick_x_axis", kAll, "0"},
    {"joystick_y_axis", kAll, "1"},
    {"joystick_strafe_axis", kAll, "-1"},
    {"joystick_x_invert", kAll, "0"},
    {"joystick_y_invert", kAll, "0"},
    {"joystick_strafe_invert", kAll, "0"},
    {"joystick_look_axis", kAll, "-1"},
    {"joystick_look_invert", kAll, "0"},
    {"joystick_x_dead_zone", kAll, "33"},
    {"joystick_y_dead_zone", kAll, "33"},
    {"joystick_strafe_dead_zone", kAll, "33"},
    {"joystick_look_dead_zone", kAll, "33"},
    {"use_analog", kAll, "0"},
    {"joystick_turn_sensitivity", kAll, "10"},
    {"joystick_move_sensitivity", kAll, "10"},
    {"joystick_look_sensitivity", kAll, "10"},
    {"joystick_physical_button0", kAll, "0"},
    {"joystick_physical_button1", kAll, "1"},
    {"joystick_physical_button2", kAll, "2"},
    {"joystick_physical_button3", kAll, "3"},
    {"joystick_physical_button4", kAll, "4"},
    {"joystick_physical_button5", kAll, "5"},
    {"joystick_physical_button6", kAll, "6"},
    {"joystick_physical_button7", kAll, "7"},
    {"joystick_physical_button8", kAll, "8"},
    {"joystick_physical_button9", kAll, "9"},
    {"joystick_physical_button10", kAll, "10"},
    {"joystick_physical_button11", kAll, "11"},
    {"joystick_physical_button12", kAll, "12"},
    {"joystick_physical_button13", kAll, "13"},
    {"joystick_physical_button14", kAll, "14"},
    {"joystick_physical_button15", kAll, "15"},
    {"joystick_physical_button16", kAll, "16"},
    {"vanilla_keyboard_mapping", kAll, "1"},
    {"use_mouse", kAll, "1"},
    {"novert", kAll, "0"},
    {"grabmouse", kAll, "1"},
    {"mouse_sensitivity", kAll, "5"},
    {"mouse_threshold", kAll, "10"},
    {"mouse_acceleration", kAll, "2.0"},
    {"snd_sfxdevice", kAll, "3"},
    {"snd_musicdevice", kAll, "3"},
    {"snd_channels", kAll, "8"},
    {"snd_samplerate", kAll, "44100"},
    {"sfx_volume", kDoom | kStrife, "8"},
    {"sfx_volume", kHeretic | kHexen, "10"},
    {"music_volume", kDoom, "8"},
    {"music_volume", kHeretic | kHexen, "10"},
    {"music_volume", kStrife, "13"},
    {"use_libsamplerate", kAll, "0"},
    {"libsamplerate_scale", kAll, "0.65"},
    {"gus_ram_kb", kAll, "1024"},
    {"gus_patch_path", kAll, ""},
    {"music_pack_path", kAll, ""},
    {"timidity_cfg_path", kAll, ""},
    {"winmm_midi_device", kAll, ""},
    {"winmm_complevel", kAll, "0"},
    {"winmm_reset_type", kAll, "1"},
    {"winmm_reset_delay", kAll, "0"},
    {"snd_sbport", kAll, "0"},
    {"snd_sbirq", kAll, "0"},
    {"snd_sbdma", kAll, "0"},
    {"snd_mport", kAll, "0"},
    {"snd_maxslicetime_ms", kAll, "28"},
    {"snd_musiccmd", kAll, ""},
    {"snd_dmxoption", kAll, ""},
    {"snd_cachesize", kAll, "67108864"},
    {"opl_io_port", kAll, "0x388"},
    {"snd_pitchshift", kHeretic | kHexen, "1"},
    {"snd_pitchshift", kDoom | kStrife, "0"},
    {"voice_volume", kStrife, "15"},
    {"show_talk", kStrife, "0"},
    {"detaillevel", kDoom, "0"},
    {"show_messages", kDoom, "1"},
    {"savedir", kHexen, "hexndata" DIR_SEPARATOR_S},
    {"messageson", kHexen, "1", "show_messages"},
    {"back_flat", kStrife, "F_PAVE01"},
    {"nickname", kStrife, nullptr},
    {"screensize", kStrife, "10", "screen_size"},
    {"comport", kStrife, "0"},
    {"screenblocks", kDoom | kHeretic | kHexen, "9", "screen_size"},
    {"player_name", kAll, "Furious Imp"},
    {"chatmacro0", kAll, "No"},
    {"chatmacro1", kAll, "I'm ready to kick butt!"},
    {"chatmacro2", kAll, "I'm OK."},
    {"chatmacro3", kAll, "I'm not looking too good!"},
    {"chatmacro4", kAll, "Help!"},
    {"chatmacro5", kAll, "You suck!"},
    {"chatmacro6", kAll, "Next time, scumbag..."},
    {"chatmacro7", kAll, "Come here!"},
    {"chatmacro8", kAll, "I'll take care of it."},
    {"chatmacro9", kAll, "Yes"},
};

// Storage of the non-control settings; map nodes never move.
std::map<std::string, int> int_slots;
// The store keeps addresses of these values, so an entry must stay in place for as long as its
// variable is bound.
std::map<std::string, float> float_slots;
std::map<std::string, config_string_t> string_slots;

// Builds the complete set of variables for one game: controls first, then the rows of kSettings
// with their defaults, then the message keys. Clearing the maps destroys the slots that earlier
// bindings point to, so callers unbind everything beforehand. The controls live in globals that
// this function does not reset; callers use CTL_ResetDefaults for that.
void BindGame(int game) {
    int_slots.clear();
    float_slots.clear();
    string_slots.clear();

    // These four groups are common to all games; the conditions below add what is particular to
    // one or two of them.
    CTL_RegisterCore();
    CTL_RegisterWeapons();
    CTL_RegisterAutomap();
    CTL_RegisterMenu();
    // Hexen passes through this branch and the next, as it has the controls it shares with Heretic
    // and further ones of its own.
    if (game == kHeretic || game == kHexen) {
        CTL_RegisterHereticHexen();
    }
    if (game == kHexen) {
        CTL_RegisterHexen();
    }
    if (game == kStrife) {
        CTL_RegisterStrife();
    }

    for (const Setting &s : kSettings) {
        if (!(s.games & game)) {
            continue;
        }
        // A slot is created on first use, and its number starts at 0. For screenblocks the key is
        // "screen_size", for usegamma it is "usegamma".
        std::string slot = s.slot ? s.slot : s.name;
        // The catalogue decides the type, not the table. The result is used without a null check,
        // so each name in kSettings must exist there. Whatever is neither float nor string is
        // bound as an int, which includes opl_io_port with its hexadecimal text.
        switch (M_FindVariable(s.name)->type) {
        case DEFAULT_FLOAT:
            M_BindFloat(s.name, &float_slots[slot]);
            break;
        case DEFAULT_STRING:
            M_BindString(s.name, &string_slots[slot]);
            break;
        default:
            M_BindInt(s.name, &int_slots[slot]);
            break;
        }
        // Defaults are set after binding, when the variable has its storage, and before RunGame
        // loads, so that values from a file win. A null default, as for nickname, leaves the new
        // slot as it is.
        if (s.default_text) {
            M_SetVariableFromText(s.name, s.default_text);
        }
    }

    if (game == kDoom || game == kHeretic) {
        // Doom and Heretic have four player keys and Hexen has eight. Strife gets none, so
        // key_multi_msg must not appear in its files.
        CTL_RegisterMessageKeys(4);
        const int doom[] = {103, 105, 98, 114};    // g i b r
        const int heretic[] = {103, 121, 114, 98}; // g y r b
        for (int i = 0; i < 4; ++i) {
            // The per-player variables are bound to the elements of this array, so writing an
            // element sets the value that will be saved. The numbers are ASCII codes, and the
            // order follows the player numbers.
            multi_msg_player_keys[i] = game == kDoom ? doom[i] : heretic[i];
        }
    } else if (game == kHexen) {
        CTL_RegisterMessageKeys(8);
        const int hexen[] = {98, 114, 121, 103, 106, 119, 104, 112}; // b r y g j w h p
        for (int i = 0; i < 8; ++i) {
            multi_msg_player_keys[i] = hexen[i];
        }
    }
}

// Collects the first word of each line. It relies on the saved format, in which a name is always
// followed by a space: from "key_up   17" it takes "key_up". The set makes repeated names harmless
// and keeps letter case apart.
std::set<std::string> NamesIn(const std::string &text) {
    std::set<std::string> names;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        names.insert(text.substr(pos, text.find(' ', pos) - pos));
        // A last line without a newline moves pos to the end, which stops the loop instead of
        // wrapping round from npos.
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return names;
}

// RunGame produces the two saved files of a game and CompareWithFixture checks one of them.
// RunGame does not reset the store, so a test that runs several games must unbind and restore the
// control defaults before each.
class GameFilesTest : public ConfigTest {
  protected:
    // Binds, loads (from no files unless written first), prepares the music
    // folder and saves; returns both files with the per-user folder as @PREF@.
    std::pair<std::string, std::string> RunGame(const GameInfo &g) {
        // The names come first because both the load and the save use them. Binding precedes the
        // load so that the values read have somewhere to go.
        M_SetConfigFilenames(g.main_file, g.extra_file);
        BindGame(g.bit);
        ::testing::internal::CaptureStdout();
        M_LoadConfig();
#if defined(_WIN32)
        // The per-user folder there is the real application-data folder,
        // which no variable redirects: stand in its masked name instead.
        if (const char *music = M_LookupString("music_pack_path"); music != nullptr && !*music) {
            // Only an empty path is filled in; one that was loaded from a file is kept, as the
            // read-back test needs.
            M_SetVariableFromText("music_pack_path", "@PREF@/music-packs");
        }
#endif
        // Placed after the load, so that a stored path is known by then, and before the save, so
        // that the result gets into the file.
        M_SetMusicPackDir();
        ::testing::internal::GetCapturedStdout();
        // This is an EXPECT because a gtest ASSERT returns without a value and so cannot be used
        // in a function that returns one.
        EXPECT_TRUE(M_SaveConfig());
        auto mask = [&](std::string text) {
            // The temporary folder makes this path specific to the run, so an unmasked file could
            // not match a stored fixture. It follows the XDG_DATA_HOME value set in SetUp.
            const std::string pref = dir_ + "/xdg/quillvane-doom/";
            // Each search starts from the beginning again, and the loop still ends because the
            // replacement does not contain the path searched for.
            for (size_t at; (at = text.find(pref)) != std::string::npos;) {
                text.replace(at, pref.size(), "@PREF@/");
            }
            return text;
        };
        return {mask(ReadSavedFile(File(g.main_file))), mask(ReadSavedFile(File(g.extra_file)))};
    }

    void CompareWithFixture(const std::string &actual, const std::string &fixture) {
        // The variable only has to exist, so even the value 0 turns writing on. In that mode
        // nothing is compared and the test passes whatever the text is.
        if (std::getenv("QV_WRITE_FIXTURES")) {
            WriteWholeFile(FixturePath(fixture), actual);
            return;
        }
        // A fixture that cannot be opened reads as empty text, so it shows up as a mismatch with
        // the saved file and not as an error about the file.
        std::string expected = ReadWholeFile(FixturePath(fixture));
#if defined(_WIN32)
        // Hexen's save folder default ends in the system's separator.
        expected = M_StringReplace(expected, "\"hexndata/\"", "\"hexndata\\\"");
#endif
        EXPECT_EQ(actual, expected) << "fixture " << fixture;
    }
};

TEST_F(GameFilesTest, EachGameWritesItsDefaultsWithoutFiles) {
    for (const GameInfo &g : kGames) {
        SCOPED_TRACE(g.dir);
        // SetUp resets the store only once per test. Without this, the variables of the previous
        // game would still be bound and would be written into the next game's files.
        M_UnbindAllVariables();
        CTL_ResetDefaults();
        auto [main_text, extra_text] = RunGame(g);
        CompareWithFixture(main_text, std::string(g.dir) + "/" + g.main_file);
        CompareWithFixture(extra_text, std::string(g.dir) + "/" + g.extra_file);
    }
}

TEST_F(GameFilesTest, ReadingBackWhatWasWrittenChangesNothing) {
    for (const GameInfo &g : kGames) {
        SCOPED_TRACE(g.dir);
        M_UnbindAllVariables();
        CTL_ResetDefaults();
        // The first run leaves its files in the private folder, and the second run uses the same
        // names and therefore loads them.
        auto first = RunGame(g);
        // Start from different values so that only the files can restore them.
        M_UnbindAllVariables();
        CTL_ResetDefaults();
        // This must follow CTL_ResetDefaults, which would put the normal keys back. With the keys
        // at 0, a loader that skipped them would make the second save differ.
        key_up = key_fire = key_speed = 0;
        auto second = RunGame(g);
        EXPECT_EQ(first.first, second.first);
        EXPECT_EQ(first.second, second.second);
    }
}

// Checks samples of names on both sides of each difference between games. Letter case counts:
// Strife writes key_lookUp where Heretic and Hexen write key_lookup, so each spelling is required
// in one place and forbidden in the other.
TEST_F(GameFilesTest, EachGameWritesExactlyItsOwnVariables) {
    struct Case {
        int game;
        std::vector<std::string> present;
        // Includes the first name past a limit: key_multi_msgplayer5 for the games with four
        // players.
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {kDoom,
         {"show_messages", "screenblocks", "detaillevel", "show_endoom", "show_diskicon",
          "key_multi_msg", "key_multi_msgplayer4", "key_pause", "key_weapon8", "key_map_clearmark"},
         {"key_flyup", "key_jump", "key_arti_quartz", "key_arti_all", "key_lookup", "key_lookUp",
          "show_talk", "voice_volume", "screensize", "savedir", "comport", "messageson",
          "key_multi_msgplayer5", "graphical_startup", "mouseb_jump", "mouseb_invleft"}},
        {kHeretic,
         {"key_flyup", "key_lookup", "key_lookdown", "key_invleft", "key_invright",
          "key_arti_quartz", "key_arti_morph", "joyb_flycenter", "key_multi_msgplayer4",
          "screenblocks", "show_endoom", "graphical_startup"},
         {"key_jump", "key_arti_all", "key_lookUp", "key_invLeft", "key_multi_msgplayer5",
          "show_messages", "messageson", "detaillevel", "show_diskicon", "savedir"}},
        {kHexen,
         {"key_jump", "mouseb_jump", "joyb_jump", "key_arti_quartz", "key_arti_all",
          "key_arti_invulnerability", "key_lookup", "key_multi_msgplayer8", "savedir", "messageson",
          "screenblocks", "graphical_startup"},
         {"key_lookUp", "key_invLeft", "show_messages", "show_endoom", "show_diskicon",
          "detaillevel", "nickname"}},
        {kStrife,
         {"key_lookUp", "key_lookDown", "key_invLeft", "key_invRight", "key_jump", "key_useHealth",
          "key_invDrop", "voice_volume", "show_talk", "screensize", "back_flat", "nickname",
          "comport", "show_endoom", "show_diskicon", "graphical_startup"},
         {"key_lookup", "key_lookdown", "key_invleft", "key_invright", "key_multi_msg",
          "key_multi_msgplayer1", "screenblocks", "key_flyup", "key_arti_all", "show_messages",
          "messageson", "savedir"}},
    };
    for (const Case &c : cases) {
        // The iterator is dereferenced without a check for the end, so a case may only use a bit
        // that occurs in kGames.
        const GameInfo &g = *std::find_if(std::begin(kGames), std::end(kGames),
                                          [&](const GameInfo &gi) { return gi.bit == c.game; });
        SCOPED_TRACE(g.dir);
        M_UnbindAllVariables();
        CTL_ResetDefaults();
        auto [main_text, extra_text] = RunGame(g);
        std::set<std::string> names = NamesIn(main_text);
        std::set<std::string> extra_names = NamesIn(extra_text);
        // The two files are merged, so the test does not care which of them holds a name.
        names.insert(extra_names.begin(), extra_names.end());
        for (const std::string &name : c.present) {
            EXPECT_TRUE(names.count(name)) << name << " missing";
        }
        for (const std::string &name : c.absent) {
            EXPECT_FALSE(names.count(name)) << name << " must not be written";
        }
    }
}

// Gathers the variables bound by at least one game and then walks the catalogue the other way. A
// new catalogue entry fails here until a control registration or a row in kSettings covers it.
TEST_F(GameFilesTest, EveryCatalogueVariableBelongsToSomeGame) {
    std::set<std::string> bound;
    for (const GameInfo &g : kGames) {
        M_UnbindAllVariables();
        CTL_ResetDefaults();
        BindGame(g.bit);
        // This variable has no row in kSettings, so it is bound by hand. That has to come after
        // BindGame, which clears string_slots.
        M_BindString("autoload_path", &string_slots["autoload_path"]);
        for (config_collection_t *c : {&main_variables, &extra_variables}) {
            for (int i = 0; i < c->numvariables; ++i) {
                // The flag must be read within the pass for this game, since the next pass unbinds
                // everything.
                if (c->variables[i].bound) {
                    bound.insert(c->variables[i].name);
                }
            }
        }
    }
    for (config_collection_t *c : {&main_variables, &extra_variables}) {
        for (int i = 0; i < c->numvariables; ++i) {
            EXPECT_TRUE(bound.count(c->variables[i].name)) << c->variables[i].name;
        }
    }
}

TEST_F(GameFilesTest, StrifeDefaultsGiveWayToStoredValues) {
    const GameInfo &strife = kGames[3];
    // The files hold DOS keyboard scan codes, while the key variables hold the program's own key
    // codes. Both files get a key, so that the conversion is checked in each.
    WriteWholeFile(File(strife.main_file), "key_jump 30\nkey_lookUp 73\nnickname \"Rebel\"\n");
    WriteWholeFile(File(strife.extra_file), "key_message_refresh 28\n");
    // The returned texts are not needed; the checks below read the variables as the load left
    // them.
    RunGame(strife);
    EXPECT_EQ(key_jump, 97);            // 'a' from scan code 30
    EXPECT_EQ(key_lookup, 201);         // PGUP from scan code 73
    EXPECT_EQ(key_lookdown, 209);       // Strife's own default
    EXPECT_EQ(key_message_refresh, 13); // Enter from scan code 28
    // The default is null, so the text can only come from the file, and the quotes are not part of
    // it.
    EXPECT_STREQ(M_LookupString("nickname"), "Rebel");
}

TEST_F(GameFilesTest, ADosEraDefaultCfgKeepsItsValuesAndScanCodes) {
    const GameInfo &doom = kGames[0];
    // MainFile is default.cfg, the same name as Doom's main file, so RunGame loads this copy and
    // then saves over it.
    WriteWholeFile(MainFile(), ReadWholeFile(FixturePath("dos/default.cfg")));
    auto [main_text, extra_text] = RunGame(doom);
    CompareWithFixture(main_text, "dos/default.saved.cfg");

    // A key code alone does not say which scan code to write: several can lead to one key, and an
    // unknown one gives 0. The save therefore repeats the number that was read as long as the key
    // is unchanged.
    EXPECT_EQ(key_up, 119);         // scan code 17
    EXPECT_EQ(key_speed, 182);      // left shift, written back as 54
    EXPECT_EQ(key_straferight, 45); // keypad minus, written back as 74
    EXPECT_EQ(key_use, 0);          // a scan code without a key, written back as it was
    EXPECT_STREQ(M_LookupString("chatmacro5"), "Go, go, go!");

    // Keys the user changes take their smallest scan code; the rest stay.
    key_up = 105;         // i
    key_straferight = 46; // .
    // The keys were changed directly in their variables, so the save has to notice it from the
    // values. 105 becomes 23 and 46 becomes 52, while key_use is still 0 and keeps its 84.
    ASSERT_TRUE(M_SaveConfig());
    std::string saved = ReadSavedFile(MainFile());
    // The leading newline keeps the name from matching the end of a longer one. The spaces pad the
    // name to 30 characters, so these checks also fix the column in which values start.
    EXPECT_NE(saved.find("\nkey_up                        23\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nkey_straferight               52\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nkey_use                       84\n"), std::string::npos) << saved;
}

TEST_F(GameFilesTest, MessageKeysNeverRunOffTheirArray) {
    // 20 is more than the array holds. The count must be cut to 8, with the last name bound to
    // element 7.
    CTL_RegisterMessageKeys(20);
    EXPECT_TRUE(M_FindVariable("key_multi_msgplayer8")->bound);
    EXPECT_EQ(M_FindVariable("key_multi_msgplayer8")->location, &multi_msg_player_keys[7]);
    // Without this, the first player's key would still be bound from the call above and the last
    // check would fail.
    M_UnbindAllVariables();
    // With no players, the general message key is still registered but no key for a single player.
    CTL_RegisterMessageKeys(0);
    EXPECT_TRUE(M_FindVariable("key_multi_msg")->bound);
    EXPECT_FALSE(M_FindVariable("key_multi_msgplayer1")->bound);
}

} // namespace
