// The MIDI output devices attached to the system, by product name: the
// sound window offers them for the engines' Windows MIDI output.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A device's product name is at most this many characters long.
constexpr int kMidiDeviceNameLength = 32;

// The product names of the MIDI output devices with ids 0 up to max_devices
// (exclusive), in id order; a device whose query fails is left out. Linux has
// none: its engines do not use a Windows MIDI device.
std::vector<std::string> PLAT_GetMidiOutputDevices(int max_devices);

// Replaces the system's devices for tests: one entry per device id, no value
// for a device whose query fails. No list gives the system's devices back.
void PLAT_SetMidiOutputDevicesForTest(
    std::optional<std::vector<std::optional<std::string>>> devices);
