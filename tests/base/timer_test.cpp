// The millisecond clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/i_timer.h"

namespace {

// The tests move time by writing this variable; the clock reads it through FakeTicks.
std::uint32_t fake_ticks = 0;
std::uint32_t FakeTicks() {
    return fake_ticks;
}

class Clock : public ::testing::Test {
  protected:
    // The tick source is global, so a fake one left in place would reach later tests. Null selects
    // the system source.
    void TearDown() override { I_SetTickSource(nullptr); }
};

TEST_F(Clock, CountsFromTheFirstReading) {
    const struct {
        std::uint32_t start;
        std::uint32_t later;
        std::uint32_t expected;
    } cases[] = {
        {1000, 1050, 50},
        {0, 50, 50},               // a first reading of 0 ticks is a start like any other
        {0xFFFFFFF0u, 0x20, 0x30}, // across the wrap of the tick count
    };
    for (const auto &c : cases) {
        fake_ticks = c.start;
        // Installing a source also restarts the count, so each case gets a new first reading. For
        // the wrap, 0x20 - 0xFFFFFFF0 in 32 unsigned bits is 0x30: 16 ticks up to the wrap and 32
        // after it.
        I_SetTickSource(FakeTicks);
        EXPECT_EQ(I_ClockMS(), 0u) << c.start;
        EXPECT_EQ(I_ClockMS(), 0u) << c.start;
        fake_ticks = c.later;
        EXPECT_EQ(I_ClockMS(), c.expected) << c.start;
    }
}

TEST_F(Clock, SystemTicksStartAtZeroAndNeverGoBack) {
    I_SetTickSource(nullptr);
    EXPECT_EQ(I_ClockMS(), 0u);
    std::uint32_t previous = 0;
    for (int i = 0; i < 1000; ++i) {
        std::uint32_t now = I_ClockMS();
        EXPECT_GE(now, previous);
        previous = now;
    }
}

} // namespace
