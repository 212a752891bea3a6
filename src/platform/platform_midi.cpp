// MIDI output devices: the multimedia API on Windows, none elsewhere.
#include "platform/platform_midi.h"

#include <cstring>
#include <utility>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// After windows.h: mmsystem.h uses its types without including it.
#include <mmsystem.h>
#endif

namespace {

// Set by tests in place of the system's devices.
std::optional<std::vector<std::optional<std::string>>> test_devices;

// A reported name, cut to the longest a device may have; a name that fills
// its whole field carries no terminator.
std::string PLAT_MidiDeviceName(const char *name, size_t field_size) {
    size_t limit = field_size < kMidiDeviceNameLength ? field_size : kMidiDeviceNameLength;
    return std::string(name, strnlen(name, limit));
}

} // namespace

std::vector<std::string> PLAT_GetMidiOutputDevices(int max_devices) {
    std::vector<std::string> names;
    if (max_devices <= 0) {
        return names;
    }
    const size_t limit = static_cast<size_t>(max_devices);

    if (test_devices) {
        for (size_t id = 0; id < test_devices->size() && id < limit; ++id) {
            const std::optional<std::string> &device = (*test_devices)[id];
            if (device) {
                names.push_back(PLAT_MidiDeviceName(device->c_str(), device->size() + 1));
            }
        }
        return names;
    }

#if defined(_WIN32)
    const UINT count = midiOutGetNumDevs();
    for (UINT id = 0; id < count && id < limit; ++id) {
        MIDIOUTCAPSA caps = {};
        if (midiOutGetDevCapsA(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR) {
            names.push_back(PLAT_MidiDeviceName(caps.szPname, sizeof(caps.szPname)));
        }
    }
#endif
    return names;
}

void PLAT_SetMidiOutputDevicesForTest(
    std::optional<std::vector<std::optional<std::string>>> devices) {
    test_devices = std::move(devices);
}
