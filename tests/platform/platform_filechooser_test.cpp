// The desktop's file chooser: turning what choosers give back into paths (on
// every system), and on Linux the whole conversation with a stand-in portal
// on a private session bus, and the zenity fallback with a stand-in zenity.
#include "platform/platform_filechooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_files.h"
#include "support/test_scope.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The tests work at three levels. Some feed URIs and UTF-16 names straight into the helpers that
// build a chooser result. On Linux a fixture starts a private dbus-daemon, points the session bus
// variable at it and PATH at an empty folder, then runs a fake portal or fake zenity whose record
// files show what the chooser asked for. On Windows the real dialog is found by its title and
// driven with window messages. Results arrive through a callback on an Answer, which the tests
// wait on with a time limit. The bus must be up before a portal, and one portal stopped before the
// next starts.
extern char **environ;
#endif

namespace {

// ---------------------------------------------------------------- conversions

TEST(FileChooserConversion, FileAddressesBecomePaths) {
    struct Case {
        const char *uri;
        const char *path; // null: refused
    } cases[] = {
        {"file:///home/me/doom.wad", "/home/me/doom.wad"},
        {"file:///home/me/My%20WADs/doom%C3%A9.wad", "/home/me/My WADs/doomé.wad"},
        {"FILE://localhost/games/a%2fb.wad", "/games/a/b.wad"},
        {"file:///games/%25.wad", "/games/%.wad"},
        {"file:///a%22b%0Ac.wad", "/a\"b\nc.wad"}, // refused by the name rule
        {"file://server/share/doom.wad", nullptr},
        {"file://localhost.example.org/doom.wad", nullptr},
        {"file://localhos/doom.wad", nullptr},
        {"https://example.org/doom.wad", nullptr},
        {"sftp:///doom.wad", nullptr},
        {"file:///games/%2.wad", nullptr},
        {"file:///games/%zz.wad", nullptr},
        {"file:///games/doom%00.wad", nullptr},
        {"file:///games/doom.wad?x=1", nullptr},
        {"file:", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        std::optional<std::string> path = PLAT_FileUriToPath(c.uri);
        if (c.path == nullptr) {
            EXPECT_FALSE(path.has_value()) << c.uri << " gave " << path.value_or("");
            continue;
        }
        ASSERT_TRUE(path.has_value()) << c.uri;
#if defined(_WIN32)
        std::string wanted = c.path;
        for (char &ch : wanted) {
            if (ch == '/') {
                ch = '\\';
            }
        }
        EXPECT_EQ(*path, wanted) << c.uri;
#else
        EXPECT_EQ(*path, c.path) << c.uri;
#endif
    }
#if defined(_WIN32)
    EXPECT_EQ(PLAT_FileUriToPath("file:///C:/Games/doom.wad").value_or(""), "C:\\Games\\doom.wad");
#endif
}

// A folder with a file, a subfolder and (where names may hold one) a file
// whose name holds a line break.
class ChosenNames : public ::testing::Test {
  protected:
    ChosenNames() {
        temp_.Write("doom.wad", "PWAD");
        temp_.Write(kOdd, "PWAD");
        std::filesystem::create_directory(qv_test::FromUtf8(folder_));
#if !defined(_WIN32)
        temp_.Write("two\nlines.wad", "PWAD");
#endif
    }
    qv_test::TempDir temp_{"qv-names"};
    const std::string file_ = temp_ / "doom.wad";
#if defined(_WIN32)
    static constexpr const char *kOdd = "my best \xc3\xa9.wad"; // no quotes in Windows' names
#else
    static constexpr const char *kOdd = "my \"best\" \xc3\xa9.wad";
#endif
    const std::string quoted_ = temp_ / kOdd;
    const std::string folder_ = temp_ / "music";
    const std::string broken_ = temp_ / "two\nlines.wad";
};

// The one rule every chooser's names go through, whichever chooser gave
// them: only full paths of existing files (folders when asked for) without
// a line break are taken; the rest are refused by name, the others kept.
TEST_F(ChosenNames, OnlyFullPathsOfExistingFilesWithoutLineBreaks) {
    struct Case {
        std::string name;
        bool directory;
        const char *reason; // null: taken
    } cases[] = {
        {file_, false, nullptr},
        {quoted_, false, nullptr}, // whether the game can be given it is the setup's call
        {folder_, true, nullptr},
        {folder_, false, "is a folder, not a file"},
        {file_, true, "is not a folder"},
        {temp_ / "missing.wad", false, "does not exist"},
        {"doom.wad", false, "is not a full path"},
        {"-merge", false, "is not a full path"},
        {broken_, false, "line break"}, // exists where names may hold one
        {file_ + "\r", false, "line break"},
        {std::string("\xff\xfe\n\x01", 4), false, "line break"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const plat_file_chooser_result_t one = PLAT_ChooserResultFromNames({c.name}, c.directory);
        if (c.reason == nullptr) {
            EXPECT_EQ(one.status, PLAT_CHOOSER_CHOSEN);
            EXPECT_EQ(one.paths, std::vector<std::string>{c.name});
            EXPECT_TRUE(one.refused.empty());
            continue;
        }
        EXPECT_EQ(one.status, PLAT_CHOOSER_FAILED);
        EXPECT_TRUE(one.paths.empty());
        ASSERT_EQ(one.refused.size(), 1u);
        EXPECT_EQ(one.refused[0].name, c.name);
        EXPECT_NE(one.refused[0].reason.find(c.reason), std::string::npos) << one.refused[0].reason;
        EXPECT_FALSE(one.message.empty());
    }

    // Refused names are named, every one, and the good ones kept in order.
    const plat_file_chooser_result_t mixed =
        PLAT_ChooserResultFromNames({file_, "rel.wad", quoted_, broken_}, false);
    EXPECT_EQ(mixed.status, PLAT_CHOOSER_CHOSEN);
    EXPECT_EQ(mixed.paths, (std::vector<std::string>{file_, quoted_}));
    ASSERT_EQ(mixed.refused.size(), 2u);
    EXPECT_EQ(mixed.refused[0].name, "rel.wad");
    EXPECT_EQ(mixed.refused[1].name, broken_);

    // Nothing, or a bare line break from a helper: a cancel, not a path.
    EXPECT_EQ(PLAT_ChooserResultFromNames({}, false).status, PLAT_CHOOSER_CANCELLED);
    EXPECT_EQ(PLAT_ChooserResultFromNames({""}, false).status, PLAT_CHOOSER_CANCELLED);
}

// Helpers print one name a line; a name that holds a line break must come
// back whole (to be refused by name), never as pieces taken for other files.
TEST_F(ChosenNames, HelperOutputIsSplitIntoWholeNames) {
    struct Case {
        const char *what;
        std::string output;
        bool multiple;
        std::vector<std::string> names;
    } cases[] = {
        {"one", file_ + "\n", false, {file_}},
        {"one without a line break", file_, false, {file_}},
        {"a bare line break", "\n", false, {""}},
        {"a bare line break, several", "\n", true, {""}},
        {"one holding a line break", broken_ + "\n", false, {broken_}},
        {"several", file_ + "\n" + quoted_ + "\n", true, {file_, quoted_}},
        {"a relative piece belongs to the name before it",
         file_ + "\n" + temp_ / "x" + "\nlines.wad\n",
         true,
         {file_, temp_ / "x\nlines.wad"}},
        {"random lines are one name", "\x01\xfe\n\xff/a\n\x80\n", true, {"\x01\xfe\n\xff/a\n\x80"}},
#if !defined(_WIN32)
        // "lines.wad" is no full path: it goes back to "…/two".
        {"a line break among several",
         file_ + "\n" + broken_ + "\n" + quoted_ + "\n",
         true,
         {file_, broken_, quoted_}},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PLAT_ChooserNamesFromOutput(c.output, c.multiple), c.names);
    }
#if !defined(_WIN32)
    // "…/x\n/…/doom.wad" is one chosen file, not a second, existing one,
    // whether or not "…/x" exists too.
    const std::string sneaky = temp_ / "x\n" + file_;
    std::filesystem::create_directories(
        qv_test::FromUtf8(sneaky.substr(0, sneaky.find_last_of('/'))));
    temp_.Write(sneaky.substr(temp_.path().size() + 1), "PWAD");
    const std::string output = temp_ / "x" + "\n" + file_ + "\n";
    EXPECT_EQ(PLAT_ChooserNamesFromOutput(output, true), std::vector<std::string>{sneaky});
    temp_.Write("x", "PWAD");
    EXPECT_EQ(PLAT_ChooserNamesFromOutput(output, true), std::vector<std::string>{sneaky});
#endif
}

TEST_F(ChosenNames, PortalAddressesAndWideNamesMeetTheSameRule) {
    const std::string uri = "file://" + std::string(file_[0] == '/' ? "" : "/") + file_;
    plat_file_chooser_result_t mixed = PLAT_ChooserResultFromUris(
        {uri, "https://example.org/b.wad", "file:///no/such/file.wad"}, false);
    EXPECT_EQ(mixed.status, PLAT_CHOOSER_CHOSEN);
    ASSERT_EQ(mixed.paths.size(), 1u);
    ASSERT_EQ(mixed.refused.size(), 2u);
    EXPECT_EQ(mixed.refused[0].name, "https://example.org/b.wad");
    EXPECT_EQ(mixed.refused[0].reason, "is not a file on this computer");
    EXPECT_FALSE(mixed.refused[1].reason.empty()); // no such file, wherever it would be

    plat_file_chooser_result_t remote = PLAT_ChooserResultFromUris({"smb://host/doom.wad"}, false);
    EXPECT_EQ(remote.status, PLAT_CHOOSER_FAILED);
    EXPECT_TRUE(remote.paths.empty());
    EXPECT_FALSE(remote.message.empty());
    EXPECT_EQ(PLAT_ChooserResultFromUris({}, false).status, PLAT_CHOOSER_CANCELLED);

    // What the Windows dialog gives comes through UTF-16.
    std::u16string wide;
    ASSERT_TRUE(PLAT_Utf8ToUtf16(quoted_.c_str(), wide));
    std::u16string broken = u"C:\\x.wad";
    broken[3] = static_cast<char16_t>(0xD800); // a lone surrogate
    plat_file_chooser_result_t chosen = PLAT_ChooserResultFromUtf16({wide, broken}, false);
    ASSERT_EQ(chosen.status, PLAT_CHOOSER_CHOSEN);
    EXPECT_EQ(chosen.paths, std::vector<std::string>{quoted_});
    EXPECT_EQ(chosen.refused.size(), 1u);
    EXPECT_EQ(PLAT_ChooserResultFromUtf16({broken}, false).status, PLAT_CHOOSER_FAILED);
    EXPECT_EQ(PLAT_ChooserResultFromUtf16({}, false).status, PLAT_CHOOSER_CANCELLED);
}

// ---------------------------------------------------------------- waiting for answers

constexpr int kAnswerMs = 20000;

// Collects the chooser's answer.
struct Answer {
    // Guards calls and result, which the callback may write from another thread while the test
    // waits.
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    plat_file_chooser_result_t result;

    // The callback keeps a plain pointer to this object, so the Answer must outlive any call the
    // chooser may still make. Counting the calls, rather than setting a flag, lets tests check
    // that an answer came exactly once or not at all.
    plat_file_chooser_done_t Callback() {
        return [this](plat_file_chooser_result_t r) {
            std::lock_guard<std::mutex> lock(mutex);
            ++calls;
            result = std::move(r);
            // Notifying under the lock keeps the waiting test from returning, and destroying the
            // condition variable, while notify_all is still running.
            changed.notify_all();
        };
    }
    // Returns true as soon as an answer is there, including one that came before the wait began,
    // and false when ms runs out first. Tests also use a short wait the other way round, to show
    // that no answer comes.
    bool Wait(int ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return calls > 0; });
    }
};

#if !defined(_WIN32)

// ---------------------------------------------------------------- Linux: a private bus

// A child of the test with its standard output read back.
struct Child {
    pid_t pid = -1;
    int out = -1;

    // Looks up the program on the PATH of the test process and passes on its environment as it is
    // at this moment, so variables must be set before the call. The object holds one process at a
    // time: call Stop before starting another, or the earlier pid and pipe are lost.
    bool Start(const std::vector<std::string> &args) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both pipe ends are close-on-exec, but the copy that dup2 makes is not, so the child
        // keeps the pipe as its standard output and nothing else of it.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<char *> argv;
        for (const std::string &arg : args) {
            // The pointers refer into args, which outlives the spawn call; the cast is there
            // because the interface takes char * without const.
            argv.push_back(const_cast<char *>(arg.c_str()));
        }
        argv.push_back(nullptr);
        const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end, or ReadLine would never see end of
        // file when the child exits.
        close(fds[1]);
        // Stored even when the spawn failed, so that Stop closes it.
        out = fds[0];
        return r == 0;
    }
    // The first line it prints, waiting at most ms.
    std::string ReadLine(int ms) {
        // Reads a byte at a time so that nothing after the newline is taken from the pipe. The
        // newline is not returned. If the child closes its output or time runs out, the result is
        // what has come so far, which may be empty.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            // Waiting in slices of 50 ms lets the loop look at the deadline again even when the
            // child prints nothing.
            pollfd p = {out, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            char c = 0;
            if (read(out, &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return line;
    }
    // Reaps the child after the signal so that no zombie stays and whatever it held, such as a bus
    // name, is given up before the next step. Resetting both fields makes a second call harmless,
    // which the destructor relies on after an explicit Stop.
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (out >= 0) {
            close(out);
            out = -1;
        }
    }
    ~Child() { Stop(); }
};

class PortalChooserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A bus of our own that starts no services: an installed portal
        // must not stand in for the fake.
        const std::string config = dir_ + "/bus.conf";
        {
            std::ofstream out(config);
            out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir="
                << SocketDir()
                << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n";
        }
        ASSERT_TRUE(
            bus_.Start({"dbus-daemon", "--nofork", "--config-file=" + config, "--print-address=1"}))
            << "dbus-daemon could not be started";
        address_ = bus_.ReadLine(kAnswerMs);
        ASSERT_FALSE(address_.empty()) << "dbus-daemon gave no address";
        const char *old_address = getenv("DBUS_SESSION_BUS_ADDRESS");
        old_address_ = old_address ? std::optional<std::string>(old_address) : std::nullopt;
        qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS", address_.c_str());
        const char *old_path = getenv("PATH");
        old_path_ = old_path ? old_path : "";
        // Neither zenity nor kdialog unless a test puts one there.
        std::filesystem::create_directory(bin_);
        qv_test::SetEnvVar("PATH", bin_.c_str());
    }
    void TearDown() override {
        portal_.Stop();
        bus_.Stop();
        qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS",
                           old_address_ ? old_address_->c_str() : nullptr);
        qv_test::SetEnvVar("PATH", old_path_.c_str());
        for (const char *name : {"QV_FAKE_ZENITY_RECORD", "QV_FAKE_ZENITY_OUTPUT",
                                 "QV_FAKE_ZENITY_STATUS", "QV_FAKE_ZENITY_MODE"}) {
            qv_test::SetEnvVar(name, nullptr);
        }
    }

    // Socket paths are short; a long TMPDIR would not fit.
    std::string SocketDir() const { return dir_.size() < 60 ? dir_ : "/tmp"; }

    void StartPortal(const std::vector<std::string> &mode) {
        std::vector<std::string> args = {QV_FAKE_PORTAL, record_};
        args.insert(args.end(), mode.begin(), mode.end());
        ASSERT_TRUE(portal_.Start(args));
        ASSERT_EQ(portal_.ReadLine(kAnswerMs), "ready");
    }

    // Reads the record anew on each call, because the portal is another process that may still be
    // adding to it. A file not yet there gives an empty list.
    std::vector<std::string> Recorded() {
        std::vector<std::string> lines;
        std::ifstream in(record_);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    bool HasRecorded(const std::string &line) {
        const std::vector<std::string> lines = Recorded();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Looks up to 20000 / 20 = 1000 times with 20 ms between, so it gives up after about 20
    // seconds.
    bool WaitRecorded(const std::string &line) {
        for (int i = 0; i < kAnswerMs / 20; ++i) {
            if (HasRecorded(line)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void InstallZenity(const std::string &name = "zenity") {
        std::filesystem::copy_file(QV_FAKE_ZENITY, bin_ + "/" + name);
        std::filesystem::permissions(bin_ + "/" + name, std::filesystem::perms::owner_all);
        qv_test::SetEnvVar("QV_FAKE_ZENITY_RECORD", zenity_record_.c_str());
    }
    std::vector<std::string> ZenityArguments() {
        std::ifstream in(zenity_record_, std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');) {
            args.push_back(arg);
        }
        return args;
    }

    plat_file_chooser_request_t WadRequest() {
        plat_file_chooser_request_t request;
        request.title = "Select a WAD file";
        request.extensions = {"wad", "lmp"};
        // No such file is created; the tests expect the chooser to start in its folder, start_.
        request.start = start_ + "/old.wad"; // the folder of the current path
        return request;
    }

    // Must stay first: the paths below are built from it in order of declaration. The children are
    // declared after it, so they are destroyed, and thereby stopped, before it goes.
    qv_test::TempDir temp_{"qv-chooser"};
    const std::string &dir_ = temp_.path();
    const std::string record_ = dir_ + "/portal.txt";
    const std::string zenity_record_ = dir_ + "/zenity.txt";
    const std::string bin_ = dir_ + "/bin";
    const std::string start_ = [this] {
        std::filesystem::create_directory(dir_ + "/wads");
        return dir_ + "/wads";
    }();
    Child bus_;
    Child portal_;
    std::string address_;
    std::optional<std::string> old_address_;
    std::string old_path_;
};

TEST_F(PortalChooserTest, AChosenFileComesBackAsItsPath) {
    std::filesystem::create_directory(start_ + "/My WADs");
    temp_.Write("wads/My WADs/doomé.wad", "PWAD");
    StartPortal({"answer", "file://" + start_ + "/My%20WADs/doom%C3%A9.wad"});
    Answer answer;
    PLAT_OpenFileChooser(WadRequest(), answer.Callback());
    ASSERT_TRUE(answer.Wait(kAnswerMs));
    EXPECT_EQ(answer.result.status, PLAT_CHOOSER_CHOSEN) << answer.result.message;
    EXPECT_EQ(answer.result.paths, std::vector<std::string>{start_ + "/My WADs/doomé.wad"});
    const std::vector<std::string> recorded = Recorded();
    for (const char *line :
         {"parent=", "title=Select a WAD file", "multiple=0", "directory=0",
          "filter=*.wad, *.lmp:*.[wW][aA][dD],*.[lL][mM][pP]", "filter=All files:*",
          "current_filter=*.wad, *.lmp:*.[wW][aA][dD],*.[lL][mM][pP]"}) {
        EXPECT_TRUE(HasRecorded(line)) << line;
    }
    EXPECT_TRUE(HasRecorded("current_folder=" + start_));
    EXPECT_EQ(answer.calls, 1);
}

TEST_F(PortalChooserTest, FoldersAndSeveralFiles) {
    struct Case {
        const char *name;
        bool directory;
        bool multiple;
        std::vector<std::string> uris;
        std::vector<std::string> paths;
    } cases[] = {
        {"folder", true, false, {"file://" + start_}, {start_}},
        {"several",
         false,
         true,
         {"file://" + start_ + "/a.wad", "file://" + start_ + "/b%20c.wad"},
         {start_ + "/a.wad", start_ + "/b c.wad"}},
    };
    temp_.Write("wads/a.wad", "PWAD");
    temp_.Write("wads/b c.wad", "PWAD");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(record_);
        std::vector<std::string> mode = {"answer"};
        mode.insert(mode.end(), c.uris.begin(), c.uris.end());
        StartPortal(mode);
        plat_file_chooser_request_t request = WadRequest();
        request.directory = c.directory;
        request.multiple = c.multiple;
        request.start = start_; // a folder: it is where to start
        Answer answer;
        PLAT_OpenFileChooser(request, answer.Callback());
        ASSERT_TRUE(answer.Wait(kAnswerMs));
        EXPECT_EQ(answer.result.status, PLAT_CHOOSER_CHOSEN) << answer.result.message;
        EXPECT_EQ(answer.result.paths, c.paths);
        EXPECT_TRUE(HasRecorded(std::string("directory=") + (c.directory ? "1" : "0")));
        EXPECT_TRUE(HasRecorded(std::string("multiple=") + (c.multiple ? "1" : "0")));
        // A folder chooser filters nothing.
        EXPECT_EQ(HasRecorded("filter=All files:*"), !c.directory);
        EXPECT_TRUE(HasRecorded("current_folder=" + start_));
        portal_.Stop();
    }
}

TEST_F(PortalChooserTest, ANonFileAddressAndACancel) {
    StartPortal({"answer", "https://example.org/doom.wad"});
    Answer remote;
    PLAT_OpenFileChooser(WadRequest(), remote.Callback());
    ASSERT_TRUE(remote.Wait(kAnswerMs));
    EXPECT_EQ(remote.result.status, PLAT_CHOOSER_FAILED);
    EXPECT_TRUE(remote.result.paths.empty());
    ASSERT_EQ(remote.result.refused.size(), 1u);
    EXPECT_EQ(remote.result.refused[0].name, "https://example.org/doom.wad");
    portal_.Stop();

    // Cancel, and Escape in the GTK dialog (code 2): nothing chosen, no error.
    for (const char *mode : {"cancel", "ended"}) {
        SCOPED_TRACE(mode);
        StartPortal({mode});
        Answer cancelled;
        PLAT_OpenFileChooser(WadRequest(), cancelled.Callback());
        ASSERT_TRUE(cancelled.Wait(kAnswerMs));
        EXPECT_EQ(cancelled.result.status, PLAT_CHOOSER_CANCELLED) << cancelled.result.message;
        EXPECT_TRUE(cancelled.result.paths.empty());
        EXPECT_TRUE(cancelled.result.message.empty());
        portal_.Stop();
    }
}

// A portal that fails the call with a long error of its own, and one that
// answers "ended" with no backend to show a dialog with: the message says so
// briefly (the service's words are for standard error), and zenity or
// kdialog would be tried.
TEST_F(PortalChooserTest, ARefusingPortalGivesAShortReason) {
    StartPortal({"no-backend"});
    Answer alone;
    PLAT_OpenFileChooser(WadRequest(), alone.Callback());
    ASSERT_TRUE(alone.Wait(kAnswerMs));
    EXPECT_EQ(alone.result.status, PLAT_CHOOSER_UNAVAILABLE);
    EXPECT_NE(alone.result.message.find("no dialog to show"), std::string::npos)
        << alone.result.message;
    portal_.Stop();

    StartPortal({"refuse"});
    Answer answer;
    testing::internal::CaptureStderr();
    PLAT_OpenFileChooser(WadRequest(), answer.Callback());
    const bool answered = answer.Wait(kAnswerMs);
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer.result.status, PLAT_CHOOSER_UNAVAILABLE);
    EXPECT_NE(answer.result.message.find("the desktop portal did not answer"), std::string::npos)
        << answer.result.message;
    EXPECT_EQ(answer.result.message.find("GDBus"), std::string::npos) << answer.result.message;
    EXPECT_NE(logged.find("org.freedesktop.impl.portal.desktop.gtk"), std::string::npos) << logged;
}

// A portal that takes the request and never answers is waited for until the
// caller gives up; giving up closes the portal's request. An answer from a
// peer that is not the portal is no answer. A portal that does not even
// reply to the call is given up on as well.
TEST_F(PortalChooserTest, APortalThatNeverAnswersIsAbandoned) {
    // The mute portal never replies to the call, so the chooser has no request it could close; for
    // that row only the silence is checked.
    struct Case {
        const char *mode;
        const char *taken; // what the portal records on taking the call
        bool closed;       // whether the request can be closed
    } cases[] = {
        {"silent", "answered", true},
        {"impostor", "answered", true},
        {"mute", "muted", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        std::filesystem::remove(record_);
        // The address is something a wrongly accepted answer could carry. In the impostor round
        // such an answer would end the wait below early.
        StartPortal({c.mode, "file:///planted.wad"});
        Answer answer;
        const std::uint64_t id = PLAT_OpenFileChooser(WadRequest(), answer.Callback());
        // Makes sure the portal has the call in hand before the chooser is abandoned; otherwise
        // the test could pass without a request ever having been made.
        ASSERT_TRUE(WaitRecorded(c.taken));
        EXPECT_FALSE(answer.Wait(500)) << "answered with " << answer.result.status;
        PLAT_AbandonFileChooser(id);
        if (c.closed) {
            EXPECT_TRUE(WaitRecorded("closed"));
        }
        // Gives a late callback time to show itself. After abandoning there must be none, because
        // the caller's Answer may already be gone.
        EXPECT_FALSE(answer.Wait(200));
        EXPECT_EQ(answer.calls, 0);
        portal_.Stop();
    }
}

TEST_F(PortalChooserTest, WithoutAPortalZenityOrNothing) {
    // Nobody owns the portal's name on this bus.
    Answer none;
    PLAT_OpenFileChooser(WadRequest(), none.Callback());
    ASSERT_TRUE(none.Wait(kAnswerMs));
    EXPECT_EQ(none.result.status, PLAT_CHOOSER_UNAVAILABLE);
    EXPECT_NE(none.result.message.find("zenity"), std::string::npos) << none.result.message;

    const std::string a = temp_.Write("wads/a|b.wad", "PWAD");
    const std::string c = temp_.Write("wads/c.wad", "PWAD");
    const std::string broken = temp_.Write("wads/new\nline.wad", "PWAD");
    InstallZenity();
    struct Case {
        const char *name;
        std::string output;
        const char *status;
        plat_file_chooser_status_t expected;
        std::vector<std::string> paths;
        std::vector<std::string> refused;
    } cases[] = {
        {"chosen", a + "\n" + c + "\n", "0", PLAT_CHOOSER_CHOSEN, {a, c}, {}},
        {"a name holding a line break",
         a + "\n" + broken + "\n" + c + "\n",
         "0",
         PLAT_CHOOSER_CHOSEN,
         {a, c},
         {broken}},
        {"a relative name", "c.wad\n", "0", PLAT_CHOOSER_FAILED, {}, {"c.wad"}},
        {"random bytes",
         "\x01\x02\n\xfe\xff\n\x80\n-x\n",
         "0",
         PLAT_CHOOSER_FAILED,
         {},
         {"\x01\x02\n\xfe\xff\n\x80\n-x"}},
        {"only a line break", "\n", "0", PLAT_CHOOSER_CANCELLED, {}, {}},
        {"cancelled", "", "1", PLAT_CHOOSER_CANCELLED, {}, {}},
        {"broken", "", "5", PLAT_CHOOSER_FAILED, {}, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        qv_test::SetEnvVar("QV_FAKE_ZENITY_OUTPUT", k.output.c_str());
        qv_test::SetEnvVar("QV_FAKE_ZENITY_STATUS", k.status);
        plat_file_chooser_request_t request = WadRequest();
        request.multiple = true;
        Answer answer;
        PLAT_OpenFileChooser(request, answer.Callback());
        ASSERT_TRUE(answer.Wait(kAnswerMs));
        EXPECT_EQ(answer.result.status, k.expected) << answer.result.message;
        EXPECT_EQ(answer.result.paths, k.paths);
        std::vector<std::string> refused;
        for (const plat_chooser_refusal_t &refusal : answer.result.refused) {
            refused.push_back(refusal.name);
        }
        EXPECT_EQ(refused, k.refused);
    }
    EXPECT_EQ(ZenityArguments(), (std::vector<std::string>{
                                     "--file-selection", "--title=Select a WAD file", "--multiple",
                                     "--separator=\n", "--filename=" + start_ + "/",
                                     "--file-filter=*.wad, *.lmp | *.[wW][aA][dD] "
                                     "*.[lL][mM][pP]",
                                     "--file-filter=All files | *"}));

    // No session bus at all: straight to zenity. One name is the whole line.
    qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str());
    qv_test::SetEnvVar("QV_FAKE_ZENITY_OUTPUT", (start_ + "\n").c_str());
    qv_test::SetEnvVar("QV_FAKE_ZENITY_STATUS", "0");
    plat_file_chooser_request_t folder = WadRequest();
    folder.directory = true;
    Answer answer;
    PLAT_OpenFileChooser(folder, answer.Callback());
    ASSERT_TRUE(answer.Wait(kAnswerMs));
    EXPECT_EQ(answer.result.paths, std::vector<std::string>{start_});
    const std::vector<std::string> args = ZenityArguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "--directory"), args.end());
}

// kdialog where there is no zenity (the stand-in reads its arguments as
// kdialog does): a start folder whose name begins with '-' must not read as
// one of its options.
TEST_F(PortalChooserTest, KdialogStartsInAFolderNamedLikeAnOption) {
    qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str());
    InstallZenity("kdialog");
    qv_test::SetEnvVar("QV_FAKE_ZENITY_MODE", "kdialog");
    std::filesystem::create_directory(dir_ + "/-games");
    const std::string a = temp_.Write("-games/a.wad", "PWAD");
    const std::string b = temp_.Write("-games/b.wad", "PWAD");
    qv_test::SetEnvVar("QV_FAKE_ZENITY_OUTPUT", (a + "\n" + b + "\n").c_str());
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(qv_test::FromUtf8(dir_));
    plat_file_chooser_request_t request = WadRequest();
    request.multiple = true;
    request.start = "-games/old.wad"; // as typed into the box
    Answer answer;
    PLAT_OpenFileChooser(request, answer.Callback());
    const bool answered = answer.Wait(kAnswerMs);
    std::filesystem::current_path(here);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer.result.status, PLAT_CHOOSER_CHOSEN) << answer.result.message;
    EXPECT_EQ(answer.result.paths, (std::vector<std::string>{a, b}));
}

// zenity and kdialog are found as the engine is: an empty or relative PATH
// entry names the folder the setup was started from, where anyone may
// have left a program of that name.
TEST_F(PortalChooserTest, HelpersInTheCurrentFolderAreNotRun) {
    qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str());
    InstallZenity();
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(qv_test::FromUtf8(bin_));
    for (const char *path : {"", ".", ":", "bin", "./"}) {
        SCOPED_TRACE(std::string("PATH=") + path);
        qv_test::SetEnvVar("PATH", path);
        Answer answer;
        PLAT_OpenFileChooser(WadRequest(), answer.Callback());
        ASSERT_TRUE(answer.Wait(kAnswerMs));
        EXPECT_EQ(answer.result.status, PLAT_CHOOSER_UNAVAILABLE);
        EXPECT_FALSE(std::filesystem::exists(zenity_record_)) << "the planted zenity ran";
    }
    std::filesystem::current_path(here);
}

// The helper is a program of its own: one that ignores SIGTERM, leaves a
// child holding its output, or prints without end never holds the setup.
TEST_F(PortalChooserTest, HelpersThatMisbehaveAreStoppedOrLeft) {
    qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str());
    InstallZenity();
    const std::string a = temp_.Write("wads/a.wad", "PWAD");
    const auto pid_of = [this]() -> pid_t {
        for (int i = 0; i < kAnswerMs / 20; ++i) {
            std::ifstream in(zenity_record_ + ".pid");
            int pid = 0;
            if (in >> pid && pid > 0) {
                return pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    };
    const auto gone_within = [](pid_t pid, int ms) {
        for (int i = 0; i < ms / 20; ++i) {
            // Our own child: gone once reaped.
            if (kill(pid, 0) != 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };

    // Abandoned: told to stop, and killed when it does not.
    qv_test::SetEnvVar("QV_FAKE_ZENITY_MODE", "stubborn");
    Answer stubborn;
    const std::uint64_t id = PLAT_OpenFileChooser(WadRequest(), stubborn.Callback());
    const pid_t helper = pid_of();
    ASSERT_GT(helper, 0);
    PLAT_AbandonFileChooser(id);
    const bool gone = gone_within(helper, 5000);
    EXPECT_TRUE(gone) << "the helper outlived its grace";
    if (!gone) {
        kill(helper, SIGKILL); // still ours: it goes now
    }
    EXPECT_EQ(stubborn.calls, 0);
    std::filesystem::remove(zenity_record_ + ".pid");

    // Its answer comes when it ends, not when its child does.
    qv_test::SetEnvVar("QV_FAKE_ZENITY_MODE", "orphan");
    qv_test::SetEnvVar("QV_FAKE_ZENITY_OUTPUT", (a + "\n").c_str());
    Answer orphan;
    PLAT_OpenFileChooser(WadRequest(), orphan.Callback());
    const bool answered = orphan.Wait(10000);
    const pid_t child = pid_of();
    if (child > 0) {
        kill(child, SIGKILL);
    }
    ASSERT_TRUE(answered) << "waited for the helper's child";
    EXPECT_EQ(orphan.result.paths, std::vector<std::string>{a});

    // Output beyond any list of names is refused, not read whole.
    qv_test::SetEnvVar("QV_FAKE_ZENITY_MODE", "flood");
    Answer flood;
    PLAT_OpenFileChooser(WadRequest(), flood.Callback());
    ASSERT_TRUE(flood.Wait(kAnswerMs));
    EXPECT_EQ(flood.result.status, PLAT_CHOOSER_FAILED);
    EXPECT_TRUE(flood.result.paths.empty());
    EXPECT_NE(flood.result.message.find("1 MiB"), std::string::npos) << flood.result.message;
}

TEST(WindowsChooserTest, WindowsOnly) {
    GTEST_SKIP() << "the item dialog is Windows' chooser; Linux asks the portal "
                    "(PortalChooserTest)";
}

#else

TEST(PortalChooserTest, LinuxOnly) {
    GTEST_SKIP() << "the desktop portal and zenity are Linux's choosers; Windows shows its own "
                    "dialog (WindowsChooserTest)";
}

// ---------------------------------------------------------------- Windows: the item dialog

constexpr const wchar_t *kDialogTitle = L"Quillvane chooser test";

// The dialog's window once it is on screen, or null when the chooser
// answered first (it could not show one) or none came in time.
HWND WaitForDialog(Answer &answer) {
    // Up to 20000 / 25 = 800 rounds. Waiting on the answer doubles as the pause between looks, so
    // a chooser that fails at once ends the loop early.
    for (int i = 0; i < kAnswerMs / 25; ++i) {
        if (HWND dialog = FindWindowW(nullptr, kDialogTitle)) {
            return dialog;
        }
        if (answer.Wait(25)) {
            return nullptr;
        }
    }
    return nullptr;
}

class WindowsChooserTest : public ::testing::Test {
  protected:
    plat_file_chooser_request_t FolderRequest() {
        std::filesystem::create_directory(qv_test::FromUtf8(folder_));
        plat_file_chooser_request_t request;
        // Must be the same text as kDialogTitle, by which the tests find the window.
        request.title = "Quillvane chooser test";
        request.directory = true;
        request.start = folder_;
        return request;
    }
    // Without a display (a Wine run with none) the dialog cannot be shown:
    // the chooser must say so, not hang.
    void SkipWithoutDialog(Answer &answer) {
        ASSERT_TRUE(answer.Wait(kAnswerMs)) << "neither a dialog nor an answer";
        EXPECT_NE(answer.result.status, PLAT_CHOOSER_CHOSEN);
        EXPECT_FALSE(answer.result.message.empty());
        GTEST_SKIP() << "the system could show no dialog here: " << answer.result.message;
    }

    qv_test::TempDir temp_{"qv-chooser"};
    // "Jeux été": the name comes back through UTF-16.
    const std::string folder_ = temp_.path() + "\\Jeux \xc3\xa9t\xc3\xa9";
};

// OK in a folder chooser picks the folder it shows: where it started.
TEST_F(WindowsChooserTest, TheDialogsChoiceComesBackAsUtf8) {
    Answer answer;
    PLAT_OpenFileChooser(FolderRequest(), answer.Callback());
    HWND dialog = WaitForDialog(answer);
    if (dialog == nullptr) {
        SkipWithoutDialog(answer);
        return;
    }
    // The folder typed into the name box, and the Open button pressed.
    std::u16string name;
    ASSERT_TRUE(PLAT_Utf8ToUtf16(folder_.c_str(), name));
    // Walks the dialog's child windows at every depth and fills those of class Edit. SendMessageW
    // returns after the text has been handled, so name stays valid long enough and the folder is
    // in place before OK is posted. Returning TRUE keeps the walk going.
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM text) -> BOOL {
            wchar_t kind[16] = {};
            GetClassNameW(child, kind, 16);
            if (lstrcmpiW(kind, L"Edit") == 0) {
                SendMessageW(child, WM_SETTEXT, 0, text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(name.c_str()));
    HWND ok = GetDlgItem(dialog, IDOK);
    ASSERT_NE(ok, nullptr);
    // Posted rather than sent, so the test does not wait inside the dialog's own handling of the
    // button. The message has the form a real click gives: the id and notification in one
    // parameter, the button's window in the other.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    ASSERT_TRUE(answer.Wait(kAnswerMs));
    EXPECT_EQ(answer.result.status, PLAT_CHOOSER_CHOSEN) << answer.result.message;
    EXPECT_EQ(answer.result.paths, std::vector<std::string>{folder_});
}

TEST_F(WindowsChooserTest, AbandoningClosesTheDialog) {
    Answer answer;
    const std::uint64_t id = PLAT_OpenFileChooser(FolderRequest(), answer.Callback());
    HWND dialog = WaitForDialog(answer);
    if (dialog == nullptr) {
        SkipWithoutDialog(answer);
        return;
    }
    PLAT_AbandonFileChooser(id);
    bool gone = false;
    // The dialog may close some time after the call returns, so the test looks again every 25 ms,
    // for about 20 seconds at most.
    for (int i = 0; i < kAnswerMs / 25 && !gone; ++i) {
        gone = FindWindowW(nullptr, kDialogTitle) == nullptr;
        Sleep(25);
    }
    EXPECT_TRUE(gone);
    EXPECT_FALSE(answer.Wait(200));
    EXPECT_EQ(answer.calls, 0);
}

#endif

} // namespace
