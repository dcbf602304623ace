#include "device/EmulatorPresets.h"

namespace {

EmulatedKeyboardSetup LegacyKeyboard()
{
    EmulatedKeyboardSetup setup;
    setup.name = "legacy";
    setup.productId = 0x0001;
    setup.generation = KeyboardGeneration::Legacy;
    setup.firmwareVersion = 100;
    return setup;
}

EmulatedKeyboardSetup FramedKeyboard()
{
    EmulatedKeyboardSetup setup;
    setup.name = "framed";
    setup.productId = 0x0002;
    setup.generation = KeyboardGeneration::Framed;
    setup.firmwareVersion = 200;
    return setup;
}

} // namespace

std::vector<EmulatedKeyboardSetup> PresetKeyboards(std::string_view choice)
{
    if (choice == "legacy")
        return {LegacyKeyboard()};
    if (choice == "framed")
        return {FramedKeyboard()};
    if (choice == "both")
        return {LegacyKeyboard(), FramedKeyboard()};
    return {};
}
