#pragma once

#include "ui/Types.h"

#include <cstdint>
#include <optional>
#include <string>

class MControl;
class RouteTable;
class TaskTable;
struct PageContext;
struct PageLinks;

// The tab bar's main window control id; a page that must lock the bar (a
// running macro recording) finds it by this id.
inline constexpr int kTabBarId = 46;

// A page's tab in the bar and what the header shows while the page is open.
// The layout makes the page's container from it and hands it to the page.
struct PageTab {
    int item = 0;                         // tab bar item id
    int text = 0;                         // caption text id
    const char16_t* icon = u"";           // skin image of the tab
    int container = 0;                    // control id of the page's container
    int headerText = 0;                   // 0: the header shows no text
    const char16_t* headerIcon = u"";
    bool legacyKeyboardsOnly = false;     // hidden while a framed keyboard is selected
    bool atFoot = false;                  // stands at the foot of the bar
};

// One page of the main window (or a module without a page of its own, such
// as the presence monitor): its controls, the notifications and window
// messages it owns, the worker tasks it runs and its part in the window's
// lifecycle. The controller knows pages only through this interface; the
// composition (app/PageModules) creates them in dependency order.
//
// Threads: Build, Place, the routes, OnPageShown/OnPageLeft, RefreshTexts,
// Start and Stop run on the UI thread; task bodies and OnKeyboardSwitched on
// the worker. The UI library's operations may be called from either.
class PageModule {
public:
    explicit PageModule(PageContext& context) : context_(context) {}
    virtual ~PageModule() = default;
    PageModule(const PageModule&) = delete;
    PageModule& operator=(const PageModule&) = delete;

    // The owner name in route and task refusals and traces.
    virtual std::string Name() const = 0;

    // The page's tab; none for a module without a page of its own. Tabs
    // stand in the bar in composition order.
    virtual std::optional<PageTab> Tab() const { return std::nullopt; }
    // The container the layout made for the tab, before Build; null without
    // a tab.
    MControl* Container() const { return container_; }
    void SetContainer(MControl* container) { container_ = container; }

    // Fills the slots of the calls it offers to other pages.
    virtual void Link(PageLinks&) {}
    // Declares its (control id, code) routes and window messages; handlers
    // run on the UI thread.
    virtual void DeclareRoutes(RouteTable&) {}
    virtual void RegisterTasks(TaskTable&) {}

    // Creates its controls in the main window (inside its page container),
    // once, while the window builds; Place lays them out for the client size.
    virtual void Build() {}
    virtual void Place(int /*width*/, int /*height*/) {}

    // The window is initialised (the keyboard list is read, the worker runs),
    // and the orderly close, once the worker has ended (so no task of the
    // page runs while it stops).
    virtual void Start() {}
    virtual void Stop() {}

    // A keyboard switch has written the selection (worker thread).
    virtual void OnKeyboardSwitched() {}
    // Tab bar item ids of the page shown and of the page left.
    virtual void OnPageShown(int /*pageItem*/) {}
    virtual void OnPageLeft(int /*pageItem*/) {}
    // Every text of the page in the current language.
    virtual void RefreshTexts() {}
    // True while something the module asked the desktop for (a text to
    // type, a notification) is not yet answered. UI thread.
    virtual bool AwaitsDesktop() const { return false; }

protected:
    PageContext& context_;

private:
    MControl* container_ = nullptr;
};
