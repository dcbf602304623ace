#pragma once

#include "ui/Types.h"

#include <cstdint>
#include <string>

class RouteTable;
class TaskTable;
struct PageContext;
struct PageLinks;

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

protected:
    PageContext& context_;
};
