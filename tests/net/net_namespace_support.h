// Network namespaces for the broadcast tests: namespaces made (and removed)
// by the test, a veth pair between two of them, game servers answering
// inside one, and programs run inside another. Nothing leaves for the
// machine's own network. They need root and `ip` from iproute2; on Windows,
// which has no such private networks, every such test is skipped.
#pragma once

#include <sys/types.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net_test_support.h"

namespace qvtest {

// This process's id, to tell its namespaces from other runs'.
int ProcessId();

// Why namespace tests cannot run here (not root, no `ip`, no namespace could
// be made), or "".
std::string NamespaceTestsUnavailable();

// A test that makes network namespaces: skipped where it cannot, after
// removing what killed runs left behind.
class NamespaceTest : public testing::Test {
  protected:
    void SetUp() override;
};

// Runs a program without a shell; its exit status, or -1. Output is kept for messages.
int RunProgram(const std::vector<std::string> &argv, std::string *output = nullptr);
// `ip` with the arguments: "" on success, else the command and its output.
std::string Ip(const std::vector<std::string> &args);
// Removes namespaces that earlier runs left behind when they were killed.
void RemoveStaleNamespaces();

// A network namespace of this test, removed when the guard goes.
class Namespace {
  public:
    explicit Namespace(const std::string &role);
    ~Namespace();
    Namespace(const Namespace &) = delete;
    Namespace &operator=(const Namespace &) = delete;

    const std::string &Name() const { return name_; }
    const std::string &Error() const { return error_; }

  private:
    std::string name_;
    std::string error_;
};

bool EnterNamespace(const std::string &name);

// A forked child, killed and reaped when the guard goes.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() { Stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool Running() const { return pid_ > 0; }

#if defined(_WIN32)
    int Wait(std::chrono::milliseconds) {
        return -1;
    }
    void Stop() {}
#else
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
#endif

  private:
    pid_t pid_;
};

// Joins the client namespace (10.231.0.1) to the servers' namespace (the
// given addresses of 10.231.0.0/24) by a veth pair named after id, with a
// route for the limited broadcast. "" on success, else what failed.
std::string LinkNamespaces(const Namespace &client, const Namespace &servers, const std::string &id,
                           const std::vector<std::string> &server_hosts);

struct LanServer {
    const char *reply_host; // the address it answers from
    ServerInfoFields fields;
};

// Game servers inside the namespace: each hears broadcasts on the port and
// answers every query twice (the second answer must be ignored). Returns
// once they listen; the child dies with the parent. -1 when they did not
// start.
pid_t StartServers(const std::string &netns, int port, const std::vector<LanServer> &servers);

struct ProbeOutput {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program (argv[0] a path) inside the namespace and collects what it prints.
ProbeOutput RunProbe(const std::string &netns, const std::vector<std::string> &argv);

std::vector<std::string> Lines(const std::string &text);

} // namespace qvtest
