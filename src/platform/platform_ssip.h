// speech-dispatcher's text protocol (SSIP), spoken over its socket: where
// the service listens, starting it on demand, and one connection that says
// text. Every connect, write and read has a deadline, and nothing the
// service sends can do more than end the connection with a reason: a
// client library that exits the process on a bad reply is not an option.
// Blocking: the speech session runs it on a thread of its own.
#pragma once

#include <string>

// Where the service listens. SPEECHD_ADDRESS: "unix_socket[:PATH]" or
// "inet_socket[:HOST[:PORT]]"; unset, the runtime folder's socket.
struct plat_ssip_address_t {
    bool unix_socket = true;
    std::string path;               // unix_socket
    std::string host = "127.0.0.1"; // inet_socket
    int port = 6560;                // inet_socket
    // Only the default address is started on demand, as every client of
    // the service does; one given on purpose is used as it is.
    bool autospawn = false;
};

// Reads an address (null or empty: the default one, with autospawn).
// False with the reason when it is neither form or names no usable place.
bool PLAT_SsipParseAddress(const char *text, plat_ssip_address_t *address, std::string *error);

// The address as the service's own notation writes it, for messages.
std::string PLAT_SsipDescribeAddress(const plat_ssip_address_t &address);

// Starts the service for the default address ("speech-dispatcher --spawn",
// or SPEECHD_CMD's program), its output to nowhere, waiting at most
// timeout_ms for the starter to return. False where it could not be run.
bool PLAT_SsipAutospawn(int timeout_ms, std::string *error);

// Reads one reply from the bytes the service sent so far ("CCC-text" lines,
// then "CCC text"; the last line's code is the reply's), taking the lines it
// reads out of input; lines counts the reply's lines across calls (0 to
// begin). `more`: input holds no whole reply yet. `invalid`: why the bytes
// are no SSIP reply ("holds NUL bytes", ...); a line is at most 4 KiB and a
// reply at most 64 lines, so a service cannot make the reader hold more.
enum class plat_ssip_read_t { more, reply, invalid };
plat_ssip_read_t PLAT_SsipReadReply(std::string *input, int *lines, int *code, std::string *reason);

class plat_ssip_connection_t {
  public:
    plat_ssip_connection_t() = default;
    ~plat_ssip_connection_t();
    plat_ssip_connection_t(const plat_ssip_connection_t &) = delete;
    plat_ssip_connection_t &operator=(const plat_ssip_connection_t &) = delete;

    // Connects and names this client; each step within timeout_ms.
    bool Open(const plat_ssip_address_t &address, int timeout_ms, std::string *error);
    // Says text: with cut, first cuts off our own speech (never other
    // clients'); an empty text only cuts off.
    bool Say(const std::string &text, bool cut, int timeout_ms, std::string *error);
    // Says goodbye briefly when connected, then closes; with cut_off, our
    // own speech ends first (a program leaving lets its last words finish).
    void Close(bool cut_off = true);
    bool IsOpen() const;

  private:
    bool Command(const std::string &line, int expected_code, int timeout_ms, std::string *error);
    bool SendAll(const std::string &bytes, long long deadline_ms, std::string *error);
    bool ReadReply(const std::string &command, long long deadline_ms, int *code,
                   std::string *error);

    long long socket_ = -1;
    std::string input_; // bytes read past the last reply
};
