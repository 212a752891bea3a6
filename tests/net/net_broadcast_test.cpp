// LAN searches by broadcast, run in network namespaces made by the test: a
// client namespace joined to a server namespace by a veth pair, and a
// namespace with only loopback. Nothing leaves for the machine's own network.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "net/net_wire.h"
#include "net_test_support.h"

namespace {

constexpr const char *kPrefix = "qvnet-";
constexpr auto kChildDeadline = std::chrono::seconds(30);

// Runs a program without a shell; its exit status, or -1. Output is kept for messages.
int RunProgram(const std::vector<std::string> &argv, std::string *output = nullptr) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char *> args;
        for (const std::string &a : argv) {
            args.push_back(const_cast<char *>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string text;
    char chunk[512];
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof(chunk))) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Ip(const std::vector<std::string> &args) {
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    if (RunProgram(argv, &output) != 0) {
        std::string command;
        for (const std::string &a : argv) {
            command += a + " ";
        }
        return command + ": " + output;
    }
    return "";
}

// Removes namespaces that earlier runs of this test left behind when they were killed.
void RemoveStaleNamespaces() {
    DIR *dir = opendir("/run/netns");
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0) {
            continue;
        }
        const long pid = std::strtol(name.c_str() + std::strlen(kPrefix), nullptr, 10);
        if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            stale.push_back(name);
        }
    }
    closedir(dir);
    for (const std::string &name : stale) {
        Ip({"netns", "del", name});
    }
}

// A network namespace of this test, removed when the guard goes.
class Namespace {
  public:
    explicit Namespace(const std::string &role) {
        static int counter = 0;
        name_ = std::string(kPrefix) + std::to_string(getpid()) + "-" + std::to_string(++counter) +
                "-" + role;
        error_ = Ip({"netns", "add", name_});
        if (error_.empty()) {
            error_ = Ip({"-n", name_, "link", "set", "lo", "up"});
        }
    }
    ~Namespace() { Ip({"netns", "del", name_}); }
    Namespace(const Namespace &) = delete;
    Namespace &operator=(const Namespace &) = delete;

    const std::string &Name() const { return name_; }
    const std::string &Error() const { return error_; }

  private:
    std::string name_;
    std::string error_;
};

bool EnterNamespace(const std::string &name) {
    const std::string path = "/run/netns/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    return ok;
}

// A forked child, killed and reaped when the guard goes.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() { Stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Exit status, or -1 when it had to be killed.
    int Wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                break;
            }
            usleep(2000);
        }
        Stop();
        return -1;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_;
};

int UdpSocket(const char *host, int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, host, &address.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        return -1;
    }
    return fd;
}

struct LanServer {
    const char *reply_host; // the address it answers from
    std::string description;
};

// Game servers inside the namespace: each hears broadcasts on the port and
// answers every query twice (the second answer must be ignored). The child
// tells the parent through the pipe once it listens, and dies with the parent.
pid_t StartServers(const std::string &netns, int port, const std::vector<LanServer> &servers,
                   int ready_fd) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!EnterNamespace(netns)) {
        _exit(10);
    }
    std::vector<pollfd> listeners;
    std::vector<int> repliers;
    std::vector<qvtest::Bytes> replies;
    for (const LanServer &server : servers) {
        const int listener = UdpSocket("0.0.0.0", port);
        const int replier = UdpSocket(server.reply_host, port);
        if (listener < 0 || replier < 0) {
            _exit(11);
        }
        listeners.push_back({listener, POLLIN, 0});
        repliers.push_back(replier);
        qvtest::ServerInfoFields fields;
        fields.player_count = 1;
        fields.player_limit = 4;
        fields.description = server.description;
        replies.push_back(qvtest::ServerInfoDatagram(fields));
    }
    if (write(ready_fd, "R", 1) != 1) {
        _exit(12);
    }
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(listeners.data(), listeners.size(), 20) <= 0) {
            continue;
        }
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            if (!(listeners[i].revents & POLLIN)) {
                continue;
            }
            std::uint8_t data[1500];
            sockaddr_in from{};
            socklen_t from_length = sizeof(from);
            const ssize_t n = recvfrom(listeners[i].fd, data, sizeof(data), 0,
                                       reinterpret_cast<sockaddr *>(&from), &from_length);
            if (n == 2 && data[0] == 0 && data[1] == NET_PACKET_TYPE_QUERY) {
                for (int copy = 0; copy < 2; ++copy) {
                    sendto(repliers[i], replies[i].data(), replies[i].size(), 0,
                           reinterpret_cast<sockaddr *>(&from), sizeof(from));
                }
            }
        }
    }
    _exit(0);
}

struct ProbeOutput {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the search probe inside the namespace and collects what it prints.
ProbeOutput RunProbe(const std::string &netns, const std::vector<std::string> &extra_args) {
    int out_pipe[2];
    int err_pipe[2];
    ProbeOutput result;
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(out_pipe[0]);
        close(err_pipe[0]);
        if (!EnterNamespace(netns)) {
            _exit(10);
        }
        std::vector<std::string> argv{QV_NET_SEARCH_PROBE, "lan"};
        argv.insert(argv.end(), extra_args.begin(), extra_args.end());
        std::vector<char *> args;
        for (const std::string &a : argv) {
            args.push_back(const_cast<char *>(a.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    Child child(pid);
    close(out_pipe[1]);
    close(err_pipe[1]);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string *texts[2] = {&result.out, &result.err};
    int open_pipes = 2;
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    while (open_pipes > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(fds, 2, 100) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                char chunk[512];
                const ssize_t n = read(fds[i].fd, chunk, sizeof(chunk));
                if (n > 0) {
                    texts[i]->append(chunk, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open_pipes;
                }
            }
        }
    }
    for (const pollfd &p : fds) {
        if (p.fd >= 0) {
            close(p.fd);
        }
    }
    result.status = child.Wait(std::chrono::seconds(5));
    return result;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

class NetBroadcast : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "broadcast tests create network namespaces and need root";
        }
        std::string output;
        if (RunProgram({"ip", "-V"}, &output) != 0) {
            GTEST_SKIP() << "broadcast tests need `ip` from iproute2";
        }
        RemoveStaleNamespaces();
    }
};

} // namespace

TEST_F(NetBroadcast, TwoServersAnswerOneBroadcastOnceEach) {
    struct Case {
        std::vector<std::string> probe_args;
        int port;
        const char *suffix; // how the port shows in the address text
    };
    const Case cases[] = {
        {{}, 2342, ""},
        {{"-port", "2400"}, 2400, ":2400"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port);
        Namespace client("c");
        Namespace servers("s");
        ASSERT_EQ(client.Error(), "");
        ASSERT_EQ(servers.Error(), "");
        const std::string id = std::to_string(getpid() % 100000) + std::to_string(c.port % 10);
        const std::string client_link = "qvc" + id;
        const std::string server_link = "qvs" + id;
        for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
                 {"-n", client.Name(), "link", "add", client_link, "type", "veth", "peer", "name",
                  server_link, "netns", servers.Name()},
                 {"-n", client.Name(), "addr", "add", "10.231.0.1/24", "dev", client_link},
                 {"-n", client.Name(), "link", "set", client_link, "up"},
                 // The limited broadcast needs a route of its own on the client side.
                 {"-n", client.Name(), "route", "add", "255.255.255.255/32", "dev", client_link},
                 {"-n", servers.Name(), "addr", "add", "10.231.0.2/24", "dev", server_link},
                 {"-n", servers.Name(), "addr", "add", "10.231.0.3/24", "dev", server_link},
                 {"-n", servers.Name(), "link", "set", server_link, "up"},
             }) {
            ASSERT_EQ(Ip(args), "");
        }

        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        Child server_child(
            StartServers(servers.Name(), c.port,
                         {{"10.231.0.2", "Server one"}, {"10.231.0.3", "Server two"}}, ready[1]));
        close(ready[1]);
        pollfd wait_ready{ready[0], POLLIN, 0};
        char byte = 0;
        ASSERT_EQ(poll(&wait_ready, 1, 10000), 1);
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the servers did not start";
        close(ready[0]);

        const ProbeOutput probe = RunProbe(client.Name(), c.probe_args);
        EXPECT_EQ(probe.status, 0) << probe.err;
        EXPECT_EQ(probe.err, "");
        std::vector<std::string> lines = Lines(probe.out);
        ASSERT_EQ(lines.size(), 3u) << probe.out;
        EXPECT_EQ(lines.back(), "finished");
        lines.pop_back();
        std::sort(lines.begin(), lines.end());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string host = i == 0 ? "10.231.0.2" : "10.231.0.3";
            const std::string description = i == 0 ? "Server one" : "Server two";
            const std::string start = "result " + host + c.suffix + " protocol=0 players=1/4 ping=";
            EXPECT_EQ(lines[i].rfind(start, 0), 0u) << lines[i];
            EXPECT_EQ(lines[i].substr(lines[i].size() - description.size()), description)
                << lines[i];
        }
    }
}

TEST_F(NetBroadcast, WithoutABroadcastRouteTheSearchWarnsOnceAndEnds) {
    Namespace loopback_only("l");
    ASSERT_EQ(loopback_only.Error(), "");
    const ProbeOutput probe = RunProbe(loopback_only.Name(), {});
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, "finished\n");
    const std::vector<std::string> warnings = Lines(probe.err);
    ASSERT_EQ(warnings.size(), 1u) << probe.err;
    EXPECT_EQ(warnings[0].rfind("Warning: NET_SDL_SendPacket: Error transmitting packet", 0), 0u)
        << warnings[0];
}
