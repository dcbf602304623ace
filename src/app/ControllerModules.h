#pragma once

#include "definitions/KeyboardEntry.h"
#include "ui/Types.h"

#include <cstdint>

// The operations that the main controller hands to the modules owning them:
// the presence monitor, the key action model, the pages, the music capture and
// the update checks. The controller calls each at its place in its lifecycle,
// its dispatch tables and its worker tasks. This base does nothing and reports
// nothing as handled; each module overrides its own operations.
//
// Task operations run on the worker thread, everything else on the UI thread.
class ControllerModules {
public:
    virtual ~ControllerModules() = default;

    // Window initialisation and the orderly close.
    virtual void StartPresenceWatcher(const KeyboardEntry&) {}
    virtual void RegisterForDeviceNotifications() {}
    virtual void StopPresenceWatchers() {}
    virtual void FillForbiddenWords() {}
    // Starts the music capture thread (when it is not running) with the given
    // level interval in ms and the controller as its receiver.
    virtual void StartAudioCapture(int32_t /*intervalMs*/) {}
    virtual void StopAudioCapture() {}

    // Window messages: device interface arrival and removal, the keyboard's
    // request for a PC-side action, the recorder's hook events and the
    // commands of the key, profile and macro menus.
    virtual LResult OnDeviceChange(WParam, LParam) { return 0; }
    virtual void RunOtherAction(LParam /*actionId*/) {}
    virtual LResult OnHookEvent(WParam, LParam) { return 0; }
    virtual LResult OnKeyMenuCommand(WParam, LParam) { return 0; }
    virtual LResult OnProfileMenuCommand(WParam, LParam) { return 0; }
    virtual LResult OnMacroMenuCommand(WParam, LParam) { return 0; }

    // Control notifications of the pages; non-zero when handled.
    virtual LResult OnProfileMessage(int /*id*/, int /*code*/, WParam, LParam) { return 0; }
    virtual LResult OnKeyPageMessage(int /*id*/, int /*code*/, WParam, LParam) { return 0; }
    virtual LResult OnMacroMessage(int /*id*/, int /*code*/, WParam, LParam) { return 0; }
    virtual LResult OnLightingMessage(int /*id*/, int /*code*/, WParam, LParam) { return 0; }
    virtual LResult OnCustomLightingMessage(int /*id*/, int /*code*/, WParam, LParam) { return 0; }
    virtual LResult OnMusicMessage(int /*id*/, int /*code*/, WParam, LParam) { return 0; }

    // Page switch and settings reset. EndPerKeyEdit is called whenever the
    // lighting page is left; it ends the per-key edit if one is open.
    virtual void EndPerKeyEdit() {}
    virtual void SelectLightMode() {}
    virtual void SelectFirstCustomSlot() {}
    virtual void RefreshPageTexts() {}

    // Worker tasks and the lists they refill.
    virtual void FillMacroList() {}
    virtual void LoadProfileList() {}
    virtual void LoadLightModes() {}
    virtual void SendLightMode() {}
    virtual void UploadKeyMap() {}
    virtual void CheckSoftwareUpdate() {}
    virtual void CheckFirmwareUpdate() {}
    virtual void DownloadSoftware() {}
    virtual void DownloadFirmwareTool() {}
};
