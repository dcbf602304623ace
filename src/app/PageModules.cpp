#include "app/PageModules.h"

#include "app/FrameIds.h"
#include "app/PresenceModule.h"
#include "app/SettingsIds.h"
#include "definitions/KeyboardEntry.h"
#include "keys/KeyPage.h"
#include "lighting/LightingPage.h"
#include "macros/MacroPage.h"
#include "profiles/ProfilePage.h"
#include "protocol/FactoryReset.h"
#include "update/UpdateModule.h"

PageModules::PageModules() = default;

// Modules go newest first: a later module may use an earlier one.
PageModules::~PageModules()
{
    while (!modules_.empty())
        modules_.pop_back();
}

void PageModules::Add(std::unique_ptr<PageModule> module)
{
    module->Link(links_);
    modules_.push_back(std::move(module));
}

void PageModules::Declare(RouteTable& routes, TaskTable& tasks) const
{
    for (const auto& module : modules_) {
        module->DeclareRoutes(routes);
        module->RegisterTasks(tasks);
    }
}

void PageModules::Build() const
{
    for (const auto& module : modules_)
        module->Build();
}

void PageModules::Place(int width, int height) const
{
    for (const auto& module : modules_)
        module->Place(width, height);
}

void PageModules::Start() const
{
    for (const auto& module : modules_)
        module->Start();
}

void PageModules::Stop() const
{
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
        (*it)->Stop();
}

void PageModules::KeyboardSwitched() const
{
    for (const auto& module : modules_)
        module->OnKeyboardSwitched();
}

void PageModules::RefreshTexts() const
{
    for (const auto& module : modules_)
        module->RefreshTexts();
}

void PageModules::DeviceReady(int32_t changedDeviceType) const
{
    if (!IsFramedDeviceType(changedDeviceType)) {
        PageLinks::Call(links_.fillMacroList);
        PageLinks::Call(links_.loadProfileList);
    }
    PageLinks::Call(links_.loadLightModes);
    PageLinks::Call(links_.sendLightMode);
}

FactoryResetRefill PageModules::Refills() const
{
    return FactoryResetRefill{links_.fillMacroList, links_.loadProfileList, links_.loadLightModes};
}

void PageModules::PageSwitched(int leftItem, int shownItem) const
{
    if (leftItem == pages::kLighting && shownItem != pages::kLighting)
        PageLinks::Call(links_.endPerKeyEdit);
    if (leftItem != shownItem) {
        for (const auto& module : modules_)
            module->OnPageLeft(leftItem);
    }
    for (const auto& module : modules_)
        module->OnPageShown(shownItem);
}

void PageModules::SettingsReset() const
{
    PageLinks::Call(links_.selectFirstCustomSlot);
}

void ComposeProductPages(PageModules& modules, PageContext& context)
{
    // The pages arrive here in dependency order: profiles, keys, macros,
    // lighting, music, updates, presence.
    modules.Add(std::make_unique<ProfilePage>(context));
    modules.Add(std::make_unique<KeyPage>(context));
    modules.Add(std::make_unique<MacroPage>(context));
    modules.Add(std::make_unique<LightingPage>(context));
    UpdateModule::Setup updates;
    updates.softwareButtonId = settings_ids::kSoftwareUpdateButton;
    updates.firmwareButtonId = settings_ids::kFirmwareUpdateButton;
    modules.Add(std::make_unique<UpdateModule>(context, std::move(updates)));
    modules.Add(std::make_unique<PresenceModule>(context));
}
