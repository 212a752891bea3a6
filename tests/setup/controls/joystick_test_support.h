// Controllers for the gamepad tests: SDL's virtual joysticks, attached as a
// user would plug a device in, with their axes, buttons and hats set the way
// a user would push them, and an SDL game-controller mapping when the test
// wants SDL to see a gamepad.
//
// Virtual devices vanish once SDL's joystick and game-controller subsystems
// are both shut down, and the windows under test start and stop the joystick
// subsystem themselves; so VirtualDevices keeps the game-controller subsystem
// (and with it the joystick one) running for its own lifetime. Its
// destruction detaches every device and lets go of the subsystem, so a test
// can then ask SDL whether anything else still holds it.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/m_controls.h"
#include "setup/controls/joystick.h"
#include "setup/controls/joystick_widgets.h"

namespace joystick_test {

struct virtual_device_t {
    const char *name;
    int axes, buttons, hats;
    Uint16 vendor = 0, product = 0;
    // SDL mapping after "GUID,name," ("a:b0,b:b1,..."), or null for a plain
    // joystick.
    const char *mapping = nullptr;
};

// Full twin-stick pad: 15 buttons, sticks on axes 0-3, triggers on 4 and 5.
inline constexpr const char *kTwinStickMapping =
    "a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
    "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
    "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5";
// One stick, shoulders and triggers.
inline constexpr const char *kOneStickMapping =
    "a:b0,b:b1,x:b2,y:b3,back:b4,start:b6,leftshoulder:b9,rightshoulder:b10,"
    "leftx:a0,lefty:a1,lefttrigger:a4,righttrigger:a5";
// A pad without triggers.
inline constexpr const char *kFewButtonsMapping =
    "a:b0,b:b1,x:b2,y:b3,back:b4,start:b6,leftshoulder:b9,rightshoulder:b10,leftx:a0,lefty:a1";

constexpr Uint16 kMicrosoft = 0x045e, kXbox360Pad = 0x028e;
constexpr Uint16 kSony = 0x054c, kPS4Pad = 0x05c4;

class VirtualDevices {
  public:
    VirtualDevices() {
        // The offscreen window never has the keyboard focus, and SDL drops
        // presses from controllers while the application is in the
        // background.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        preexisting_ = SDL_NumJoysticks();
    }
    ~VirtualDevices() {
        while (!ids_.empty()) {
            Detach(ids_.back());
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    VirtualDevices(const VirtualDevices &) = delete;
    VirtualDevices &operator=(const VirtualDevices &) = delete;

    // Devices the machine itself has (a real gamepad plugged in).
    int Preexisting() const { return preexisting_; }

    // Attaches a device; returns its instance id, or -1.
    SDL_JoystickID Attach(const virtual_device_t &device) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(device.axes);
        desc.nbuttons = static_cast<Uint16>(device.buttons);
        desc.nhats = static_cast<Uint16>(device.hats);
        desc.vendor_id = device.vendor;
        desc.product_id = device.product;
        desc.name = device.name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) {
            ADD_FAILURE() << "cannot attach " << device.name << ": " << SDL_GetError();
            return -1;
        }
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        ids_.push_back(id);
        if (device.mapping != nullptr) {
            // The trailing comma matters: SDL appends its own fields.
            const std::string mapping = Guid(id) + "," + device.name + "," + device.mapping + ",";
            EXPECT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
            // Triggers rest fully released, as on a real pad.
            SetAxis(id, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
            SetAxis(id, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        }
        return id;
    }

    void Detach(SDL_JoystickID id) {
        const int index = Index(id);
        if (index >= 0) {
            SDL_JoystickDetachVirtual(index);
        }
        std::erase(ids_, id);
    }

    static int Index(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                return i;
            }
        }
        return -1;
    }

    static std::string Guid(SDL_JoystickID id) {
        char text[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(Index(id)), text, sizeof(text));
        return text;
    }

    // The state a user gives the device. It reaches SDL (and, while the
    // device is open, becomes events) at the next event pump.
    static void SetAxis(SDL_JoystickID id, int axis, int value) {
        WithDevice(id, [&](SDL_Joystick *j) {
            SDL_JoystickSetVirtualAxis(j, axis, static_cast<Sint16>(value));
        });
    }
    static void SetButton(SDL_JoystickID id, int button, bool down) {
        WithDevice(id, [&](SDL_Joystick *j) {
            SDL_JoystickSetVirtualButton(j, button, down ? SDL_PRESSED : SDL_RELEASED);
        });
    }
    static void SetHat(SDL_JoystickID id, int hat, Uint8 value) {
        WithDevice(id, [&](SDL_Joystick *j) { SDL_JoystickSetVirtualHat(j, hat, value); });
    }

    // Whether anything holds the device open.
    static bool IsOpen(SDL_JoystickID id) { return SDL_JoystickFromInstanceID(id) != nullptr; }

  private:
    // The virtual state lives with the device, so a short-lived handle is
    // enough to set it, and leaves the device as open as it was.
    template <typename F> static void WithDevice(SDL_JoystickID id, F set) {
        SDL_Joystick *joystick = SDL_JoystickOpen(Index(id));
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        set(joystick);
        SDL_JoystickClose(joystick);
    }

    std::vector<SDL_JoystickID> ids_;
    int preexisting_ = 0;
};

// Every gamepad setting and joyb_ binding, put back when the scope ends.
class ScopedPadSettings {
  public:
    ScopedPadSettings() : ints_(Values()), guid_(joystick_guid) {}
    ~ScopedPadSettings() {
        std::vector<int *> vars = Variables();
        for (size_t i = 0; i < vars.size(); ++i) {
            *vars[i] = ints_[i];
        }
        joystick_guid = guid_;
    }
    ScopedPadSettings(const ScopedPadSettings &) = delete;
    ScopedPadSettings &operator=(const ScopedPadSettings &) = delete;

  private:
    static std::vector<int *> Variables() {
        std::vector<int *> vars = {&use_joystick,
                                   &use_gamepad,
                                   &gamepad_type,
                                   &joystick_index,
                                   &joystick_x_axis,
                                   &joystick_y_axis,
                                   &joystick_strafe_axis,
                                   &joystick_look_axis,
                                   &joystick_x_invert,
                                   &joystick_y_invert,
                                   &joystick_strafe_invert,
                                   &joystick_look_invert,
                                   &joystick_x_dead_zone,
                                   &joystick_y_dead_zone,
                                   &joystick_strafe_dead_zone,
                                   &joystick_look_dead_zone,
                                   &use_analog,
                                   &joystick_turn_sensitivity,
                                   &joystick_move_sensitivity,
                                   &joystick_look_sensitivity};
        for (int *var : virtual_button_vars) {
            vars.push_back(var);
        }
        for (int &physical : joystick_physical_buttons) {
            vars.push_back(&physical);
        }
        return vars;
    }
    static std::vector<int> Values() {
        std::vector<int> values;
        for (int *var : Variables()) {
            values.push_back(*var);
        }
        return values;
    }

    std::vector<int> ints_;
    config_string_t guid_;
};

} // namespace joystick_test
