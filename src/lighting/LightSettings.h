#pragma once

#include "base/Text.h"
#include "definitions/LayoutDefinition.h"
#include "store/ProfileRecords.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

class LightFrameDatabase;
class ProfileDatabase;

// The rules of the lighting page without its controls: which modes a keyboard
// is offered, how the page looks for a mode, the custom slots and the preview
// frames. Light settings and slots always live under the light profile.

inline constexpr int32_t kLightProfile = 1;
inline constexpr int32_t kCustomSlots = 3;
// The light id of a custom slot's rows: 128 + slot. It names a slot, not a
// light setting row.
inline constexpr int32_t kCustomSlotLightIdBase = 128;
// The largest slider maximum: the keyboard gets one byte per value.
inline constexpr int32_t kLightValueMax = 255;

// The keyboard picture's modes on the lighting page.
inline constexpr int kPicturePreview = 102;
inline constexpr int kPictureCustom = 103;
inline constexpr int kPictureMusic = 104;

// Creates the light profile's settings from the layout when it has none, in
// the layout's order, and makes the default mode the active one. True when
// rows were created.
bool SeedLightSettings(ProfileDatabase& database, int32_t lightProfile, const LayoutDefinition& layout);

// Framed keyboards (device type 200 on) know only the brightness and speed
// flags; modes with any other flag are not offered to them.
bool IsModeOffered(int32_t configFunc, int32_t deviceType);

struct LightModeItem {
    int32_t textId = 0; // the mode's name text; a name that is no number gives 0
    int32_t mode = 0;
};

// The entries of the mode list, in stored order, and the active mode (0 when
// none is active).
struct LightModeList {
    std::vector<LightModeItem> items;
    int32_t activeMode = 0;
};

// Seeds when needed, then lists the modes the keyboard is offered.
LightModeList LoadLightModeList(ProfileDatabase& database, int32_t lightProfile, const LayoutDefinition& layout,
                                int32_t deviceType);

// How the page shows a mode, from its stored setting.
struct LightModeView {
    int32_t flags = 0;
    bool brightnessShown = false;
    bool speedShown = false;
    bool customShown = false;
    bool musicShown = false;
    // Slider positions: the stored value, or 0 while the slider is hidden.
    int32_t brightness = 0;
    int32_t speed = 0;
    // The picture mode the page ends with: music, custom, else the preview.
    int pictureMode = kPicturePreview;
    // Built-in effects only: custom and music modes have no preview frames.
    bool previewFrames = false;
};

LightModeView ViewOfLightMode(const LightSetting& setting);

// A slider maximum from the layout: at least 0 and at most one byte.
int32_t SliderMaximum(int32_t layoutMaximum);

// One key of a custom slot: its code and its colour in the picture (0 = off).
struct KeyColour {
    uint32_t code = 0;
    uint32_t colour = 0;
    bool operator==(const KeyColour&) const = default;
};

int32_t CustomSlotLightId(int32_t slot);

// Stores the whole slot, one row per key of the picture, lit or not. The old
// rows are replaced in one transaction, so a failed write keeps the slot as
// it was stored before. False when nothing was changed.
bool StoreCustomSlot(ProfileDatabase& database, int32_t lightProfile, int32_t slot, std::span<const KeyColour> keys);
// The stored keys of a slot, in stored order.
std::vector<KeyColour> LoadCustomSlot(ProfileDatabase& database, int32_t slot);
// Opening the editing of a slot empties it.
bool ClearCustomSlot(ProfileDatabase& database, int32_t slot);

// The preview of a built-in mode: one byte per frame row, the low 8 bits of
// its value, in stored order. Empty without frames.
std::vector<uint8_t> LoadPreviewFrames(LightFrameDatabase& frames, int32_t mode);

// The music settings, written on the UI thread and read by the audio capture
// thread.
struct MusicSettings {
    std::atomic<int32_t> style{1};
    std::atomic<float> gain{1.0f};
    std::atomic<int32_t> intervalMs{33};
};
