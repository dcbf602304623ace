#pragma once

#include "protocol/KeyboardCommands.h"

#include <cstdint>

class ProfileDatabase;
struct LightSetting;

// What the light commands are about: the profile the light settings live
// under (always 1), the mode the lighting page shows and the custom slot
// selected in its slot list (0 to 2).
struct LightSelection {
    int32_t lightProfile = 1;
    int32_t mode = 0;
    int32_t customSlot = 0;
};

// The values of a stored setting as the light mode command carries them. The
// setting's own flags decide whether the slot goes out, not the page's.
LightModeValues LightModeValuesOf(const LightSetting& setting, int32_t customSlot);

// The lighting commands of one keyboard. The light mode commands read the
// stored setting at the moment they run, so a value stored while a task
// waited is the one sent. Transfers to an absent keyboard send nothing.
class LightingCommands {
public:
    LightingCommands(ProfileDatabase& database, KeyboardCommands commands);

    // The stored setting of the selected mode in the keyboard's generation;
    // false, and nothing sent, when the mode has no stored setting.
    bool SendLightMode(const LightSelection& selection);
    // The legacy light mode with the newly selected slot, at once. False, and
    // nothing sent, on a framed keyboard or without a stored setting.
    bool SendLightModeForSlot(const LightSelection& selection);

    void SendCustomLightBegin(int32_t customSlot) { commands_.SendCustomLightBegin(customSlot); }
    // Nothing for key code 0: the click hit no key.
    void SendCustomLightKey(uint32_t keyCode, bool lit) { commands_.SendCustomLightKey(keyCode, lit); }
    void SendCustomLightEnd(int32_t customSlot) { commands_.SendCustomLightEnd(customSlot); }
    // Unpaced, whatever the device type: sent once per captured audio packet.
    void SendMusicLevel(int32_t style, int32_t level) { commands_.SendMusicLevel(style, level); }

private:
    ProfileDatabase& database_;
    KeyboardCommands commands_;
};
