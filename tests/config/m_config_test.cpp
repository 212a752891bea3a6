// The configuration store: catalogue, binding, the file format both ways,
// malformed input, paths and messages, and the per-user folders.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "config_test_support.h"
#include "platform/platform_paths.h"
#include "support/read_only_folder.h"
#include "support/test_platform.h"

namespace {

int int_a = 0;
int int_b = 0;
int key_a = 0;
float float_a = 0.0f;
config_string_t string_a;
config_string_t string_b;

using ConfigStoreTest = ConfigTest;

#if !defined(_WIN32)
// Standard error read back through a pipe. The framework's own capture is a
// file under the temporary folder, so a file-size limit cuts it too.
class PipedStderr {
  public:
    PipedStderr() {
        std::fflush(stderr);
        if (pipe(fds_) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        saved_ = dup(STDERR_FILENO);
        dup2(fds_[1], STDERR_FILENO);
        close(fds_[1]);
        reader_ = std::thread([this] {
            char buffer[4096];
            ssize_t n;
            while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) {
                text_.append(buffer, static_cast<size_t>(n));
            }
        });
    }
    ~PipedStderr() { Finish(); }
    PipedStderr(const PipedStderr &) = delete;
    PipedStderr &operator=(const PipedStderr &) = delete;

    // Puts standard error back and returns what was written to it.
    std::string Finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO); // the last write end closes: the reader ends
            close(saved_);
            saved_ = -1;
            reader_.join();
            close(fds_[0]);
        }
        return text_;
    }

  private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
    std::thread reader_;
    std::string text_;
};
#endif

TEST_F(ConfigStoreTest, CatalogueHoldsBothCollectionsInFileOrder) {
    ASSERT_EQ(main_variables.numvariables, 77);
    ASSERT_EQ(extra_variables.numvariables, 182);

    struct Entry {
        config_collection_t *collection;
        int index; // counted from 1, as listed
        const char *name;
        default_type_t type;
    };
    const Entry entries[] = {
        {&main_variables, 1, "mouse_sensitivity", DEFAULT_INT},
        {&main_variables, 13, "key_useHealth", DEFAULT_KEY},
        {&main_variables, 34, "key_lookUp", DEFAULT_KEY},
        {&main_variables, 63, "savedir", DEFAULT_STRING},
        {&main_variables, 77, "comport", DEFAULT_INT},
        {&extra_variables, 1, "video_driver", DEFAULT_STRING},
        {&extra_variables, 26, "opl_io_port", DEFAULT_INT_HEX},
        {&extra_variables, 28, "libsamplerate_scale", DEFAULT_FLOAT},
        {&extra_variables, 44, "mouse_acceleration", DEFAULT_FLOAT},
        {&extra_variables, 72, "joystick_physical_button0", DEFAULT_INT},
        {&extra_variables, 88, "joystick_physical_button16", DEFAULT_INT},
        {&extra_variables, 144, "key_weapon1", DEFAULT_KEY},
        {&extra_variables, 182, "key_multi_msgplayer8", DEFAULT_KEY},
    };
    for (const Entry &e : entries) {
        const config_variable_t &v = e.collection->variables[e.index - 1];
        EXPECT_STREQ(v.name, e.name) << "entry " << e.index;
        EXPECT_EQ(v.type, e.type) << e.name;
    }

    std::set<std::string> names;
    for (config_collection_t *c : {&main_variables, &extra_variables}) {
        for (int i = 0; i < c->numvariables; ++i) {
            EXPECT_TRUE(names.insert(c->variables[i].name).second)
                << "duplicate " << c->variables[i].name;
            // Every value must start in column 31.
            EXPECT_LT(std::strlen(c->variables[i].name), 29u) << c->variables[i].name;
        }
    }
}

TEST_F(ConfigStoreTest, EachTypeIsWrittenInItsLineFormat) {
    M_BindInt("mouse_sensitivity", &int_a);
    M_BindInt("key_up", &key_a);
    M_BindString("nickname", &string_a);
    M_BindString("chatmacro0", &string_b);
    int_a = -7;
    key_a = 173; // UP
    string_a = std::nullopt;
    string_b = "I'm ready to kick butt!";

    static int hex_value = 0x388;
    static int negative_hex = -1;
    static float float_value = 0.65f;
    M_BindInt("opl_io_port", &hex_value);
    M_BindFloat("libsamplerate_scale", &float_value);
    M_BindInt("joystick_strafe_dead_zone", &negative_hex);

    M_LoadConfig();
    ASSERT_TRUE(M_SaveConfig());
    EXPECT_EQ(ReadSavedFile(MainFile()),
              "mouse_sensitivity             -7\n"
              "key_up                        72\n"
              "nickname                      \"\"\n"
              "chatmacro0                    \"I'm ready to kick butt!\"\n");
    EXPECT_EQ(ReadSavedFile(ExtraFile()), "opl_io_port                   0x388\n"
                                          "libsamplerate_scale           0.650000\n"
                                          "autoload_path                 \"\"\n"
                                          "joystick_strafe_dead_zone     -1\n");

    // Hexadecimal values written with "0x%x" read back, negative ones included.
    static int hex_reread = 0;
    M_BindInt("opl_io_port", &hex_reread);
    M_BindInt("joystick_strafe_dead_zone", &hex_reread);
    EXPECT_EQ(M_SetVariableFromText("opl_io_port", "0xffffffff"), 1);
    EXPECT_EQ(hex_reread, -1);
    M_SetVariableFromText("opl_io_port", "0x388");
    EXPECT_EQ(hex_reread, 0x388);
}

// Scan codes in the file, key codes in memory; what is written back.
TEST_F(ConfigStoreTest, KeysTranslateBetweenScanCodesAndKeyCodes) {
    struct Case {
        const char *file_value;
        int key_after_load;
        int assigned_key; // -1: left unchanged
        const char *written;
    };
    const Case cases[] = {
        {"17", 119, -1, "17"},   // w, unchanged
        {"42", 182, -1, "54"},   // left shift: Shift is always 54
        {"54", 182, -1, "54"},   // right shift
        {"74", 45, -1, "74"},    // keypad minus keeps its own scan code
        {"74", 45, 61, "13"},    // changed to '=': its smallest scan code
        {"12", 45, -1, "12"},    // main minus
        {"0x11", 119, -1, "17"}, // hexadecimal scan code
        {"84", 0, -1, "84"},     // a scan code without a key survives unchanged
        {"84", 0, 119, "17"},    // ... until the user assigns a key
        {"200", 0, -1, "200"},   // out of range reads as no key
        {"-3", 0, -1, "-3"},     // negative reads as no key
        {"0", 0, -1, "0"},       // no key
        {"57", 32, 300, "300"},  // a key code without a scan code is written as itself
        {"17\r", 119, -1, "17"}, // DOS line end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("file value \"") + c.file_value + "\", assigned " +
                     std::to_string(c.assigned_key));
        M_UnbindAllVariables();
        key_a = 999;
        M_BindInt("key_up", &key_a);
        LoadMain(std::string("key_up ") + c.file_value + "\n");
        EXPECT_EQ(key_a, c.key_after_load);
        if (c.assigned_key >= 0) {
            key_a = c.assigned_key;
        }
        EXPECT_EQ(SaveAndReadMain(),
                  std::string("key_up                        ") + c.written + "\n");
    }
}

TEST_F(ConfigStoreTest, KeyDefaultsAreWrittenAsTheirSmallestScanCode) {
    struct Case {
        int key;
        const char *written;
    };
    const Case cases[] = {{174, "77"}, {172, "75"}, {157, "29"}, {184, "56"},
                          {182, "54"}, {45, "12"},  {0, "0"},    {255, "69"}};
    for (const Case &c : cases) {
        std::filesystem::remove(MainFile());
        M_UnbindAllVariables();
        key_a = c.key;
        M_BindInt("key_up", &key_a);
        M_LoadConfig();
        EXPECT_EQ(SaveAndReadMain(),
                  std::string("key_up                        ") + c.written + "\n")
            << "key code " << c.key;
    }
}

// How a loaded text becomes a value: every case writes a main file holding
// the text and checks the bound variables afterwards.
std::string Repeat(const std::string &text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

TEST_F(ConfigStoreTest, LoadingParsesTrimsAndUnquotesValues) {
    struct Case {
        const char *what;
        std::string file;
        int mouse;                        // mouse_sensitivity, starts as 5
        std::optional<std::string> macro; // chatmacro0, starts as "old"
        int volume;                       // sfx_volume, starts as 8
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"plain", "mouse_sensitivity 7\nchatmacro0 \"Hi\"\nsfx_volume 3\n", 7, "Hi", 3},
        {"tabs and CRLF", "mouse_sensitivity\t\t7\r\nchatmacro0\t\t\"Hi there\"\r\n", 7, "Hi there",
         8},
        {"unquoted string kept as it is", "chatmacro0 Hi \"you\"\n", 5, "Hi \"you\"", 8},
        {"lone quote not stripped", "chatmacro0 \"\n", 5, "\"", 8},
        {"empty quotes", "chatmacro0 \"\"\n", 5, "", 8},
        {"inner quotes kept", "chatmacro0 \"a\"b\"\n", 5, "a\"b", 8},
        {"trailing non-printables trimmed", "chatmacro0 \"x\"\t\x01\x7f\r\n", 5, "x", 8},
        {"value of only non-printables is empty", "chatmacro0 \x01\x02\nsfx_volume 2\n", 5, "", 2},
        {"trailing white space trimmed", "chatmacro0 Hi  \t \r\n", 5, "Hi", 8},
        {"UTF-8 at the end is kept", "chatmacro0 Zo\xC3\xAB\r\n", 5, "Zo\xC3\xAB", 8},
        {"bytes from 128 up are kept", "chatmacro0 \"a\"\xFF\x80\n", 5, "\"a\"\xFF\x80", 8},
        {"a quoted UTF-8 value cut at the limit keeps whole characters",
         "chatmacro0 \"" + Repeat("\xC3\xA9", 60) + "\"\nsfx_volume 4\n", 5, Repeat("\xC3\xA9", 49),
         4},
        {"a cut inside a character drops the whole character",
         "chatmacro0 \"x" + Repeat("\xC3\xA9", 60) + "\"\n", 5, "x" + Repeat("\xC3\xA9", 48), 8},
        {"a cut inside a four-byte character drops all of it",
         "chatmacro0 \"" + Repeat("\xF0\x9F\x98\x80", 30) + "\"\n", 5,
         Repeat("\xF0\x9F\x98\x80", 24), 8},
        {"octal and hexadecimal", "mouse_sensitivity 010\nsfx_volume 0X1f\n", 8, "old", 31},
        {"lower-case 0x prefix", "mouse_sensitivity 0x1A\n", 26, "old", 8},
        {"number stops at junk", "mouse_sensitivity 12abc\n", 12, "old", 8},
        {"not a number keeps the value", "mouse_sensitivity abc\nsfx_volume 0x\n", 5, "old", 8},
        {"out of range keeps the value",
         "mouse_sensitivity 99999999999999\nsfx_volume -99999999999\n", 5, "old", 8},
        {"the largest and smallest int", "mouse_sensitivity 2147483647\nsfx_volume -2147483648\n",
         2147483647, "old", -2147483647 - 1},
        {"blank lines and leading space", "\n\n   mouse_sensitivity     9   \n\n\n", 9, "old", 8},
        {"a lone name is ignored and the next line read", "mouse_sensitivity\nsfx_volume 3\n", 5,
         "old", 3},
        {"a lone name with spaces and CRLF", "chatmacro0  \t\r\nsfx_volume 3\r\n", 5, "old", 3},
        {"names are case-sensitive", "Mouse_Sensitivity 9\n", 5, "old", 8},
        {"byte-order mark of an editor before the first name",
         "\xEF\xBB\xBFmouse_sensitivity 7\r\n\xEF\xBB\xBFsfx_volume 3\r\n", 7, "old", 8},
        {"unknown and extra-file names ignored",
         "no_such_thing 1\nfullscreen 0\nmouse_sensitivity 6\n", 6, "old", 8},
        {"a zero byte in a value keeps the value", "chatmacro0 \"ab\0cd\"\nsfx_volume 4\n"s, 5,
         "old", 4},
        {"a quoted value cut by the end of the file", "sfx_volume 4\nchatmacro0 \"Hello", 5,
         "Hello", 4},
        {"a whole quoted value at the end of the file", "chatmacro0 \"Hi\"", 5, "Hi", 8},
        {"name at end of file without value", "sfx_volume 4\nmouse_sensitivity", 5, "old", 4},
        {"last line without line break", "sfx_volume 4\nmouse_sensitivity 2", 2, "old", 4},
        {"over-long value is cut and the next line still read",
         "chatmacro0 \"" + std::string(200, 'x') + "\"\nsfx_volume 4\n", 5, std::string(98, 'x'),
         4},
        {"value of exactly the limit is kept whole",
         "chatmacro0 \"" + std::string(97, 'x') + "\"\nsfx_volume 4\n", 5, std::string(97, 'x'), 4},
        {"over-long name is ignored and the next line still read",
         std::string(300, 'n') + " 1\nsfx_volume 4\n", 5, "old", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        M_UnbindAllVariables();
        int mouse = 5;
        int volume = 8;
        config_string_t macro = "old";
        M_BindInt("mouse_sensitivity", &mouse);
        M_BindInt("sfx_volume", &volume);
        M_BindString("chatmacro0", &macro);
        static int fullscreen = 1;
        M_BindInt("fullscreen", &fullscreen);
        LoadMain(c.file);
        EXPECT_EQ(mouse, c.mouse);
        EXPECT_EQ(macro, c.macro);
        EXPECT_EQ(volume, c.volume);
        EXPECT_EQ(fullscreen, 1) << "the main file must not set extra-file variables";
    }

    // What is kept is written back and read again as it was, also a value
    // too long for its quotes, which is written bare, and one of 98
    // characters ending in a blank, which needs them.
    for (const std::string &text : {std::string("Zo\xC3\xAB"), Repeat("\xC3\xA9", 49),
                                    std::string(97, 'x') + " ", " " + std::string(97, 'x')}) {
        SCOPED_TRACE(text);
        M_UnbindAllVariables();
        config_string_t macro = text;
        M_BindString("chatmacro0", &macro);
        LoadMain("");
        macro = text;
        ASSERT_TRUE(M_SaveConfig());
        macro = "old";
        testing::internal::CaptureStderr();
        LoadMain(ReadWholeFile(MainFile()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(macro, text);
    }
}

// A value the store cannot take as it was written (a number beyond an int,
// no number at all, a zero byte in a text) leaves the setting as it was and
// says so, naming the file's line, so a hand edit can be found and mended.
TEST_F(ConfigStoreTest, AValueThatCannotBeTakenIsKeptWithItsLine) {
    using namespace std::string_literals;
    struct Case {
        std::string file;
        const char *warning; // after "M_LoadConfig: line N of <file>: "; null for none
        size_t line;
    };
    const Case cases[] = {
        {"sfx_volume 3\nscreenblocks " + std::string(500, '9') + "\n",
         "the value \""
         "9999",
         2},
        {"\n\nscreenblocks -99999999999\n", "is out of range; screenblocks keeps its value 10", 3},
        {"screenblocks 0x1ffffffff\n", "is out of range; screenblocks keeps its value 10", 1},
        {"screenblocks ten\n",
         "the value \"ten\" of screenblocks is not a number; "
         "screenblocks keeps its value 10",
         1},
        {"sfx_volume 3\r\n\r\n  key_up\tup\r\n",
         "of key_up is not a number; key_up keeps its value 173", 3},
        {"sfx_volume 3\nchatmacro0 \"ab\0cd\"\n"s,
         "the value of chatmacro0 holds a zero byte; chatmacro0 keeps its value", 2},
        {"chatmacro0 ab\0\n"s, "holds a zero byte", 1},
        {"screenblocks 0xffffffff\n", nullptr, 0}, // what "0x%x" writes for -1
        {"screenblocks 12abc\n", nullptr, 0},      // the number as far as it goes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        M_UnbindAllVariables();
        int screenblocks = 10;
        int volume = 8;
        int key_up = 173;
        config_string_t macro = "old";
        M_BindInt("screenblocks", &screenblocks);
        M_BindInt("sfx_volume", &volume);
        M_BindInt("key_up", &key_up);
        M_BindString("chatmacro0", &macro);
        testing::internal::CaptureStderr();
        LoadMain(c.file);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.warning == nullptr) {
            EXPECT_EQ(errors, "");
            continue;
        }
        EXPECT_EQ(screenblocks, 10);
        EXPECT_EQ(key_up, 173);
        EXPECT_EQ(macro, "old");
        const std::string prefix =
            "M_LoadConfig: line " + std::to_string(c.line) + " of " + MainFile() + ": ";
        EXPECT_NE(errors.find(prefix + "the value"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.warning), std::string::npos) << errors;
    }
}

// Floats read as the C library's strtod reads them in the "C" locale (a
// comma may stand for the point), in any locale; text that is no finite
// number keeps the value, with a warning naming the setting and the file.
TEST_F(ConfigStoreTest, FloatsReadWithPointOrCommaAndAreWrittenWithPoint) {
    struct Case {
        const char *text;
        float expected; // the value starts as 4
        bool kept;      // not a number, or not finite: kept and warned about
    };
    const Case cases[] = {
        {"0.650000", 0.65f, false},
        {"0,65", 0.65f, false},
        {"2", 2.0f, false},
        {"-1.5", -1.5f, false},
        {"+3,25", 3.25f, false},
        {"  2.5", 2.5f, false},
        {"1.5e2", 150.0f, false},
        {"1,5e1", 15.0f, false},
        {"7;5", 7.0f, false},
        {"1.5e", 1.5f, false},
        {".5", 0.5f, false},
        {"0x10", 16.0f, false},
        {"-0x1p-2", -0.25f, false},
        {"1e-50", 0.0f, false},
        {"0.0000000000000000000000000000000000000000000000000001", 0.0f, false},
        {"1e-400", 0.0f, false},
        {"abc", 4.0f, true},
        {"\"\"", 4.0f, true},
        {"+-1", 4.0f, true},
        {"1e999", 4.0f, true},
        {"1e99999", 4.0f, true},
        {"1e39", 4.0f, true},
        {"99999999999999999999999999999999999999999", 4.0f, true},
        {"inf", 4.0f, true},
        {"-infinity", 4.0f, true},
        {"nan", 4.0f, true},
        {"\x1b[2Jcleared", 4.0f, true},
    };
    auto check_all = [&](const char *locale_name) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(locale_name) + ": \"" + c.text + "\"");
            M_UnbindAllVariables();
            float value = 4.0f;
            M_BindFloat("libsamplerate_scale", &value);
            WriteWholeFile(ExtraFile(), std::string("libsamplerate_scale ") + c.text + "\n");
            testing::internal::CaptureStderr();
            testing::internal::CaptureStdout();
            M_LoadConfig();
            testing::internal::GetCapturedStdout();
            const std::string warnings = testing::internal::GetCapturedStderr();
            EXPECT_FLOAT_EQ(value, c.expected);
            if (c.kept) {
                EXPECT_NE(warnings.find("libsamplerate_scale"), std::string::npos) << warnings;
                EXPECT_NE(warnings.find(ExtraFile()), std::string::npos) << warnings;
                EXPECT_EQ(warnings.find('\x1b'), std::string::npos)
                    << "no control byte of the file reaches the terminal";
            } else {
                EXPECT_EQ(warnings, "");
            }
            value = 4.0f;
            EXPECT_EQ(M_SetVariableFromText("libsamplerate_scale", c.text), 1);
            EXPECT_FLOAT_EQ(value, c.expected) << "set from text as the loader does";
        }
        std::filesystem::remove(qv_test::FromUtf8(ExtraFile()));
        M_UnbindAllVariables();
        float value = 0.65f;
        M_BindFloat("mouse_acceleration", &value);
        M_LoadConfig();
        ASSERT_TRUE(M_SaveConfig());
        EXPECT_EQ(ReadSavedFile(ExtraFile()), "autoload_path                 \"\"\n"
                                              "mouse_acceleration            0.650000\n");
    };
    check_all("C");

    // Again under a locale whose decimal separator is a comma.
#if defined(_WIN32)
    if (std::setlocale(LC_ALL, "German_Germany.1252") == nullptr) {
        GTEST_SKIP() << "no German locale here";
    }
#else
    std::string locales = File("locales");
    std::filesystem::create_directory(locales);
    std::string command = "localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    }
    ScopedEnv locpath("LOCPATH", locales.c_str());
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
#endif
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    check_all("de_DE");
    std::setlocale(LC_ALL, "C");
}

TEST_F(ConfigStoreTest, OnlyBoundVariablesAreReadAndWritten) {
    int mouse = 5;
    M_BindInt("mouse_sensitivity", &mouse);
    // sfx_volume and key_flyup are not bound: their lines are dropped.
    int unbound_volume = 8;
    LoadMain("sfx_volume 2\nkey_flyup 73\nmystery_setting 1\nmouse_sensitivity 9\n");
    EXPECT_EQ(unbound_volume, 8);
    EXPECT_EQ(mouse, 9);
    EXPECT_EQ(SaveAndReadMain(), "mouse_sensitivity             9\n");
    EXPECT_EQ(M_SetVariableFromText("sfx_volume", "3"), 0);
}

TEST_F(ConfigStoreTest, LinesOutOfTableOrderAreFoundAsInOrder) {
    // Saved files list the variables in table order; hand-edited ones may not.
    int mouse = 0;
    int sfx = 0;
    int music = 0;
    M_BindInt("mouse_sensitivity", &mouse);
    M_BindInt("sfx_volume", &sfx);
    M_BindInt("music_volume", &music);
    LoadMain("music_volume 3\nmouse_sensitivity 4\nsfx_volum 9\nsfx_volume_x 9\n"
             "sfx_volume 5\nmusic_volume 6\nmouse_sensitivity 7\n");
    EXPECT_EQ(mouse, 7) << "a later line wins";
    EXPECT_EQ(sfx, 5) << "names that only begin or end alike are other names";
    EXPECT_EQ(music, 6);
}

TEST_F(ConfigStoreTest, NamesAndBlanksOfAnyLengthEndWhereTheyEnd) {
    // Names of every length modulo eight, then blanks of several kinds and
    // lengths: the reader passes names and blanks in steps of eight bytes.
    const char *const names[] = {"key_up",        "key_use",          "usegamma",
                                 "sfx_volume",    "detaillevel",      "snd_channels",
                                 "show_messages", "mouse_sensitivity"};
    const char *const blanks[] = {
        " ", "\t", "  \t ", "         ", "\v\f\r", "                \t", "               "};
    int values[std::size(names)] = {};
    for (size_t i = 0; i < std::size(names); ++i) {
        M_BindInt(names[i], &values[i]);
    }
    for (const char *blank : blanks) {
        std::string file;
        for (const char *name : names) {
            file += std::string(name) + blank + "2\n";
        }
        // A control byte that is no white space belongs to the name.
        file += "usegamma\x01 3\n";
        LoadMain(file);
        for (size_t i = 0; i < std::size(names); ++i) {
            const int expected = i < 2 ? 49 : 2; // scan code 2 is the key "1"
            EXPECT_EQ(values[i], expected)
                << names[i] << " after " << ::testing::PrintToString(blank);
        }
    }
}

TEST_F(ConfigStoreTest, BindingAgainReplacesTheLocationAndSharedStorageIsShared) {
    M_BindInt("mouse_sensitivity", &int_a);
    M_BindInt("mouse_sensitivity", &int_b);
    M_SetVariableFromText("mouse_sensitivity", "4");
    EXPECT_EQ(int_b, 4);

    int screen_size = 9;
    M_BindInt("screenblocks", &screen_size);
    M_BindInt("screensize", &screen_size);
    LoadMain("screensize 7\n");
    EXPECT_EQ(screen_size, 7);
}

TEST_F(ConfigStoreTest, LookupStringDistinguishesNoTextFromEmptyText) {
    EXPECT_EQ(M_LookupString("nickname"), nullptr) << "unbound";
    M_BindString("nickname", &string_a);
    string_a = std::nullopt;
    EXPECT_EQ(M_LookupString("nickname"), nullptr) << "no text";
    string_a = "";
    ASSERT_NE(M_LookupString("nickname"), nullptr);
    EXPECT_STREQ(M_LookupString("nickname"), "");
    M_SetVariableFromText("nickname", "Rebel");
    EXPECT_STREQ(M_LookupString("nickname"), "Rebel");
    M_BindInt("comport", &int_a);
    EXPECT_EQ(M_LookupString("comport"), nullptr) << "not a string";
}

TEST_F(ConfigStoreTest, MalformedFilesLoadWhatTheyCanAndNeverCrash) {
    int mouse = 5;
    int volume = 8;
    config_string_t macro;
    M_BindInt("mouse_sensitivity", &mouse);
    M_BindInt("sfx_volume", &volume);
    M_BindString("chatmacro0", &macro);

    // Pseudo-random binary data, with zero bytes and no line breaks for long
    // stretches, then a good line.
    std::string binary;
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        binary.push_back(static_cast<char>(state >> 16));
    }
    LoadMain(binary + "\nsfx_volume 3\n");
    EXPECT_EQ(volume, 3);

    // A file cut off in the middle of a value keeps what came before, and the
    // cut value loses its opening quote, as any cut value does.
    LoadMain("mouse_sensitivity 7\nchatmacro0 \"half");
    EXPECT_EQ(mouse, 7);
    EXPECT_EQ(macro, "half");

    // A folder where the file should be, and a missing file: defaults stay.
    mouse = 5;
    std::filesystem::remove(MainFile());
    std::filesystem::create_directory(MainFile());
    ::testing::internal::CaptureStdout();
    M_LoadConfig();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(mouse, 5);
}

TEST_F(ConfigStoreTest, ConfigAndExtraConfigParametersChooseThePathsAndAreAnnounced) {
    struct Case {
        std::initializer_list<std::string> args;
        std::string main_path;
        std::string extra_path;
        std::string output;
    };
    std::string a = File("a.cfg");
    std::string b = File("b.cfg");
    const Case cases[] = {
        {{}, MainFile(), ExtraFile(), ""},
        {{"-config", a}, a, ExtraFile(), "\tdefault file: " + a + "\n"},
        {{"-extraconfig", b}, MainFile(), b, "        extra configuration file: " + b + "\n"},
        {{"-CONFIG", a, "-extraconfig", b},
         a,
         b,
         "\tdefault file: " + a + "\n        extra configuration file: " + b + "\n"},
        {{"-config"}, MainFile(), ExtraFile(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        SetArgs(c.args);
        ::testing::internal::CaptureStdout();
        M_LoadConfig();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(M_GetMainConfigPath(), c.main_path);
        EXPECT_EQ(M_GetExtraConfigPath(), c.extra_path);
    }

    // Values come from the chosen files and are saved back to them.
    SetArgs({"-config", a, "-extraconfig", b});
    int mouse = 5;
    float accel = 2.0f;
    M_BindInt("mouse_sensitivity", &mouse);
    M_BindFloat("mouse_acceleration", &accel);
    WriteWholeFile(a, "mouse_sensitivity 3\n");
    WriteWholeFile(b, "mouse_acceleration 1,5\n");
    ::testing::internal::CaptureStdout();
    M_LoadConfig();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(mouse, 3);
    EXPECT_FLOAT_EQ(accel, 1.5f);
    mouse = 4;
    ASSERT_TRUE(M_SaveConfig());
    EXPECT_EQ(ReadSavedFile(a), "mouse_sensitivity             4\n");
    EXPECT_EQ(ReadSavedFile(b), "autoload_path                 \"\"\n"
                                "mouse_acceleration            1.500000\n");
    EXPECT_FALSE(std::filesystem::exists(MainFile()));
}

// One file named for both collections would get the extra settings written
// over the main ones on every save; however the two names are spelled, the
// start is refused before anything is read or written.
TEST_F(ConfigStoreTest, OneFileForBothCollectionsIsRefused) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string a = File("a.cfg");
    WriteWholeFile(a, "mouse_sensitivity 7\n");
    std::filesystem::create_directory(File("sub"));
    // A death test on Windows runs the test again from its start, in the same
    // folder, where the link is already there.
    std::error_code link_error;
    std::filesystem::create_hard_link(a, File("hard.cfg"), link_error);
    ASSERT_TRUE(std::filesystem::exists(File("hard.cfg"))) << link_error.message();
    struct Case {
        std::string main_path;
        std::string extra_path;
    };
    std::vector<Case> refused = {
        {a, a},
        {a, dir_ + "/sub/../a.cfg"},
        {File("new.cfg"), dir_ + "/./sub/../new.cfg"}, // neither exists yet
        {File("hard.cfg"), a},
    };
#if defined(_WIN32)
    // Names differ in case only: one file there.
    refused.push_back({a, File("A.CFG")});
#else
    // Windows gives an unprivileged user no symbolic links.
    std::filesystem::create_symlink("a.cfg", File("link.cfg"));
    std::filesystem::create_symlink("loop.cfg", File("loop.cfg"));
    refused.push_back({a, File("link.cfg")});
    refused.push_back({File("loop.cfg"), File("loop.cfg")}); // a link loop cannot be looked at
#endif
    for (const Case &c : refused) {
        SCOPED_TRACE(c.main_path + " / " + c.extra_path);
        SetArgs({"-config", c.main_path, "-extraconfig", c.extra_path});
        EXPECT_EXIT(M_LoadConfig(), ::testing::ExitedWithCode(qv_test::kFatalExitCode),
                    "are the same file.\nName two different files with -config and "
                    "-extraconfig");
    }
    // The default extra file as the main one is the same mistake.
    SetArgs({"-config", ExtraFile()});
    EXPECT_EXIT(M_LoadConfig(), ::testing::ExitedWithCode(qv_test::kFatalExitCode),
                "the same file");
    EXPECT_EQ(ReadWholeFile(a), "mouse_sensitivity 7\n");

    // Two files, even in one folder spelled two ways, load as usual.
    int mouse = 5;
    M_BindInt("mouse_sensitivity", &mouse);
    SetArgs({"-config", a, "-extraconfig", dir_ + "/sub/../b.cfg"});
    ::testing::internal::CaptureStdout();
    M_LoadConfig();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(mouse, 7);

#if !defined(_WIN32)
    // ".." after a linked folder leads to that folder's parent: another file.
    std::filesystem::create_directories(File("deep/inner"));
    std::filesystem::create_directory_symlink("deep/inner", File("jump"));
    SetArgs({"-config", File("jump/../b.cfg"), "-extraconfig", File("b.cfg")});
    ::testing::internal::CaptureStdout();
    M_LoadConfig();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(M_GetMainConfigPath(), File("jump/../b.cfg"));
#endif
}

TEST_F(ConfigStoreTest, AutoloadPathPassesThroughTheExtraFile) {
    WriteWholeFile(ExtraFile(), "autoload_path \"/games/autoload\"\nunknown 3\n");
    M_LoadConfig();
    EXPECT_STREQ(M_LookupString("autoload_path"), "/games/autoload");
    ASSERT_TRUE(M_SaveConfig());
    EXPECT_EQ(ReadSavedFile(ExtraFile()), "autoload_path                 \"/games/autoload\"\n");
}

TEST_F(ConfigStoreTest, SaveConfigAsWritesElsewhereAndKeepsTheLoadPaths) {
    int mouse = 5;
    M_BindInt("mouse_sensitivity", &mouse);
    M_LoadConfig();
    ASSERT_TRUE(M_SaveConfigAs(File("tmp.cfg").c_str(), File("extratmp.cfg").c_str()));
    EXPECT_EQ(ReadSavedFile(File("tmp.cfg")), "mouse_sensitivity             5\n");
    EXPECT_EQ(ReadSavedFile(File("extratmp.cfg")), "autoload_path                 \"\"\n");
    EXPECT_FALSE(std::filesystem::exists(MainFile()));
    EXPECT_EQ(M_GetMainConfigPath(), MainFile());
    EXPECT_EQ(main_variables.filename, MainFile());
    ASSERT_TRUE(M_SaveConfig());
    EXPECT_TRUE(std::filesystem::exists(MainFile()));
}

TEST_F(ConfigStoreTest, AFileThatCannotBeWrittenKeepsItsOldContent) {
    int mouse = 5;
    config_string_t macro = std::string(20000, 'm');
    M_BindInt("mouse_sensitivity", &mouse);
    M_BindString("chatmacro0", &macro);
    M_LoadConfig();
    WriteWholeFile(MainFile(), "mouse_sensitivity 9\n");

#if !defined(_WIN32)
    // Writes beyond 8 KiB fail, even for root: the new file cannot be
    // completed and the old one must survive untouched. The message goes
    // through a pipe, which the limit does not cut whatever the length of
    // the temporary folder's path. (Windows has no file-size limit to set;
    // the missing folder below runs there too.)
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 8192;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    PipedStderr capture;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = M_SaveConfig();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::string errors = capture.Finish();
    signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    EXPECT_NE(errors.find(MainFile()), std::string::npos) << errors;
    EXPECT_EQ(ReadWholeFile(MainFile()), "mouse_sensitivity 9\n");
    for (const auto &entry : std::filesystem::directory_iterator(dir_)) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "default.cfg" || name == "quillvane-doom.cfg" || name == "xdg")
            << "left behind: " << name;
    }
#endif

    // A folder that does not exist: reported with the reason, so the user
    // knows what to mend; nothing created.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(M_SaveConfigAs(File("missing/a.cfg").c_str(), File("missing/b.cfg").c_str()));
    const std::string missing_errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(missing_errors.find(std::strerror(ENOENT)), std::string::npos) << missing_errors;
    EXPECT_FALSE(std::filesystem::exists(File("missing")));
}

// A folder that refuses new files (one the user may not write to): a file
// that is itself writable is written over in place; otherwise the reason
// names the folder, which is what the user has to mend. A full disk is no
// refusal: writing in place there could leave half a file, so the old file
// stays and the failure is told.
TEST_F(ConfigStoreTest, AFolderThatRefusesNewFilesIsWrittenInPlaceOrNamed) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows ignores a folder's read-only attribute; denying new files "
                    "needs access lists the test cannot set for its own user";
#else
    // Forked as it stands: the child must see this test's own folders.
    GTEST_FLAG_SET(death_test_style, "fast");
    enum folder_t { READ_ONLY, FULL };
    struct Case {
        const char *what;
        folder_t folder;
        bool main_exists;
        bool main_writable;
        bool saved;
        const char *reason; // part of the main file's reason
    };
    // An ordinary user makes a file read-only with its mode, which alone
    // keeps it; root's read-only mount leaves the mode alone.
    const char *read_only_reason =
        geteuid() == 0 ? "and the file itself cannot be written" : "it is read-only";
    const Case cases[] = {
        {"both files writable", READ_ONLY, true, true, true, ""},
        {"the main file read-only", READ_ONLY, true, false, false, read_only_reason},
        {"the main file missing", READ_ONLY, false, false, false,
         "no file can be made in the folder"},
        {"a full folder", FULL, true, true, false, std::strerror(ENOSPC)},
    };
    const std::string old_main =
        "mouse_sensitivity             9\nchatmacro0 \"" + std::string(300, 'x') + "\"\n";
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = File("settings" + std::to_string(++round));
        std::filesystem::create_directory(qv_test::FromUtf8(folder));
        const std::string main = folder + "/default.cfg";
        const std::string extra = folder + "/quillvane-doom.cfg";
        const std::string results = File("results" + std::to_string(round));
        if (c.main_exists) {
            WriteWholeFile(main, old_main);
        }
        WriteWholeFile(extra, "");
        std::vector<std::string> writable = {"quillvane-doom.cfg"};
        std::vector<std::string> read_only;
        (c.main_writable ? writable : read_only).push_back("default.cfg");
        EXPECT_EXIT(
            {
                const bool arranged =
                    c.folder == FULL ? qv_test::MakeFolderFull(folder, {{"default.cfg", old_main},
                                                                        {"quillvane-doom.cfg", ""}})
                                     : qv_test::MakeFolderReadOnly(folder, writable, read_only);
                if (!arranged) {
                    WriteWholeFile(results, "skip");
                    std::exit(0);
                }
                static int mouse = 5;
                M_BindInt("mouse_sensitivity", &mouse);
                SetArgs({"-config", main, "-extraconfig", extra});
                M_LoadConfig();
                mouse = 7;
                M_SaveConfig();
                const config_save_report_t &report = M_GetSaveReport();
                // What the child saw, as the full folder is its own.
                WriteWholeFile(results, std::string(report.main.saved ? "1" : "0") +
                                            (report.extra.saved ? "1" : "0") +
                                            ReadWholeFile(main).substr(0, 33) + "|" +
                                            report.main.reason);
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");
        chmod(folder.c_str(), 0755);
        const std::string outcome = ReadWholeFile(results);
        if (outcome == "skip") {
            if (c.folder == FULL) {
                continue; // a full disk needs root; the other cases still run
            }
            GTEST_SKIP() << "cannot make a folder refuse new files here (no mount namespace)";
        }
        ASSERT_GE(outcome.size(), 3u) << outcome;
        EXPECT_EQ(outcome[0] == '1', c.saved) << outcome;
        EXPECT_EQ(outcome[1] == '1', c.folder != FULL) << "the extra file is writable in place";
        const size_t bar = outcome.find('|');
        ASSERT_NE(bar, std::string::npos) << outcome;
        const std::string main_seen = outcome.substr(2, bar - 2);
        const std::string reason = outcome.substr(bar + 1);
        if (c.saved) {
            EXPECT_EQ(main_seen, "mouse_sensitivity             7\n");
        } else {
            if (c.folder == READ_ONLY && geteuid() == 0) {
                EXPECT_NE(reason.find("folder " + folder + " ("), std::string::npos) << reason;
            }
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            EXPECT_EQ(main_seen, c.main_exists ? old_main.substr(0, 33) : "");
        }
        if (c.folder == FULL) {
            continue; // the full folder went with the child
        }
        EXPECT_EQ(ReadWholeFile(extra), "autoload_path                 \"\"\n");
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left.size(), c.main_exists ? 2u : 1u) << "nothing but the files";
    }
#endif
}

// Players make a settings file read-only to keep it as it is: it is never
// replaced, whoever runs the program (root too, who may write anything, and
// anyone who may write the folder, who could rename over it). The save names
// it with the reason, and the other file is still saved.
TEST_F(ConfigStoreTest, AReadOnlyFileIsLeftAsItIs) {
    int mouse = 5;
    config_string_t driver;
    M_BindInt("mouse_sensitivity", &mouse);
    M_BindString("video_driver", &driver);
    WriteWholeFile(MainFile(), "mouse_sensitivity 9\n");
    const auto fs_main = qv_test::FromUtf8(MainFile());
    std::filesystem::permissions(fs_main,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    testing::internal::CaptureStdout();
    M_LoadConfig();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mouse, 9) << "a read-only file is read as any other";
    mouse = 7;

    testing::internal::CaptureStderr();
    const bool saved = M_SaveConfig();
    const std::string errors = testing::internal::GetCapturedStderr();
    std::filesystem::permissions(fs_main, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadWholeFile(MainFile()), "mouse_sensitivity 9\n");
    const config_save_report_t &report = M_GetSaveReport();
    EXPECT_FALSE(report.main.saved);
    EXPECT_NE(report.main.reason.find("read-only"), std::string::npos) << report.main.reason;
    EXPECT_NE(errors.find(MainFile()), std::string::npos) << errors;
    EXPECT_TRUE(report.extra.saved);
    EXPECT_EQ(ReadSavedFile(ExtraFile()).rfind("video_driver", 0), 0u);
    // Writable again, it is saved as usual.
    EXPECT_TRUE(M_SaveConfig());
    EXPECT_EQ(ReadSavedFile(MainFile()), "mouse_sensitivity             7\n");
}

// A file that is there but cannot be read (no permission for this user; here
// a link loop, which fails even for root) was never loaded: writing the
// defaults over it would destroy the user's settings, so it is reported and
// kept, while the other file is still saved.
TEST_F(ConfigStoreTest, AFileThatCannotBeReadIsNotOverwritten) {
#if defined(_WIN32)
    GTEST_SKIP() << "needs a link loop; Windows gives an unprivileged user no symbolic links";
#endif
    int mouse = 5;
    config_string_t driver;
    M_BindInt("mouse_sensitivity", &mouse);
    M_BindString("video_driver", &driver);
    std::filesystem::create_symlink("default.cfg", MainFile());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    M_LoadConfig();
    std::string load_errors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(load_errors.find(MainFile()), std::string::npos) << load_errors;

    testing::internal::CaptureStderr();
    bool saved = M_SaveConfig();
    std::string save_errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saved);
    EXPECT_NE(save_errors.find(MainFile()), std::string::npos) << save_errors;
    EXPECT_TRUE(std::filesystem::is_symlink(MainFile()));
    EXPECT_EQ(ReadSavedFile(ExtraFile()).rfind("video_driver", 0), 0u);

    // Elsewhere is another file: saving there is not refused.
    EXPECT_TRUE(M_SaveConfigAs(File("copy.cfg").c_str(), File("extracopy.cfg").c_str()));
    EXPECT_EQ(ReadSavedFile(File("copy.cfg")), "mouse_sensitivity             5\n");

    // Once the file can be read again, the next load clears the refusal.
    std::filesystem::remove(MainFile());
    WriteWholeFile(MainFile(), "mouse_sensitivity 9\n");
    testing::internal::CaptureStdout();
    M_LoadConfig();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mouse, 9);
    EXPECT_TRUE(M_SaveConfig());
}

#if !defined(_WIN32)
// What stands where a settings file should be may be anything: a FIFO (read
// the usual way it blocks start-up), a device that never ends, a folder, or a
// file far too big. None is read and none is overwritten on save. The alarm
// ends the test should a read ever block or spin again.
TEST_F(ConfigStoreTest, OnlyRegularFilesAreReadAndOthersAreKept) {
    struct Case {
        const char *what;
        std::function<void(const std::string &)> make;
        const char *reason;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "it is not a regular file"},
        {"link to /dev/zero",
         [](const std::string &p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is not a regular file"},
        {"folder", [](const std::string &p) { std::filesystem::create_directory(p); },
         std::strerror(EISDIR)},
        {"two MiB",
         [](const std::string &p) {
             WriteWholeFile(p, "mouse_sensitivity 9\n");
             std::filesystem::resize_file(p, 2 * 1024 * 1024);
         },
         "it is larger than 1024 KiB, far more than settings take"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(MainFile());
        c.make(MainFile());
        const auto type = std::filesystem::symlink_status(MainFile()).type();
        int mouse = 5;
        M_UnbindAllVariables();
        M_BindInt("mouse_sensitivity", &mouse);

        alarm(30);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        M_LoadConfig();
        const std::string load_errors = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        alarm(0);
        EXPECT_EQ(load_errors,
                  "M_LoadConfig: unable to read " + MainFile() + ": " + c.reason + "\n");
        EXPECT_EQ(mouse, 5);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(M_SaveConfig());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::filesystem::symlink_status(MainFile()).type(), type) << "kept";
    }
    std::filesystem::remove_all(MainFile());

    // A file of exactly the limit is still read.
    int mouse = 5;
    M_UnbindAllVariables();
    M_BindInt("mouse_sensitivity", &mouse);
    const std::string line = "mouse_sensitivity 9\n";
    LoadMain(line + std::string(1024 * 1024 - line.size(), ' '));
    EXPECT_EQ(mouse, 9);
    EXPECT_TRUE(M_SaveConfig());
}

// A link whose file is missing is written through, so the settings land where
// the user keeps them; one into a missing folder is reported and kept.
TEST_F(ConfigStoreTest, ADanglingLinkIsWrittenThroughOrKept) {
    int mouse = 5;
    M_BindInt("mouse_sensitivity", &mouse);
    std::filesystem::create_directory(File("dotfiles"));
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> links; // name -> target
        std::string lands;                                      // "" when the save fails
        const char *reason;
    };
    const Case cases[] = {
        {"into an existing folder",
         {{"default.cfg", "dotfiles/doom.cfg"}},
         File("dotfiles/doom.cfg"),
         nullptr},
        {"absolute, through a second link",
         {{"default.cfg", File("hop.cfg")}, {"hop.cfg", "dotfiles/second.cfg"}},
         File("dotfiles/second.cfg"),
         nullptr},
        {"into a missing folder",
         {{"default.cfg", "gone/doom.cfg"}},
         "",
         "it is a symbolic link into a folder that does not exist; the link is kept"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &[name, target] : c.links) {
            std::filesystem::remove(File(name));
            std::filesystem::create_symlink(target, File(name));
        }
        testing::internal::CaptureStdout();
        M_LoadConfig();
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStderr();
        const bool saved = M_SaveConfig();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved, !c.lands.empty());
        EXPECT_TRUE(std::filesystem::is_symlink(MainFile()));
        if (!c.lands.empty()) {
            EXPECT_EQ(ReadSavedFile(c.lands), "mouse_sensitivity             5\n");
        } else {
            EXPECT_EQ(M_GetSaveReport().main.reason, c.reason);
            EXPECT_FALSE(std::filesystem::exists(File("gone")));
        }
    }
}
#endif

#if defined(_WIN32)
// The engines have always kept their files beside the executable on Windows.
TEST_F(ConfigStoreTest, ConfigDirIsTheExecutablesFolderOnWindows) {
    exe_dir = dir_ + "\\b\xC3\xAFn\\"; // "bïn": the folder name need not be ASCII
    config_dir.clear();
    M_ChooseConfigDir();
    EXPECT_EQ(config_dir, exe_dir);
    EXPECT_TRUE(std::filesystem::is_directory(qv_test::FromUtf8(config_dir)));

    M_SetConfigFilenames("hexen.cfg", "quillvane-hexen.cfg");
    int mouse = 5;
    M_BindInt("mouse_sensitivity", &mouse);
    M_LoadConfig();
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(M_SaveConfig());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "saving config in " + exe_dir + "hexen.cfg\n");
    EXPECT_EQ(ReadSavedFile(exe_dir + "hexen.cfg"), "mouse_sensitivity             5\n");
    EXPECT_EQ(ReadSavedFile(exe_dir + "quillvane-hexen.cfg"),
              "autoload_path                 \"\"\n");
}
#else
TEST_F(ConfigStoreTest, ConfigDirIsThePerUserFolderOnLinux) {
    config_dir.clear();
    M_ChooseConfigDir();
    EXPECT_EQ(config_dir, dir_ + "/xdg/quillvane-doom/");
    EXPECT_TRUE(std::filesystem::is_directory(config_dir));

    M_SetConfigFilenames("hexen.cfg", "quillvane-hexen.cfg");
    M_LoadConfig();
    ::testing::internal::CaptureStdout();
    M_SaveConfig();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "saving config in " + dir_ + "/xdg/quillvane-doom/hexen.cfg\n");
    EXPECT_EQ(M_GetExtraConfigPath(), dir_ + "/xdg/quillvane-doom/quillvane-hexen.cfg");

    // An empty or relative XDG_DATA_HOME is not valid and is ignored;
    // otherwise the settings would follow the current folder.
    for (const char *xdg : {"", "relative/data"}) {
        SCOPED_TRACE(xdg);
        ScopedEnv bad_xdg("XDG_DATA_HOME", xdg);
        ScopedEnv home("HOME", (dir_ + "/home").c_str());
        M_ChooseConfigDir();
        EXPECT_EQ(config_dir, dir_ + "/home/.local/share/quillvane-doom/");
        EXPECT_FALSE(std::filesystem::exists("relative"));
    }

    // Without any per-user folder the executable's folder is used.
    exe_dir = dir_ + "/bin/";
    ScopedEnv no_xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv no_home("HOME", nullptr);
    M_ChooseConfigDir();
    EXPECT_EQ(config_dir, dir_ + "/bin/");
    EXPECT_TRUE(std::filesystem::is_directory(config_dir));
}
#endif

TEST_F(ConfigStoreTest, MusicPackDirIsPreparedWithItsReadme) {
#if defined(_WIN32)
    GTEST_SKIP() << "the per-user folder is the roaming application-data folder there, which "
                    "no variable redirects; the platform tests check it under Wine";
#endif
    const std::string music_dir = dir_ + "/xdg/quillvane-doom/music-packs";
    const std::string readme =
        "Extract music packs into this directory in .flac or .ogg format;\n"
        "they will be automatically loaded based on filename to replace the\n"
        "in-game music with high quality versions.\n"
        "\n"
        "For more information check here:\n"
        "\n"
        "  <https://www.quillvane.org/wiki/index.php/Digital_music_packs>\n"
        "\n";

    // Empty: becomes the folder, which is created with its README.
    config_string_t path = "";
    M_BindString("music_pack_path", &path);
    M_SetMusicPackDir();
    EXPECT_EQ(path, music_dir);
    EXPECT_EQ(ReadWholeFile(music_dir + "/README.txt"), readme);

    // An existing README is replaced.
    WriteWholeFile(music_dir + "/README.txt",
                   "old text that is much longer than the new one" + std::string(2000, '.'));
    path = std::nullopt;
    M_SetMusicPackDir();
    EXPECT_EQ(path, music_dir);
    EXPECT_EQ(ReadWholeFile(music_dir + "/README.txt"), readme);

    // A configured folder is left alone.
    std::filesystem::remove_all(dir_ + "/xdg");
    path = "/my/music";
    M_SetMusicPackDir();
    EXPECT_EQ(path, "/my/music");
    EXPECT_FALSE(std::filesystem::exists(music_dir));

    // No preference folder: a message, and nothing changes.
    path = "";
    ScopedEnv no_xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv no_home("HOME", nullptr);
    ::testing::internal::CaptureStdout();
    M_SetMusicPackDir();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "M_SetMusicPackDir: SDL_GetPrefPath failed, music pack directory not set\n");
    EXPECT_EQ(path, "");
}

// The reader keeps at most 99 characters of a value, as the engines do; a
// longer one is cut with a warning naming it and its file, and a cut
// music-pack folder (a long per-user folder path) is derived again instead of
// being kept, cut, for ever.
TEST_F(ConfigStoreTest, AValueCutAtTheLimitIsReported) {
    config_string_t macro;
    config_string_t music;
    M_BindString("chatmacro0", &macro);
    M_BindString("music_pack_path", &music);
    struct Case {
        std::string line;
        bool warned;
    };
    const Case cases[] = {
        {"chatmacro0 \"" + std::string(150, 'x') + "\"\n", true},
        {"chatmacro0 " + std::string(100, 'x') + "\n", true},
        {"chatmacro0 " + std::string(99, 'x') + "\n", false},
        {"chatmacro0 " + std::string(99, 'x') + "\r\n", false},
        {"unknown_name " + std::string(150, 'x') + "\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        testing::internal::CaptureStderr();
        LoadMain(c.line);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.empty(), !c.warned) << errors;
        if (c.warned) {
            EXPECT_EQ(errors, "M_LoadConfig: line 1 of " + MainFile() +
                                  ": the value of chatmacro0 is longer than 99 characters and "
                                  "was cut\n");
        }
    }

#if !defined(_WIN32)
    // The per-user folder on Windows is the application-data folder, which
    // no variable moves to a long path; this half needs XDG_DATA_HOME.
    const std::string long_home = dir_ + "/" + std::string(90, 'h');
    ScopedEnv xdg("XDG_DATA_HOME", long_home.c_str());
    const std::string music_dir = long_home + "/quillvane-doom/music-packs";
    M_LoadConfig();
    M_SetMusicPackDir();
    ASSERT_EQ(music, music_dir);
    ASSERT_TRUE(M_SaveConfig());
    // The next run reads the path cut, says so, and makes it whole again.
    music = "";
    testing::internal::CaptureStderr();
    M_LoadConfig();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(ExtraFile() + ": the value of music_pack_path"), std::string::npos)
        << errors;
    EXPECT_EQ(music, "");
    M_SetMusicPackDir();
    EXPECT_EQ(music, music_dir);
#endif
}

TEST_F(ConfigStoreTest, SaveGameDirFollowsSavedirAndCdrom) {
    std::string saves = File("saves");
    SetArgs({"-savedir", saves});
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(M_SaveGameDirFor("hexen.wad"), saves + qv_test::kDirSeparator);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Save directory changed to " + saves + qv_test::kDirSeparator + ".\n");
    EXPECT_TRUE(std::filesystem::is_directory(saves)) << "created when missing";

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(M_SaveGameDirFor("hexen.wad"), saves + qv_test::kDirSeparator) << "existing folder";
    ::testing::internal::GetCapturedStdout();

    // Every missing level of a nested folder is made.
    const std::string nested = File("new/nested/folder");
    SetArgs({"-savedir", nested});
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(M_SaveGameDirFor("hexen.wad"), nested + qv_test::kDirSeparator);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Save directory changed to " + nested + qv_test::kDirSeparator + ".\n");
    EXPECT_TRUE(std::filesystem::is_directory(nested));

    // A folder that cannot be made (a file is in the way) is reported and
    // nothing is changed.
    WriteWholeFile(File("plain-file"), "");
    SetArgs({"-savedir", File("plain-file/saves")});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(M_SaveGameDirFor("hexen.wad"), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Save directory not changed: " + File("plain-file/saves") +
                  " could not be made: " + std::strerror(ENOTDIR) + "\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // An empty name would become the root folder: ignored with a warning.
    for (bool cdrom : {false, true}) {
        if (cdrom) {
            SetArgs({"-savedir", "", "-cdrom"});
        } else {
            SetArgs({"-savedir", ""});
        }
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(M_SaveGameDirFor("hexen.wad"), cdrom ? config_dir : "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Warning: ignoring -savedir with an empty folder name.\n");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }

    SetArgs({"-cdrom"});
    EXPECT_EQ(M_SaveGameDirFor("hexen.wad"), config_dir);
    SetArgs({"-savedir"});
    EXPECT_EQ(M_SaveGameDirFor("hexen.wad"), "") << "-savedir without a value is absent";
    SetArgs({});
    EXPECT_EQ(M_SaveGameDirFor("hexen.wad"), "");
}

// No folder: the threadsafe style runs the fixture again in a child that
// dies before any teardown, so a folder made there would be left behind.
class ConfigStoreDeathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        myargv = {"quillvane-setup", "-nogui"};
        M_UnbindAllVariables();
    }
    void TearDown() override { M_UnbindAllVariables(); }
};

TEST_F(ConfigStoreDeathTest, ProgrammingErrorsInBindingStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(M_BindInt("no_such_variable", &int_a),
                ::testing::ExitedWithCode(qv_test::kFatalExitCode),
                "Unknown configuration variable: 'no_such_variable'");
    EXPECT_DEATH(M_BindInt("chatmacro0", &int_a),
                 "m_config.*variable->type == DEFAULT_INT \\|\\| variable->type == "
                 "DEFAULT_INT_HEX \\|\\| variable->type == DEFAULT_KEY");
    EXPECT_DEATH(M_BindFloat("mouse_sensitivity", &float_a),
                 "m_config.*variable->type == DEFAULT_FLOAT");
    EXPECT_DEATH(M_BindString("libsamplerate_scale", &string_a),
                 "m_config.*variable->type == DEFAULT_STRING");
}

} // namespace
