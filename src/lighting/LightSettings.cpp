/*
 * Keeps the lighting page's rules apart from its controls: seeding and listing a light profile's
 * modes from the layout, deriving which controls and picture a mode shows, and storing the custom
 * slots and preview frames through the databases. LoadLightModeList seeds first, so the list is
 * never read from an unseeded profile; custom slots are rows keyed by a light id derived from the
 * slot number.
 */
#include "lighting/LightSettings.h"

#include "base/Numbers.h"
#include "definitions/KeyboardEntry.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"

#include <algorithm>

bool SeedLightSettings(ProfileDatabase& database, int32_t lightProfile, const LayoutDefinition& layout)
{
    // A profile with even one row is left as it is, so seeding happens at most once per profile.
    if (database.CountLightSettings(lightProfile) >= 1)
        return false;
    for (const LightModeEntry& entry : layout.lightModes) {
        LightSetting setting;
        setting.profile = lightProfile;
        setting.name = entry.name;
        setting.mode = entry.mode;
        setting.brightness = layout.defaultBrightness;
        setting.speed = layout.defaultSpeed;
        setting.direction = 0;
        setting.colorful = 1;
        setting.colorindex = 0;
        setting.color_value = 0x00FFFFFF;
        setting.config_func = entry.attribute;
        setting.reserved = 0;
        setting.status = 0;
        database.AddLightSetting(setting);
    }
    // The default mode becomes active even when the layout lists no modes, though false is
    // returned then.
    database.SetActiveLightMode(lightProfile, layout.defaultMode);
    return !layout.lightModes.empty();
}

bool IsModeOffered(int32_t configFunc, int32_t deviceType)
{
    // Non-framed keyboards are offered every mode; framed ones only values 0 to 3, so 5 is
    // dropped.
    return !IsFramedDeviceType(deviceType) || (configFunc >= 0 && configFunc <= 3);
}

LightModeList LoadLightModeList(ProfileDatabase& database, int32_t lightProfile, const LayoutDefinition& layout,
                                int32_t deviceType)
{
    SeedLightSettings(database, lightProfile, layout);
    LightModeList list;
    std::vector<LightSetting> rows;
    database.ListLightSettings(lightProfile, rows);
    for (const LightSetting& row : rows) {
        if (IsModeOffered(row.config_func, deviceType))
            list.items.push_back({DecimalToInt(row.name), row.mode});
    }
    list.activeMode = database.GetActiveLightMode(lightProfile);
    return list;
}

LightModeView ViewOfLightMode(const LightSetting& setting)
{
    LightModeView view;
    view.flags = setting.config_func;
    view.brightnessShown = (view.flags & kLightModeBrightness) != 0;
    view.speedShown = (view.flags & kLightModeSpeed) != 0;
    view.customShown = (view.flags & kLightModeCustom) != 0;
    view.musicShown = (view.flags & kLightModeMusic) != 0;
    view.brightness = view.brightnessShown ? setting.brightness : 0;
    view.speed = view.speedShown ? setting.speed : 0;
    // Music takes precedence over custom: flags with both show the music picture, and neither gets
    // preview frames.
    view.pictureMode = view.musicShown ? kPictureMusic : view.customShown ? kPictureCustom : kPicturePreview;
    view.previewFrames = !view.customShown && !view.musicShown;
    return view;
}

int32_t SliderMaximum(int32_t layoutMaximum)
{
    // 300 gives 255 and -5 gives 0.
    return std::clamp(layoutMaximum, 0, kLightValueMax);
}

int32_t CustomSlotLightId(int32_t slot)
{
    // Slot 2 gives light id 130.
    return kCustomSlotLightIdBase + slot;
}

bool StoreCustomSlot(ProfileDatabase& database, int32_t lightProfile, int32_t slot, std::span<const KeyColour> keys)
{
    const int32_t lightId = CustomSlotLightId(slot);
    std::vector<KeyLight> rows;
    rows.reserve(keys.size());
    for (const KeyColour& key : keys) {
        KeyLight row;
        row.profile = lightProfile;
        row.light_id = lightId;
        row.key_code = static_cast<int32_t>(key.code);
        // Codes and colours are stored as signed values; LoadCustomSlot casts them back, so
        // 0xFFFFFFFF is stored as -1 and read as 0xFFFFFFFF.
        row.key_rgb = static_cast<int32_t>(key.colour);
        rows.push_back(row);
    }
    return database.ReplaceKeyLights(lightId, rows);
}

std::vector<KeyColour> LoadCustomSlot(ProfileDatabase& database, int32_t slot)
{
    std::vector<KeyLight> rows;
    // Rows are found by the light id alone; the light profile plays no part in loading.
    database.ListKeyLights(CustomSlotLightId(slot), rows);
    std::vector<KeyColour> keys;
    keys.reserve(rows.size());
    for (const KeyLight& row : rows)
        keys.push_back({static_cast<uint32_t>(row.key_code), static_cast<uint32_t>(row.key_rgb)});
    return keys;
}

bool ClearCustomSlot(ProfileDatabase& database, int32_t slot)
{
    return database.DeleteKeyLights(CustomSlotLightId(slot));
}

std::vector<uint8_t> LoadPreviewFrames(LightFrameDatabase& frames, int32_t mode)
{
    std::vector<LightFrame> rows;
    frames.ListLightFrames(mode, rows);
    std::vector<uint8_t> bytes;
    bytes.reserve(rows.size());
    for (const LightFrame& row : rows)
        bytes.push_back(static_cast<uint8_t>(row.rgb_value & 0xFF));
    return bytes;
}
