// libFuzzer target: any bytes as a response file's text. The splitter must
// never crash, and what it returns must keep the argument rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/m_argv.h"

namespace {

constexpr size_t kRoom = 100;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> args = {"prog"};
    response_split_t result = M_SplitResponseText(text, args, kRoom);

    if (args.size() > kRoom || args[0] != "prog") {
        std::abort();
    }
    size_t total = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        total += arg.size();
        if (arg.find('\0') != std::string::npos || arg.find('\n') != std::string::npos) {
            std::abort(); // no argument holds a NUL or spans lines
        }
        // An argument without whitespace came unquoted or quoted; one with
        // whitespace can only have come from quotes.
        bool has_space = false;
        for (char c : arg) {
            has_space = has_space || IsSpace(c);
        }
        if (has_space && text.find('"') == std::string_view::npos) {
            std::abort();
        }
    }
    if (total > size || (result == RESPONSE_OK && args.size() == kRoom + 1)) {
        std::abort();
    }
    return 0;
}
