// Launching a preset from the command line: -game GAME -preset NAME.
#include "setup/mods/presets_launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/m_misc.h"
#include "config/m_config.h"
#include "setup/mods/presets_file.h"
#include "setup/setup_test_support.h"

namespace {

using setup_test::RunInChild;
using setup_test::ScopedArgs;
using testing::HasSubstr;

class PresetCommand : public testing::Test, protected setup_test::EngineWorld {
  protected:
    void SetUp() override {
        // Where the configuration folder is on each system: the data home
        // on Linux, the program's folder on Windows.
        exe_dir = home.dir.path() + qv_test::kDirSeparator;
        std::filesystem::create_directories(qv_test::FromUtf8(home.dir / "data"));
        wads.Write("sigil.wad", "PWAD");
        wads.Write("fix.deh", "Patch");
    }

    // The presets file, written where the setup will look for it.
    void WritePresets(const std::string &text) {
        ResetPresets();
        SetGame(&game_table[0]);
        M_ChooseConfigDir();
        setup_test::WriteFile(PresetsPath(), text);
        presets_path = PresetsPath();
    }

    // Runs the command in a child with these arguments; its status, with
    // what it said on standard error in `said`.
    int Run(const std::vector<std::string> &args) {
        // A file per run: a child runs the test again up to its own call,
        // and the runs before it must read what they said, not what it did.
        const std::string err_file = record / ("stderr" + std::to_string(runs++) + ".txt");
        const int status = RunInChild([&] {
            ScopedArgs scoped(args);
            ResetPresets();
            testing::internal::CaptureStderr();
            const int result = RunPresetCommand();
            setup_test::WriteFile(err_file, testing::internal::GetCapturedStderr());
            return result;
        });
        // The Windows C runtime writes its text streams with CRLF.
        said = M_StringReplace(setup_test::ReadFile(err_file).value_or(""), "\r\n", "\n");
        return status;
    }

    bool EngineRan() const { return Recorded("program").rfind("<missing", 0) != 0; }

    setup_test::PrivateHome home;
    setup_test::ScopedRestore<std::string> exe_dir_{exe_dir};
    setup_test::ScopedRestore<std::string> config_dir_{config_dir};
    qv_test::TempDir wads{"qv-preset-wads"};
    std::string presets_path;
    std::string said;
    int runs = 0;
};

TEST_F(PresetCommand, LaunchesThePresetAndEndsWithTheGamesStatus) {
    WritePresets("[Sigil co-op]\n"
                 "wad " +
                 wads / "sigil.wad" +
                 "\n"
                 "off " +
                 wads / "gone.wad" +
                 "\n"
                 "deh " +
                 wads / "fix.deh" +
                 "\n"
                 "skill 4\nwarp 1 5\nnomonsters\nparameters -timer 10 -avg\n");
    qv_test::ScopedEnv exit_status{"QV_ENGINE_EXIT", "7"};
    EXPECT_EQ(Run({"quillvane-setup", "-game", "doom", "-nogui", "-preset", "SIGIL CO-OP"}), 7)
        << said;
    // The preset's lines, then the setup's own arguments without -preset.
    EXPECT_EQ(Recorded("response"),
              qv_test::WithLineEnds("-merge\n\"" + wads / "sigil.wad" + "\"\n-deh\n\"" +
                                    wads / "fix.deh" +
                                    "\"\n-skill 4\n-warp 1 5\n-nomonsters\n-timer 10 -avg\n"
                                    "-game\ndoom\n-nogui\n"));
    // It is now the one launched last.
    EXPECT_THAT(setup_test::ReadFile(presets_path).value_or(""),
                HasSubstr(qv_test::WithLineEnds("-avg\nlast\n")));
}

TEST_F(PresetCommand, RefusesWithoutStartingAnything) {
    WritePresets("[Sigil]\nwad " + wads / "sigil.wad" + "\n" + "[Broken]\nwad " +
                 wads / "sigil.wad" + "\ndeh " + wads / "missing.deh" + "\n" +
                 "[Heretic's]\ngame heretic\n" + "[No such IWAD]\niwad plutonia.wad\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> said; // each on standard error
    };
    const Case cases[] = {
        {{"quillvane-setup", "-game", "doom", "-nogui", "-preset", "Sigil II"},
         {"Doom has no preset named \"Sigil II\".", "The Doom presets are:\n  Sigil\n  Broken\n"
                                                    "  No such IWAD\n"}},
        {{"quillvane-setup", "-game", "strife", "-nogui", "-preset", "Sigil"},
         {"There are no Strife presets in " + presets_path}},
        {{"quillvane-setup", "-game", "doom", "-nogui", "-preset", "Broken"},
         {"\"Broken\" was not launched: this file is missing:\n  " + wads / "missing.deh"}},
        {{"quillvane-setup", "-game", "doom", "-nogui", "-preset", "No such IWAD"},
         {"plutonia.wad (the IWAD search did not find it)"}},
        {{"quillvane-setup", "-nogui", "-preset", "Sigil"}, {"-preset needs the game"}},
        {{"quillvane-setup", "-game", "doom", "-nogui", "-preset"},
         {"-preset needs the name of a preset"}},
    };
    setup_test::InstalledIwads installed({"doom2.wad"});
    for (const Case &c : cases) {
        const std::string command = testing::PrintToString(c.args);
        EXPECT_EQ(Run(c.args), 1) << command;
        for (const std::string &text : c.said) {
            EXPECT_THAT(said, HasSubstr(text)) << command;
        }
        EXPECT_FALSE(EngineRan()) << command;
    }
}

} // namespace
