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
    // Each row pairs an address with the path it must give. In the second, %20 becomes a space and
    // the bytes %C3%A9 become é in UTF-8. The third shows that the scheme's case does not matter,
    // that localhost means this machine and that hex digits may be lower case. The refused rows
    // cover another host or scheme, broken escapes such as %2. and %zz, an encoded NUL, which
    // would end a C string early, a query part, and an address without a path.
    struct Case {
        const char *uri;
        const char *path; // null: refused
    } cases[] = {
        {"file:///home/me/doom.wad", "/home/me/doom.wad"},
        {"file:///home/me/My%20WADs/doom%C3%A9.wad", "/home/me/My WADs/doomé.wad"},
        {"FILE://localhost/games/a%2fb.wad", "/games/a/b.wad"},
        {"file:///games/%25.wad", "/games/%.wad"},
        {"file:///a%22b%0Ac.wad", "/a\"b\nc.wad"}, // refused later, by the setup
        {"file://server/share/doom.wad", nullptr},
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
        // One table serves both systems: /games/a/b.wad is expected here as \games\a\b.wad, so the
        // slash that came from %2f is turned round like the others.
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
    // Before a drive letter the leading slash of the address goes away: /C:/Games must not come
    // out as \C:\Games.
    EXPECT_EQ(PLAT_FileUriToPath("file:///C:/Games/doom.wad").value_or(""), "C:\\Games\\doom.wad");
#endif
}

TEST(FileChooserConversion, OtherAddressesAreRefusedNotDropped) {
    // One unusable address among three does not spoil the choice. The two files are kept, and the
    // third is handed back as it was given so that the caller can name it.
    plat_file_chooser_result_t mixed =
        PLAT_ChooserResultFromUris({"file:///a.wad", "https://example.org/b.wad", "file:///c.wad"});
    EXPECT_EQ(mixed.status, PLAT_CHOOSER_CHOSEN);
    EXPECT_EQ(mixed.paths.size(), 2u);
    EXPECT_EQ(mixed.refused, std::vector<std::string>{"https://example.org/b.wad"});

    // When nothing usable is left the result is a failure with a message, not a cancel: the user
    // did choose something. An empty list, checked below, is what counts as a cancel.
    plat_file_chooser_result_t remote = PLAT_ChooserResultFromUris({"smb://host/doom.wad"});
    EXPECT_EQ(remote.status, PLAT_CHOOSER_FAILED);
    EXPECT_TRUE(remote.paths.empty());
    EXPECT_FALSE(remote.message.empty());

    EXPECT_EQ(PLAT_ChooserResultFromUris({}).status, PLAT_CHOOSER_CANCELLED);
}

// What the Windows dialog gives goes through here.
TEST(FileChooserConversion, WideNamesBecomeUtf8) {
    // The names cover characters of one, two and four UTF-8 bytes. é (U+00E9) becomes C3 A9, and
    // U+1F47E, which UTF-16 stores as the pair D83D DC7E, becomes F0 9F 91 BE.
    const std::u16string plain = u"C:\\Games\\doom.wad";
    const std::u16string accented = u"C:\\Jeux\\\u00e9t\u00e9\\doom.wad";
    const std::u16string astral = u"C:\\\U0001F47E.wad";
    plat_file_chooser_result_t chosen = PLAT_ChooserResultFromUtf16({plain, accented, astral});
    ASSERT_EQ(chosen.status, PLAT_CHOOSER_CHOSEN);
    EXPECT_EQ(chosen.paths, (std::vector<std::string>{"C:\\Games\\doom.wad",
                                                      "C:\\Jeux\\\xc3\xa9t\xc3\xa9\\doom.wad",
                                                      "C:\\\xf0\x9f\x91\xbe.wad"}));

    std::u16string broken = u"C:\\x.wad";
    broken[3] = static_cast<char16_t>(0xD800); // a lone surrogate
    plat_file_chooser_result_t failed = PLAT_ChooserResultFromUtf16({plain, broken});
    EXPECT_EQ(failed.status, PLAT_CHOOSER_FAILED);
    EXPECT_TRUE(failed.paths.empty());

    EXPECT_EQ(PLAT_ChooserResultFromUtf16({}).status, PLAT_CHOOSER_CANCELLED);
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
    // The order matters. The daemon is started while PATH is still the real one, its address is
    // read from the pipe, and only then are the variables changed for the code under test and for
    // children started later.
    void SetUp() override {
        // A bus of our own that starts no services: an installed portal
        // must not stand in for the fake.
        const std::string config = dir_ + "/bus.conf";
        {
            // The inner block closes the stream, so the configuration is completely written before
            // the daemon reads it. With tmpdir the daemon picks a socket name of its own in that
            // folder, which is why the address has to be read back.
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
        // Kept as an optional because a variable that was not set must be told apart from one set
        // to an empty string when TearDown puts it back.
        old_address_ = old_address ? std::optional<std::string>(old_address) : std::nullopt;
        qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS", address_.c_str());
        const char *old_path = getenv("PATH");
        old_path_ = old_path ? old_path : "";
        // Neither zenity nor kdialog unless a test puts one there.
        std::filesystem::create_directory(bin_);
        qv_test::SetEnvVar("PATH", bin_.c_str());
    }
    // Stops the portal while its bus is still there, then restores the variables, since they
    // belong to the whole test process and would leak into later tests.
    void TearDown() override {
        portal_.Stop();
        bus_.Stop();
        qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS",
                           old_address_ ? old_address_->c_str() : nullptr);
        qv_test::SetEnvVar("PATH", old_path_.c_str());
        for (const char *name :
             {"QV_FAKE_ZENITY_RECORD", "QV_FAKE_ZENITY_OUTPUT", "QV_FAKE_ZENITY_STATUS"}) {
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

    void InstallZenity() {
        std::filesystem::copy_file(QV_FAKE_ZENITY, bin_ + "/zenity");
        std::filesystem::permissions(bin_ + "/zenity", std::filesystem::perms::owner_all);
        qv_test::SetEnvVar("QV_FAKE_ZENITY_RECORD", zenity_record_.c_str());
    }
    std::vector<std::string> ZenityArguments() {
        std::ifstream in(zenity_record_, std::ios::binary);
        std::vector<std::string> args;
        // Arguments are split at NUL and not at line ends because one of them, the separator
        // option, itself contains a newline.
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

// The chosen file does not exist on disk, so the result rests on decoding the address alone. The
// recorded filter spells each extension letter in both cases, wad as [wW][aA][dD], so that
// DOOM.WAD matches too, while its label keeps the plain *.wad.
TEST_F(PortalChooserTest, AChosenFileComesBackAsItsPath) {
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
        {"folder", true, false, {"file:///usr/share/gus"}, {"/usr/share/gus"}},
        {"several", false, true, {"file:///a.wad", "file:///b%20c.wad"}, {"/a.wad", "/b c.wad"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a fresh record, or lines left by the round before could satisfy the
        // checks below.
        std::filesystem::remove(record_);
        std::vector<std::string> mode = {"answer"};
        mode.insert(mode.end(), c.uris.begin(), c.uris.end());
        StartPortal(mode);
        plat_file_chooser_request_t request = WadRequest();
        request.directory = c.directory;
        request.multiple = c.multiple;
        // An existing folder is used as it is, unlike the file path in WadRequest, of which only
        // the folder counts. Both must lead to the same current_folder.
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
    EXPECT_EQ(remote.result.refused, std::vector<std::string>{"https://example.org/doom.wad"});
    portal_.Stop();

    StartPortal({"cancel"});
    Answer cancelled;
    PLAT_OpenFileChooser(WadRequest(), cancelled.Callback());
    ASSERT_TRUE(cancelled.Wait(kAnswerMs));
    EXPECT_EQ(cancelled.result.status, PLAT_CHOOSER_CANCELLED);
    EXPECT_TRUE(cancelled.result.paths.empty());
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
    // With no chooser at all the message must name zenity, so that the user learns what to
    // install.
    EXPECT_NE(none.result.message.find("zenity"), std::string::npos) << none.result.message;

    InstallZenity();
    // The name a|b.wad holds zenity's default separator and must come back whole, which is why a
    // newline is asked for instead. Exit status 1 means the user cancelled; another status, here
    // 5, is a failure.
    struct Case {
        const char *name;
        const char *output;
        const char *status;
        plat_file_chooser_status_t expected;
        std::vector<std::string> paths;
    } cases[] = {
        {"chosen",
         "/games/a|b.wad\n/games/c.wad\n",
         "0",
         PLAT_CHOOSER_CHOSEN,
         {"/games/a|b.wad", "/games/c.wad"}},
        {"cancelled", "", "1", PLAT_CHOOSER_CANCELLED, {}},
        {"broken", "", "5", PLAT_CHOOSER_FAILED, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qv_test::SetEnvVar("QV_FAKE_ZENITY_OUTPUT", c.output);
        qv_test::SetEnvVar("QV_FAKE_ZENITY_STATUS", c.status);
        plat_file_chooser_request_t request = WadRequest();
        request.multiple = true;
        Answer answer;
        PLAT_OpenFileChooser(request, answer.Callback());
        ASSERT_TRUE(answer.Wait(kAnswerMs));
        EXPECT_EQ(answer.result.status, c.expected) << answer.result.message;
        EXPECT_EQ(answer.result.paths, c.paths);
    }
    // The rounds above made the same request, and the record holds the arguments of a single run.
    // The slash after the folder tells zenity to open it rather than to preselect it by name.
    EXPECT_EQ(ZenityArguments(), (std::vector<std::string>{
                                     "--file-selection", "--title=Select a WAD file", "--multiple",
                                     "--separator=\n", "--filename=" + start_ + "/",
                                     "--file-filter=*.wad, *.lmp | *.[wW][aA][dD] "
                                     "*.[lL][mM][pP]",
                                     "--file-filter=All files | *"}));

    // No session bus at all: straight to zenity.
    qv_test::SetEnvVar("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir_ + "/no-bus").c_str());
    qv_test::SetEnvVar("QV_FAKE_ZENITY_OUTPUT", "/usr/share/gus\n");
    qv_test::SetEnvVar("QV_FAKE_ZENITY_STATUS", "0");
    plat_file_chooser_request_t folder = WadRequest();
    folder.directory = true;
    Answer answer;
    PLAT_OpenFileChooser(folder, answer.Callback());
    ASSERT_TRUE(answer.Wait(kAnswerMs));
    EXPECT_EQ(answer.result.paths, std::vector<std::string>{"/usr/share/gus"});
    const std::vector<std::string> args = ZenityArguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "--directory"), args.end());

    // kdialog where there is no zenity (the stand-in answers to either name).
    std::filesystem::rename(bin_ + "/zenity", bin_ + "/kdialog");
    qv_test::SetEnvVar("QV_FAKE_ZENITY_OUTPUT", "/games/a.wad\n/games/b.wad\n");
    plat_file_chooser_request_t several = WadRequest();
    several.multiple = true;
    Answer kdialog;
    PLAT_OpenFileChooser(several, kdialog.Callback());
    ASSERT_TRUE(kdialog.Wait(kAnswerMs));
    EXPECT_EQ(kdialog.result.paths, (std::vector<std::string>{"/games/a.wad", "/games/b.wad"}));
    EXPECT_EQ(ZenityArguments(),
              (std::vector<std::string>{"--title", "Select a WAD file", "--getopenfilename",
                                        start_ + "/", "*.[wW][aA][dD] *.[lL][mM][pP]|*.wad, *.lmp",
                                        "--multiple", "--separate-output"}));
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
