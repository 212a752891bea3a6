// The MIDI output device list: the system's (none on Linux) or a list a test
// puts in its place, read the way the device queries are.
#include "platform/platform_midi.h"

#include <gtest/gtest.h>

namespace {

using device_list_t = std::vector<std::optional<std::string>>;

class MidiDevices : public ::testing::Test {
  protected:
    void TearDown() override { PLAT_SetMidiOutputDevicesForTest(std::nullopt); }
};

TEST_F(MidiDevices, LinuxHasNone) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows lists the attached devices";
#endif
    EXPECT_TRUE(PLAT_GetMidiOutputDevices(19).empty());
}

TEST_F(MidiDevices, ConsidersTheFirstIdsAndSkipsFailedQueries) {
    const std::string name40(40, 'x');
    struct Case {
        const char *name;
        device_list_t devices;
        int max_devices;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"none", {}, 19, {}},
        {"in id order", {"A", "B", "C"}, 19, {"A", "B", "C"}},
        {"a failed query is left out", {"A", std::nullopt, "C"}, 19, {"A", "C"}},
        // The limit counts ids, not names: a failure among them costs a place.
        {"limit by id", {std::nullopt, "B", "C", "D"}, 3, {"B", "C"}},
        {"no room", {"A"}, 0, {}},
        {"long names are cut", {name40}, 19, {std::string(32, 'x')}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PLAT_SetMidiOutputDevicesForTest(c.devices);
        EXPECT_EQ(PLAT_GetMidiOutputDevices(c.max_devices), c.expected);
    }
}

} // namespace
