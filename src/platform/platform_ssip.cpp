// SSIP over a non-blocking socket: every wait is a select() up to the
// step's deadline, every reply is read line by line with a bound on its
// size, and any answer that is not the protocol's ends the connection.
#include "platform/platform_ssip.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_net.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform_process.h"

// Handed to posix_spawn, which takes the child's environment as an argument: the starter then sees
// the same XDG_RUNTIME_DIR and HOME that PLAT_SsipDefaultSocket reads.
extern char **environ;
#endif

namespace {

// A reply line longer than this is not SSIP (the longest real one is a
// message id or a short English sentence).
constexpr size_t kMaxReplyLine = 4096;
// A reply of more lines than this is not one we asked for.
constexpr int kMaxReplyLines = 64;
// How long Close waits for the goodbye to go out and be answered.
constexpr int kQuitTimeoutMs = 200;
// After the starter returns, the service needs a moment before it listens.
constexpr int kAfterSpawnWaitMs = 500;
// The range that counts as success where no exact code is asked for: a Command with expected code
// 0, and the reply to a message's text.
constexpr int kReplyCodeSuccessMin = 200;
constexpr int kReplyCodeSuccessMax = 299;

// Deadlines are absolute times on this clock. It is the steady one, so setting the system's time
// neither shortens nor stretches a wait.
long long PLAT_NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#if defined(_WIN32)
using plat_socket_t = SOCKET;
const plat_socket_t kNoSocket = INVALID_SOCKET;

// Must be asked right after the failed call, before another call such as closing the socket
// replaces the value.
int PLAT_SocketError() {
    return WSAGetLastError();
}
bool PLAT_WouldBlock(int error) {
    return error == WSAEWOULDBLOCK;
}
// Winsock reports a non-blocking connect still under way as WSAEWOULDBLOCK, where POSIX systems
// say EINPROGRESS.
bool PLAT_ConnectPending(int error) {
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}
// Open refuses Unix sockets on Windows, so the full-queue case that PLAT_ConnectBusy stands for
// does not come up here.
bool PLAT_ConnectBusy(int) {
    return false;
}
void PLAT_CloseSocket(plat_socket_t socket) {
    closesocket(socket);
}
std::string PLAT_SocketErrorText(int error) {
    char text[64];
    std::snprintf(text, sizeof(text), "socket error %d", error);
    return text;
}
// Winsock needs this before its first socket call. The static initializer runs once even when
// threads race to it, and a failure is remembered rather than tried again.
bool PLAT_StartSockets() {
    // Counted by the system: every start may stay unmatched.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
bool PLAT_SetNonBlocking(plat_socket_t socket) {
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}
// May take only part of the bytes; SendAll loops over what is left.
int PLAT_SendBytes(plat_socket_t socket, const char *bytes, size_t size) {
    return send(socket, bytes, static_cast<int>(size), 0);
}
#else
using plat_socket_t = int;
const plat_socket_t kNoSocket = -1;

int PLAT_SocketError() {
    return errno;
}
bool PLAT_WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}
bool PLAT_ConnectPending(int error) {
    return error == EINPROGRESS;
}
// A Unix socket whose listener's queue is full says so at once; the
// connect is tried again until the deadline, as a TCP one would wait.
bool PLAT_ConnectBusy(int error) {
    return error == EAGAIN;
}
void PLAT_CloseSocket(plat_socket_t socket) {
    close(socket);
}
std::string PLAT_SocketErrorText(int error) {
    return std::strerror(error);
}
bool PLAT_StartSockets() {
    return true;
}
bool PLAT_SetNonBlocking(plat_socket_t socket) {
    // The flags are read first so that setting O_NONBLOCK keeps the others.
    int flags = fcntl(socket, F_GETFL);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}
int PLAT_SendBytes(plat_socket_t socket, const char *bytes, size_t size) {
    // A service gone under a write is an error here, never a SIGPIPE.
    return static_cast<int>(send(socket, bytes, size, MSG_NOSIGNAL));
}
#endif

// The connection keeps its socket as a long long on both platforms, with -1 for none; this turns
// that back into the platform's own type and invalid value.
plat_socket_t PLAT_ToSocket(long long value) {
    return value == -1 ? kNoSocket : static_cast<plat_socket_t>(value);
}

// Waits until the socket can be read (or written), at most until the
// deadline. False on the deadline.
bool PLAT_WaitSocket(plat_socket_t socket, bool for_write, long long deadline_ms) {
    for (;;) {
        // Worked out anew on each round, so a select() broken off by a signal does not lengthen
        // the wait. A deadline already past returns false without looking at the socket.
        long long left = deadline_ms - PLAT_NowMs();
        if (left <= 0) {
            return false;
        }
        // select() overwrites its sets, so they are filled again on every round.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket, &set);
        // Winsock reports a failed non-blocking connect in this set and not in the write set;
        // without it a refused connection would look like one that never answered.
        fd_set errors;
        FD_ZERO(&errors);
        FD_SET(socket, &errors);
        timeval timeout;
        // Split into whole seconds and microseconds: 2500 ms left becomes 2 s and 500000 us.
        timeout.tv_sec = static_cast<long>(left / 1000);
        timeout.tv_usec = static_cast<long>((left % 1000) * 1000);
        int ready = select(static_cast<int>(socket) + 1, for_write ? nullptr : &set,
                           for_write ? &set : nullptr, &errors, &timeout);
        if (ready > 0) {
            return true;
        }
#if !defined(_WIN32)
        if (ready < 0 && errno == EINTR) {
            continue;
        }
#endif
        if (ready < 0) {
            return true; // the next read or write reports the error
        }
    }
}

std::string PLAT_Seconds(int timeout_ms) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f s", timeout_ms / 1000.0);
    return text;
}

// The runtime folder as the service finds it: XDG_RUNTIME_DIR, else the
// user's cache folder.
std::string PLAT_SsipDefaultSocket() {
    // A variable that is set but empty counts as unset, here and below. With only HOME=/home/me
    // the result is /home/me/.cache/speech-dispatcher/speechd.sock.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime != nullptr && *runtime != '\0') {
        folder = runtime;
    } else if (const char *cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache) {
        folder = cache;
    } else if (const char *home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folder = std::string(home) + "/.cache";
    } else {
        // Empty means that no folder was found; PLAT_SsipParseAddress turns it into an error.
        return "";
    }
    return folder + "/speech-dispatcher/speechd.sock";
}

// A part of the client name: the protocol separates parts with ':' and
// arguments with blanks.
std::string PLAT_SsipNamePart(const char *text) {
    std::string part;
    // Accepts null and stops at 64 bytes. Each byte outside the plain set becomes one underscore:
    // "jo smith" gives "jo_smith", and a two-byte UTF-8 letter gives two.
    for (const char *c = text; c != nullptr && *c != '\0' && part.size() < 64; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                     (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.';
        part += plain ? *c : '_';
    }
    // An empty part would leave a gap between the colons of the client name.
    return part.empty() ? "user" : part;
}

} // namespace

// Null and empty text both mean the default socket. The result is reset first, so whatever a
// branch does not set keeps the struct's default, and after a failure it may be partly filled.
bool PLAT_SsipParseAddress(const char *text, plat_ssip_address_t *address, std::string *error) {
    *address = plat_ssip_address_t{};
    std::string given = text != nullptr ? text : "";
    if (given.empty()) {
        address->path = PLAT_SsipDefaultSocket();
        // Set in this branch alone: an address that was given, even a bare "unix_socket", does not
        // ask for the service to be started.
        address->autospawn = true;
        if (address->path.empty()) {
            *error = "no runtime folder (XDG_RUNTIME_DIR) nor home folder to find its socket in";
            return false;
        }
        return true;
    }
    // Only the first colon splits, so "unix_socket:/tmp/a:b" keeps the path "/tmp/a:b". Without a
    // colon the whole text is the method and the rest is empty.
    size_t colon = given.find(':');
    std::string method = given.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : given.substr(colon + 1);
    if (method == "unix_socket") {
        address->unix_socket = true;
        address->path = rest.empty() ? PLAT_SsipDefaultSocket() : rest;
        if (address->path.empty()) {
            *error = "no runtime folder (XDG_RUNTIME_DIR) nor home folder to find its socket in";
            return false;
        }
        return true;
    }
    if (method == "inet_socket") {
        address->unix_socket = false;
        size_t port_colon = rest.find(':');
        // A bare "inet_socket" keeps the default host and port, and "inet_socket:somehost" the
        // default port. "inet_socket::6560" sets an empty host, which is refused further down.
        if (!rest.empty()) {
            address->host = rest.substr(0, port_colon);
        }
        if (port_colon != std::string::npos) {
            std::string port = rest.substr(port_colon + 1);
            char *end = nullptr;
            long value = std::strtol(port.c_str(), &end, 10);
            // The end check refuses trailing text such as "6560x" or the "1:2" of "host:1:2". A
            // number too big for a long comes back as the largest one, so the range check catches
            // it.
            if (port.empty() || *end != '\0' || value < 1 || value > 65535) {
                *error = "SPEECHD_ADDRESS \"" + given + "\" has no port 1-65535";
                return false;
            }
            address->port = static_cast<int>(value);
        }
        if (address->host.empty()) {
            *error = "SPEECHD_ADDRESS \"" + given + "\" names no host";
            return false;
        }
        return true;
    }
    *error =
        "SPEECHD_ADDRESS \"" + given + "\" is neither unix_socket:PATH nor inet_socket:HOST:PORT";
    return false;
}

// Writes the same form that PLAT_SsipParseAddress reads, for use in error messages.
std::string PLAT_SsipDescribeAddress(const plat_ssip_address_t &address) {
    if (address.unix_socket) {
        return "unix_socket:" + address.path;
    }
    return "inet_socket:" + address.host + ":" + std::to_string(address.port);
}

#if defined(_WIN32)

bool PLAT_SsipAutospawn(int, std::string *error) {
    *error = "speech-dispatcher is not started on demand on Windows";
    return false;
}

#else

// True means that the starter ended, whatever its exit status, not that the service listens. The
// caller has to go on trying to connect for a while, as plat_ssip_backend_t::Open does.
bool PLAT_SsipAutospawn(int timeout_ms, std::string *error) {
    std::string program;
    // SPEECHD_CMD goes before the search path and is used as a path: posix_spawn, unlike
    // posix_spawnp, does not search for a bare name.
    if (const char *command = std::getenv("SPEECHD_CMD"); command != nullptr && *command) {
        program = command;
    } else {
        for (const std::string &folder : PLAT_ProgramSearchPath()) {
            if (PLAT_IsRunnableFile(folder + "/speech-dispatcher")) {
                program = folder + "/speech-dispatcher";
                break;
            }
        }
    }
    if (program.empty() || !PLAT_IsRunnableFile(program)) {
        *error = "speech-dispatcher is not installed";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The service inherits these streams and outlives the starter; on /dev/null it neither holds
    // on to our terminal nor writes into it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A string of its own because argv wants writable characters; it has to live until posix_spawn
    // returns.
    std::string spawn_option = "--spawn";
    char *argv[] = {program.data(), spawn_option.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, hence
    // strerror(spawned) below.
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        *error = "speech-dispatcher could not be started: " + std::string(std::strerror(spawned));
        return false;
    }
    // The starter leaves the service behind and returns at once; one that
    // does not is given up on and ended.
    long long deadline = PLAT_NowMs() + timeout_ms;
    int status = 0;
    // With WNOHANG the answer is 0 while the starter still runs. Any other answer ends the loop,
    // and a finished starter is reaped by it.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (PLAT_NowMs() >= deadline) {
            kill(pid, SIGKILL);
            // Blocks only until the killed process is gone; without it a zombie would remain.
            waitpid(pid, &status, 0);
            *error = "speech-dispatcher --spawn did not return";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Exit status 1 is also "already running" or "autospawn disabled": the
    // connection that follows tells.
    std::this_thread::sleep_for(std::chrono::milliseconds(kAfterSpawnWaitMs));
    return true;
}

#endif

// Closing an open connection may send and wait briefly, so destroying one is not always immediate.
plat_ssip_connection_t::~plat_ssip_connection_t() {
    Close();
}

bool plat_ssip_connection_t::IsOpen() const {
    return socket_ != -1;
}

// On true the connection is open and has named itself; on false it is closed. The time-out bounds
// the connect and then, afresh, the naming command, so 5000 ms may become 10 s in all. The host
// lookup comes before either.
bool plat_ssip_connection_t::Open(const plat_ssip_address_t &address, int timeout_ms,
                                  std::string *error) {
    Close();
    if (!PLAT_StartSockets()) {
        *error = "the system's sockets could not be started";
        return false;
    }
    // Large and aligned enough for either address family, and zeroed so that fields not set below
    // are 0.
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
    if (address.unix_socket) {
#if defined(_WIN32)
        *error = "unix_socket addresses are not read on Windows: use inet_socket:HOST:PORT";
        return false;
#else
        sockaddr_un *unix_address = reinterpret_cast<sockaddr_un *>(&storage);
        // A path exactly as long as the field is refused too, since the copy below includes the
        // terminating NUL.
        if (address.path.size() >= sizeof(unix_address->sun_path)) {
            *error = "the socket path " + address.path + " is too long";
            return false;
        }
        unix_address->sun_family = AF_UNIX;
        std::memcpy(unix_address->sun_path, address.path.c_str(), address.path.size() + 1);
        length = sizeof(sockaddr_un);
        family = AF_UNIX;
#endif
    } else {
        std::uint32_t host = 0;
        std::string reason;
        if (!PLAT_LookupHostIPv4(address.host.c_str(), &host, &reason)) {
            *error = address.host + ": " + reason;
            return false;
        }
        sockaddr_in *inet_address = reinterpret_cast<sockaddr_in *>(&storage);
        inet_address->sin_family = AF_INET;
        inet_address->sin_port = htons(static_cast<unsigned short>(address.port));
        // s_addr is in network byte order, so the looked-up host has to be in it already; only the
        // port is converted here.
        inet_address->sin_addr.s_addr = host;
        length = sizeof(sockaddr_in);
    }

    const std::string where = PLAT_SsipDescribeAddress(address);
    long long deadline = PLAT_NowMs() + timeout_ms;
    plat_socket_t socket = kNoSocket;
    for (;;) {
#if defined(_WIN32)
        // Every try gets a new socket, because one whose connect failed cannot be relied on for
        // another.
        socket = ::socket(family, SOCK_STREAM, 0);
#else
        // Close-on-exec keeps the connection from leaking into programs started later.
        socket = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
#endif
        if (socket == kNoSocket || !PLAT_SetNonBlocking(socket)) {
            *error = "no socket: " + PLAT_SocketErrorText(PLAT_SocketError());
            if (socket != kNoSocket) {
                PLAT_CloseSocket(socket);
            }
            return false;
        }
        if (connect(socket, reinterpret_cast<sockaddr *>(&storage), length) == 0) {
            break;
        }
        int failure = PLAT_SocketError();
        if (PLAT_ConnectPending(failure)) {
            // A connect under way makes the socket writable once it is decided, for success and
            // failure alike; SO_ERROR then tells which.
            if (!PLAT_WaitSocket(socket, true, deadline)) {
                PLAT_CloseSocket(socket);
                *error = where + " did not take the connection within " + PLAT_Seconds(timeout_ms);
                return false;
            }
            int result = 0;
            socklen_t result_length = sizeof(result);
            getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&result),
                       &result_length);
            if (result == 0) {
                break;
            }
            // A refusal learned late joins the path of one reported at once: close the socket and
            // name the error.
            failure = result;
        } else if (PLAT_ConnectBusy(failure) && PLAT_NowMs() < deadline) {
            PLAT_CloseSocket(socket);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        } else if (PLAT_ConnectBusy(failure)) {
            PLAT_CloseSocket(socket);
            *error = where + " did not take the connection within " + PLAT_Seconds(timeout_ms);
            return false;
        }
        PLAT_CloseSocket(socket);
        *error = where + ": " + PLAT_SocketErrorText(failure);
        return false;
    }
    // From here on IsOpen() is true, which lets Command work and obliges a failure below to call
    // Close.
    socket_ = static_cast<long long>(socket);
    // Bytes left from an earlier connection would be taken for the answer to the first command.
    input_.clear();

    const char *user = std::getenv("USER");
    if (user == nullptr) {
        user = std::getenv("USERNAME");
    }
    // Expected code 0 accepts any code from 200 to 299. A missing user name is fine:
    // PLAT_SsipNamePart makes "user" of null.
    if (!Command("SET SELF CLIENT_NAME " + PLAT_SsipNamePart(user) + ":quillvane-setup:main", 0,
                 timeout_ms, error)) {
        Close();
        return false;
    }
    return true;
}

// Each step has the full time-out to itself, so cancelling, announcing and sending may take three
// of them. After a failure a late reply could be taken for the next command's, so the caller
// should close the connection, as PLAT_SpeechThread does.
bool plat_ssip_connection_t::Say(const std::string &text, bool cut, int timeout_ms,
                                 std::string *error) {
    if (!IsOpen()) {
        *error = "not connected";
        return false;
    }
    if (cut && !Command("CANCEL SELF", 0, timeout_ms, error)) {
        return false;
    }
    // With cut this was a pure stop; without it nothing was sent at all.
    if (text.empty()) {
        return true;
    }
    // The text may follow only after exactly 230, the go-ahead for a message; another success code
    // will not do.
    if (!Command("SPEAK", 230, timeout_ms, error)) {
        return false;
    }
    // The text's lines, CRLF-ended; one that starts with a dot gets another,
    // so that no line of the text can end the message.
    std::string body;
    size_t start = 0;
    // The bound includes the end of the text so that a final newline yields its empty line: "a\n"
    // becomes "a", then an empty line at start 2, where find gives npos and the loop ends. Empty
    // text never gets here.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        // Text that already has CRLF line ends would otherwise get a second CR.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] == '.') {
            body += '.';
        }
        body += line + "\r\n";
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // A line with a single dot ends the message.
    body += ".\r\n";
    // Sending the text and waiting for its reply share this one deadline.
    long long deadline = PLAT_NowMs() + timeout_ms;
    int code = 0;
    if (!SendAll(body, deadline, error) || !ReadReply("the message", deadline, &code, error)) {
        return false;
    }
    if (code < kReplyCodeSuccessMin || code > kReplyCodeSuccessMax) {
        *error = "the message was refused (" + std::to_string(code) + ")";
        return false;
    }
    return true;
}

// Done as well as possible: errors are dropped, and the socket is closed whatever the service
// does. Without cut_off nothing is cancelled, so words already handed over may finish.
void plat_ssip_connection_t::Close(bool cut_off) {
    if (!IsOpen()) {
        return;
    }
    // Our own speech ends with us: a screen reader turned off stops at once.
    std::string ignored;
    // When the cancel fails, the goodbye is skipped, so a service that does not answer costs one
    // wait of 200 ms and not two.
    if (!cut_off || Command("CANCEL SELF", 0, kQuitTimeoutMs, &ignored)) {
        SendAll("QUIT\r\n", PLAT_NowMs() + kQuitTimeoutMs, &ignored);
    }
    PLAT_CloseSocket(PLAT_ToSocket(socket_));
    // Makes a second Close, such as the destructor's, return at once.
    socket_ = -1;
    input_.clear();
}

// Sends one line and reads its reply within a single deadline. Expected code 0 stands for any
// success code.
bool plat_ssip_connection_t::Command(const std::string &line, int expected_code, int timeout_ms,
                                     std::string *error) {
    long long deadline = PLAT_NowMs() + timeout_ms;
    int code = 0;
    // Keeps the first two words for error messages: "SET SELF CLIENT_NAME ..." gives "SET SELF",
    // which leaves the user's name out. For "SPEAK" the inner find gives npos, which plus 1 wraps
    // to 0; the outer one finds no blank either, and the whole word stays.
    std::string command = line.substr(0, line.find(' ', line.find(' ') + 1));
    if (!SendAll(line + "\r\n", deadline, error) ||
        !ReadReply("\"" + command + "\"", deadline, &code, error)) {
        return false;
    }
    bool fine = expected_code != 0 ? code == expected_code
                                   : code >= kReplyCodeSuccessMin && code <= kReplyCodeSuccessMax;
    if (!fine) {
        *error = "it refused \"" + command + "\" (" + std::to_string(code) + ")";
        return false;
    }
    return true;
}

bool plat_ssip_connection_t::SendAll(const std::string &bytes, long long deadline_ms,
                                     std::string *error) {
    plat_socket_t socket = PLAT_ToSocket(socket_);
    size_t sent = 0;
    while (sent < bytes.size()) {
        // If 60 of 100 bytes were taken, the next round starts at byte 60.
        int count = PLAT_SendBytes(socket, bytes.data() + sent, bytes.size() - sent);
        if (count > 0) {
            sent += static_cast<size_t>(count);
            continue;
        }
        int failure = PLAT_SocketError();
        if (count < 0 && PLAT_WouldBlock(failure)) {
            // The deadline is the caller's and is not renewed by progress, so a service that takes
            // a few bytes at a time cannot stretch it.
            if (!PLAT_WaitSocket(socket, true, deadline_ms)) {
                *error = "it took nothing more for too long";
                return false;
            }
            continue;
        }
        *error = "it closed the connection (" + PLAT_SocketErrorText(failure) + ")";
        return false;
    }
    return true;
}

// Works on the buffer alone, without a socket. Whole lines are removed as they are read; an
// unfinished one stays for the next call, as does anything behind the reply. The caller keeps
// lines between calls, so the limit holds for a reply that comes in pieces: "230 O" gives more,
// and once the rest and its newline are there, the code is 230.
plat_ssip_read_t PLAT_SsipReadReply(std::string *input, int *lines, int *code,
                                    std::string *reason) {
    for (;;) {
        size_t end = input->find('\n');
        if (end == std::string::npos) {
            // The line's CR may still come.
            if (input->size() > kMaxReplyLine + 1) {
                *reason = "is a line without end";
                return plat_ssip_read_t::invalid;
            }
            return plat_ssip_read_t::more;
        }
        std::string line = input->substr(0, end);
        input->erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The check above sees only lines still unfinished; one that arrived complete is measured
        // here, without its CR: 4096 characters pass, 4097 do not.
        if (line.size() > kMaxReplyLine) {
            *reason = "is a line without end";
            return plat_ssip_read_t::invalid;
        }
        if (line.find('\0') != std::string::npos) {
            *reason = "holds NUL bytes";
            return plat_ssip_read_t::invalid;
        }
        // Three digits, the first not 0, then '-' when more lines follow or a blank on the last.
        // Of "225-21" and "225 OK" the first is counted and the second ends the reply with 225. A
        // bare "230" is refused.
        bool shaped = line.size() >= 4 && line[0] >= '1' && line[0] <= '9' && line[1] >= '0' &&
                      line[1] <= '9' && line[2] >= '0' && line[2] <= '9' &&
                      (line[3] == '-' || line[3] == ' ');
        if (!shaped) {
            *reason = "is not SSIP";
            return plat_ssip_read_t::invalid;
        }
        if (line[3] == ' ') {
            *code = std::atoi(line.substr(0, 3).c_str());
            *lines = 0;
            return plat_ssip_read_t::reply;
        }
        // 64 continued lines are accepted, and the 65th ends the reading.
        if (++*lines > kMaxReplyLines) {
            *reason = "does not end";
            return plat_ssip_read_t::invalid;
        }
    }
}

bool plat_ssip_connection_t::ReadReply(const std::string &command, long long deadline_ms, int *code,
                                       std::string *error) {
    plat_socket_t socket = PLAT_ToSocket(socket_);
    // Lives outside the loop because one reply may need several reads.
    int lines = 0;
    for (;;) {
        std::string reason;
        // The buffer is looked at before waiting: an earlier read may have brought this reply
        // along, and the socket would then stay silent until the deadline.
        plat_ssip_read_t read = PLAT_SsipReadReply(&input_, &lines, code, &reason);
        if (read == plat_ssip_read_t::reply) {
            return true;
        }
        if (read == plat_ssip_read_t::invalid) {
            *error = "its answer to " + command + " " + reason;
            return false;
        }
        if (!PLAT_WaitSocket(socket, false, deadline_ms)) {
            *error = "no answer to " + command + " in time";
            return false;
        }
        char buffer[1024];
        // 0 means that the service closed its end. Being told to wait in spite of select() is no
        // error: the loop waits again under the same deadline.
        int count = static_cast<int>(recv(socket, buffer, sizeof(buffer), 0));
        if (count > 0) {
            input_.append(buffer, static_cast<size_t>(count));
        } else if (count == 0 || !PLAT_WouldBlock(PLAT_SocketError())) {
            *error = "it closed the connection instead of answering " + command;
            return false;
        }
    }
}
