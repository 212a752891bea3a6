// A stand-in speech-dispatcher for tests: listens on 127.0.0.1 (or, on
// Linux, a private Unix socket), speaks SSIP (the service's plain-text
// protocol) and records every message it was asked to say. Point the
// program at it with SPEECHD_ADDRESS=<Address()>. Its modes answer as a
// broken or hostile service would, which the real one cannot be made to:
// silence, NUL bytes, garbage, a line without end, a hang on SPEAK, a
// connection closed at once, a connection never taken.
//
// Header-only, the system's sockets and the standard library. On Windows,
// include it before anything that includes <windows.h>.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <stdlib.h>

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

#if defined(_WIN32)
using ssip_socket_t = SOCKET;
inline const ssip_socket_t kSsipNoSocket = INVALID_SOCKET;
inline void SsipClose(ssip_socket_t socket) {
    closesocket(socket);
}
inline void SsipStartSockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
using ssip_socket_t = int;
inline const ssip_socket_t kSsipNoSocket = -1;
inline void SsipClose(ssip_socket_t socket) {
    close(socket);
}
inline void SsipStartSockets() {}
#endif

#if !defined(_WIN32)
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
#endif

enum class ssip_mode_t {
    answer,        // as the service does
    mute,          // takes the connection, never answers
    nul_bytes,     // answers the first command with 100 NUL bytes and CRLF
    garbage,       // answers the first command with lines that are not SSIP
    endless_line,  // answers the first command with 64 KiB and no line end
    hang_on_speak, // answers everything but SPEAK
    close_at_once, // closes every connection as it takes it
    never_accept,  // its queue is full: a connect is never answered
    slow,          // answers everything, each reply after kSsipSlowReplyMs (a loaded machine)
};

constexpr int kSsipSlowReplyMs = 700;

class SsipStandIn {
  public:
    explicit SsipStandIn(ssip_mode_t mode = ssip_mode_t::answer, bool unix_socket = false)
        : mode_(mode) {
        SsipStartSockets();
#if !defined(_WIN32)
        if (unix_socket) {
            path_ = dir_.path() + "/speechd.sock";
            listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
            ok_ = listener_ != kSsipNoSocket &&
                  bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
            address_ = "unix_socket:" + path_;
        }
#else
        (void)unix_socket;
#endif
        if (path_.empty()) {
            listener_ = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            ok_ = listener_ != kSsipNoSocket &&
                  bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
                  getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) == 0;
            address_ = "inet_socket:127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        }
        ok_ = ok_ && listen(listener_, mode == ssip_mode_t::never_accept ? 0 : 8) == 0;
        if (ok_ && mode == ssip_mode_t::never_accept) {
            FillQueue();
            return;
        }
        if (ok_) {
            thread_ = std::thread([this] { Serve(); });
        }
    }
    ~SsipStandIn() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        for (ssip_socket_t filler : fillers_) {
            SsipClose(filler);
        }
        if (listener_ != kSsipNoSocket) {
            SsipClose(listener_);
        }
    }
    SsipStandIn(const SsipStandIn &) = delete;
    SsipStandIn &operator=(const SsipStandIn &) = delete;

    bool ok() const {
        return ok_;
    }
    // The address for SPEECHD_ADDRESS.
    const std::string &Address() const {
        return address_;
    }
    // The Unix socket's path (empty for 127.0.0.1).
    const std::string &Path() const {
        return path_;
    }

    // How later connections are answered; with drop, the ones open now are
    // closed (a service that went away).
    void SetMode(ssip_mode_t mode, bool drop = false) {
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = mode;
        drop_ = drop;
    }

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
        ssip_socket_t fd;
        std::string input;
        bool in_message = false;
        std::string message;
        bool answered = false; // the first command was answered (hostile modes)
    };

    // Connects to itself until a connect no longer completes: the queue of
    // connections waiting to be taken is full from then on.
    void FillQueue() {
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        for (int i = 0; i < 16; ++i) {
            ssip_socket_t filler = socket(AF_INET, SOCK_STREAM, 0);
#if defined(_WIN32)
            u_long on = 1;
            ioctlsocket(filler, FIONBIO, &on);
#else
            fcntl(filler, F_SETFL, fcntl(filler, F_GETFL) | O_NONBLOCK);
#endif
            fillers_.push_back(filler);
            connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof(address));
            fd_set set;
            FD_ZERO(&set);
            FD_SET(filler, &set);
            timeval timeout = {0, 200 * 1000};
            if (select(static_cast<int>(filler) + 1, nullptr, &set, nullptr, &timeout) <= 0) {
                return;
            }
        }
    }

    void Serve() {
        std::vector<Client> clients;
        while (!stop_) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(listener_, &set);
            ssip_socket_t highest = listener_;
            for (const Client &client : clients) {
                FD_SET(client.fd, &set);
                highest = client.fd > highest ? client.fd : highest;
            }
            timeval timeout = {0, 20 * 1000};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (drop_) {
                    drop_ = false;
                    for (Client &client : clients) {
                        SsipClose(client.fd);
                    }
                    clients.clear();
                    continue;
                }
            }
            if (select(static_cast<int>(highest) + 1, &set, nullptr, nullptr, &timeout) <= 0) {
                continue;
            }
            if (FD_ISSET(listener_, &set)) {
                ssip_socket_t fd = accept(listener_, nullptr, nullptr);
                if (fd != kSsipNoSocket) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++connections_;
                    changed_.notify_all();
                    if (mode_ == ssip_mode_t::close_at_once) {
                        SsipClose(fd);
                    } else {
                        clients.push_back({fd, "", false, "", false});
                    }
                }
            }
            for (Client &client : clients) {
                if (!FD_ISSET(client.fd, &set)) {
                    continue;
                }
                char buffer[4096];
                int got = static_cast<int>(recv(client.fd, buffer, sizeof(buffer), 0));
                if (got <= 0) {
                    SsipClose(client.fd);
                    client.fd = kSsipNoSocket;
                    continue;
                }
                client.input.append(buffer, static_cast<size_t>(got));
                HandleLines(client);
            }
            for (size_t i = clients.size(); i-- > 0;) {
                if (clients[i].fd == kSsipNoSocket) {
                    clients.erase(clients.begin() + static_cast<long>(i));
                }
            }
        }
        for (const Client &client : clients) {
            SsipClose(client.fd);
        }
    }

    void Send(const Client &client, const std::string &bytes) {
        int ignored =
            static_cast<int>(send(client.fd, bytes.data(), static_cast<int>(bytes.size()), 0));
        (void)ignored;
    }

    // The answer to a command line, as the mode gives it.
    void Reply(Client &client, const std::string &command, const char *text) {
        ssip_mode_t mode;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            mode = mode_;
        }
        bool first = !client.answered;
        client.answered = true;
        switch (mode) {
        case ssip_mode_t::mute:
        case ssip_mode_t::never_accept:
        case ssip_mode_t::close_at_once:
            return;
        case ssip_mode_t::nul_bytes:
            if (first) {
                Send(client, std::string(100, '\0') + "\r\n");
                return;
            }
            break;
        case ssip_mode_t::garbage:
            if (first) {
                Send(client, "HTTP/1.0 400 Bad Request\r\n\xff\xfe\x01 OK\r\n-1 OK\r\n");
                return;
            }
            break;
        case ssip_mode_t::endless_line:
            if (first) {
                Send(client, "200-" + std::string(64 * 1024, 'A'));
                return;
            }
            break;
        case ssip_mode_t::hang_on_speak:
            if (command == "SPEAK") {
                return;
            }
            break;
        case ssip_mode_t::slow:
            std::this_thread::sleep_for(std::chrono::milliseconds(kSsipSlowReplyMs));
            break;
        case ssip_mode_t::answer:
            break;
        }
        Send(client, text);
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
                    Reply(client, ".", "225-1\r\n225 OK MESSAGE QUEUED\r\n");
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
                Reply(client, line, "230 OK RECEIVING DATA\r\n");
            } else if (line == "QUIT") {
                Reply(client, line, "231 HAPPY HACKING\r\n");
            } else if (line.rfind("SET SELF CLIENT_NAME", 0) == 0) {
                Reply(client, line, "208 OK CLIENT NAME SET\r\n");
            } else if (line == "CANCEL SELF") {
                Reply(client, line, "210 OK CANCELED\r\n");
            } else {
                Reply(client, line, "200 OK\r\n");
            }
        }
    }

#if !defined(_WIN32)
    SocketDir dir_;
#endif
    std::string path_;
    std::string address_;
    ssip_mode_t mode_;
    bool drop_ = false;
    bool ok_ = false;
    ssip_socket_t listener_ = kSsipNoSocket;
    std::vector<ssip_socket_t> fillers_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> spoken_;
    std::vector<std::string> commands_;
    int connections_ = 0;
};

} // namespace qv_test
