// A stand-in speech-dispatcher for tests: listens on a private Unix socket,
// speaks enough SSIP (the service's plain-text protocol) for the client
// library, and records every message it was asked to say. Point the program
// at it with SPEECHD_ADDRESS=unix_socket:<Path()>. A mute one accepts the
// connection and never answers, as a hung service would.
//
// Linux only: speech-dispatcher is the Linux delivery (Windows speaks
// through SAPI). Header-only, POSIX sockets and the standard library.
#pragma once

#if !defined(_WIN32)

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv_test {

// A private folder whose path is short enough for a socket address (108
// bytes): inside TMPDIR when that is short, else a fresh one under /tmp.
class SocketDir {
  public:
    SocketDir() {
        std::string base = getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "/tmp";
        if (base.size() > 60) {
            base = "/tmp";
        }
        std::string pattern = base + "/qv-sock-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) {
            path_ = name.data();
        }
    }
    ~SocketDir() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    SocketDir(const SocketDir &) = delete;
    SocketDir &operator=(const SocketDir &) = delete;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

class SsipStandIn {
  public:
    explicit SsipStandIn(bool mute = false) : mute_(mute) {
        path_ = dir_.path() + "/speechd.sock";
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
            listen(listener_, 4) != 0) {
            ok_ = false;
            return;
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~SsipStandIn() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (listener_ >= 0) {
            close(listener_);
        }
    }
    SsipStandIn(const SsipStandIn &) = delete;
    SsipStandIn &operator=(const SsipStandIn &) = delete;

    bool ok() const { return ok_; }
    const std::string &Path() const { return path_; }
    std::string Address() const { return "unix_socket:" + path_; }

    // Every message said so far, in order.
    std::vector<std::string> Spoken() {
        std::lock_guard<std::mutex> lock(mutex_);
        return spoken_;
    }
    // Every command line received, in capitals (messages' text not included).
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    int Connections() {
        std::lock_guard<std::mutex> lock(mutex_);
        return connections_;
    }
    // Waits (at most timeout) until the newest message said is text.
    bool WaitForLast(const std::string &text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout,
                                 [&] { return !spoken_.empty() && spoken_.back() == text; });
    }
    // Waits until at least count connections were made.
    bool WaitForConnections(int count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return connections_ >= count; });
    }

  private:
    struct Client {
        int fd;
        std::string input;
        bool in_message = false;
        std::string message;
    };

    void Serve() {
        std::vector<Client> clients;
        while (!stop_) {
            std::vector<pollfd> fds;
            fds.push_back({listener_, POLLIN, 0});
            for (const Client &client : clients) {
                fds.push_back({client.fd, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 20) <= 0) {
                continue;
            }
            if (fds[0].revents & POLLIN) {
                int fd = accept(listener_, nullptr, nullptr);
                if (fd >= 0) {
                    clients.push_back({fd, "", false, ""});
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++connections_;
                    changed_.notify_all();
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                Client &client = clients[i - 1];
                char buffer[4096];
                ssize_t got = read(client.fd, buffer, sizeof(buffer));
                if (got <= 0) {
                    close(client.fd);
                    client.fd = -1;
                    continue;
                }
                client.input.append(buffer, static_cast<size_t>(got));
                HandleLines(client);
            }
            for (size_t i = clients.size(); i-- > 0;) {
                if (clients[i].fd < 0) {
                    clients.erase(clients.begin() + static_cast<long>(i));
                }
            }
        }
        for (const Client &client : clients) {
            close(client.fd);
        }
    }

    void Reply(const Client &client, const char *text) {
        if (!mute_) {
            ssize_t ignored = write(client.fd, text, std::strlen(text));
            (void)ignored;
        }
    }

    void HandleLines(Client &client) {
        size_t end;
        while ((end = client.input.find("\r\n")) != std::string::npos) {
            std::string line = client.input.substr(0, end);
            client.input.erase(0, end + 2);
            if (client.in_message) {
                if (line == ".") {
                    client.in_message = false;
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        spoken_.push_back(client.message);
                        changed_.notify_all();
                    }
                    Reply(client, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
                } else {
                    // A line that starts with a dot comes doubled.
                    if (line.rfind("..", 0) == 0) {
                        line.erase(0, 1);
                    }
                    client.message += client.message.empty() ? line : "\n" + line;
                }
                continue;
            }
            // Commands and their keywords are case-insensitive.
            for (char &c : line) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                commands_.push_back(line);
            }
            if (line == "SPEAK") {
                client.in_message = true;
                client.message.clear();
                Reply(client, "230 OK RECEIVING DATA\r\n");
            } else if (line == "QUIT") {
                Reply(client, "231 HAPPY HACKING\r\n");
            } else if (line.rfind("HISTORY GET CLIENT_ID", 0) == 0) {
                Reply(client, "240-1\r\n240 OK CLIENT ID SENT\r\n");
            } else {
                Reply(client, "200 OK\r\n");
            }
        }
    }

    SocketDir dir_;
    std::string path_;
    bool mute_;
    bool ok_ = true;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> spoken_;
    std::vector<std::string> commands_;
    int connections_ = 0;
};

} // namespace qv_test

#endif
