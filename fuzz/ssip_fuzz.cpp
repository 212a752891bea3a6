// speech-dispatcher's replies as a service sends them (PLAT_SsipReadReply),
// read from the whole bytes and from the same bytes handed over in pieces,
// and SPEECHD_ADDRESS (PLAT_SsipParseAddress).
//
// Input: one byte that says how the bytes are cut, then the bytes. Checks:
// the same replies and the same reason whatever the cuts; codes of three
// digits; what waits for more is one partial line of bounded size; an
// address read back from its description is the same address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform_ssip.h"

namespace {

constexpr size_t kMaxWaiting = 4097; // a whole line's bytes and its CR

struct outcome_t {
    plat_ssip_read_t read;
    int code;
    std::string reason;
    bool operator==(const outcome_t &other) const {
        return read == other.read && code == other.code && reason == other.reason;
    }
};

// Every reply in bytes, handed over piece by piece (a piece of 0 bytes is
// the rest at once).
std::vector<outcome_t> ReadAll(const std::string &bytes, unsigned cut) {
    std::vector<outcome_t> outcomes;
    std::string input;
    int lines = 0;
    size_t fed = 0;
    for (size_t step = 0;; ++step) {
        int code = 0;
        std::string reason;
        plat_ssip_read_t read = PLAT_SsipReadReply(&input, &lines, &code, &reason);
        if (read == plat_ssip_read_t::reply) {
            if (code < 100 || code > 999) {
                std::abort();
            }
            outcomes.push_back({read, code, ""});
            continue;
        }
        if (read == plat_ssip_read_t::invalid) {
            if (reason.empty()) {
                std::abort();
            }
            outcomes.push_back({read, 0, reason});
            return outcomes;
        }
        if (input.find('\n') != std::string::npos || input.size() > kMaxWaiting) {
            std::abort();
        }
        if (fed == bytes.size()) {
            outcomes.push_back({read, 0, ""});
            return outcomes;
        }
        size_t piece = cut == 0 ? bytes.size() - fed : 1 + (cut * 31 + step * 7) % (cut + 1);
        piece = piece < bytes.size() - fed ? piece : bytes.size() - fed;
        input.append(bytes, fed, piece);
        fed += piece;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (!(ReadAll(bytes, 0) == ReadAll(bytes, data[0]))) {
        std::abort();
    }

    // The bytes up to the first NUL or line end as SPEECHD_ADDRESS.
    std::string text = bytes.substr(0, bytes.find_first_of(std::string("\0\n", 2)));
    plat_ssip_address_t address;
    std::string error;
    if (PLAT_SsipParseAddress(text.c_str(), &address, &error)) {
        if (!address.unix_socket &&
            (address.port < 1 || address.port > 65535 || address.host.empty())) {
            std::abort();
        }
        const std::string described = PLAT_SsipDescribeAddress(address);
        plat_ssip_address_t again;
        if (!PLAT_SsipParseAddress(described.c_str(), &again, &error) ||
            PLAT_SsipDescribeAddress(again) != described) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
