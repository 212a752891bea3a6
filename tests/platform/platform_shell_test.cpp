// The desktop opener is started directly with the target as one argument;
// a fake xdg-open on PATH records what it received.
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
        GTEST_SKIP() << "the stand-in opener is a shell script on PATH; Windows opens through "
                        "ShellExecute, which takes no such stand-in";
#endif
        const char *old = getenv("PATH");
        old_path_ = old ? old : "";
    }
    void TearDown() override {
        qv_test::SetEnvVar("PATH", old_path_.c_str());
    }

    // A fake opener that writes each argument on its own line and exits
    // with the given status.
    void InstallOpener(int status) {
        std::string path = dir_ + "/xdg-open";
        std::ofstream script(path);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir_
               << "/args.tmp'\n/bin/mv '" << dir_ << "/args.tmp' '" << dir_ << "/args'\nexit "
               << status << "\n";
        script.close();
        std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec);
        qv_test::SetEnvVar("PATH", dir_.c_str());
    }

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
    EXPECT_EQ(ReadArgs(false), std::string(target) + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x")) << "the target reached a shell";
}

TEST_F(ShellOpenTest, LeadingDashIsNotReadAsAnOption) {
    InstallOpener(0);
    ASSERT_TRUE(PLAT_OpenWithShellAndWait("--manual"));
    EXPECT_EQ(ReadArgs(false), "./--manual\n");
}

TEST_F(ShellOpenTest, WaitingReportsTheExitStatus) {
    InstallOpener(3);
    EXPECT_FALSE(PLAT_OpenWithShellAndWait("/some/folder"));
    EXPECT_EQ(ReadArgs(false), "/some/folder\n");
}

TEST_F(ShellOpenTest, FireAndForgetStartsTheOpener) {
    InstallOpener(0);
    EXPECT_TRUE(PLAT_OpenWithShell("https://example.invalid/help/setup"));
    EXPECT_EQ(ReadArgs(true), "https://example.invalid/help/setup\n");
}

TEST_F(ShellOpenTest, MissingOpenerIsNotAnError) {
    qv_test::SetEnvVar("PATH", dir_.c_str());
    EXPECT_FALSE(PLAT_OpenWithShell("https://example.invalid/"));
    EXPECT_FALSE(PLAT_OpenWithShellAndWait("https://example.invalid/"));
    EXPECT_FALSE(PLAT_OpenWithShell(""));
}

} // namespace
