#include "app/PageModules.h"

#include "app/AppContext.h"
#include "app/FocusSources.h"
#include "app/HomePage.h"
#include "app/PresenceModule.h"
#include "app/SettingsIds.h"
#include "app/SettingsPage.h"
#include "definitions/KeyboardEntry.h"
#include "keys/KeyPage.h"
#include "lighting/LightingIds.h"
#include "lighting/LightingPage.h"
#include "macros/MacroPage.h"
#include "profiles/FocusFollowPage.h"
#include "profiles/ProfilePage.h"
#include "ui/MDialog.h"
#include "ui/MTabLayout.h"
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

std::vector<PageTab> PageModules::Tabs() const
{
    std::vector<PageTab> tabs;
    for (const auto& module : modules_) {
        if (const std::optional<PageTab> tab = module->Tab())
            tabs.push_back(*tab);
    }
    return tabs;
}

std::optional<PageTab> PageModules::FindTab(int item) const
{
    for (const PageTab& tab : Tabs()) {
        if (tab.item == item)
            return tab;
    }
    return std::nullopt;
}

void PageModules::BuildContainers(MDialog& window) const
{
    bool first = true;
    for (const auto& module : modules_) {
        const std::optional<PageTab> tab = module->Tab();
        if (!tab)
            continue;
        MControl* container = window.CreateArea(MTabLayout::kClassName, tab->container, MRect{}, Text());
        if (container && !first)
            container->SetVisible(false);
        first = false;
        module->SetContainer(container);
    }
}

void PageModules::Build() const
{
    for (const auto& module : modules_)
        module->Build();
}

void PageModules::Place(int width, int height) const
{
    for (const auto& module : modules_) {
        if (MControl* container = module->Container())
            container->SetRect(60, 60, width - 1, height - 1);
    }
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

void PageModules::PageSwitched(int leftItem, int shownItem) const
{
    if (leftItem == lighting_ids::kPageItem && shownItem != lighting_ids::kPageItem)
        PageLinks::Call(links_.endPerKeyEdit);
    if (leftItem != shownItem) {
        for (const auto& module : modules_)
            module->OnPageLeft(leftItem);
    }
    for (const auto& module : modules_)
        module->OnPageShown(shownItem);
}

void ComposeProductPages(PageModules& modules, PageContext& context, AppContext& app, HidDeviceManager& devices)
{
    // Dependency order, which is also the tab bar's order of the pages.
    modules.Add(std::make_unique<HomePage>(context));
    modules.Add(std::make_unique<ProfilePage>(context));
    modules.Add(std::make_unique<KeyPage>(context));
    modules.Add(std::make_unique<FocusFollowPage>(context, app.settings, SessionFocusSources(), OwnApplicationIds()));
    modules.Add(std::make_unique<MacroPage>(context));
    modules.Add(std::make_unique<LightingPage>(context));
    modules.Add(std::make_unique<SettingsPage>(context, app));
    UpdateModule::Setup updates;
    updates.softwareButtonId = settings_ids::kSoftwareUpdateButton;
    updates.firmwareButtonId = settings_ids::kFirmwareUpdateButton;
    modules.Add(std::make_unique<UpdateModule>(context, std::move(updates)));
    modules.Add(std::make_unique<PresenceModule>(context, devices));
}
