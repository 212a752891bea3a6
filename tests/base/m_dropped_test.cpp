/*
 * Puts whole command lines into the global myargv, runs M_ConvertLooseFiles and compares what it
 * leaves there. Paths of files dropped on the program should come back grouped behind -iwad,
 * -merge, -deh and -playdemo, while other command lines stay as they were. Demo lumps are told
 * apart by their header bytes, so those cases use real files from the fixture folder or a
 * temporary one. The FIFO case runs in a child process, where a blocked read cannot hang the whole
 * run.
 */
#include "base/m_dropped.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "base/m_misc.h"
#include "base_test_support.h"

namespace {

const std::string kFixtures = std::string(QV_TEST_SOURCE_DIR) + "/fixtures/dropped";

// The fixture folder as a full path of this system: on Windows one with a
// drive, as dropped files arrive there.
const std::string &FixtureDir() {
    // Computed on the first call and kept, so the returned reference stays valid for the rest of
    // the run.
    static const std::string dir = qv_test::Utf8Path(std::filesystem::absolute(kFixtures));
    return dir;
}

// The match is exact and in lower case, so the cases with FREEDOOM1.WAD and Heretic.WAD pass only
// if the converter hands over the bare file name in lower case.
bool IsTestIwad(const char *name) {
    const std::string n = name;
    return n == "doom2.wad" || n == "freedoom1.wad" || n == "heretic.wad";
}

// "$F" in an argument stands for the fixture folder. On Windows a path from
// the root ("/x/a.wad") is not a full path; it becomes one on drive C.
std::vector<std::string> Expand(const std::vector<std::string> &args) {
    std::vector<std::string> out;
    for (const std::string &arg : args) {
        std::string expanded = M_StringReplace(arg, "$F", FixtureDir());
#if defined(_WIN32)
        // Checked after the replacement: a fixture path already has its drive and is left alone,
        // while "/x/a.wad" becomes "C:\x\a.wad". Expected lines go through Expand too, so both
        // sides change alike.
        if (!expanded.empty() && expanded[0] == '/') {
            expanded = "C:" + M_StringReplace(expanded, "/", "\\");
        }
#endif
        out.push_back(expanded);
    }
    return out;
}

// Gives one readable line for comparisons and messages. Argument boundaries are lost: {"a b"} and
// {"a", "b"} give the same text.
std::string Joined(const std::vector<std::string> &args) {
    std::string out;
    for (const std::string &arg : args) {
        out += (out.empty() ? "" : " ") + arg;
    }
    return out;
}

struct dropped_case_t {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> expected;
};

TEST(DroppedFilesTest, RewritesCommandLinesOfDroppedFiles) {
    // The first IWAD gets -iwad and a later one is merged. Likewise the first lump with a demo
    // header gets -playdemo, and further lumps join the -merge group at their own place: in the
    // mixed case doom12.lmp lands between z.wad and a.wad. Files of no known kind stay in front,
    // before the first option.
    const dropped_case_t cases[] = {
        {"IWAD, WAD and demo",
         {"prog", "/games/doom2.wad", "/pwads/a.wad", "$F/doom19.lmp"},
         {"prog", "-iwad", "/games/doom2.wad", "-merge", "/pwads/a.wad", "-playdemo",
          "$F/doom19.lmp"}},
        {"second IWAD is merged",
         {"prog", "/x/FREEDOOM1.WAD", "/x/doom2.wad"},
         {"prog", "-iwad", "/x/FREEDOOM1.WAD", "-merge", "/x/doom2.wad"}},
        {"every kind, grouped in command-line order",
         {"prog", "/x/readme.txt", "/x/b.deh", "/x/z.wad", "$F/doom19.lmp", "/x/Heretic.WAD",
          "$F/doom12.lmp", "$F/notademo.lmp", "/x/c.HHE", "/x/s.seh", "/x/a.wad", "/x/notes"},
         {"prog", "/x/readme.txt", "/x/notes", "-iwad", "/x/Heretic.WAD", "-merge", "/x/z.wad",
          "$F/doom12.lmp", "$F/notademo.lmp", "/x/a.wad", "-deh", "/x/b.deh", "/x/c.HHE",
          "/x/s.seh", "-playdemo", "$F/doom19.lmp"}},
        {"old demo header and a second demo",
         {"prog", "$F/heretic.lmp", "$F/doom12.lmp"},
         {"prog", "-merge", "$F/doom12.lmp", "-playdemo", "$F/heretic.lmp"}},
        {"missing lump is merged",
         {"prog", "/nowhere/demo.lmp"},
         {"prog", "-merge", "/nowhere/demo.lmp"}},
        {"Windows drive and share paths",
         {"prog", "C:\\games\\DOOM2.WAD", "\\\\server\\share\\x.seh", "d:\\pwads\\a.wad"},
         {"prog", "-iwad", "C:\\games\\DOOM2.WAD", "-merge", "d:\\pwads\\a.wad", "-deh",
          "\\\\server\\share\\x.seh"}},
        {"only other files", {"prog", "/x/readme.txt"}, {"prog", "/x/readme.txt"}},
    };
    for (const dropped_case_t &c : cases) {
        myargv = Expand(c.args);
        M_ConvertLooseFiles(IsTestIwad);
        EXPECT_EQ(Joined(myargv), Joined(Expand(c.expected))) << c.name;
    }
}

TEST(DroppedFilesTest, LeavesOtherCommandLinesAlone) {
    // One argument that does not qualify keeps the whole line unchanged: a full path to doom2.wad
    // stays bare when "-merge" or "C:" follows it.
    const std::vector<std::string> cases[] = {
        {"prog"},
        {"prog", "C:\\a.wad", "relative.wad"},
        {"prog", "/x/doom2.wad", "-merge"},
        {"prog", "-iwad", "/x/doom2.wad"},
        {"prog", "@/x/args.rsp"},
        {"prog", "/x/doom2.wad", "C:"},
        {"prog", "/x"},
        {"prog", "c:/pwads/a.wad"},
        {"prog", "C:relative\\a.wad"},
        {"prog", "\\single\\a.wad"},
        {"prog", "/x/a.wad", ""},
    };
    for (const std::vector<std::string> &args : cases) {
        myargv = args;
        M_ConvertLooseFiles(IsTestIwad);
        // Compares the vectors themselves, so a dropped empty argument would be noticed.
        EXPECT_EQ(myargv, args) << Joined(args);
    }
}

TEST(DroppedFilesTest, WithoutPredicateNothingIsAnIwad) {
    myargv = Expand({"prog", "/x/doom2.wad"});
    // With IsTestIwad this same file would get -iwad.
    M_ConvertLooseFiles(nullptr);
    EXPECT_EQ(Joined(myargv), Joined(Expand({"prog", "-merge", "/x/doom2.wad"})));
}

TEST(DroppedFilesTest, DemoHeaderLimits) {
    TempDir dir;
    // Rows sit on or just past a limit. With a first byte of 4, the next two may reach 9 and 99;
    // 5, 10 or 100 in those places is refused. The 11-byte row fails on its length alone.
    const struct {
        std::vector<unsigned char> header;
        bool demo;
    } cases[] = {
        {{4, 9, 99, 1, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {{5, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{0, 10, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{0, 1, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{104, 5, 9, 99, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {{111, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {{110, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{103, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{109, 6, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{109, 2, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{109, 2, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        // Shorter than a header: merged, whatever it starts with.
        {{109, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0}, false},
        {{}, false},
    };
    for (const auto &c : cases) {
        // Built from iterators, so zero bytes in the header do not end the string.
        const std::string path = dir.Write("h.lmp", std::string(c.header.begin(), c.header.end()));
        myargv = {"prog", path};
        M_ConvertLooseFiles(IsTestIwad);
        const std::string parm = c.demo ? "-playdemo" : "-merge";
        std::string bytes;
        for (unsigned char b : c.header) {
            bytes += std::to_string(b) + " ";
        }
        EXPECT_EQ(Joined(myargv), "prog " + parm + " " + path) << "header " << bytes;
    }
}

#if !defined(_WIN32)
// Body of the death test's child. The resulting command line goes to stderr, the stream
// EXPECT_EXIT matches, and status 2 reports that no FIFO could be made.
[[noreturn]] void ConvertAFifoDemo() {
    alarm(20); // reading the FIFO's header would wait here for ever
    int status = 0;
    {
        // Its own block: std::exit does not unwind, and the folder must go.
        TempDir dir;
        const std::string fifo = dir.File("demo.lmp");
        if (mkfifo(fifo.c_str(), 0600) != 0) {
            status = 2;
        } else {
            myargv = {"prog", fifo};
            M_ConvertLooseFiles(IsTestIwad);
            std::fprintf(stderr, "%s\n", Joined(myargv).c_str());
        }
    }
    std::exit(status);
}

#endif

TEST(DroppedFilesTest, AFifoNamedLikeADemoIsMergedUnread) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in its file system";
#else
    // This style starts the test program afresh for the child instead of only forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ConvertAFifoDemo(), testing::ExitedWithCode(0), "prog -merge .*/demo.lmp");
#endif
}

} // namespace
