/*
 * Gives the broadcast tests private networks on Linux; on Windows the same functions only report
 * failure or a skip reason. A test makes two Namespace objects, joins them with LinkNamespaces,
 * starts servers in one with StartServers and runs a program in the other with RunProbe. Setup
 * goes through the `ip` program by way of Ip and RunProgram. EnterNamespace is called here in
 * forked children, so the test process stays in its own network. Failures come back as text, -1 or
 * a default ProbeOutput, which callers have to check.
 */
#include "net_namespace_support.h"

#include <sstream>

#if defined(_WIN32)
#include <process.h>

namespace qvtest {

int ProcessId() {
    return _getpid();
}

std::string NamespaceTestsUnavailable() {
    return "network namespaces are a Linux facility: Windows has no private network for "
           "the broadcast to stay in";
}

void NamespaceTest::SetUp() {
    GTEST_SKIP() << NamespaceTestsUnavailable();
}

int RunProgram(const std::vector<std::string> &, std::string *) {
    return -1;
}

std::string Ip(const std::vector<std::string> &) {
    return NamespaceTestsUnavailable();
}

void RemoveStaleNamespaces() {}

// The reason goes into error_, so a caller that checks Error() stops there; name_ stays empty.
Namespace::Namespace(const std::string &) : error_(NamespaceTestsUnavailable()) {}

Namespace::~Namespace() {}

bool EnterNamespace(const std::string &) {
    return false;
}

std::string LinkNamespaces(const Namespace &, const Namespace &, const std::string &,
                           const std::vector<std::string> &) {
    return NamespaceTestsUnavailable();
}

pid_t StartServers(const std::string &, int, const std::vector<LanServer> &) {
    return -1;
}

ProbeOutput RunProbe(const std::string &, const std::vector<std::string> &) {
    return ProbeOutput{};
}

} // namespace qvtest

#else
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "net/net_wire.h"

namespace qvtest {

namespace {

constexpr const char *kPrefix = "qvnet-";
// Bounds both the servers' life and the reading of a probe's output, so a hung run ends by itself.
constexpr auto kChildDeadline = std::chrono::seconds(30);

} // namespace

namespace {

std::string ProbeNamespaces() {
    // The checks run from cheap to costly, and the first that fails names the cause; the trial
    // namespace below needs both root and `ip`.
    if (geteuid() != 0) {
        return "broadcast tests create network namespaces and need root";
    }
    std::string output;
    if (RunProgram({"ip", "-V"}, &output) != 0) {
        return "broadcast tests need `ip` from iproute2";
    }
    // Root is not enough in a container without CAP_SYS_ADMIN: try it once.
    const Namespace probe("probe");
    if (!probe.Error().empty()) {
        return "broadcast tests cannot create a network namespace here: " + probe.Error();
    }
    return "";
}

} // namespace

int ProcessId() {
    return static_cast<int>(getpid());
}

std::string NamespaceTestsUnavailable() {
    // The static makes the probing happen once per process; later tests get the stored answer
    // without forking again.
    static const std::string reason = ProbeNamespaces();
    return reason;
}

void NamespaceTest::SetUp() {
    const std::string unavailable = NamespaceTestsUnavailable();
    if (!unavailable.empty()) {
        // GTEST_SKIP returns from SetUp, so the cleanup below runs only where `ip` and root are
        // known to work.
        GTEST_SKIP() << unavailable;
    }
    RemoveStaleNamespaces();
}

int RunProgram(const std::vector<std::string> &argv, std::string *output) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams share one pipe, so error messages end up in the output that Ip reports.
        dup2(pipe_fds[1], STDOUT_FILENO);
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        std::vector<char *> args;
        for (const std::string &a : argv) {
            args.push_back(const_cast<char *>(a.c_str()));
        }
        args.push_back(nullptr);
        // execvp returns only on failure; 127 then reaches the parent as an ordinary nonzero exit
        // status.
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its write end, or the read loop would never see end of file.
    close(pipe_fds[1]);
    std::string text;
    char chunk[512];
    // Reading to the end comes before waitpid: a child that filled the pipe would block, and
    // waiting for it first would never finish.
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof(chunk))) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipe_fds[0]);
    int status = 0;
    // A failed fork lands here too: both pipe ends of the parent are closed by now, and output is
    // left untouched.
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
        // The text is never empty on failure, even if the program printed nothing, so callers can
        // take "" as success.
        for (const std::string &a : argv) {
            command += a + " ";
        }
        return command + ": " + output;
    }
    return "";
}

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
        // strtol stops at the dash after the number: "qvnet-1234-2-client" gives 1234. A name
        // without a number gives 0 and is left alone.
        const long pid = std::strtol(name.c_str() + std::strlen(kPrefix), nullptr, 10);
        // Signal 0 only tests for existence. ESRCH means the owner is gone; EPERM means it lives
        // under another user, so its namespace stays.
        if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            stale.push_back(name);
        }
    }
    closedir(dir);
    // Deleting waits until the directory is closed, so entries don't vanish while readdir walks
    // them.
    for (const std::string &name : stale) {
        Ip({"netns", "del", name});
    }
}

Namespace::Namespace(const std::string &role) {
    static int counter = 0;
    // The process id keeps runs apart and lets RemoveStaleNamespaces find the owner; the counter
    // keeps equal roles within one run apart.
    name_ = std::string(kPrefix) + std::to_string(getpid()) + "-" + std::to_string(++counter) +
            "-" + role;
    error_ = Ip({"netns", "add", name_});
    if (error_.empty()) {
        // A new namespace starts with its loopback device down.
        error_ = Ip({"-n", name_, "link", "set", "lo", "up"});
    }
}

Namespace::~Namespace() {
    // Also runs after a failed creation; the error of that deletion is ignored.
    Ip({"netns", "del", name_});
}

bool EnterNamespace(const std::string &name) {
    const std::string path = "/run/netns/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // setns moves the calling thread alone, and CLONE_NEWNET rejects a descriptor of another
    // namespace kind. The membership outlasts the descriptor.
    const bool ok = setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    return ok;
}

namespace {

int UdpSocket(const char *host, int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, host, &address.sin_addr);
    // A failed socket() needs no check of its own: bind on descriptor -1 fails as well.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        return -1;
    }
    return fd;
}

// Game servers inside the namespace: each hears broadcasts on the port and
// answers every query twice (the second answer must be ignored). The child
// tells the parent through the pipe once it listens, and dies with the parent.
pid_t ForkServers(const std::string &netns, int port, const std::vector<LanServer> &servers,
                  int ready_fd) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    // Without this, a killed test would leave the servers running until their deadline.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!EnterNamespace(netns)) {
        _exit(10);
    }
    std::vector<pollfd> listeners;
    std::vector<int> repliers;
    std::vector<Bytes> replies;
    for (const LanServer &server : servers) {
        // The listeners share one address and port through SO_REUSEADDR, and Linux hands a
        // broadcast to each of them. The replier is bound to the server's own address, so that is
        // the sender the client sees.
        const int listener = UdpSocket("0.0.0.0", port);
        const int replier = UdpSocket(server.reply_host, port);
        if (listener < 0 || replier < 0) {
            _exit(11);
        }
        listeners.push_back({listener, POLLIN, 0});
        repliers.push_back(replier);
        replies.push_back(ServerInfoDatagram(server.fields));
    }
    // Sent only after the binds, so a query sent once StartServers has returned finds the sockets
    // open.
    if (write(ready_fd, "R", 1) != 1) {
        _exit(12);
    }
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        // The short timeout brings the loop back to its deadline check when no query comes.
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
            // A query is the packet type alone, two bytes with the high byte first.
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

} // namespace

pid_t StartServers(const std::string &netns, int port, const std::vector<LanServer> &servers) {
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t pid = ForkServers(netns, port, servers, ready[1]);
    // With the parent's copy closed, a child that exits early ends the pipe: poll wakes at once
    // and read returns 0 instead of 1, without the ten-second wait.
    close(ready[1]);
    pollfd wait_ready{ready[0], POLLIN, 0};
    char byte = 0;
    const bool started =
        pid > 0 && poll(&wait_ready, 1, 10000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!started && pid > 0) {
        // A child that missed the deadline is killed and reaped here; on success the caller has to
        // do both, for instance with Child.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

ProbeOutput RunProbe(const std::string &netns, const std::vector<std::string> &argv) {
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
            // Exit status 10 means the namespace could not be entered, 127 that the program could
            // not be started.
            _exit(10);
        }
        std::vector<char *> args;
        for (const std::string &a : argv) {
            args.push_back(const_cast<char *>(a.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // From here on the guard kills and reaps the child on each way out. After a failed fork it
    // holds -1, and Wait returns -1 at once.
    Child child(pid);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Both pipes are read together: draining one first could leave the child blocked on the other
    // when that one is full.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string *texts[2] = {&result.out, &result.err};
    int open_pipes = 2;
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    while (open_pipes > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(fds, 2, 100) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN; the read then returns 0 and retires
            // the entry.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                char chunk[512];
                const ssize_t n = read(fds[i].fd, chunk, sizeof(chunk));
                if (n > 0) {
                    texts[i]->append(chunk, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    // poll skips negative descriptors, and the cleanup below uses the same mark.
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

std::string LinkNamespaces(const Namespace &client, const Namespace &servers, const std::string &id,
                           const std::vector<std::string> &server_hosts) {
    // Linux device names hold at most 15 characters, so id may have up to 12.
    const std::string client_link = "qvc" + id;
    const std::string server_link = "qvs" + id;
    // Order matters: the pair must exist before it gets addresses, and the client's end must be up
    // before a route can use it.
    std::vector<std::vector<std::string>> commands = {
        {"-n", client.Name(), "link", "add", client_link, "type", "veth", "peer", "name",
         server_link, "netns", servers.Name()},
        {"-n", client.Name(), "addr", "add", "10.231.0.1/24", "dev", client_link},
        {"-n", client.Name(), "link", "set", client_link, "up"},
        // The limited broadcast needs a route of its own on the client side.
        {"-n", client.Name(), "route", "add", "255.255.255.255/32", "dev", client_link},
    };
    for (const std::string &host : server_hosts) {
        commands.push_back({"-n", servers.Name(), "addr", "add", host + "/24", "dev", server_link});
    }
    commands.push_back({"-n", servers.Name(), "link", "set", server_link, "up"});
    for (const std::vector<std::string> &args : commands) {
        // The first failure ends the setup; what was already made goes with the two namespaces.
        std::string error = Ip(args);
        if (!error.empty()) {
            return error;
        }
    }
    return "";
}

} // namespace qvtest
#endif

namespace qvtest {

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // "a\n\nb\n" gives "a", "" and "b": inner empty lines stay, and the final newline adds none.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace qvtest
