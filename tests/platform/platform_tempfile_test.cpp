// The temporary folder (read from the environment on every call) and the
// exclusively created, uniquely named files in it.
#include "platform/platform_tempfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "support/test_platform.h"
#include "support/test_scope.h"

namespace {

using qv_test::kTempDirVariable;
#if defined(_WIN32)
constexpr const char *kNoTempDir = ".";
#else
// With the variable unset the folder falls back to this value, which the last case of the folder
// test expects.
constexpr const char *kNoTempDir = "/tmp";
#endif

TEST(TempFolder, IsReadFreshWithoutATrailingSeparator) {
    const std::string sep(1, qv_test::kDirSeparator);
    const struct {
        std::optional<std::string> value;
        std::string expected;
    } cases[] = {
        {"first", "first"},
        {"second" + sep, "second"}, // a change is seen at once
        {"third" + sep + sep, "third"},
        {sep, sep}, // a bare root stays
        {std::nullopt, kNoTempDir},
    };
    for (const auto &c : cases) {
        // One guard per case, so each value is in place for a single call; a folder remembered
        // from an earlier case would fail the next one.
        qv_test::ScopedEnv temp(kTempDirVariable, c.value);
        EXPECT_EQ(PLAT_GetTempDir(), c.expected) << c.value.value_or("(unset)");
    }
}

TEST(TempFile, NamesAreNewEveryTimeAndFilesPrivate) {
    qv_test::TempDir dir("qv-tempfile");
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        plat_temp_file_t file;
        ASSERT_TRUE(PLAT_CreateTempFile(dir.path(), "quillvan", ".rsp", false, file));
        // With the open flag false the file is made but no stream is handed over, so there is
        // nothing to close here.
        EXPECT_EQ(file.stream, nullptr);
        const std::string name = qv_test::Utf8Path(qv_test::FromUtf8(file.path).filename());
        EXPECT_TRUE(name.starts_with("quillvan") && name.ends_with(".rsp")) << name;
        // "quillvan.rsp" alone would pass the prefix and suffix checks, so a name longer than
        // those 12 characters shows that something unique stands between them.
        EXPECT_GT(name.size(), std::string("quillvan.rsp").size()) << name;
        EXPECT_TRUE(names.insert(name).second) << "name used twice: " << name;
    }
    // The files were really created and are still there: 20 calls, 20 entries and nothing besides.
    EXPECT_EQ(dir.Entries().size(), 20u);
}

TEST(TempFile, OpenStreamWritesText) {
    // A folder name outside ASCII reaches the system intact.
    qv_test::TempDir dir("qv-tempfile");
    const std::string folder = dir.File("Tempor\xC3\xA4r \xE6\x97\xA5\xE6\x9C\xAC");
    std::filesystem::create_directory(qv_test::FromUtf8(folder));
    plat_temp_file_t file;
    ASSERT_TRUE(PLAT_CreateTempFile(folder, "tmp", ".cfg", true, file));
    ASSERT_NE(file.stream, nullptr);
    std::fputs("-warp 1\n", file.stream);
    // Closing flushes the buffered text; the read below could otherwise find an empty file.
    std::fclose(file.stream);
    EXPECT_TRUE(file.path.starts_with(folder + qv_test::kDirSeparator + "tmp")) << file.path;
    // Binary mode shows the line ends as they are stored, to compare with the platform's own from
    // WithLineEnds.
    std::ifstream in(qv_test::FromUtf8(file.path), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, qv_test::WithLineEnds("-warp 1\n"));

    plat_temp_file_t missing;
    // Cleared first, since a value left by an earlier call would satisfy the check after the
    // failure.
    errno = 0;
    EXPECT_FALSE(PLAT_CreateTempFile(dir.File("missing"), "tmp", ".cfg", true, missing));
    EXPECT_NE(errno, 0);
}

} // namespace
