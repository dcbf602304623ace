#pragma once

#include "pagekit/PageLinks.h"
#include "pagekit/PageModule.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HidDeviceManager;
class MDialog;
class RouteTable;
class TaskTable;
struct AppContext;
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

    // The tabs of the modules that have a page, in composition order, which
    // is the bar's order; the tab of an item id, or null.
    std::vector<PageTab> Tabs() const;
    std::optional<PageTab> FindTab(int item) const;

    // Makes each page's container (hidden but the first) and hands it to
    // its module; before Build.
    void BuildContainers(MDialog& window) const;

    // Lifecycle, in composition order (Stop in reverse). Place gives every
    // container the page area first.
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
    // The page switch: the page left (ending a per-key edit when it is the
    // lighting page), then the page shown.
    void PageSwitched(int leftItem, int shownItem) const;

private:
    std::vector<std::unique_ptr<PageModule>> modules_;
    PageLinks links_;
};

// Adds the pages of the product to modules, in dependency order. app gives
// the settings page its stores, devices the presence monitor its transport.
using PageComposer =
    std::function<void(PageModules& modules, PageContext& context, AppContext& app, HidDeviceManager& devices)>;
void ComposeProductPages(PageModules& modules, PageContext& context, AppContext& app, HidDeviceManager& devices);
