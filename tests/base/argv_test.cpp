// The argument vector's lookups, the response-file passes and exe_dir.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/i_system.h"
#include "base/m_argv.h"
#include "base_test_support.h"
#include "platform/platform_process.h"
#include "support/test_platform.h"

using qv_test::kFatalExitCode;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

// After SetArgs the vector has five entries, 0 to 4. Entry 0 spells "-warp" too, yet the expected
// index is 1, so a lookup that started at the program name would show up here. A result of 0
// stands for "not found", which is unambiguous because entry 0 is never a match.
TEST(ParameterLookup, FindsNamesIgnoringAsciiCaseFromIndexOne) {
    SetArgs({"-warp", "-Warp", "1", "-NOGUI", "-\xC3\xA9"});
    struct {
        const char *name;
        // How many entries must follow the name for it to count. "-warp" sits at index 1 of five
        // entries, so 3 values fit (1 + 3 = 4, the last index) and 4 do not; "-NOGUI" at index 3
        // has room for one.
        int values;
        int expected;
    } cases[] = {
        {"-warp", 0, 1},    {"-WARP", 0, 1},     {"-nogui", 0, 3}, {"-missing", 0, 0},
        {"-warp", 1, 1},    {"-warp", 3, 1},     {"-warp", 4, 0},  {"-nogui", 1, 3},
        {"-nogui", 2, 0},   {"-\xC3\x89", 0, 0}, // only ASCII letters fold
        {"-absent", -1, 0},                      // a negative count never reads past the end
    };
    for (const auto &c : cases) {
        EXPECT_EQ(M_FindParmWithValues(c.name, c.values), c.expected)
            << c.name << " with " << c.values << " values";
        // M_FindParm and M_HasParm take no count, so only the rows that ask for zero values apply
        // to them. M_HasParm gives 1 rather than the index: "-nogui" is found at 3 but reported as
        // 1.
        if (c.values == 0) {
            EXPECT_EQ(M_FindParm(c.name), c.expected) << c.name;
            EXPECT_EQ(M_HasParm(c.name), c.expected != 0 ? 1 : 0) << c.name;
        }
    }
}

// A match in entry 0 must not count, and an empty vector must give 0 as well, even when values are
// asked for.
TEST(ParameterLookup, ProgramNameAloneHasNoParameters) {
    SetArgs({"-version"});
    EXPECT_EQ(M_FindParm("-version"), 0);
    EXPECT_EQ(M_HasParm("-version"), 0);
    SetArgs({});
    EXPECT_EQ(M_FindParmWithValues("-x", 1), 0);
}

TEST(ArgvInit, CopiesEveryArgument) {
    char a0[] = "prog", a1[] = "-x", a2[] = "caf\xC3\xA9";
    char *argv[] = {a0, a1, a2, nullptr};
    M_InitArgv(3, argv);
    // Changed only after M_InitArgv has returned: a vector that still pointed into argv would now
    // show "-y".
    a1[1] = 'y'; // the vector holds copies
    EXPECT_THAT(myargv, ElementsAreArray(std::vector<std::string>{"prog", "-x", "caf\xC3\xA9"}));
}

TEST(ExeDir, IsTheProgramsOwnFolderWhateverEntryZeroSays) {
    // A program found on PATH gets only its name as entry 0; the folder
    // must not follow it. The separator added is the system's own.
    const std::optional<std::string> own = PLAT_GetExecutableDir();
    // Stops the test here when there is no folder, since *own is dereferenced in the loop below.
    ASSERT_TRUE(own);
    for (const char *argv0 : {"quillvane-setup", "/usr/games/quillvane-setup",
                              "C:\\Games\\setup.exe", "a/b\\c", "/setup", ""}) {
        // Entry 0 is replaced before each M_SetExeDir call, so every pass computes exe_dir anew,
        // and the expected value stays the same for all of them, the empty name included.
        SetArgs({argv0});
        M_SetExeDir();
        EXPECT_EQ(exe_dir, *own + qv_test::kDirSeparator) << argv0;
    }
}

// Fixture for expansions that are expected to return. GoogleTest builds a new object for each
// test, so the folder and the captured text are not shared, but myargv is global and Expand
// overwrites it whole each time.
class ResponseFiles : public ::testing::Test {
  protected:
    // Expands `args` (in which "{d}" stands for the temporary folder) and
    // returns the new vector; the text printed goes to `printed`.
    std::vector<std::string> Expand(std::vector<std::string> args) {
        for (std::string &arg : args) {
            // Searches from the start again after each replacement, so several placeholders in one
            // argument are all filled in. The 3 is the length of "{d}"; the loop ends because the
            // folder's path does not itself contain that text.
            for (size_t at = arg.find("{d}"); at != std::string::npos; at = arg.find("{d}")) {
                arg.replace(at, 3, dir.path());
            }
        }
        myargv = args;
        ::testing::internal::CaptureStdout();
        M_ExpandResponseFiles();
        printed = ::testing::internal::GetCapturedStdout();
        return myargv;
    }

    TempDir dir;
    std::string printed;
};

// The rows fix the quoting rules: a quote opens a quoted argument only at the start of a word, and
// its closing quote ends the argument even with no blank after it, so "quoted"glued gives two.
// Inside a word a quote is an ordinary character, and an empty pair of quotes gives an empty
// argument.
TEST_F(ResponseFiles, SplitsArgumentsAtWhitespaceAndQuotes) {
    struct {
        const char *contents;
        std::vector<std::string> expected;
    } cases[] = {
        {"-warp 1 \"C:\\My Games\\doom.wad\"", {"-warp", "1", "C:\\My Games\\doom.wad"}},
        {"\"quoted\"glued", {"quoted", "glued"}},
        {"in\"side\" x", {"in\"side\"", "x"}},
        {"a\tb\r\nc\vd\fe  \n", {"a", "b", "c", "d", "e"}},
        {"\"\" x", {"", "x"}},
        {"\"a b\"\"c d\"", {"a b", "c d"}},
        {"", {}},
        {"  \r\n\t ", {}},
        {"\xEF\xBB\xBF-warp 1", {"-warp", "1"}},     // a byte-order mark is not text
        {"-x \xEF\xBB\xBF", {"-x", "\xEF\xBB\xBF"}}, // ... only at the start
    };
    for (const auto &c : cases) {
        dir.Write("args.rsp", c.contents);
        std::vector<std::string> expected = {"prog"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_THAT(Expand({"prog", "@{d}/args.rsp"}), ElementsAreArray(expected))
            << "file holds: " << c.contents;
    }
}

TEST_F(ResponseFiles, StopsAnArgumentAtANulByte) {
    // Not "nul.rsp": NUL is a device on Windows, whatever the extension.
    dir.Write("nulbyte.rsp", std::string("ab\0cd ef", 8));
    EXPECT_THAT(Expand({"prog", "@{d}/nulbyte.rsp"}),
                ElementsAreArray(std::vector<std::string>{"prog", "ab", "ef"}));
}

TEST_F(ResponseFiles, AtPassSplicesInPlaceAndSkipsTheFirstSplicedArgument) {
    dir.Write("b.rsp", "-fromb");
    // Nested names are written out in full through dir.File, because Expand fills in "{d}" only in
    // the arguments, not in what the files hold.
    dir.Write("only_b.rsp", "@" + dir.File("b.rsp"));
    dir.Write("x_then_b.rsp", "-x @" + dir.File("b.rsp"));
    dir.Write("empty.rsp", "");
    struct {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    } cases[] = {
        {{"prog", "-a", "@{d}/x_then_b.rsp", "-z"}, {"prog", "-a", "-x", "-fromb", "-z"}},
        // The first argument taken from a file is not examined again.
        {{"prog", "@{d}/only_b.rsp"}, {"prog", "@" + dir.File("b.rsp")}},
        // ... and neither is an argument that follows an empty file.
        {{"prog", "@{d}/empty.rsp", "@{d}/b.rsp"}, {"prog", "@" + dir.File("b.rsp")}},
        {{"prog", "@{d}/b.rsp", "@{d}/b.rsp"}, {"prog", "-fromb", "-fromb"}},
        {{"@{d}/b.rsp", "-a"}, {"@" + dir.File("b.rsp"), "-a"}}, // entry 0 is the program
    };
    // In the first row "-x" lands at index 2, where the "@" entry stood, and is passed over; the
    // nested "@" entry at index 3 is still examined and becomes "-fromb". With only_b.rsp the
    // nested entry itself lands on the passed-over index and stays as text.
    for (const auto &c : cases) {
        EXPECT_THAT(Expand(c.args), ElementsAreArray(c.expected))
            << ::testing::PrintToString(c.args);
    }
}

// "-response" becomes "-_" and keeps its place, while the file name after it gives way to the
// file's arguments. The name matches in any case and may occur more than once; as the last entry,
// with no file name after it, it is left unchanged.
TEST_F(ResponseFiles, ResponseParameterIsMarkedAndItsFileSplicedAfterIt) {
    dir.Write("f.rsp", "-warp 1");
    dir.Write("g.rsp", "-fast");
    struct {
        std::vector<std::string> args;
        std::vector<std::string> expected;
    } cases[] = {
        {{"prog", "-response", "{d}/f.rsp", "-nosound"}, {"prog", "-_", "-warp", "1", "-nosound"}},
        {{"prog", "-RESPONSE", "{d}/f.rsp", "-response", "{d}/g.rsp"},
         {"prog", "-_", "-warp", "1", "-_", "-fast"}},
        {{"prog", "-x", "-response"}, {"prog", "-x", "-response"}},
        // Both passes in one command line: "@" first.
        {{"prog", "-response", "{d}/g.rsp", "@{d}/f.rsp"}, {"prog", "-_", "-fast", "-warp", "1"}},
    };
    for (const auto &c : cases) {
        EXPECT_THAT(Expand(c.args), ElementsAreArray(c.expected))
            << ::testing::PrintToString(c.args);
    }
}

TEST_F(ResponseFiles, ReadsAPipeToItsEnd) {
#if defined(_WIN32)
    GTEST_SKIP() << "a pipe has no file name to open on Windows (no /dev/fd)";
#else
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char text[] = "-warp 1 \"a b\"";
    // Written before anyone reads, which works because the few bytes fit in the pipe's buffer. The
    // - 1 leaves out the literal's terminating NUL.
    ASSERT_EQ(write(fds[1], text, sizeof(text) - 1), static_cast<ssize_t>(sizeof(text) - 1));
    // The write end must be closed before the expansion: a reader sees the end of a pipe only when
    // no writer is left, and would otherwise wait for ever. The read end stays open until Expand
    // is done, since the /dev/fd name refers to it.
    close(fds[1]);
    std::string name = "/dev/fd/" + std::to_string(fds[0]);
    EXPECT_THAT(Expand({"prog", "-response", name}),
                ElementsAreArray(std::vector<std::string>{"prog", "-_", "-warp", "1", "a b"}));
    close(fds[0]);
#endif
}

TEST_F(ResponseFiles, AnnouncesEachFileFound) {
    std::string name = dir.Write("f.rsp", "-x");
    Expand({"prog", "@" + name});
    // Compared as a whole, so any further output on stdout fails the test too.
    EXPECT_EQ(printed, "Found response file " + name + "!\n");
}

// Both vectors come to exactly 99 entries: the program name plus 98 words, and the program name
// plus 97 words plus "-last". TooManyArguments checks the other side of this limit with 100.
TEST_F(ResponseFiles, LimitsAllowNinetyNineEntriesInAll) {
    auto words = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += "w" + std::to_string(i) + " ";
        }
        return text;
    };
    dir.Write("98.rsp", words(98));
    EXPECT_EQ(Expand({"prog", "@{d}/98.rsp"}).size(), 99u);
    dir.Write("97.rsp", words(97));
    EXPECT_EQ(Expand({"prog", "@{d}/97.rsp", "-last"}).size(), 99u);
}

// Fatal paths. -nogui keeps message boxes away; stdout joins stderr in the
// child so its messages can be matched too.
class ResponseFileErrors : public ResponseFiles {
  protected:
    // Meant for the child process of EXPECT_EXIT, so the changes to stdout and myargv never reach
    // the parent. Unlike Expand, it fills in only the first "{d}" of each argument.
    void ExpandInChild(std::vector<std::string> args) {
        // Flushed before the redirection, or text still buffered for the old stdout would come out
        // on stderr. EXPECT_EXIT matches stderr alone, hence the dup2.
        std::fflush(stdout);
        dup2(fileno(stderr), fileno(stdout));
        for (std::string &arg : args) {
            size_t at = arg.find("{d}");
            if (at != std::string::npos) {
                arg.replace(at, 3, dir.path());
            }
        }
        myargv = args;
        M_ExpandResponseFiles();
        // Reached only if the expansion returned. Status 0 then differs from the failure status
        // the test expects, so an error that was not raised is reported.
        std::exit(0);
    }
};

// These cases expect status 1, while the other error tests expect kFatalExitCode. EndsWith also
// makes sure nothing is printed after the message.
TEST_F(ResponseFileErrors, MissingFileExitsWithStatusOne) {
    // The message names the file and why, and ends its line.
    EXPECT_EXIT(ExpandInChild({"prog", "-nogui", "@{d}/missing.rsp"}), ExitedWithCode(1),
                EndsWith("\nNo such response file! " + dir.path() +
                         "/missing.rsp: " + std::strerror(ENOENT) + "\n\n"));
    // A folder is not a response file.
    EXPECT_EXIT(
        ExpandInChild({"prog", "-nogui", "-response", "{d}"}), ExitedWithCode(1),
        EndsWith("\nNo such response file! " + dir.path() + ": " + std::strerror(EISDIR) + "\n\n"));
    // "@" alone names no file.
    EXPECT_EXIT(ExpandInChild({"prog", "-nogui", "@"}), ExitedWithCode(1),
                EndsWith("\nNo such response file! No file name was given.\n\n"));
    // Where a window can be shown, the box says it too.
    EXPECT_EXIT(
        {
            I_SetErrorBoxShown(true);
            ExpandInChild({"prog", "@"});
        },
        ExitedWithCode(1), HasSubstr("MESSAGEBOX[Quillvane Doom 3.1.0][\nNo such response file!"));
}

TEST_F(ResponseFileErrors, UnclosedQuoteNamesTheFile) {
    std::string last_line = dir.Write("last.rsp", "-x\n\"no end");
    // The quote is closed, but on the next line: a line end inside quotes counts as unclosed, just
    // as the end of the file does in last.rsp.
    std::string cut = dir.Write("cut.rsp", "\"two\nlines\"");
    EXPECT_EXIT(ExpandInChild({"prog", "-nogui", "@" + last_line}), ExitedWithCode(kFatalExitCode),
                HasSubstr("Quotes unclosed in response file '" + last_line + "'\n\n"));
    EXPECT_EXIT(ExpandInChild({"prog", "-nogui", "@" + cut}), ExitedWithCode(kFatalExitCode),
                HasSubstr("Quotes unclosed in response file '" + cut + "'"));
}

TEST_F(ResponseFileErrors, AFileBeyondAnyCommandLineIsRefused) {
    // Blanks alone: it is the size that is refused, not what it holds.
    const std::string huge = dir.Write("huge.rsp", std::string(4 * 1024 * 1024 + 1, ' '));
    EXPECT_EXIT(ExpandInChild({"prog", "-nogui", "@" + huge}), ExitedWithCode(kFatalExitCode),
                HasSubstr("Response file '" + huge + "' is larger than 4096 KiB"));
}

TEST_F(ResponseFileErrors, TooManyArguments) {
    auto words = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += "w ";
        }
        return text;
    };
    dir.Write("100.rsp", words(100));
    dir.Write("99.rsp", words(99));
    dir.Write("97.rsp", words(97));
    // A hundred words are too many for the file by itself. The 99 words of the next case pass that
    // check, but with the program name they make 100 entries; "-nogui" is left out there so that
    // the total is exactly one too many.
    EXPECT_EXIT(ExpandInChild({"prog", "-nogui", "@{d}/100.rsp"}), ExitedWithCode(kFatalExitCode),
                HasSubstr("Too many arguments in the response file!"));
    // One entry short of the vector's room is the most a command line holds.
    EXPECT_EXIT(ExpandInChild({"prog", "@{d}/99.rsp"}), ExitedWithCode(kFatalExitCode),
                HasSubstr("Too many arguments following the response file!"));
    // 1 + 1 + 97 + 1 = 100 entries: here it is the argument after the file that goes over the
    // limit.
    EXPECT_EXIT(ExpandInChild({"prog", "-nogui", "@{d}/97.rsp", "-more"}),
                ExitedWithCode(kFatalExitCode),
                HasSubstr("Too many arguments following the response file!"));

    // The entries before the file already exceed the limit, so what 97.rsp holds no longer
    // matters. The file does exist, which keeps the missing-file error out of this case.
    std::vector<std::string> long_line(100, "-nogui");
    long_line.insert(long_line.begin(), "prog");
    long_line.push_back("@{d}/97.rsp"); // at index 101
    EXPECT_EXIT(ExpandInChild(long_line), ExitedWithCode(kFatalExitCode),
                HasSubstr("Too many arguments up to the response file!"));
}

} // namespace
