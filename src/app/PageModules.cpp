/*
 * Holds the page modules in composition order and drives them: routes and tasks are declared from
 * them, their tabs collected, their containers created, and their controls built either at start
 * or on demand. Pages other than the first get a filler on their MTabLayout container, and the
 * window gets a control maker that builds a page when a missing control id is looked up. Under
 * builtLock_, built_, switchMissed_ and textsMissed_ record per module whether it is built and
 * which keyboard switch or text refresh it missed; these are replayed when it is built. Modules
 * are added first, then BuildContainers and Build run; Place remembers the size for modules built
 * later.
 */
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
    // Each module is linked to the shared links_ before it joins the list.
    module->Link(links_);
    modules_.push_back(std::move(module));
}

// Each module declares its routes, then its tasks, in composition order.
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

// The tab list is rebuilt on every call; the first tab with the item wins.
std::optional<PageTab> PageModules::FindTab(int item) const
{
    for (const PageTab& tab : Tabs()) {
        if (tab.item == item)
            return tab;
    }
    return std::nullopt;
}

void PageModules::BuildContainers(MDialog& window)
{
    {
        std::lock_guard guard(builtLock_);
        // Every module starts unbuilt; size_ is reset so a lazily built page is not placed at an
        // old size before Place runs.
        built_.assign(modules_.size(), 0);
        textsMissed_.assign(modules_.size(), 0);
        switchMissed_.assign(modules_.size(), 0);
    }
    size_.reset();
    bool first = true;
    for (size_t index = 0; index < modules_.size(); ++index) {
        PageModule& module = *modules_[index];
        const std::optional<PageTab> tab = module.Tab();
        if (!tab)
            continue;
        MControl* container = window.CreateArea(MTabLayout::kClassName, tab->container, MRect{}, Text());
        // The first page's container stays visible; the others are hidden until shown. first turns
        // false after the first tabbed module even when its container is null.
        if (container && !first)
            container->SetVisible(false);
        // Only an MTabLayout container gets a filler, which builds its module by index.
        if (auto* layout = dynamic_cast<MTabLayout*>(container); layout && !first)
            layout->SetFiller([this, index] { BuildModule(index); });
        first = false;
        module.SetContainer(container);
    }
    // From here on, a lookup of a control that does not exist yet may build a page.
    window.SetControlMaker([this](int id) { return BuildForLookup(id); });
}

void PageModules::Build()
{
    {
        std::lock_guard guard(builtLock_);
        // Resets the flags only when BuildContainers has not sized them for the current module
        // count.
        if (built_.size() != modules_.size()) {
            built_.assign(modules_.size(), 0);
            textsMissed_.assign(modules_.size(), 0);
            switchMissed_.assign(modules_.size(), 0);
        }
    }
    bool firstPage = true;
    for (size_t index = 0; index < modules_.size(); ++index) {
        const bool hasPage = modules_[index]->Tab().has_value();
        // Modules without a tab are always built, and so is the first tabbed one. Example: noTab,
        // tabA, tabB builds noTab and tabA; tabB waits unless buildAllAtStart_ is set.
        if (!hasPage || firstPage || buildAllAtStart_)
            BuildModule(index);
        firstPage = firstPage && !hasPage;
    }
}

bool PageModules::BuildModule(size_t index)
{
    {
        std::lock_guard guard(builtLock_);
        // An index out of range or already built gives false. The flag is set before Build runs,
        // so a lookup made during this module's own build cannot build it again.
        if (index >= built_.size() || built_[index])
            return false;
        built_[index] = 1;
    }
    PageModule& module = *modules_[index];
    // building_ names the module in progress and is restored afterwards, so nested builds keep the
    // outer one.
    const std::optional<size_t> outer = std::exchange(building_, index);
    module.Build();
    // When Place has already run, the module is placed at the remembered size.
    if (size_)
        module.Place(size_->first, size_->second);
    const std::optional<PageTab> tab = module.Tab();
    if (tab && builtHandler_)
        builtHandler_(tab->item);
    bool switchMissed = false;
    bool textsMissed = false;
    {
        std::lock_guard guard(builtLock_);
        // The flags are taken and cleared under the lock; a missed switch is replayed before
        // missed texts.
        switchMissed = std::exchange(switchMissed_[index], 0) != 0;
        textsMissed = std::exchange(textsMissed_[index], 0) != 0;
    }
    if (switchMissed)
        module.OnKeyboardSwitched();
    if (textsMissed)
        module.RefreshTexts();
    building_ = outer;
    return true;
}

bool PageModules::BuildForLookup(int id)
{
    // Only a page holds controls that are not there yet. The page that owns
    // the id's notifications goes first; otherwise which page holds it is
    // known only once it is built, so the pages go in composition order.
    const size_t end = building_ ? *building_ : modules_.size();
    // Id 0, or no owner mapper, gives an empty name and skips straight to composition order.
    if (const std::string owner = id != 0 && ownerOf_ ? ownerOf_(id) : std::string(); !owner.empty()) {
        for (size_t index = 0; index < end; ++index) {
            if (modules_[index]->Name() == owner && BuildModule(index))
                return true;
        }
    }
    // Each lookup builds at most one page, the first unbuilt tabbed module in range.
    for (size_t index = 0; index < end; ++index) {
        if (modules_[index]->Tab() && BuildModule(index))
            return true;
    }
    return false;
}

// Modules are matched by address; one not held here counts as unbuilt.
bool PageModules::IsBuilt(const PageModule& module) const
{
    std::lock_guard guard(builtLock_);
    for (size_t index = 0; index < modules_.size(); ++index) {
        if (modules_[index].get() == &module)
            return index < built_.size() && built_[index];
    }
    return false;
}

bool PageModules::IsPageBuilt(int pageItem) const
{
    for (const auto& module : modules_) {
        if (const std::optional<PageTab> tab = module->Tab(); tab && tab->item == pageItem)
            return IsBuilt(*module);
    }
    return false;
}

void PageModules::Place(int width, int height)
{
    size_ = std::pair{width, height};
    for (const auto& module : modules_) {
        if (MControl* container = module->Container())
            container->SetRect(60, 60, width - 1, height - 1);
    }
    for (size_t index = 0; index < modules_.size(); ++index) {
        // Unbuilt modules are skipped; BuildModule places them from size_ when built.
        if (IsBuilt(*modules_[index]))
            modules_[index]->Place(width, height);
    }
}

void PageModules::Start() const
{
    for (const auto& module : modules_)
        module->Start();
}

void PageModules::Stop() const
{
    // Modules stop in reverse composition order, newest first.
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
        (*it)->Stop();
}

void PageModules::KeyboardSwitched()
{
    for (size_t index = 0; index < modules_.size(); ++index) {
        {
            std::lock_guard guard(builtLock_);
            // An unbuilt module only records the switch; a module beyond built_'s size is called
            // directly.
            if (index < built_.size() && !built_[index]) {
                switchMissed_[index] = 1;
                continue;
            }
        }
        modules_[index]->OnKeyboardSwitched();
    }
}

void PageModules::RefreshTexts()
{
    for (size_t index = 0; index < modules_.size(); ++index) {
        {
            std::lock_guard guard(builtLock_);
            if (index < built_.size() && !built_[index]) {
                textsMissed_[index] = 1;
                continue;
            }
        }
        modules_[index]->RefreshTexts();
    }
}

void PageModules::DeviceReady(int32_t changedDeviceType) const
{
    // A change of a framed device type skips reloading the macro and profile lists; the light-mode
    // calls always run.
    if (!IsFramedDeviceType(changedDeviceType)) {
        PageLinks::Call(links_.fillMacroList);
        PageLinks::Call(links_.loadProfileList);
    }
    PageLinks::Call(links_.loadLightModes);
    PageLinks::Call(links_.sendLightMode);
}

void PageModules::PageSwitched(int leftItem, int shownItem) const
{
    // Leaving the lighting page for another ends per-key editing. OnPageLeft runs only when the
    // page really changed, but OnPageShown runs even when the same page is reselected.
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
    // The update module is given the settings page's update button ids.
    UpdateModule::Setup updates;
    updates.softwareButtonId = settings_ids::kSoftwareUpdateButton;
    updates.firmwareButtonId = settings_ids::kFirmwareUpdateButton;
    modules.Add(std::make_unique<UpdateModule>(context, std::move(updates)));
    modules.Add(std::make_unique<PresenceModule>(context, devices));
}
