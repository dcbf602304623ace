/*
 * Sends the legacy or framed factory reset reports, chosen by the keyboard's generation, pausing
 * on the commands' stop token between steps, then runs the caller's refill functions.
 */
#include "protocol/FactoryReset.h"

#include "base/StopToken.h"
#include "protocol/KeyboardCommands.h"

namespace {

void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

void RunFactoryReset(KeyboardCommands& commands, const FactoryResetRefill& refill)
{
    const std::stop_token& stop = commands.StopToken();
    if (commands.Generation() == CommandGeneration::Legacy) {
        commands.SendLegacyFactoryReset();
        // A stop during this settle wait leaves out every refill, the light modes too.
        if (!PauseUnlessStopped(stop, kLegacyResetSettle))
            return;
        Run(refill.fillMacroList);
        Run(refill.loadProfileList);
    } else {
        commands.SendFramedFactoryReset(FramedFactoryResetFirstBlock());
        if (!PauseUnlessStopped(stop, kFramedResetGap))
            return;
        commands.SendFramedFactoryReset(FramedFactoryResetSecondBlock());
    }
    Run(refill.loadLightModes);
}
