/*
 * Ties device presence to the main window. Start builds a DevicePresence on the device manager's
 * transport whose two callbacks only post messages to the window, starts a watcher for each
 * configured keyboard and registers for device notifications; Stop tears it down and the
 * destructor calls Stop. Device-change messages come back through the route declared in
 * DeclareRoutes to OnDeviceChange, which asks the presence object what the event means and queues
 * its task. removed_ and removedAtRefresh_ carry over, from one message to the next, which entries
 * were seen removed since the device list last refreshed.
 */
#include "app/PresenceModule.h"

#include "device/DevicePresence.h"
#include "device/HidDeviceManager.h"
#include "pagekit/KeyboardList.h"
#include "pagekit/PageContext.h"
#include "pagekit/RouteTable.h"
#include "pagekit/TaskSink.h"
#include "pagekit/WindowMessages.h"
#include "ui/MDialog.h"

PresenceModule::PresenceModule(PageContext& context, HidDeviceManager& devices)
    : PageModule(context), devices_(devices)
{
}

PresenceModule::~PresenceModule()
{
    Stop();
}

void PresenceModule::DeclareRoutes(RouteTable& routes)
{
    routes.AddMessage(kWmDeviceChange, Name(),
                      [this](WParam event, LParam notice) { return OnDeviceChange(event, notice); });
}

void PresenceModule::Start()
{
    // A second Start while started returns here, so no second set of watchers is made.
    if (presence_)
        return;
    MDialog& window = context_.window;
    presence_ = std::make_unique<DevicePresence>(
        devices_.Transport(),
        DevicePresence::Posting{
            [&window](uint32_t event, int64_t notice) {
                // The callbacks post and do not handle, so whatever thread calls them, the window
                // handles the message on its own thread; the captured window must outlive
                // presence_.
                window.PostMessage(kWmDeviceChange, event, static_cast<LParam>(notice));
            },
            [&window](int32_t deviceType, uint8_t actionId) {
                window.PostMessage(messages::kKeyFunctionRequest, static_cast<WParam>(deviceType), actionId);
            }});
    for (const KeyboardEntry& entry : context_.keyboards.Keyboards())
        presence_->StartWatcher(entry);
    presence_->RegisterForDeviceNotifications();
}

void PresenceModule::Stop()
{
    if (presence_)
        presence_->Stop();
    // Reset after stopping so Presence() yields nullptr and a later Start builds afresh.
    presence_.reset();
}

LResult PresenceModule::OnDeviceChange(WParam event, LParam notice)
{
    // A message that arrives after Stop is answered with 0 and changes nothing.
    if (!presence_)
        return 0;
    // The controller's entries with the connected flags of the last refresh,
    // less the keyboards whose removal was seen since: their refresh is
    // queued, and until it ran a second removal of theirs is no news.
    std::vector<KeyboardEntry> entries = context_.keyboards.Keyboards();
    const uint64_t refreshes = devices_.RefreshCount();
    // A new refresh number means the queued refresh has run and the flags are current again.
    // Example: a removal of entry 2 is seen at refresh 7, so removed_ is {2}; a further message
    // while the count is still 7 treats entry 2 as disconnected, and once the count reaches 8 the
    // list is dropped.
    if (refreshes != removedAtRefresh_)
        removed_.clear();
    for (const size_t index : removed_)
        if (index < entries.size())
            entries[index].connected = 0;
    // Flags as passed in, kept to find which entries the presence call changes.
    std::vector<int32_t> connected;
    for (const KeyboardEntry& entry : entries)
        connected.push_back(entry.connected);

    const DeviceChangeOutcome outcome =
        presence_->OnDeviceChange(static_cast<uint32_t>(event), static_cast<int64_t>(notice), entries);
    // An event the presence object does not match leaves the remembered removals and the tasks
    // alone.
    if (!outcome.matched)
        return 0;
    for (size_t index = 0; index < entries.size(); ++index)
        if (entries[index].connected != connected[index]) {
            removed_.push_back(index);
            removedAtRefresh_ = refreshes;
        }
    context_.keyboards.SetLastChange(outcome.lastChange, outcome.changedDeviceType);
    // The arrival or removal refresh runs later as a task; this handler waits on nothing.
    context_.tasks.Queue(outcome.task);
    return 0;
}
