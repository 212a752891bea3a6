// libFuzzer target: any bytes as a response file's text. The splitter must
// never crash, and what it returns must keep the argument rules. Texts the
// splitter accepts also go through a real file and M_ReadResponseFile, which
// must splice in exactly the splitter's arguments. (Texts it rejects end the
// program through I_Error on that path, so only the splitter sees them.)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/m_argv.h"
#include "fuzz_scratch.h"

namespace {

constexpr size_t kRoom = 100;
// Far enough below the reader's own limit that the splice never overflows.
constexpr size_t kFileRoom = 90;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

const std::string &ScratchFile() {
    static const std::string path = FuzzScratchDir("response-fuzz") + "/args.rsp";
    return path;
}

void CheckFileSplice(std::string_view text) {
    std::string_view body = text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") {
        body.remove_prefix(3); // the reader drops a byte-order mark
    }
    std::vector<std::string> expected = {"prog"};
    if (M_SplitResponseText(body, expected, kFileRoom) != RESPONSE_OK) {
        return;
    }
    const std::string &path = ScratchFile();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        std::abort();
    }
    std::fclose(file);

    myargv = {"prog", "@" + path, "-tail"};
    M_ReadResponseFile(1, path.c_str());
    expected.push_back("-tail");
    if (myargv != expected) {
        std::abort();
    }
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
    CheckFileSplice(text);
    return 0;
}
