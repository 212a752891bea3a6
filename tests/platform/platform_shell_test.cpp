// The desktop opener is started directly with the target as one argument;
// the stand-in engine, installed as xdg-open on PATH, records what it
// received.
#include "platform/platform_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/test_scope.h"

namespace {

class ShellOpenTest : public ::testing::Test {
  protected:
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "these check xdg-open, the Linux desktop's opener; Windows hands the "
                        "target to ShellExecute, which takes no stand-in";
#endif
        const char *old = getenv("PATH");
        old_path_ = old ? old : "";
    }
    void TearDown() override {
        qv_test::SetEnvVar("PATH", old_path_.c_str());
        qv_test::SetEnvVar("QV_ENGINE_OUT", nullptr);
        qv_test::SetEnvVar("QV_ENGINE_STATUS", nullptr);
    }

    // A stand-in opener that writes its arguments, each followed by a NUL,
    // and exits with the given status.
    void InstallOpener(int status) {
        std::filesystem::copy_file(std::filesystem::absolute(QV_STAND_IN_ENGINE),
                                   dir_ + "/xdg-open",
                                   std::filesystem::copy_options::overwrite_existing);
        qv_test::SetEnvVar("PATH", dir_.c_str());
        qv_test::SetEnvVar("QV_ENGINE_OUT", (dir_ + "/args").c_str());
        qv_test::SetEnvVar("QV_ENGINE_STATUS", std::to_string(status).c_str());
    }

    // Pass wait for the call that does not wait for the opener: the file is then looked for up to
    // 500 times, 10 ms apart, about five seconds. A file that never comes gives an empty string.
    std::string ReadArgs(bool wait) {
        std::string path = dir_ + "/args";
        for (int i = 0; wait && i < 500 && !std::filesystem::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    qv_test::TempDir temp_{"qv-shell"};
    const std::string &dir_ = temp_.path();
    std::string old_path_;
};

TEST_F(ShellOpenTest, PassesTargetAsOneArgumentWithoutAShell) {
    InstallOpener(0);
    const char *target = "https://example.invalid/help/a b;$(touch x)&c=1";
    ASSERT_TRUE(PLAT_OpenWithShellAndWait(target));
    // The single NUL at the very end shows that the space, semicolon and ampersand did not split
    // the target.
    EXPECT_EQ(ReadArgs(false), std::string(target) + '\0');
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x")) << "the target reached a shell";
}

TEST_F(ShellOpenTest, LeadingDashIsNotReadAsAnOption) {
    InstallOpener(0);
    ASSERT_TRUE(PLAT_OpenWithShellAndWait("--manual"));
    // The prefix ./ keeps the target from being taken for an option by its leading dashes.
    EXPECT_EQ(ReadArgs(false), std::string("./--manual") + '\0');
}

TEST_F(ShellOpenTest, WaitingReportsTheExitStatus) {
    // The opener does run and gets its argument; the status 3 alone makes the call return false.
    InstallOpener(3);
    EXPECT_FALSE(PLAT_OpenWithShellAndWait("/some/folder"));
    EXPECT_EQ(ReadArgs(false), std::string("/some/folder") + '\0');
}

TEST_F(ShellOpenTest, FireAndForgetStartsTheOpener) {
    InstallOpener(0);
    EXPECT_TRUE(PLAT_OpenWithShell("https://example.invalid/help/setup"));
    EXPECT_EQ(ReadArgs(true), std::string("https://example.invalid/help/setup") + '\0');
}

TEST_F(ShellOpenTest, MissingOpenerIsNotAnError) {
    // The folder is on PATH but holds no xdg-open, since InstallOpener was not called.
    qv_test::SetEnvVar("PATH", dir_.c_str());
    EXPECT_FALSE(PLAT_OpenWithShell("https://example.invalid/"));
    EXPECT_FALSE(PLAT_OpenWithShellAndWait("https://example.invalid/"));
    EXPECT_FALSE(PLAT_OpenWithShell(""));
}

} // namespace
