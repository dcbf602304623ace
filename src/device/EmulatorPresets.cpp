/*
 * Builds the preset setups from the default EmulatedKeyboardSetup, changing only the name, product
 * id, generation and firmware version; each choice returns copies of the two presets.
 */
#include "device/EmulatorPresets.h"

namespace {

EmulatedKeyboardSetup Preset(const char* name, uint16_t productId, KeyboardGeneration generation,
                             int firmwareVersion)
{
    EmulatedKeyboardSetup setup;
    setup.name = name;
    setup.productId = productId;
    setup.generation = generation;
    setup.firmwareVersion = firmwareVersion;
    return setup;
}

} // namespace

std::vector<EmulatedKeyboardSetup> PresetKeyboards(std::string_view choice)
{
    const EmulatedKeyboardSetup legacy = Preset("legacy", 0x0001, KeyboardGeneration::Legacy, 100);
    const EmulatedKeyboardSetup framed = Preset("framed", 0x0002, KeyboardGeneration::Framed, 200);
    // Choices are compared exactly and case-sensitively, so "Legacy" or "BOTH" yields no
    // keyboards.
    if (choice == "legacy")
        return {legacy};
    if (choice == "framed")
        return {framed};
    if (choice == "both")
        return {legacy, framed};
    return {};
}
