// The favourite and recent servers and their file.
#include "setup/network/saved_servers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/m_config.h"
#include "platform/platform_paths.h"
#include "setup/setup_test_support.h"

namespace {

// The tests drive one process-wide list of servers through its calls, in a temporary folder, and
// call ResetSavedServers where the next read must come from the file, as in a new run. The fixture
// points config_dir at the folder before its first reset, and resets again at the end so that no
// entry reaches the next test. Trouble shows in two ways, checked separately: a call returns
// false, or TakeSavedServersMessage has text. The fixture shares its name with the function under
// test, hence the calls written ::SavedServers().
class SavedServers : public testing::Test {
  protected:
    void SetUp() override {
        config_dir = dir_.path() + "/";
        ResetSavedServers();
    }
    void TearDown() override { ResetSavedServers(); }

    qv_test::TempDir dir_{"qv-servers"};

  private:
    // Built before SetUp runs, so it is given the value config_dir had before the test. Being
    // declared after dir_, it is also destroyed before the folder is.
    setup_test::ScopedRestore<std::string> config_dir_{config_dir};
};

TEST_F(SavedServers, RecentServersKeepTheLastTenMostRecentFirst) {
    for (int i = 1; i <= 12; ++i) {
        ASSERT_TRUE(RecordRecentServer("10.0.0." + std::to_string(i)));
    }
    ASSERT_TRUE(RecordRecentServer("10.0.0.5")); // again: moves to the front
    std::vector<std::string> expected = {"10.0.0.5"};
    // The length ends this loop, not the number. With a limit of ten it gives 5, 12, 11, 10, 9, 8,
    // 7, 6, 4, 3; had the repeated 5 been stored twice, 3 would have dropped out.
    for (int i = 12; expected.size() < kMaxRecentServers; --i) {
        if (i != 5) {
            expected.push_back("10.0.0." + std::to_string(i));
        }
    }
    EXPECT_EQ(::SavedServers().recent, expected);
    // As read back by the next run.
    ResetSavedServers();
    EXPECT_EQ(::SavedServers().recent, expected);
}

TEST_F(SavedServers, OnlyAddressesAreKept) {
    struct Case {
        const char *address;
        bool kept;
    };
    // Ports run from 1 to 65535, so both neighbours, 0 and 65536, are refused. The line break
    // matters because the file holds one entry to a line: written as it stands, the second half
    // would read back as a favourite of its own.
    const Case cases[] = {
        {"10.0.0.1", true},
        {"doom.example.org:2342", true},
        {"", false},
        {"two words", false},
        {"evil\nfavourite 1.2.3.4", false},
        {"caf\xc3\xa9.example", false},
        {":::", false},
        {"10.0.0.1:", false},
        {":2342", false},
        {"a..b", false},
        {".example", false},
        {"host:0", false},
        {"host:65536", false},
        {"host:1:2", false},
        {"my_host-2:65535", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SetFavouriteServer(c.address, true), c.kept) << testing::PrintToString(c.address);
        EXPECT_EQ(IsFavouriteServer(c.address), c.kept) << testing::PrintToString(c.address);
    }
    // Trimmed of what a response file would split at, as the join window's
    // address is.
    EXPECT_EQ(TrimmedServerAddress("  10.0.0.9:2400 \t"), "10.0.0.9:2400");
    EXPECT_EQ(TrimmedServerAddress("\v\f10.0.0.9\r\n"), "10.0.0.9");
    EXPECT_EQ(TrimmedServerAddress(" \t "), "");
    ResetSavedServers();
    // The accepted addresses come back in the order they were added, and nothing of the refused
    // ones reached the file.
    EXPECT_EQ(::SavedServers().favourites,
              (std::vector<std::string>{"10.0.0.1", "doom.example.org:2342", "my_host-2:65535"}));
}

TEST_F(SavedServers, TheFavouritesStopAtTheirLimitWithAMessage) {
    for (std::size_t i = 1; i <= kMaxFavouriteServers; ++i) {
        ASSERT_TRUE(SetFavouriteServer(
            "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), true))
            << i;
    }
    // Nothing is pending yet, so the message taken further down belongs to the refused server.
    EXPECT_EQ(TakeSavedServersMessage(), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SetFavouriteServer("10.1.0.1", true));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(TakeSavedServersMessage(), "At most 200 favourite servers are kept.");
    EXPECT_FALSE(IsFavouriteServer("10.1.0.1"));
    // The next run reads back every one that was accepted.
    ResetSavedServers();
    EXPECT_EQ(::SavedServers().favourites.size(), kMaxFavouriteServers);
    EXPECT_TRUE(IsFavouriteServer("10.0.0.200"));
}

TEST_F(SavedServers, LinesEndAsTheSettingsFilesDo) {
    ASSERT_TRUE(SetFavouriteServer("10.0.0.1", true));
    ASSERT_TRUE(RecordRecentServer("10.0.0.2"));
    // Binary mode, since text mode on Windows would turn each CR LF into a bare LF and hide the
    // difference being tested.
    std::ifstream in(qv_test::FromUtf8(dir_ / SAVED_SERVERS_FILENAME), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string end = PLAT_LINE_END;
    EXPECT_TRUE(text.ends_with("favourite 10.0.0.1" + end + "recent 10.0.0.2" + end)) << text;
    // The header's lines too: every line break is the system's.
    size_t breaks = 0;
    size_t ends = 0;
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) {
        ++breaks;
    }
    // Counts whole line ends where the loop above counts every LF. Where the system's end is CR
    // LF, a lone LF raises only the first count.
    for (size_t at = 0; (at = text.find(end, at)) != std::string::npos; at += end.size()) {
        ++ends;
    }
    EXPECT_EQ(breaks, ends) << text;
    // Two ends belong to the entries, so a third shows that the header was counted too.
    EXPECT_GT(ends, 2u);
}

TEST_F(SavedServers, ABadLineLeavesTheGoodEntriesAndTheFileAside) {
    const std::string path = dir_ / SAVED_SERVERS_FILENAME;
    const std::string text = "favourite 10.0.0.1\nfavourite bad address\nrecent 10.0.0.2\nwho\n";
    setup_test::WriteFile(path, text);
    // The second start reads the same damaged file again. It must report the same lines but find
    // the first copy and not add a second.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ResetSavedServers();
        testing::internal::CaptureStderr();
        EXPECT_EQ(::SavedServers().favourites, std::vector<std::string>{"10.0.0.1"});
        EXPECT_EQ(::SavedServers().recent, std::vector<std::string>{"10.0.0.2"});
        testing::internal::GetCapturedStderr();
        // Every bad line named, in one message; the copy is made once.
        const std::string message = TakeSavedServersMessage();
        EXPECT_THAT(message, testing::HasSubstr("line 2: not a server address; line 4: not "
                                                "\"favourite\" or \"recent\""));
        EXPECT_THAT(message, testing::HasSubstr("kept as " + path + ".damaged."));
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_EQ(setup_test::ReadFile(path + ".damaged"), text);
        EXPECT_FALSE(std::filesystem::exists(qv_test::FromUtf8(path + ".damaged.2")));
    }
    // The next change writes the good entries with it.
    ASSERT_TRUE(SetFavouriteServer("10.0.0.3", true));
    ResetSavedServers();
    EXPECT_EQ(::SavedServers().favourites, (std::vector<std::string>{"10.0.0.1", "10.0.0.3"}));
    EXPECT_EQ(::SavedServers().recent, std::vector<std::string>{"10.0.0.2"});
    // The rewritten file no longer holds the bad lines, so reading it raises no message.
    EXPECT_EQ(TakeSavedServersMessage(), "");
}

TEST_F(SavedServers, AFileThatCannotBeReadIsNeverWrittenOver) {
    // A folder where the file should be: it exists, and reading it fails.
    std::filesystem::create_directory(qv_test::FromUtf8(dir_ / SAVED_SERVERS_FILENAME));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(::SavedServers().favourites.empty());
    // The list in memory is empty only because the read failed; saving it would replace contents
    // nobody has seen, so the change is refused.
    EXPECT_FALSE(SetFavouriteServer("10.0.0.1", true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, testing::HasSubstr("could not be read"));
    EXPECT_THAT(TakeSavedServersMessage(), testing::HasSubstr("could not be read"));
    EXPECT_TRUE(std::filesystem::is_directory(qv_test::FromUtf8(dir_ / SAVED_SERVERS_FILENAME)));
}

} // namespace
