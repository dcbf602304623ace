#pragma once

#include "definitions/KeyboardEntry.h"
#include "pagekit/PageModule.h"

#include <cstdint>
#include <memory>
#include <vector>

class DevicePresence;
class HidDeviceManager;

// Device presence in the main window: a presence watcher per configured
// keyboard, whose requests arrive as message 0x0444 (device type, action id),
// and the device notifications, which arrive as WM_DEVICECHANGE and become
// the arrival and removal refreshes (tasks 2 and 3). Both are posted from
// their own threads, so the window handles them in turn; nothing here waits
// on a reading thread.
class PresenceModule : public PageModule {
public:
    PresenceModule(PageContext& context, HidDeviceManager& devices);
    ~PresenceModule() override;

    std::string Name() const override { return "presence"; }
    void DeclareRoutes(RouteTable& routes) override;
    void Start() override;
    void Stop() override;

    // For tests: the watchers and notifications while started, else nullptr.
    const DevicePresence* Presence() const { return presence_.get(); }

private:
    LResult OnDeviceChange(WParam event, LParam notice);

    HidDeviceManager& devices_;
    std::unique_ptr<DevicePresence> presence_;
    // Positions of the keyboard entries whose removal was seen after the
    // device list's refresh number removedAtRefresh_.
    std::vector<size_t> removed_;
    uint64_t removedAtRefresh_ = 0;
};
