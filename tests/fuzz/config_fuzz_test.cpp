// The configuration fuzzer's harness on its seeds and on hostile values: each
// must load, save and reload unchanged (the harness aborts otherwise).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Feeds configuration text to the fuzzer's entry point by calling it as an ordinary function. One
// test reads seed files from disk, the other builds its inputs in place, and both go through
// RunInput. The entry point's return value is ignored, because a failed round trip ends the whole
// process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

void RunInput(const std::string &input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
}

TEST(ConfigFuzzHarness, EverySeedSurvivesSaveAndReload) {
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(
             std::filesystem::path(QV_FUZZ_CORPUS_DIR) / "config")) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        RunInput(bytes.str());
        ++seeds;
    }
    // An empty directory would skip the loop and pass without running anything.
    EXPECT_GT(seeds, 0) << "no seeds found";
}

TEST(ConfigFuzzHarness, HostileValuesSurviveSaveAndReload) {
    const std::string long_e = [] {
        std::string text;
        // Each é takes two bytes in UTF-8, so 60 of them make 120 bytes.
        for (int i = 0; i < 60; ++i) {
            text += "\xC3\xA9"; // é
        }
        return text;
    }();
    const std::string inputs[] = {
        "player_name Zo\xC3\xAB\n",
        "player_name \"" + long_e + "\"\n",
        "player_name " + long_e + "\n",
        "player_name \"x" + long_e + "\"\n",
        "libsamplerate_scale 1e999\nmouse_acceleration 0x10\n",
        "libsamplerate_scale 1e-50\nmouse_acceleration nan\n",
        "libsamplerate_scale -inf\nmouse_acceleration 3,5\n",
        "chatmacro0 \"\xF0\x9F\x98\x80\" \t\x01\r\n",
    };
    for (const std::string &input : inputs) {
        SCOPED_TRACE(input);
        RunInput(input);
    }
}

} // namespace
