// Start-up: choosing the game, binding every variable of it, and the two
// files a game started without any configuration writes at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "config/m_config.h"
#include "gamedata/iwad.h"
#include "platform/platform.h"
#include "platform/platform_paths.h"
#include "setup/core/mode.h"
#include "setup/core/startup.h"
#include "setup/network/multiplayer.h"
#include "setup/setup_test_support.h"
#include "support/test_platform.h"

namespace {

using setup_test::ReadFile;
using setup_test::RunInChild;
using setup_test::ScopedArgs;
using setup_test::ScopedEnv;
using setup_test::TempDir;

// Checks how the setup settles on a game and what it then stores, using the command line, the
// program's name and the IWADs found. Tests that go through SelectGame run it in a child process,
// because the choice lands in globals such as current_mission, and report back through the exit
// status and files. SelectGame is handed a continuation that runs once a game is set; here it
// starts the setup and saves at once. The parent then compares the written files with fixtures,
// after evening out the parts that differ by machine or by run.
void StartAndSave() {
    StartSetupForGame();
    M_SaveConfig();
}

// A missing fixture is recorded as a failure and yields an empty text. EXPECT is used because
// GoogleTest's ASSERT macros cannot be used in a function that returns a value.
std::string Fixture(const std::string &name) {
    std::optional<std::string> text =
        ReadFile(std::string(QV_TEST_SOURCE_DIR) + "/fixtures/" + name);
    EXPECT_TRUE(text) << "missing fixture " << name;
    return text.value_or("");
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again: "a" to "aa" turns "aba" into "aabaa". The searched text must not be empty,
// since an empty one matches at each position.
std::string ReplaceAll(std::string text, const std::string &from, const std::string &to) {
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

// The bars matter to the lookup in MaskPlayerName, which finds whole entries between them. Entries
// hold no spaces, because the name is split at its first space; "Laid-Back" is a single word. A
// word new to the name generator has to be added here as well, or the test fails whenever it is
// drawn.
const char *const kAdjectives =
    "Grumpy|Ecstatic|Surly|Prepared|Crafty|Alert|Sluggish|Testy|Reluctant|Languid|Passive|"
    "Pacifist|Aggressive|Hostile|Bubbly|Giggly|Laughing|Crying|Frowning|Torpid|Lethargic|Manic|"
    "Patient|Protective|Philosophical|Enquiring|Debating|Furious|Laid-Back|Easy-Going|Cromulent|"
    "Excitable|Tired|Exhausted|Ruminating|Redundant|Sporty|Ginger|Scary|Posh|Baby";
const char *const kMonsters =
    "Frad|Cacodemon|Arch-Vile|Cyberdemon|Imp|Demon|Mancubus|Arachnotron|Baron|Knight|Revenant|"
    "Ettin|Maulotaur|Centaur|Afrit|Serpent|Disciple|Gargoyle|Golem|Lich|Sentinel|Acolyte|"
    "Templar|Reaver|Spectre";

// The generated player name is checked against the two word lists, then
// stands in the comparison as the fixture's placeholder.
std::string MaskPlayerName(const std::string &extra_file) {
    // Found by hand: std::regex trips a false uninitialised-use warning in
    // sanitizer builds.
    const std::string key = "player_name" + std::string(19, ' ') + "\"";
    // Accepts the key at the very start of the file or right after a line break, so a longer
    // setting name that merely ends in it is not taken.
    size_t at = extra_file.compare(0, key.size(), key) == 0 ? 0 : extra_file.find("\n" + key);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no player_name line";
        return extra_file;
    }
    // A match after a line break points at the break, so one more character is skipped: a key that
    // opens the file gives 31, one found at 100 gives 100 + 1 + 31 = 132.
    const size_t begin = at + (at == 0 ? 0 : 1) + key.size();
    // Stopping at a line break too keeps an unclosed quote from running into the next setting. The
    // quote must then be followed directly by the platform's line end.
    const size_t end = extra_file.find_first_of("\"\n", begin);
    const std::string quote_end = std::string("\"") + qv_test::kLineEnd;
    if (end == std::string::npos || extra_file.compare(end, quote_end.size(), quote_end) != 0) {
        ADD_FAILURE() << "the player_name line is not one quoted text";
        return extra_file;
    }
    const std::string name = extra_file.substr(begin, end - begin);
    // Word by word: GoogleTest's expressions on Windows have no alternatives.
    auto listed = [](const std::string &word, const std::string &list) {
        return !word.empty() && ("|" + list + "|").find("|" + word + "|") != std::string::npos;
    };
    // Splits at the first space. A name without one fails on the first condition, before the
    // halves are cut. The failure is not fatal, so the rest of the file is still compared.
    const size_t space = name.find(' ');
    EXPECT_TRUE(space != std::string::npos && listed(name.substr(0, space), kAdjectives) &&
                listed(name.substr(space + 1), kMonsters))
        << "player name '" << name << "' is not an adjective and a monster";
    // The quotes are part of the searched text, so the same words outside such a quoted value stay
    // as they are.
    return ReplaceAll(extra_file, "\"" + name + "\"", "\"@PLAYER_NAME@\"");
}

// Adds the music pack folder that the saved defaults should name. It goes through quillvane-doom
// on the non-Windows side whichever game is being tested.
struct StartupEnv : setup_test::PrivateHome {
#if defined(_WIN32)
    // The roaming application-data folder, which the Wine prefix holds.
    std::string MusicPackDir() const {
        // Without a preference folder the path starts with "?", so the comparison fails with a
        // readable text. The folder's name is appended directly, so the path before it has to end
        // in a separator.
        return PLAT_PrefPath().value_or("?") + "music-packs";
    }
#else
    std::string MusicPackDir() const {
        return dir / "data/quillvane-doom/music-packs";
    }
#endif
};

struct GameFiles {
    const char *name;
    int mission;
    const char *main_file;
    const char *extra_file;
};

// The mission numbers are written out, so the test also notices if the values behind
// current_mission shift. The file names serve twice: for the files written and for the fixtures
// they are compared with.
constexpr GameFiles kGames[] = {
    {"doom", 0, "default.cfg", "quillvane-doom.cfg"},
    {"heretic", 6, "heretic.cfg", "quillvane-heretic.cfg"},
    {"hexen", 7, "hexen.cfg", "quillvane-hexen.cfg"},
    {"strife", 8, "strife.cfg", "quillvane-strife.cfg"},
};

TEST(Startup, SavingAtOnceWritesExactlyTheGamesDefaults) {
    for (const GameFiles &game : kGames) {
        SCOPED_TRACE(game.name);
        StartupEnv env;
        const std::string main_path = env.dir / game.main_file;
        const std::string extra_path = env.dir / game.extra_file;

        // Both paths are given on the command line, so the child writes into this case's own
        // folder. Exit status 1 means that another game was set up, and the files are then not
        // compared.
        int status = RunInChild([&] {
            ScopedArgs args({"quillvane-setup", "-game", game.name, "-config", main_path,
                             "-extraconfig", extra_path});
            SelectGame(StartAndSave);
            return current_mission == game.mission ? 0 : 1;
        });
        ASSERT_EQ(status, 0);

        // Read after the child has ended, so this is what really reached the disk.
        std::optional<std::string> main_text = ReadFile(main_path);
        std::optional<std::string> extra_text = ReadFile(extra_path);
        ASSERT_TRUE(main_text && extra_text);
        // Hexen's save folder ends with the separator the program puts in paths.
        EXPECT_EQ(*main_text, qv_test::WithLineEnds(ReplaceAll(
                                  Fixture(game.main_file), "\"hexndata/\"",
                                  std::string("\"hexndata") + qv_test::kDirSeparator + "\"")));
        // The two unknowns are handled from opposite sides: the player name is random and gets
        // masked in the output, while the music folder can be worked out and is filled into the
        // fixture.
        EXPECT_EQ(MaskPlayerName(*extra_text),
                  qv_test::WithLineEnds(ReplaceAll(Fixture(game.extra_file), "@MUSIC_PACK_DIR@",
                                                   env.MusicPackDir())));
    }
}

TEST(Startup, HexenSaveDirComesFromTheCommandLine) {
    StartupEnv env;
    // The folder does not exist yet; the last check of the test expects the run to have created
    // it. The space in its name shows that the value is stored whole.
    const std::string saves = env.dir / "my saves";
    const std::string main_path = env.dir / "hexen.cfg";

    int status = RunInChild([&] {
        ScopedArgs args({"quillvane-setup", "-game", "hexen", "-savedir", saves, "-config",
                         main_path, "-extraconfig", env.dir / "extra.cfg"});
        SelectGame(StartAndSave);
        return 0;
    });
    ASSERT_EQ(status, 0);

    // The leading and trailing line ends pin the complete line. The separator is added by the
    // program: "my saves" is given and "my saves/" is stored where the separator is a slash.
    EXPECT_THAT(ReadFile(main_path).value_or(""),
                testing::HasSubstr(qv_test::WithLineEnds("\nsavedir                       \"" +
                                                         saves + qv_test::kDirSeparator + "\"\n")));
    EXPECT_TRUE(std::filesystem::is_directory(saves));
}

TEST(Startup, CommandLineAndProgramNameChooseTheGame) {
    // The first argument stands for the program's own path, so putting a folder before it checks
    // that the folder is ignored.
    const std::string link_dir = std::string(QV_BINARY_DIR) + "/";
    struct Case {
        std::vector<std::string> args;
        const char *expected; // short name, or null for "ask the user"
    };
    const Case cases[] = {
        {{"quillvane-setup", "-game", "doom"}, "doom"},
        {{"quillvane-setup", "-game", "heretic"}, "heretic"},
        {{"quillvane-setup", "-game", "hexen"}, "hexen"},
        {{"quillvane-setup", "-game", "strife"}, "strife"},
        {{"quillvane-setup", "-GAME", "strife"}, "strife"},
        // Game names are read in any case.
        {{"quillvane-setup", "-game", "Doom"}, "doom"},
        {{"quillvane-setup", "-game", "HEXEN"}, "hexen"},
        // The parameter wins over the program's name.
        {{link_dir + "quillvane-heretic-setup", "-game", "hexen"}, "hexen"},
        // -game without a value counts as absent.
        {{"quillvane-setup", "-game"}, nullptr},
        {{link_dir + "quillvane-strife-setup", "-game"}, "strife"},
        {{link_dir + "quillvane-doom-setup"}, "doom"},
        {{link_dir + "quillvane-heretic-setup"}, "heretic"},
        {{link_dir + "quillvane-hexen-setup"}, "hexen"},
        {{link_dir + "quillvane-strife-setup"}, "strife"},
        {{"C:\\Games\\quillvane-heretic-setup.exe"}, "heretic"},
        {{link_dir + "quillvane-setup"}, nullptr},
        // Only the file name counts, and its case matters as much as it
        // does to the system's file names.
        {{"/home/doom/hexen/quillvane-setup"}, nullptr},
        {{"Quillvane-Hexen-Setup"}, PLAT_FILE_NAMES_IGNORE_CASE ? "hexen" : nullptr},
        {{"C:\\Spiele\\QUILLVANE-HEXEN-SETUP.EXE"},
         PLAT_FILE_NAMES_IGNORE_CASE ? "hexen" : nullptr},
    };
    for (const Case &c : cases) {
        // Asking for the game is enough here and nothing is started, so no child process is
        // needed; the arguments are put back after each case.
        ScopedArgs args(c.args);
        const game_entry_t *game = GameFromCommandLine();
        std::string described = testing::PrintToString(c.args);
        if (c.expected == nullptr) {
            EXPECT_EQ(game, nullptr) << described;
        } else {
            // Must be fatal, because the next check reads through the pointer.
            ASSERT_NE(game, nullptr) << described;
            EXPECT_STREQ(game->name, c.expected) << described;
        }
    }
}

TEST(Startup, UnknownGameParameterIsFatal) {
    // The message lists the names that would do.
    for (const char *value : {"doom2", "", "Hexe"}) {
        // "doom2" begins with a valid name and "Hexe" is the beginning of one, so a name has to
        // match in full. A value that is present but unknown is an error, unlike -game with no
        // value after it, which counts as absent.
        ScopedArgs args({"quillvane-setup", "-nogui", "-game", value});
        // GoogleTest runs the call in a process of its own, so the exit does not end the test
        // program. The message is matched as a pattern, so a value added to the list should hold
        // no pattern characters.
        EXPECT_EXIT(GameFromCommandLine(), testing::ExitedWithCode(qv_test::kFatalExitCode),
                    std::string("Invalid parameter - '") + value +
                        "': -game takes one of doom, heretic, hexen, strife\n")
            << value;
    }
}

TEST(Startup, SetGameFixesTitleExecutableAndMission) {
    struct Case {
        const char *program;
        int mission;
        const char *title;
        const char *executable;
        const char *window_title;
    };
    const Case cases[] = {
        {"quillvane-doom-setup", 0, "Doom", "quillvane-doom", "Quillvane Doom Setup ver 3.1.0"},
        {"quillvane-heretic-setup", 6, "Heretic", "quillvane-heretic",
         "Quillvane Heretic Setup ver 3.1.0"},
        {"quillvane-hexen-setup", 7, "Hexen", "quillvane-hexen", "Quillvane Hexen Setup ver 3.1.0"},
        {"quillvane-strife-setup", 8, "Strife", "quillvane-strife",
         "Quillvane Strife Setup ver 3.1.0"},
    };
    for (const Case &c : cases) {
        int status = RunInChild([&] {
            ScopedArgs args({c.program});
            bool ran = false;
            // The continuation is a lambda without captures, so it cannot see the local flag; a
            // static pointer to the flag can be used without capturing it.
            static bool *ran_flag;
            ran_flag = &ran;
            SelectGame([] { *ran_flag = true; });
            // The continuation must have run as well: the right titles alone would not show that
            // the setup went on. The executable's name is expected with the platform's suffix.
            bool ok = ran && current_mission == c.mission &&
                      std::string(GetGameTitle()) == c.title &&
                      std::string(GetGameExecutable()) ==
                          c.executable + std::string(qv_test::kExeSuffix) &&
                      GetSetupTitle() == c.window_title;
            return ok ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << c.program;
    }
}

// Which games have IWADs decides whether the user is asked at all.
TEST(Startup, InstalledIwadsDecideWhetherToAsk) {
    // With no IWAD at all Doom is set up without a question, and with one game found that game is
    // taken. The chooser appears from two games on. File names map to games, so freedoom1.wad and
    // doom2.wad both count as doom.
    struct Case {
        std::vector<std::string> iwads;
        int mission;                      // the game configured, -1 when none
        std::vector<std::string> offered; // the chooser's games, empty when not asked
        bool chooser_picks_last;          // else the chooser is closed without a choice
    };
    const Case cases[] = {
        {{}, 0, {}, false},
        {{"strife1.wad"}, 8, {}, false},
        {{"heretic.wad"}, 6, {}, false},
        {{"doom2.wad", "hexen.wad"}, 7, {"doom", "hexen"}, true},
        {{"freedoom1.wad", "heretic1.wad", "strife1.wad"}, 8, {"doom", "heretic", "strife"}, true},
        {{"doom.wad", "hexen.wad"}, -1, {"doom", "hexen"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.iwads));
        TempDir dir;
        for (const std::string &iwad : c.iwads) {
            // Four letters are enough as contents, since these games are told apart by file name.
            setup_test::WriteFile(dir / iwad, "IWAD");
        }
        // Apart from the IWAD folder, this one holds the chooser's record and also stands in as
        // home and root, so games installed on the machine are not found there.
        TempDir pipe_dir;
        const std::string record = pipe_dir / "offered";

        int status = RunInChild([&] {
            // Each source is replaced: the environment and the registry answer nothing, and the
            // layout is fixed, so the result is the same on any machine. The IWADs can be found
            // just through exe_dir.
            iwad_search_sources_t sources;
            sources.layout = IWAD_LAYOUT_UNIX;
            sources.env = [](const char *) { return std::optional<std::string>(); };
            sources.registry = [](const char *, const char *) {
                return std::optional<std::string>();
            };
            sources.exe_dir = dir.path();
            sources.home = pipe_dir.path();
            sources.root = pipe_dir.path();
            SetIwadSearchSources(sources);

            // Static for the same reason as in the test before: the chooser and the continuation
            // capture nothing. They are filled in before SelectGame can call either.
            static const Case *current;
            static std::string record_path;
            static bool continued;
            current = &c;
            record_path = record;
            continued = false;
            // Writes down the games offered, in order, before it acts. Picking means setting the
            // game first and then calling the continuation; closing is played by returning without
            // either.
            SetGameChooser(
                [](const std::vector<const game_entry_t *> &installed, void (*continuation)()) {
                    std::string names;
                    for (const game_entry_t *game : installed) {
                        names += std::string(game->name) + "\n";
                    }
                    setup_test::WriteFile(record_path, names);
                    if (current->chooser_picks_last) {
                        SetGame(installed.back());
                        continuation();
                    }
                });
            ScopedArgs args({"quillvane-setup"});
            SelectGame([] { continued = true; });
            // 99 reports that the continuation did not run. The table's -1 would not come through
            // as an exit status, and 99 is none of the missions used here.
            return continued ? current_mission : 99;
        });

        EXPECT_EQ(status, c.mission == -1 ? 99 : c.mission);
        std::string offered;
        for (const std::string &name : c.offered) {
            offered += name + "\n";
        }
        // If the chooser was not called there is no record file, which reads as empty and so
        // matches a case that offers nothing.
        EXPECT_EQ(ReadFile(record).value_or(""), offered);
    }
}

TEST(Startup, ChatMacrosKeepTheirTextsAndFillTheRest) {
    // Three kinds of entry are set up: one with its own text, one set but empty, and the rest
    // unset. Just the unset ones are filled in; an empty text counts as a choice and stays.
    chat_macros[3] = std::string("gg");
    chat_macros[5] = std::string();
    SetDefaultChatMacros();
    EXPECT_EQ(chat_macros[0], std::optional<std::string>("No"));
    EXPECT_EQ(chat_macros[3], std::optional<std::string>("gg"));
    EXPECT_EQ(chat_macros[5], std::optional<std::string>(""));
    EXPECT_EQ(chat_macros[9], std::optional<std::string>("Yes"));
    // This test runs in the test process itself, so the global macros are unset again for the
    // tests that follow.
    for (config_string_t &macro : chat_macros) {
        macro.reset();
    }
}

} // namespace
