// Launching the game: the response file, the engine run from the setup's
// folder with "@" and that file, its exit code, and the control test. A
// small program stands in for each engine and records what it was given
// (setup_test::InstallRecordingEngine).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/time.h>
#endif

#include "config/m_config.h"
#include "config/m_controls.h"
#include "platform/platform_process.h"
#include "platform/platform_tempfile.h"
#include "setup/controls/mouse.h"
#include "setup/core/mode.h"
#include "setup/launching/execute.h"
#include "setup/launching/execute_window.h"
#include "setup/setup_test_support.h"
#include "support/test_platform.h"

namespace {

using setup_test::ReadFile;
using setup_test::ScopedArgs;
using setup_test::ScopedEnv;
using setup_test::TempDir;
using testing::HasSubstr;

// One test's world: the engines, a private temporary folder and the
// engines' records.
class Launch : public testing::Test, protected setup_test::EngineWorld {
  protected:
    // Everything left in the temporary folder.
    std::vector<std::string> TempLeftovers() const {
        // The order of a directory_iterator is unspecified, so callers compare the result with an
        // empty list or with a single name. A test that expects two or more names would have to
        // sort them first.
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(tmp.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

// Each argument is checked twice: once through ResponseFileArgument alone, and once as the setup's
// own command line through SetupArgumentLines, which must give the matching reason. A case with no
// text therefore needs a problem, and a case with text needs a null one.
TEST(ResponseFileArgument, QuotesOnlyWhatTheReaderWouldSplit) {
    struct Case {
        const char *arg;
        std::optional<std::string> text;
        const char *problem; // why the setup's argument is refused, when it is
    };
    // A quote inside a word without spaces passes bare, as in say"hi. With a space the word has to
    // be wrapped, and an inner quote would end the wrapping early, so two "words is refused. A
    // line break is reported ahead of quote trouble: the last case has both and gives the line
    // break.
    const Case cases[] = {
        {"-nomusic", "-nomusic", nullptr},
        {"/games/My WADs/av.wad", "\"/games/My WADs/av.wad\"", nullptr},
        {"tab\there", "\"tab\there\"", nullptr},
        {"", "\"\"", nullptr},
        {"say\"hi", "say\"hi", nullptr},
        {"\"leading", std::nullopt, "it opens a double quote it never closes"},
        {"\"q", std::nullopt, "it opens a double quote it never closes"},
        {"\"both\"", std::nullopt, "its double quotes would be misread"},
        {"two \"words", std::nullopt, "its double quotes would be misread"},
        {"/tmp/a\" -skill \"5.wad", std::nullopt, "its double quotes would be misread"},
        {"line\nbreak", std::nullopt, "it holds a line break"},
        {"\"line\nbreak \"", std::nullopt, "it holds a line break"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ResponseFileArgument(c.arg), c.text) << testing::PrintToString(c.arg);
        ScopedArgs args({"quillvane-setup", c.arg});
        // Two arguments give one line, because the program's own name in front is not passed on to
        // the game.
        const std::vector<launch_line_t> lines = SetupArgumentLines();
        ASSERT_EQ(lines.size(), 1u);
        // The reason may be null, and building a std::string from null is undefined, so both sides
        // are turned into "(none)" before they are compared.
        const char *problem = lines[0].problem;
        EXPECT_EQ(problem ? std::string(problem) : "(none)", c.problem ? c.problem : "(none)")
            << testing::PrintToString(c.arg);
        EXPECT_EQ(lines[0].given, c.arg);
    }
}

// A line as typed into a box, which may hold several arguments: only what
// would stop the game's reader, or run into the next line, is refused.
TEST(ResponseLineProblem, RefusesWhatTheGamesReaderCannotTake) {
    struct Case {
        const char *line;
        const char *problem;
    };
    // Here quotes are the user's own and may group words, so balanced ones pass even with text
    // straight after them, as in "a b.wad"c. In the seventh case the first pair closes and the
    // third quote stays open, which is enough to refuse the line.
    const Case cases[] = {
        {"-file \"/tmp/my dir/my wad.wad\"", nullptr},
        {"-file a.wad b.wad", nullptr},
        {"-file \"a b.wad\"c", nullptr},
        {"say\"hi", nullptr},
        {"-file \"/tmp/my dir/my wad.wad", "it opens a double quote it never closes"},
        {"\"", "it opens a double quote it never closes"},
        {"-a \"b\" \"c", "it opens a double quote it never closes"},
        {"-file a.wad\n-skill 5", "it holds a line break"},
    };
    for (const Case &c : cases) {
        const char *problem = ResponseLineProblem(c.line);
        EXPECT_EQ(problem ? std::string(problem) : "(none)", c.problem ? c.problem : "(none)")
            << testing::PrintToString(c.line);
    }
}

TEST_F(Launch, NothingIsWrittenWhenALineCannotBeCarried) {
    // The middle argument is the one that cannot be carried. Those around it are fine, yet they
    // must stay out of the file too: half a command line could start a different game from the one
    // asked for.
    ScopedArgs args({"quillvane-setup", "-file", "\"a b\" -warp 9", "-fast"});
    std::unique_ptr<response_file_t> file = OpenResponseFile();
    EXPECT_FALSE(WriteSetupArguments(file.get()));
    // The good line comes before the bad one, so this also shows that the lines are checked before
    // the first is written. Writing as it went would leave -nomusic in the file.
    EXPECT_FALSE(WriteLaunchLines(
        file.get(), {FixedLaunchLine("-nomusic"),
                     UserLaunchLine("\"x", nullptr, "The extra parameter", "\"x", "Mend it.")}));
    // A refused write leaves the file open and usable, so the engine still runs and exits with 0.
    // The empty record is what proves that neither call wrote a part of its lines.
    EXPECT_EQ(RunGameWithResponseFile(std::move(file)), 0);
    EXPECT_EQ(Recorded("response"), "");
}

TEST_F(Launch, PassesTheSetupsArgumentsThroughAResponseFile) {
    const std::vector<std::string> setup_args = {
        "quillvane-setup", "-nomusic", "/games/My WADs/av.wad", "-warp", "1", "", "say\"hi"};
    ScopedArgs args(setup_args);

    std::unique_ptr<response_file_t> file = OpenResponseFile();
    // The path is copied now because the file object is moved into the run below and cannot be
    // asked afterwards.
    const std::string response_path = file->path;
    WriteSetupArguments(file.get());
    EXPECT_EQ(RunGameWithResponseFile(std::move(file)), 0);
    EXPECT_EQ(GetLaunchError(), "");

    EXPECT_EQ(Recorded("program"), engines.path() + qv_test::kDirSeparator + GetGameExecutable());
    EXPECT_EQ(Recorded("argc"), "1\n");
    EXPECT_EQ(Recorded("arg0"), "@" + response_path);
    EXPECT_THAT(response_path, qv_test::FitsNamePatternOf(tmp.path() + qv_test::kDirSeparator +
                                                          "quillvan??????.rsp"));
    EXPECT_EQ(
        Recorded("response"),
        qv_test::WithLineEnds("-nomusic\n\"/games/My WADs/av.wad\"\n-warp\n1\n\"\"\nsay\"hi\n"));
    // The response file is gone once the run returns, which is why its text was checked through
    // the engine's record and not read from its path.
    EXPECT_TRUE(TempLeftovers().empty()) << testing::PrintToString(TempLeftovers());

    // The game's reader turns the file back into exactly the setup's arguments.
    ScopedArgs game_args({"quillvane-doom", "@" + (record / "response")});
    // This replaces the "@" argument in myargv with the words read from the file. Element 0 is
    // left out of the comparison since the two programs have different names.
    M_ExpandResponseFiles();
    EXPECT_EQ(std::vector<std::string>(myargv.begin() + 1, myargv.end()),
              std::vector<std::string>(setup_args.begin() + 1, setup_args.end()));
}

TEST_F(Launch, RunsTheCurrentGamesEngine) {
    for (const game_entry_t &game : game_table) {
        SetGame(&game);
        EXPECT_EQ(RunGameWithResponseFile(OpenResponseFile()), 0) << game.name;
        EXPECT_EQ(Recorded("program"), EnginePath(game.executable));
    }
    // The chosen game is global and outlives the test, so the first one is put back for the tests
    // that follow.
    SetGame(&game_table[0]);
}

TEST_F(Launch, ReportsTheGamesExitCodeAndEveryFailure) {
    TempDir empty;
    const std::string not_executable = empty / GetGameExecutable();
    // A file that is no program: a script without the right to run, or on
    // Windows a text that is not an executable image (no "#!" line, which
    // Wine would hand to Linux).
#if defined(_WIN32)
    setup_test::WriteFile(not_executable, "not a program\n");
#else
    setup_test::WriteFile(not_executable, "#!/bin/sh\n");
    // The mode is set outright, with no execute bit for anyone, so the start fails with
    // "Permission denied" even though the file exists.
    chmod(not_executable.c_str(), 0644);
#endif

    struct Case {
        const char *label;
        std::string dir;
        std::optional<std::string> exit_env;
        int expected;
        const char *error; // part of GetLaunchError, after the program path
    };
    // An exit code of the game is handed back as it is, -1 stands for a game that could not be
    // started, and a signal gives 128 plus its number: SIGKILL is 9, so 137.
    const Case cases[] = {
        {"exit 0", engines.path(), std::nullopt, 0, nullptr},
        {"exit 3", engines.path(), "3", 3, nullptr},
#if defined(_WIN32)
        {"not executable", empty.path(), std::nullopt, -1, "Bad EXE format for %1"},
#else
        // A game ended by a signal ran: that is how it ended, not a failure.
        {"killed", engines.path(), "signal", 128 + SIGKILL, nullptr},
        {"not executable", empty.path(), std::nullopt, -1, "Permission denied"},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SetGameExecutableDir(c.dir);
        ScopedEnv exit_code("QV_ENGINE_EXIT", c.exit_env);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunGameWithResponseFile(OpenResponseFile()), c.expected);
        const std::string errors = testing::internal::GetCapturedStderr();
        // The expected status doubles as the sign of a signal: 137 is above 128 and must bring the
        // message on stderr, while 0, 3 and -1 must not.
        EXPECT_EQ(errors.find("the game ended with signal") != std::string::npos, c.expected > 128)
            << errors;
        // A null error covers the killed game as well: its end is told on stderr, and
        // GetLaunchError stays empty because the launch itself worked.
        if (c.error == nullptr) {
            EXPECT_EQ(GetLaunchError(), "");
        } else {
            EXPECT_EQ(GetLaunchError(),
                      c.dir + qv_test::kDirSeparator + GetGameExecutable() + ": " + c.error);
        }
        EXPECT_TRUE(TempLeftovers().empty());
    }
}

TEST_F(Launch, TheFinalLaunchExitsWithOneOnlyWhenTheGameCouldNotRun) {
    ScopedArgs args({"quillvane-setup", "-nogui"});
    {
        // The game's own 3 is not passed on: the setup did its part and exits with 0. The inner
        // block ends the variable's life before the next case sets its own.
        ScopedEnv exit_code("QV_ENGINE_EXIT", "3");
        EXPECT_EXIT(RunGameAndExit(OpenResponseFile()), testing::ExitedWithCode(0), "");
    }
#if !defined(_WIN32) // no signals there
    {
        // A crash is not a failure to start: said truthfully, status 0.
        ScopedEnv exit_code("QV_ENGINE_EXIT", "signal");
        EXPECT_EXIT(RunGameAndExit(OpenResponseFile()), testing::ExitedWithCode(0),
                    "/quillvane-doom: the game ended with signal 9 \\(Killed\\)");
    }
#endif
    TempDir missing;
    SetGameExecutableDir(missing.path());
    // The folder is left out of the expression: its characters mean things there.
    EXPECT_EXIT(RunGameAndExit(OpenResponseFile()), testing::ExitedWithCode(1),
                std::string("Failed to run the game: quillvane-doom") + qv_test::kExeSuffix +
                    " was not found beside the setup, in ");
}

// Beside the setup first, then (Linux) the absolute folders of PATH; the
// failure says where it looked.
TEST_F(Launch, TheEngineIsLookedForBesideTheSetupThenOnPath) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows looks for the engines in the setup's folder only";
#else
    // Both games and other hold an engine, so the cases can tell which folder of PATH was taken
    // first. beside stays empty, to stand for a setup folder with no engine in it.
    TempDir beside, games, other, relative;
    const std::string name = GetGameExecutable();
    setup_test::InstallRecordingEngine(games / name);
    setup_test::InstallRecordingEngine(other / name);
    setup_test::InstallRecordingEngine(relative / name);
    TempDir cannot_run;
    setup_test::WriteFile(cannot_run / name, "#!/bin/sh\n");
    chmod((cannot_run / name).c_str(), 0644);
    // The engine's own tools stay reachable.
    const std::string tools = ":/usr/bin:/bin";

    struct Case {
        const char *label;
        std::string setup_folder;
        std::string path;
        std::string program; // the engine run; empty: none
        std::string error;   // GetLaunchError when none ran
    };
    // tools begins with a colon so that it can be appended to other folders. Used alone it loses
    // that colon through substr(1), since a leading colon would add an empty folder to PATH. In
    // the last case ":.:./:/usr/bin:/bin" comes down to "/usr/bin:/bin" in the message.
    const Case cases[] = {
        {"beside the setup wins", engines.path(), games.path() + tools, engines / name, ""},
        {"on PATH, in order", beside.path(),
         "/nonexistent:" + games.path() + ":" + other.path() + tools, games / name, ""},
        {"beside but not runnable, so on PATH", cannot_run.path(), other.path() + tools,
         other / name, ""},
        {"beside but not runnable, nowhere else", cannot_run.path(), tools.substr(1), "",
         (cannot_run / name) + ": Permission denied"},
        {"nowhere, PATH listed once each", beside.path(),
         games.path() + "/x:" + other.path() + "/x:" + other.path() + "/x" + tools, "",
         name + " was not found beside the setup, in " + beside.path() +
             ",\nnor in a folder of PATH: " + games.path() + "/x:" + other.path() +
             "/x:/usr/bin:/bin"},
        {"relative and empty folders of PATH are not looked in", beside.path(), ":.:./" + tools, "",
         name + " was not found beside the setup, in " + beside.path() +
             ",\nnor in a folder of PATH: /usr/bin:/bin"},
    };
    const std::filesystem::path cwd = std::filesystem::current_path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // "." would name the folder with an engine in it.
        std::filesystem::current_path(relative.path());
        // The record of the case before would otherwise still be there, and a case in which no
        // engine may run would find it and fail.
        std::filesystem::remove(record / "program");
        SetGameExecutableDir(c.setup_folder);
        ScopedEnv path("PATH", c.path);
        const int status = RunGameWithResponseFile(OpenResponseFile());
        // The working folder belongs to the whole process, so it is put back right after the run,
        // before the checks and before the temporary folder it points to is removed.
        std::filesystem::current_path(cwd);
        if (c.program.empty()) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(GetLaunchError(), c.error);
            EXPECT_FALSE(std::filesystem::exists(record / "program"));
        } else {
            EXPECT_EQ(status, 0) << GetLaunchError();
            EXPECT_EQ(Recorded("program"), c.program);
            EXPECT_EQ(GetGameExecutablePath(), c.program);
        }
        EXPECT_TRUE(TempLeftovers().empty());
    }
#endif
}

TEST_F(Launch, ResponseFilesAreNewPrivateFiles) {
    // A file under the old fixed name is neither used nor touched.
    setup_test::WriteFile(tmp / "quillvan.rsp", "planted");
    // Both files are open at the same time, so the second cannot reuse the name of the first.
    std::unique_ptr<response_file_t> first = OpenResponseFile();
    std::unique_ptr<response_file_t> second = OpenResponseFile();
    EXPECT_NE(first->path, second->path);
#if !defined(_WIN32) // Windows has no such permission bits
    struct stat info {};
    ASSERT_EQ(stat(first->path.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions: read and write for
    // the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
    // Running the game is also what removes a response file, so both are run here though their
    // results do not matter.
    RunGameWithResponseFile(std::move(first));
    RunGameWithResponseFile(std::move(second));
    EXPECT_EQ(ReadFile(tmp / "quillvan.rsp"), std::optional<std::string>("planted"));
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{"quillvan.rsp"});
}

TEST_F(Launch, AResponseFileThatCannotBeCreatedEndsTheProgram) {
    ScopedArgs args({"quillvane-setup", "-nogui"});
    // The temporary folder is set to one that was never made, so creating the file in it fails.
    ScopedEnv nowhere(qv_test::kTempDirVariable, tmp / "no such folder");
    EXPECT_EXIT(OpenResponseFile(), testing::ExitedWithCode(qv_test::kFatalExitCode),
                "Error opening response file\n.*/no such folder: No such file or directory");
}

#if !defined(_WIN32)
// A signal handler may portably write to a volatile sig_atomic_t, and the test reads it after the
// wait.
volatile sig_atomic_t alarms = 0;
void CountAlarm(int) {
    alarms = alarms + 1;
}
#endif

TEST(RunProcess, WaitingCarriesOnThroughSignals) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no signals that break a wait for a process";
#else
    // A handler without SA_RESTART: every alarm breaks waitpid with EINTR.
    struct sigaction action {};
    struct sigaction old_action {};
    action.sa_handler = CountAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGALRM, &action, &old_action), 0);
    alarms = 0;
    // The first alarm comes after 20 ms and then one every 20 ms, so a wait of 0.3 seconds is
    // broken about fifteen times.
    const itimerval every_20ms = {{0, 20000}, {0, 20000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every_20ms, nullptr), 0);

    plat_process_result_t result = PLAT_RunProcess("/bin/sh", {"-c", "sleep 0.3; exit 7"});

    const itimerval stop = {};
    // The timer stops before the old handler returns. In the other order a late SIGALRM could meet
    // the default action, which ends the process.
    setitimer(ITIMER_REAL, &stop, nullptr);
    sigaction(SIGALRM, &old_action, nullptr);
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_EQ(result.error, "");
    // Without an alarm during the wait, the right exit code would prove nothing about interrupted
    // waits.
    EXPECT_GT(alarms, 0) << "no signal arrived while waiting";
#endif
}

TEST(TempFolder, TakesTheEnvironmentOrTheSystemFolder) {
    struct Case {
        std::optional<std::string> tmpdir;
        const char *expected;
    };
    // An empty variable counts as unset, and separators at the end are dropped, since callers add
    // their own before the file name.
    const Case cases[] = {
#if defined(_WIN32)
        {std::nullopt, "."},
        {"", "."},
        {"C:\\Temp\\me", "C:\\Temp\\me"},
        {"C:\\Temp\\me\\\\", "C:\\Temp\\me"},
#else
        {std::nullopt, "/tmp"},
        {"", "/tmp"},
        {"/var/tmp/me", "/var/tmp/me"},
        {"/var/tmp/me//", "/var/tmp/me"},
#endif
    };
    for (const Case &c : cases) {
        ScopedEnv env(qv_test::kTempDirVariable, c.tmpdir);
        EXPECT_EQ(PLAT_GetTempDir(), c.expected) << c.tmpdir.value_or("(unset)");
    }
}

TEST_F(Launch, ControlTestRunsOnTemporaryCopiesOfTheCurrentSettings) {
    TempDir config;
    const std::string main_path = config / "default.cfg";
    const std::string extra_path = config / "quillvane-doom.cfg";
    setup_test::WriteFile(main_path, "mouse_sensitivity             5\n");
    ScopedArgs args({"quillvane-setup", "-config", main_path, "-extraconfig", extra_path});

    SetGame(&game_table[0]);
    // The settings are bound before the config is loaded, because loading fills the variables
    // known by then. Here it reads 5 from the file, and the next change makes it 9 in memory
    // alone.
    CTL_RegisterCore();
    BindMouseSettings();
    M_LoadConfig();
    mouse_sensitivity = 9; // changed, not saved

    EXPECT_EQ(RunControlTest(), 0);

    std::string response = Recorded("response");
    const std::string sep(1, qv_test::kDirSeparator);
    EXPECT_THAT(response, qv_test::FitsNamePatternOf(qv_test::WithLineEnds(
                              "-testcontrols\n-config \"" + tmp.path() + sep + "tmp??????.cfg\"\n" +
                              "-extraconfig \"" + tmp.path() + sep + "extratmp??????.cfg\"\n")));
    // The temporary copies are deleted after the run, so the engine's records of them are read.
    // The 9 shows that the copy was written from memory and not taken from the user's file, which
    // still says 5.
    EXPECT_THAT(Recorded("main.cfg"),
                HasSubstr(qv_test::WithLineEnds("mouse_sensitivity             9\n")));
    EXPECT_THAT(Recorded("extra.cfg"),
                HasSubstr(qv_test::WithLineEnds("mouse_acceleration            2.000000\n")));
    // The user's own files are as they were, and nothing is left behind.
    EXPECT_EQ(ReadFile(main_path), std::optional<std::string>("mouse_sensitivity             5\n"));
    EXPECT_FALSE(std::filesystem::exists(extra_path));
    EXPECT_TRUE(TempLeftovers().empty()) << testing::PrintToString(TempLeftovers());

    // Bindings, controls and the sensitivity are global, so they are set back by hand for the
    // tests that follow.
    M_UnbindAllVariables();
    CTL_ResetDefaults();
    mouse_sensitivity = 5;
}

TEST_F(Launch, ControlTestReportsAnEngineThatCannotRun) {
    TempDir missing;
    SetGameExecutableDir(missing.path());
    EXPECT_EQ(RunControlTest(), -1);
    EXPECT_THAT(GetLaunchError(),
                HasSubstr(GetGameExecutable() +
                          std::string(" was not found beside the setup, in ") + missing.path()));
    // The copies of the settings are made for the run, so they must be cleaned up on this failing
    // path as well.
    EXPECT_TRUE(TempLeftovers().empty()) << testing::PrintToString(TempLeftovers());
}

TEST_F(Launch, ControlTestRefusesATemporaryFolderItCannotQuote) {
#if defined(_WIN32)
    // The skip returns from the test, so the code below needs no #else: on Windows it is compiled
    // but not reached.
    GTEST_SKIP() << "Windows names cannot hold a double quote, so no such folder can be made";
#endif
    // The config paths go into the response file between double quotes, and the quote in this
    // folder's name would close them early. The control test must refuse it before the engine
    // starts.
    const std::string odd = tmp / "a\"b";
    std::filesystem::create_directory(odd);
    ScopedEnv quoted(qv_test::kTempDirVariable, odd);
    EXPECT_EQ(RunControlTest(), -1);
    EXPECT_THAT(GetLaunchError(), HasSubstr("cannot be passed to the game"));
    // The engine records its argument count whenever it runs, so a missing record shows that it
    // was not started.
    EXPECT_FALSE(std::filesystem::exists(record / "argc")) << "the engine ran";
    EXPECT_TRUE(std::filesystem::is_empty(odd));
}

} // namespace
