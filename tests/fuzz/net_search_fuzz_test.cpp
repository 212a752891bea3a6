// The search fuzzer's harness: an input replays alone just as it ran after
// other inputs, so that a finding from a long run can be looked at on its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/i_timer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern std::vector<std::string> net_search_fuzz_replies;

namespace {

struct run_t {
    std::vector<std::string> replies;
    std::uint32_t clock; // where the search's clock stood at the end
};

run_t RunSearch(const std::vector<std::uint8_t> &input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return {net_search_fuzz_replies, I_ClockMS()};
}

// A server information reply: version, five counts, description.
const std::vector<std::uint8_t> kReply = {0, 14, 'v', 0, 0, 1, 4, 0, 0, 'd', 0};

std::vector<std::uint8_t> Datagram(std::uint8_t flags, const std::vector<std::uint8_t> &body) {
    std::vector<std::uint8_t> bytes = {flags, 0, static_cast<std::uint8_t>(body.size())};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TEST(NetSearchFuzzHarness, AnInputReplaysAloneAsItRanAfterOthers) {
    // A LAN search whose broadcast 10.0.0.1 answers (the first step sends
    // nothing: the clock has not passed the pause between queries yet).
    std::vector<std::uint8_t> answered = {0};
    for (const auto &datagram : {Datagram(2, {}), Datagram(1, kReply)}) {
        answered.insert(answered.end(), datagram.begin(), datagram.end());
    }
    // A LAN search left unanswered for seconds, so its broadcast goes out
    // again late in its run.
    std::vector<std::uint8_t> late = {0};
    for (int i = 0; i < 3; ++i) {
        const auto silence = Datagram(0x82, {});
        late.insert(late.end(), silence.begin(), silence.end());
    }

    const run_t alone = RunSearch(answered);
    ASSERT_FALSE(alone.replies.empty()) << "the broadcast's answer is taken";
    RunSearch(late);
    RunSearch(late);
    const run_t after = RunSearch(answered);
    EXPECT_EQ(after.replies, alone.replies);
    EXPECT_EQ(after.clock, alone.clock) << "each input starts its clock from zero";
}

} // namespace
