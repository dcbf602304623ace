#pragma once

#include "pagekit/PageLinks.h"
#include "pagekit/PageModule.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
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
    void BuildContainers(MDialog& window);
    // Names the module that owns a control id's notifications, so that a
    // lookup of a control not built yet builds that page alone.
    void SetOwnerLookup(std::function<std::string(int id)> ownerOf) { ownerOf_ = std::move(ownerOf); }
    // Called on the UI thread when a page has been built late, after its
    // Place and before the lifecycle calls it missed are made up, with its
    // tab item: the controller gives it what the window gave the other pages
    // meanwhile (the keyboard picture of the selected layout).
    void SetBuiltHandler(std::function<void(int pageItem)> built) { builtHandler_ = std::move(built); }

    // Lifecycle, in composition order (Stop in reverse). Place gives every
    // container the page area first.
    //
    // Build makes the controls of the modules without a tab and of the first
    // page; every other page is built when it is first shown, or when a
    // control the window does not have yet is looked up (a page's own
    // lifecycle call, the worker, the automation driver, the control
    // service), so a page built late has lived through every event an early
    // one would have. A page built late is placed at once and gets the texts
    // of the language it missed.
    void Build();
    // Build then builds every page, as a window that shows them all would.
    void BuildAllAtStart(bool all) { buildAllAtStart_ = all; }
    void Place(int width, int height);
    void Start() const;
    void Stop() const;
    // A page not built yet gets its keyboard switch when it is built.
    void KeyboardSwitched();
    void RefreshTexts();
    bool IsBuilt(const PageModule& module) const;
    // Whether the page of that tab item has been built. Any thread.
    bool IsPageBuilt(int pageItem) const;

    // Device ready (task 5): on a legacy keyboard the macro list and then
    // the profile list; for every keyboard then the light modes, and the
    // light mode is sent.
    void DeviceReady(int32_t changedDeviceType) const;
    // The page switch: the page left (ending a per-key edit when it is the
    // lighting page), then the page shown.
    void PageSwitched(int leftItem, int shownItem) const;

private:
    // Builds the module at index unless it is; false when it was built.
    bool BuildModule(size_t index);
    // The window's lookup of a control it does not have: builds the next
    // page not built yet; false when none is left.
    bool BuildForLookup(int id);

    std::vector<std::unique_ptr<PageModule>> modules_;
    PageLinks links_;
    // Guards the flags below, which the worker's keyboard switch reads; never
    // held while a module runs.
    mutable std::mutex builtLock_;
    std::vector<char> built_;
    // A language change or a keyboard switch found the page unbuilt: its
    // build makes it up.
    std::vector<char> textsMissed_;
    std::vector<char> switchMissed_;
    // The module whose Build runs; while it does, a missing control id may
    // only build the pages before it, as building them all in order would.
    std::optional<size_t> building_;
    std::optional<std::pair<int, int>> size_;
    bool buildAllAtStart_ = false;
    std::function<std::string(int id)> ownerOf_;
    std::function<void(int pageItem)> builtHandler_;
};

// Adds the pages of the product to modules, in dependency order. app gives
// the settings page its stores, devices the presence monitor its transport.
using PageComposer =
    std::function<void(PageModules& modules, PageContext& context, AppContext& app, HidDeviceManager& devices)>;
void ComposeProductPages(PageModules& modules, PageContext& context, AppContext& app, HidDeviceManager& devices);
