#pragma once

#include "shell/PageLinks.h"
#include "shell/PageModule.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RouteTable;
class TaskTable;
struct FactoryResetRefill;
struct PageContext;

// The page modules of the main window, in dependency order, and the calls
// that cross pages. The controller sees the list and these few entry points;
// which page owns an operation is decided here and in each module's Link.
class PageModules {
public:
    PageModules();
    ~PageModules();
    PageModules(const PageModules&) = delete;
    PageModules& operator=(const PageModules&) = delete;

    // Appends a module; its Link runs at once. Before the window is created.
    void Add(std::unique_ptr<PageModule> module);
    const std::vector<std::unique_ptr<PageModule>>& All() const { return modules_; }
    PageLinks& Links() { return links_; }

    // Each module's routes and tasks, in composition order.
    void Declare(RouteTable& routes, TaskTable& tasks) const;

    // Lifecycle, in composition order (Stop in reverse).
    void Build() const;
    void Place(int width, int height) const;
    void Start() const;
    void Stop() const;
    void KeyboardSwitched() const;
    void RefreshTexts() const;

    // Device ready (task 5): on a legacy keyboard the macro list and then
    // the profile list; for every keyboard then the light modes, and the
    // light mode is sent.
    void DeviceReady(int32_t changedDeviceType) const;
    // What a factory reset refills, in its order.
    FactoryResetRefill Refills() const;
    // The page switch: the page left (ending a per-key edit when it is the
    // lighting page), then the page shown.
    void PageSwitched(int leftItem, int shownItem) const;
    // The settings reset chose the interface language again.
    void SettingsReset() const;

private:
    std::vector<std::unique_ptr<PageModule>> modules_;
    PageLinks links_;
};

// Adds the pages of the product to modules, in dependency order.
using PageComposer = std::function<void(PageModules& modules, PageContext& context)>;
void ComposeProductPages(PageModules& modules, PageContext& context);
