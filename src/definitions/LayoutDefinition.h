#pragma once

#include "base/Text.h"

#include <cstdint>
#include <vector>

// Bits of the layout's function flags: which pages' keyboard pictures show
// the keys. The other bits have no effect.
inline constexpr int32_t kLayoutKeyPagePicture = 0x01;
inline constexpr int32_t kLayoutLightingPagePicture = 0x04;
inline constexpr int32_t kLayoutSettingsPagePicture = 0x40;
inline constexpr int32_t kLayoutAllPictures = 0x7F;

// Bits of a light mode's attribute (its light settings' config_func).
inline constexpr int32_t kLightModeBrightness = 0x01;
inline constexpr int32_t kLightModeSpeed = 0x02;
inline constexpr int32_t kLightModeCustom = 0x100;
inline constexpr int32_t kLightModeMusic = 0x200;

// One built-in light mode of a keyboard (an info element of light).
struct LightModeEntry {
    Text name;             // decimal id of the mode's language text
    int32_t mode = 0;      // the layout's mode number; sent as mode - 1
    int32_t attribute = 0; // stored as config_func of the light settings
    bool operator==(const LightModeEntry&) const = default;
};

// The capabilities of the selected keyboard. Fields whose elements a layout
// lacks keep the previous keyboard's values, except the firmware address.
struct LayoutDefinition {
    int32_t functionFlags = kLayoutAllPictures;
    Text firmwareAddress;
    bool rgbKeyboard = false;
    bool showSleepTime = false;
    int32_t defaultMode = 0;
    int32_t defaultBrightness = 0;
    int32_t defaultSpeed = 0;
    // Maxima of the lighting page's brightness and speed sliders.
    int32_t brightnessMax = 0;
    int32_t speedMax = 0;
    std::vector<LightModeEntry> lightModes;
};

// What one reading of the capabilities found.
struct LayoutCapabilitiesRead {
    bool loaded = false;    // the file was read and has device.info
    bool lightRead = false; // light was found: defaults, maxima and modes are new
};

// layouts/<name>.xml in the module folder (which ends with '/'); empty, with
// a trace line, for a name that would leave the layouts folder (a '/', a '\',
// "..", NUL). Layout files are read only as regular files within
// kMaxDefinitionFileBytes.
Text LayoutPath(const Text& moduleFolder, const Text& layoutName);

// Reads function, firmware and light, which must stand in that order, into
// the definition. The firmware address is emptied first, whatever the file.
LayoutCapabilitiesRead ReadLayoutCapabilities(const Text& path, LayoutDefinition& definition);
