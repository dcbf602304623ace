/*
 * Reads a light setting from the profile database at the moment a command runs and sends it
 * through the keyboard's commands. The custom flag comes from the setting's config_func and the
 * slot from the page's selection.
 */
#include "protocol/LightingCommands.h"

#include "definitions/LayoutDefinition.h"
#include "store/ProfileDatabase.h"

#include <utility>

LightModeValues LightModeValuesOf(const LightSetting& setting, int32_t customSlot)
{
    LightModeValues values;
    values.mode = setting.mode;
    values.brightness = setting.brightness;
    values.speed = setting.speed;
    values.custom = (setting.config_func & kLightModeCustom) != 0;
    values.customSlot = customSlot;
    return values;
}

LightingCommands::LightingCommands(ProfileDatabase& database, KeyboardCommands commands)
    : database_(database), commands_(std::move(commands))
{
}

bool LightingCommands::SendLightMode(const LightSelection& selection)
{
    LightSetting setting;
    if (!database_.GetLightSetting(selection.lightProfile, selection.mode, setting))
        return false;
    commands_.SendLightMode(LightModeValuesOf(setting, selection.customSlot));
    return true;
}

bool LightingCommands::SendLightModeForSlot(const LightSelection& selection)
{
    // A slot change exists only for legacy keyboards, so a framed one is refused before the
    // database is read.
    if (commands_.Generation() != CommandGeneration::Legacy)
        return false;
    LightSetting setting;
    if (!database_.GetLightSetting(selection.lightProfile, selection.mode, setting))
        return false;
    commands_.SendLegacyLightMode(LightModeValuesOf(setting, selection.customSlot));
    return true;
}
