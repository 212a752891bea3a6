// File, path, encoding and string utilities.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "base/m_misc.h"
#include "base_test_support.h"

using qv_test::SetEnvVar;
using ::testing::ElementsAre;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

namespace {

TEST(Encoding, ConvertsValidTextBothWays) {
    const struct {
        const char *utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"C:\\Games\\doom.wad", u"C:\\Games\\doom.wad"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"}, // the last code point
    };
    for (const auto &c : cases) {
        std::optional<std::u16string> wide = ConvertMultiByteToWide(c.utf8);
        ASSERT_TRUE(wide.has_value()) << c.utf8;
        EXPECT_EQ(*wide, c.utf16) << c.utf8;
        std::optional<std::string> back = ConvertWideToMultiByte(wide->c_str());
        ASSERT_TRUE(back.has_value()) << c.utf8;
        EXPECT_EQ(*back, c.utf8);
    }
}

TEST(Encoding, RejectsInvalidUtf8WithItsMessage) {
    const char *cases[] = {
        "\x80",             // a lone continuation byte
        "ab\xC3",           // cut off at the end
        "\xE2\x82x",        // cut off before another character
        "\xC0\xAF",         // overlong "/"
        "\xE0\x80\xAF",     // overlong "/" again
        "\xED\xA0\x80",     // a surrogate code point
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xFF",
    };
    for (const char *text : cases) {
        errno = 0;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(ConvertMultiByteToWide(text).has_value()) << ::testing::PrintToString(text);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "ConvertMultiByteToWide: Failed to convert path to wide encoding.\n");
    }
}

TEST(Encoding, RejectsUnpairedSurrogatesWithItsMessage) {
    const std::u16string cases[] = {
        {u'a', char16_t(0xD800)},
        {char16_t(0xD800), u'a'},
        {char16_t(0xDC00), char16_t(0xD800)},
        {char16_t(0xDFFF)},
    };
    for (const std::u16string &text : cases) {
        errno = 0;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(ConvertWideToMultiByte(text.c_str()).has_value());
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "ConvertWideToMultiByte: Failed to convert path to multibyte encoding.\n");
    }
}

TEST(Files, DirectoriesAreReportedAsEisdir) {
    TempDir dir;
    std::string file = dir.Write("a.cfg", "x");
    for (const char *mode : {"r", "rb"}) {
        errno = 0;
        EXPECT_EQ(M_OpenFile(dir.path().c_str(), mode), nullptr) << mode;
        EXPECT_EQ(errno, EISDIR) << mode;
    }
    EXPECT_TRUE(M_PathExists(dir.path().c_str()));
    EXPECT_TRUE(M_PathExists(file.c_str()));
    EXPECT_FALSE(M_PathExists(dir.File("missing").c_str()));
    EXPECT_FALSE(M_PathExists(dir.File("a.cfg/below").c_str()));
}

#if defined(_WIN32)
// Windows has no FIFOs; its NUL device stands in for what is not a file.
TEST(Files, OnlyRegularFilesOpenForReading) {
    TempDir dir;
    const std::string file = dir.Write("plain.wad", "IWAD");
    FILE *stream = M_OpenRegularFile(file.c_str());
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    const struct {
        std::string path;
        int error; // 0: any (Wine finds no NUL to look at, Windows a device)
    } refused[] = {
        {"NUL", 0},
        {dir.path(), EISDIR},
        {dir.File("missing"), ENOENT},
    };
    for (const auto &c : refused) {
        errno = 0;
        EXPECT_EQ(M_OpenRegularFile(c.path.c_str()), nullptr) << c.path;
        if (c.error != 0) {
            EXPECT_EQ(errno, c.error) << c.path;
        }
    }
}
#else
// The child's exit status for the checks in dir: 0 when all hold.
int RegularFileOpeningStatus(const TempDir &dir) {
    const std::string fifo = dir.File("doom2.wad");
    const std::string file = dir.Write("plain.wad", "IWAD");
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        return 2;
    }
    struct Case {
        std::string path;
        bool opens;
        int error;
        bool exists;
    };
    const Case cases[] = {
        {file, true, 0, true},
        {fifo, false, EINVAL, true},
        {"/dev/null", false, EINVAL, true},
        {dir.path(), false, EISDIR, true},
        {dir.File("missing"), false, ENOENT, false},
    };
    for (const Case &c : cases) {
        errno = 0;
        FILE *stream = M_OpenRegularFile(c.path.c_str());
        const int error = errno;
        if ((stream != nullptr) != c.opens || (!c.opens && error != c.error) ||
            M_PathExists(c.path.c_str()) != c.exists) {
            std::fprintf(stderr, "wrong for %s: errno %d\n", c.path.c_str(), error);
            return 1;
        }
        if (stream != nullptr) {
            char bytes[5] = {};
            const bool read = std::fread(bytes, 1, 4, stream) == 4;
            std::fclose(stream);
            if (!read || std::string(bytes) != "IWAD") {
                return 3;
            }
        }
    }
    // The case-blind lookup goes through the same check.
    if (M_FindFileAnyCase(dir.File("DOOM2.WAD").c_str()) != fifo) {
        return 4;
    }
    std::fprintf(stderr, "done\n");
    return 0;
}

// Run in a child with an alarm: a FIFO opened the usual way waits for ever.
[[noreturn]] void CheckRegularFileOpening() {
    alarm(20);
    int status;
    {
        // Its own block: std::exit does not unwind, and the folder must go.
        TempDir dir;
        status = RegularFileOpeningStatus(dir);
    }
    std::exit(status);
}

TEST(Files, OnlyRegularFilesOpenForReadingAndNothingBlocks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckRegularFileOpening(), testing::ExitedWithCode(0), "done");
}
#endif

TEST(Files, CreateRemoveAndSize) {
    TempDir dir;
    std::string sub = dir.File("music-packs");
    M_CreateDirectory(sub.c_str());
    M_CreateDirectory(sub.c_str()); // already there: no complaint
    M_CreateDirectory(dir.File("no/parent").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(sub));
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));

    std::string file = dir.Write("f.bin", "0123456789");
    FILE *stream = M_OpenFile(file.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::fseek(stream, 3, SEEK_SET);
    EXPECT_EQ(M_FileSize(stream), 10);
    EXPECT_EQ(std::ftell(stream), 3); // the position is kept
    std::fclose(stream);

    EXPECT_EQ(M_RemoveFile(file.c_str()), 0);
    EXPECT_NE(M_RemoveFile(file.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Files, BoundedReadsGiveTheWholeFileOrWhyNot) {
    TempDir dir;
    dir.Write("four.txt", "1234");
    dir.Write("empty.txt", "");
    M_CreateDirectory(dir.File("folder").c_str());
    const struct {
        const char *name;
        size_t limit;
        std::optional<std::string> text;
        int error;
        bool too_long;
    } cases[] = {
        {"four.txt", 4, "1234", 0, false}, // exactly the limit
        {"four.txt", 100, "1234", 0, false},
        {"four.txt", 3, std::nullopt, 0, true},
        {"four.txt", SIZE_MAX, "1234", 0, false},
        {"empty.txt", 0, "", 0, false},
        {"missing.txt", 10, std::nullopt, ENOENT, false},
        {"folder", 10, std::nullopt, EISDIR, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
        m_read_failure_t failure{99, true};
        EXPECT_EQ(M_ReadFileBounded(dir.File(c.name).c_str(), c.limit, &failure), c.text);
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.too_long, c.too_long);
    }
    // A stream is read from where it stands, and left open.
    FILE *stream = M_OpenFile(dir.File("four.txt").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::fseek(stream, 1, SEEK_SET);
    EXPECT_EQ(M_ReadStreamBounded(stream, 3), "234");
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
    EXPECT_EQ(M_ReadStreamBounded(stream, 3), std::nullopt);
    std::fclose(stream);
}

// Names outside ASCII, one beyond the 16-bit range (a surrogate pair in
// UTF-16), go through every file utility and reach the system unchanged.
TEST(Files, NamesOutsideAsciiArriveIntact) {
    TempDir dir;
    const std::string folder = dir.File("Spiele \xC3\x84\xC3\x96 \xE6\x97\xA5\xE6\x9C\xAC");
    const std::string file = folder + "/doom2 \xF0\x9F\x98\x80.wad";
    M_CreateDirectory(folder.c_str());
    EXPECT_TRUE(M_PathExists(folder.c_str()));
    ASSERT_TRUE(M_SaveFile(file.c_str(), "IWAD", 4));
    EXPECT_TRUE(M_PathExists(file.c_str()));
    // Seen by the system under the very same name.
    EXPECT_TRUE(std::filesystem::is_regular_file(qv_test::FromUtf8(folder) /
                                                 std::filesystem::path(u8"doom2 \U0001F600.wad")));

    FILE *stream = M_OpenFile(file.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    char bytes[5] = {};
    EXPECT_EQ(std::fread(bytes, 1, 4, stream), 4u);
    std::fclose(stream);
    EXPECT_STREQ(bytes, "IWAD");

    // Only ASCII letters change case; a case-blind system finds the name asked.
#if defined(_WIN32)
    const std::string found_any_case = folder + "/DOOM2 \xF0\x9F\x98\x80.WAD";
#else
    const std::string &found_any_case = file;
#endif
    EXPECT_EQ(M_FindFileAnyCase((folder + "/DOOM2 \xF0\x9F\x98\x80.WAD").c_str()).value_or(""),
              found_any_case);
    EXPECT_EQ(M_RemoveFile(file.c_str()), 0);
    EXPECT_FALSE(M_PathExists(file.c_str()));
}

#if defined(_WIN32)
// A path that is not UTF-8 cannot be turned into a Windows name: every
// utility fails with the conversion message instead of opening something.
TEST(Files, PathsThatAreNotUtf8OpenNothing) {
    TempDir dir;
    const std::string bad = dir.File("bad\xFF.wad");
    ::testing::internal::CaptureStdout();
    errno = 0;
    FILE *opened = M_OpenFile(bad.c_str(), "wb");
    const int open_error = errno;
    const bool saved = M_SaveFile(bad.c_str(), "x", 1);
    const bool exists = M_PathExists(bad.c_str());
    const bool found = M_FindFileAnyCase(bad.c_str()).has_value();
    const int removed = M_RemoveFile(bad.c_str());
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(open_error, EINVAL);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(found);
    EXPECT_EQ(removed, -1);
    EXPECT_THAT(printed,
                HasSubstr("ConvertMultiByteToWide: Failed to convert path to wide encoding.\n"));
    EXPECT_THAT(dir.Entries(), ElementsAre());
}
#endif

TEST(FindFileAnyCase, TriesTheCaseVariantsInOrder) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("Games"));
    for (const char *name : {"doom2.wad", "DOOM.WAD", "TNT.wad", "Plutonia.wad", "X"}) {
        dir.Write(std::string("Games/") + name, "");
    }
    // Windows names ignore case, so there the first try finds the file
    // under the name asked.
    const struct {
        const char *asked;
        const char *found;         // null: none
        const char *found_windows; // null: none
    } cases[] = {
        {"Games/doom2.wad", "Games/doom2.wad", "Games/doom2.wad"},
        {"Games/DOOM2.WAD", "Games/doom2.wad", "Games/DOOM2.WAD"},
        {"Games/doom.wad", "Games/DOOM.WAD", "Games/doom.wad"},
        {"Games/tnt.WAD", "Games/TNT.wad", "Games/tnt.WAD"},
        {"Games/PLUTONIA.WAD", "Games/Plutonia.wad", "Games/PLUTONIA.WAD"},
        {"Games/x", "Games/X", "Games/x"},
        {"games/doom2.wad", nullptr, "games/doom2.wad"}, // the folder part keeps its case
        {"Games/heretic.wad", nullptr, nullptr},
        {"Games", "Games", "Games"}, // a directory is found as it is
    };
    for (const auto &c : cases) {
        std::optional<std::string> found = M_FindFileAnyCase(dir.File(c.asked).c_str());
#if defined(_WIN32)
        const char *expected = c.found_windows;
#else
        const char *expected = c.found;
#endif
        if (expected == nullptr) {
            EXPECT_FALSE(found.has_value()) << c.asked;
        } else {
            EXPECT_EQ(found.value_or("(none)"), dir.File(expected)) << c.asked;
        }
    }
}

TEST(SaveFile, WritesAndReplacesWholeFiles) {
    TempDir dir;
    std::string path = dir.File("default.cfg");
    EXPECT_TRUE(M_SaveFile(path.c_str(), "first version\n", 14));
    EXPECT_EQ(dir.Read("default.cfg"), "first version\n");
    EXPECT_TRUE(M_SaveFile(path.c_str(), "2\n", 2));
    EXPECT_EQ(dir.Read("default.cfg"), "2\n");
    EXPECT_TRUE(M_SaveFile(path.c_str(), "", 0));
    EXPECT_EQ(dir.Read("default.cfg"), "");
    EXPECT_THAT(dir.Entries(), ElementsAre("default.cfg")); // no temporary left
}

TEST(SaveFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    std::string path = dir.Write("default.cfg", "precious\n");
    bool ok = M_WriteFileAtomically(path.c_str(), [](FILE *stream) {
        std::fputs("half of the ne", stream);
        return false;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(dir.Read("default.cfg"), "precious\n");
    EXPECT_THAT(dir.Entries(), ElementsAre("default.cfg"));

    EXPECT_FALSE(M_SaveFile(dir.File("missing/x.cfg").c_str(), "x", 1));
    EXPECT_THAT(dir.Entries(), ElementsAre("default.cfg"));

    // A folder in place of the file cannot be replaced by it.
    std::filesystem::create_directory(dir.File("folder.cfg"));
    EXPECT_FALSE(M_SaveFile(dir.File("folder.cfg").c_str(), "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.cfg")));
    EXPECT_THAT(dir.Entries(), ElementsAre("default.cfg", "folder.cfg"));
}

// A save killed half-way leaves its temporary file; the next save of that
// file removes such leftovers of our own naming once they are a minute old,
// and nothing else.
TEST(SaveFile, RemovesItsOwnOldLeftoversAndNothingElse) {
    struct Case {
        const char *name;
        bool old;     // last changed two minutes ago (else just now)
        bool removed; // by the next save of x.cfg
    };
    const Case cases[] = {
        {"x.cfg.Ab3dEf9h.tmp", true, true},
        {"x.cfg.ABCDEFGH.tmp", true, true},
        {"x.cfg.Ab3dEf9j.tmp", false, false}, // may be a save still running
        {"x.cfg.backup.tmp", true, false},    // not our length
        {"x.cfg.Ab3dEf9hi.tmp", true, false},
        {"x.cfg.Ab3d-f9h.tmp", true, false},
        {"x.cfg.Ab3dEf9h.tmp.bak", true, false},
        {"y.cfg.Ab3dEf9h.tmp", true, false}, // another file's
        {"xx.cfg.Ab3dEf9h.tmp", true, false},
        {"x.cfg", true, false},
    };
    TempDir dir;
    const auto two_minutes_ago =
        std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const Case &c : cases) {
        const std::string path = dir.Write(c.name, "leftover");
        if (c.old) {
            std::filesystem::last_write_time(qv_test::FromUtf8(path), two_minutes_ago);
        }
    }
    // A folder of our naming is not a leftover of ours either (where its
    // time can be set back: Windows refuses that for a folder).
    std::filesystem::create_directory(qv_test::FromUtf8(dir.File("x.cfg.Folder12.tmp")));
    std::error_code ignored;
    std::filesystem::last_write_time(qv_test::FromUtf8(dir.File("x.cfg.Folder12.tmp")),
                                     two_minutes_ago, ignored);

    ASSERT_TRUE(M_SaveFile(dir.File("x.cfg").c_str(), "new\n", 4));
    EXPECT_EQ(dir.Read("x.cfg"), "new\n");
    for (const Case &c : cases) {
        EXPECT_EQ(std::filesystem::exists(qv_test::FromUtf8(dir.File(c.name))), !c.removed)
            << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(qv_test::FromUtf8(dir.File("x.cfg.Folder12.tmp"))));
}

// A folder that refuses new files: a file its owner may write is written
// over in place (no temporary beside it); a read-only one is left alone.
// The same for an ordinary user and for root, who saves as another user
// here since root writes into any folder.
TEST(SaveFile, ReadOnlyFolderWritesInPlaceOnlyAWritableFile) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no read-only folders: the attribute does not stop new files";
#else
    TempDir dir;
    const std::string writable = dir.Write("default.cfg", "precious\n");
    const std::string kept = dir.Write("extra.cfg", "kept\n");
    chmod(writable.c_str(), 0644);
    chmod(kept.c_str(), 0444);
    // Two bits of the outcome: the writable file saved, the read-only one saved.
    const auto save_both = [&] {
        return (M_SaveFile(writable.c_str(), "new\n", 4) ? 1 : 0) |
               (M_SaveFile(kept.c_str(), "new\n", 4) ? 2 : 0);
    };
    int outcome;
    if (geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(writable.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(kept.c_str(), kNobody, kNobody), 0);
        chmod(dir.path().c_str(), 0555);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
                _exit(100);
            }
            // A private TMPDIR (0700, root's) keeps nobody out of every
            // folder below it.
            if (access(dir.path().c_str(), X_OK) != 0) {
                _exit(101);
            }
            _exit(save_both());
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        outcome = WEXITSTATUS(status);
        if (outcome == 100 || outcome == 101) {
            chmod(dir.path().c_str(), 0700);
            GTEST_SKIP() << (outcome == 100 ? "cannot become an unprivileged user"
                                            : "the test folder is below one that only root may "
                                              "enter (a private TMPDIR); the ordinary user's run "
                                              "covers this case");
        }
    } else {
        chmod(dir.path().c_str(), 0555);
        outcome = save_both();
    }
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(outcome, 1) << "only the writable file is saved";
    EXPECT_EQ(dir.Read("default.cfg"), "new\n");
    EXPECT_EQ(dir.Read("extra.cfg"), "kept\n");
    EXPECT_THAT(dir.Entries(), ElementsAre("default.cfg", "extra.cfg"));
#endif
}

// A file whose owner may not write it is never replaced, whoever saves (also
// root, and anyone who may write its folder), by either way of saving.
TEST(SaveFile, AWriteProtectedFileIsNeverReplaced) {
    TempDir dir;
    const std::string path = dir.Write("default.cfg", "precious\n");
    namespace fs = std::filesystem;
    fs::permissions(qv_test::FromUtf8(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    m_save_failure_t failure;
    errno = 0;
    EXPECT_FALSE(M_SaveFile(path.c_str(), "new\n", 4, &failure));
    EXPECT_TRUE(failure.read_only);
    EXPECT_EQ(failure.error, EACCES);
    EXPECT_FALSE(M_WriteFileAtomically(
        path.c_str(), [](FILE *stream) { return std::fputs("new\n", stream) >= 0; }));
    EXPECT_EQ(errno, EACCES);
    fs::permissions(qv_test::FromUtf8(path), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(dir.Read("default.cfg"), "precious\n");
    EXPECT_THAT(dir.Entries(), ElementsAre("default.cfg"));
    EXPECT_TRUE(M_SaveFile(path.c_str(), "new\n", 4)) << "writable again, it is saved";
}

TEST(SaveFile, KeepsPermissionsAndSymbolicLinks) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX permission bits and symbolic links; Windows has neither for us";
#else
    TempDir dir;
    std::string real = dir.Write("real.cfg", "old\n");
    chmod(real.c_str(), 0640);
    std::string link = dir.File("default.cfg");
    std::filesystem::create_symlink(real, link);

    EXPECT_TRUE(M_SaveFile(link.c_str(), "new\n", 4));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(dir.Read("real.cfg"), "new\n");
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
#endif
}

TEST(EnvLookup, IgnoresCaseAndCachesTheFirstAnswer) {
    SetEnvVar("QV_BASE_TEST_TEMP", "/tmp/first");
    const char *value = M_EnvLookup("QV_BASE_TEST_TEMP");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "/tmp/first");
    SetEnvVar("QV_BASE_TEST_TEMP", "/tmp/second");
    EXPECT_EQ(M_EnvLookup("qv_base_test_temp"), value); // the same cached entry

    // Names are matched ignoring case even where the environment does not.
    SetEnvVar("QvBaseTestMixed", "yes");
    EXPECT_STREQ(M_EnvLookup("QVBASETESTMIXED"), "yes");

    SetEnvVar("QV_BASE_TEST_UNSET", nullptr);
    EXPECT_EQ(M_EnvLookup("QV_BASE_TEST_UNSET"), nullptr);
    SetEnvVar("QV_BASE_TEST_UNSET", "late");
    EXPECT_EQ(M_EnvLookup("QV_BASE_TEST_UNSET"), nullptr); // unset is cached too

    // Cached values stay where they are while the cache grows.
    for (int i = 0; i < 200; ++i) {
        M_EnvLookup(("QV_BASE_TEST_FILL_" + std::to_string(i)).c_str());
    }
    EXPECT_STREQ(value, "/tmp/first");
}

TEST(Paths, ParentDirAndFileNamePart) {
    const struct {
        const char *path;
        const char *parent;
        const char *name;
    } cases[] = {
        {"C:\\Games\\setup.exe", "C:\\Games", "setup.exe"},
        {"setup.exe", ".", "setup.exe"},
        {"a/b\\c", "a/b", "c"},
        {"a\\b/c", "a\\b", "c"},
        {"/usr/games/", "/usr/games", ""},
        {"/setup", "", "setup"},
        {"", ".", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(M_ParentDir(c.path), c.parent) << c.path;
        EXPECT_STREQ(M_FileNamePart(c.path), c.name) << c.path;
    }
}

TEST(Strings, ReplaceAndJoin) {
    const struct {
        const char *text, *pattern, *replacement, *expected;
    } cases[] = {
        {"Quillvane Doom Setup ver 3.1.0", "Doom", "Heretic", "Quillvane Heretic Setup ver 3.1.0"},
        {"aaa", "aa", "b", "ba"}, // non-overlapping, left to right
        {"x.x.x", ".", "", "xxx"},
        {"abc", "", "zz", "abc"}, // an empty pattern occurs nowhere
        {"abc", "abcd", "z", "abc"},
        {"", "a", "b", ""},
        {"%s%s", "%s", "%s%s", "%s%s%s%s"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(M_StringReplace(c.text, c.pattern, c.replacement), c.expected)
            << c.text << " / " << c.pattern << " -> " << c.replacement;
    }
    EXPECT_EQ(M_StringJoin({"/home/me", "/", "default.cfg"}), "/home/me/default.cfg");
    EXPECT_EQ(M_StringJoin({}), "");
    EXPECT_EQ(M_DuplicateString("copy"), "copy");
}

TEST(Strings, CopyAndAppendAreBounded) {
    const struct {
        const char *start; // the destination's text before appending; null: copy
        const char *src;
        size_t size;
        const char *expected;
        bool result;
    } cases[] = {
        {nullptr, "abcdef", 4, "abc", false}, {nullptr, "abc", 4, "abc", true},
        {nullptr, "", 1, "", true},           {nullptr, "a", 1, "", false},
        {"ab", "cd", 5, "abcd", true},        {"ab", "cde", 5, "abcd", false},
        {"abcd", "", 5, "abcd", true},        {"abcd", "e", 5, "abcd", false},
    };
    for (const auto &c : cases) {
        char buf[16];
        std::memset(buf, '#', sizeof(buf));
        bool result;
        if (c.start == nullptr) {
            result = M_CopyString(buf, c.src, c.size);
        } else {
            std::strcpy(buf, c.start);
            result = M_AppendString(buf, c.src, c.size);
        }
        EXPECT_EQ(result, c.result) << (c.start ? c.start : "") << " + " << c.src;
        EXPECT_STREQ(buf, c.expected) << (c.start ? c.start : "") << " + " << c.src;
        EXPECT_EQ(buf[c.size], '#') << "wrote past the size for " << c.src;
    }

    char untouched[4] = {'#', '#', '#', '#'};
    EXPECT_FALSE(M_CopyString(untouched, "x", 0));
    EXPECT_EQ(untouched[0], '#');
    // A destination already full (no terminator within its size) is left alone.
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(M_AppendString(full, "e", 4));
    EXPECT_EQ(std::string(full, 4), "abcd");
}

TEST(Strings, PrefixSuffixAndLowerCase) {
    EXPECT_TRUE(M_HasPrefix("-iwad", "-i"));
    EXPECT_TRUE(M_HasPrefix("x", ""));
    EXPECT_FALSE(M_HasPrefix("-i", "-iwad"));
    EXPECT_FALSE(M_HasPrefix("-IWAD", "-i"));
    EXPECT_TRUE(M_HasSuffix("doom2.wad", ".wad"));
    EXPECT_FALSE(M_HasSuffix("doom2.WAD", ".wad"));
    EXPECT_FALSE(M_HasSuffix("ad", ".wad"));

    char text[] = "DOOM2.WAD \xC3\x89";
    M_MakeLowerCase(text);
    EXPECT_STREQ(text, "doom2.wad \xC3\x89"); // only ASCII letters change
    std::string owned = "MiXeD";
    M_MakeLowerCase(owned);
    EXPECT_EQ(owned, "mixed");
}

TEST(Strings, CaseEqualFoldsOnlyAsciiLetters) {
    const struct {
        const char *a;
        const char *b;
        bool equal;
    } cases[] = {
        {"DOOM2.WAD", "doom2.wad", true},
        {"-NoGui", "-nogui", true},
        {"", "", true},
        {"doom2.wad", "doom2.wa", false},
        {"doom2.wad", "doom2.wadx", false},
        // Letters only: these pairs differ in the same bit as a letter's case.
        {"[", "{", false},
        {"@", "`", false},
        {"1", "\x11", false},
        // UTF-8 is compared byte for byte: É and é are different texts.
        {"\xC3\x89", "\xC3\xA9", false},
        {"\xC3\x89", "\xC3\x89", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(M_StringCaseEqual(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(M_StringCaseEqual(c.b, c.a), c.equal) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST(Strings, FormatStringTruncatesAndTerminates) {
    const struct {
        size_t size;
        const char *expected;
        int result;
    } cases[] = {
        {1, "", 0}, {4, "abc", 3}, {7, "abc 42", 6}, {8, "abc 42", 6}, {32, "abc 42", 6},
    };
    for (const auto &c : cases) {
        char buf[40];
        std::memset(buf, '#', sizeof(buf));
        EXPECT_EQ(M_FormatString(buf, c.size, "abc %d", 42), c.result) << c.size;
        EXPECT_STREQ(buf, c.expected) << c.size;
        EXPECT_EQ(buf[c.size], '#') << c.size;
    }
    char untouched = '#';
    EXPECT_EQ(M_FormatString(&untouched, 0, "abc"), 0);
    EXPECT_EQ(untouched, '#');
}

} // namespace
