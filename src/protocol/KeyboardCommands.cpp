/*
 * Turns command values into blocks and hands them to the device manager for the target position.
 * Legacy and stream commands go as paced feature reports that honour the stop token. Framed
 * commands go as output reports, skipped once a stop is requested. The music level goes as an
 * unpaced feature report.
 */
#include "protocol/KeyboardCommands.h"

#include "definitions/KeyboardEntry.h"
#include "device/HidDeviceManager.h"

CommandGeneration GenerationForDeviceType(int32_t deviceType)
{
    return IsFramedDeviceType(deviceType) ? CommandGeneration::Framed : CommandGeneration::Legacy;
}

KeyboardCommands::KeyboardCommands(HidDeviceManager& devices, int32_t deviceType, int devicePosition,
                                   std::stop_token stop)
    : devices_(devices), generation_(GenerationForDeviceType(deviceType)), position_(devicePosition),
      stop_(std::move(stop))
{
}

void KeyboardCommands::SendPaced(const CommandBlock& block)
{
    devices_.SendFeatureReportPaced(block, position_, stop_);
}

void KeyboardCommands::Write(const CommandBlock& block)
{
    if (!stop_.stop_requested())
        devices_.WriteOutputReport(block, position_);
}

// Each of the 18 reports is paced on its own, so a stop drops the rest of the stream and, with it,
// the end report.
void KeyboardCommands::SendMacroSlots(std::span<const uint8_t, kMacroSlotAreaSize> slotArea)
{
    SendPaced(MacroSlotsBeginBlock());
    for (const CommandBlock& block : ChunkedDataBlocks(kMacroSlotsTag, slotArea))
        SendPaced(block);
    SendPaced(MacroSlotsEndBlock());
}

void KeyboardCommands::SendRemapTable(std::span<const uint8_t, kRemapTableSize> table)
{
    SendPaced(RemapTableBeginBlock());
    // The 48-byte table fills exactly one data report.
    SendPaced(ChunkedDataBlock(kRemapTableTag, table));
    SendPaced(RemapTableEndBlock());
}

void KeyboardCommands::SendLightMode(const LightModeValues& values)
{
    // Framed keyboards take the framed block as an output report; every other generation takes the
    // legacy block, paced.
    if (generation_ == CommandGeneration::Framed)
        Write(FramedLightModeBlock(values));
    else
        SendPaced(LegacyLightModeBlock(values));
}

void KeyboardCommands::SendLegacyLightMode(const LightModeValues& values)
{
    SendPaced(LegacyLightModeBlock(values));
}

void KeyboardCommands::SendCustomLightBegin(int32_t customSlot)
{
    SendPaced(CustomLightBeginBlock(customSlot));
}

void KeyboardCommands::SendCustomLightKey(uint32_t keyCode, bool lit)
{
    if (keyCode != 0)
        SendPaced(CustomLightKeyBlock(keyCode, lit));
}

void KeyboardCommands::SendCustomLightEnd(int32_t customSlot)
{
    SendPaced(CustomLightEndBlock(customSlot));
}

void KeyboardCommands::SendMusicLevel(int32_t style, int32_t level)
{
    // Takes no stop token and no pacing, unlike the other feature reports here.
    devices_.SendFeatureReport(MusicLevelBlock(style, level), position_);
}

void KeyboardCommands::SendLegacyFactoryReset()
{
    SendPaced(LegacyFactoryResetBlock());
}

void KeyboardCommands::SendFramedFactoryReset(const CommandBlock& block)
{
    Write(block);
}
