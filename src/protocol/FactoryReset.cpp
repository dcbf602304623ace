#include "protocol/FactoryReset.h"

#include "protocol/KeyboardCommands.h"

#include <thread>

namespace {

void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

void RunFactoryReset(KeyboardCommands& commands, const FactoryResetRefill& refill)
{
    if (commands.Generation() == CommandGeneration::Legacy) {
        commands.SendLegacyFactoryReset();
        std::this_thread::sleep_for(kLegacyResetSettle);
        Run(refill.fillMacroList);
        Run(refill.loadProfileList);
    } else {
        commands.SendFramedFactoryReset(FramedFactoryResetFirstBlock());
        std::this_thread::sleep_for(kFramedResetGap);
        commands.SendFramedFactoryReset(FramedFactoryResetSecondBlock());
    }
    Run(refill.loadLightModes);
}
