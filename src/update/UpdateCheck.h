#pragma once

#include "base/Text.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

// Worker tasks of the update path.
inline constexpr int kTaskCheckSoftware = 11;
inline constexpr int kTaskCheckFirmware = 12;
inline constexpr int kTaskDownloadSoftware = 13;
inline constexpr int kTaskDownloadFirmwareTool = 14;

// Status of an upgrade button: 1 when a newer package is known.
inline constexpr int kUpgradeNone = 0;
inline constexpr int kUpgradeAvailable = 1;

// A message box the page shows: style 0 has one button, style 4 two; the
// texts are ids of the text catalogue. The box answers 2 for its second button.
struct MessageBoxRequest {
    int style = 0;
    int captionText = 0;
    int messageText = 0;
};

// FetchText's shape, so that tests can answer without a server.
using FetchTextFn = std::function<int(const Text& url, Text& text)>;
// Reads the selected keyboard's raw firmware version; false when it gave none.
using QueryFirmwareFn = std::function<bool(int32_t& raw)>;

// The software and firmware checks and what the two upgrade buttons show and
// do. The checks run on the worker; the buttons are read and clicked on the
// window's thread, so the state sits behind a lock.
class UpdateCheck {
public:
    explicit UpdateCheck(FetchTextFn fetch);

    // Task 11: asks updateAddress + "version" for the published software
    // version. True when it is newer than `localVersion` (or has a different
    // number of parts): the software button then shows kUpgradeAvailable and
    // task 13 is to be queued.
    bool CheckSoftwareUpdate(TextView localVersion, TextView updateAddress);

    // Task 12: asks firmwareAddress + "version" for the published firmware
    // version and compares it with the keyboard's. True when it is newer: the
    // firmware button then shows kUpgradeAvailable and task 14 is to be queued.
    bool CheckFirmwareUpdate(TextView firmwareAddress, const QueryFirmwareFn& queryFirmware);

    // A keyboard switch forgets the firmware offer of the previous keyboard.
    void KeyboardSwitched();

    int SoftwareButtonStatus() const;
    int FirmwareButtonStatus() const;
    Text PublishedSoftwareVersion() const;
    Text PublishedFirmwareVersion() const;

    // The software button: no box means "queue task 13"; otherwise the box
    // that says the software is current.
    std::optional<MessageBoxRequest> SoftwareUpgradeClicked() const;
    // The firmware button always asks first; task 14 is queued unless the box
    // answers 2 (FirmwareUpgradeConfirmed).
    MessageBoxRequest FirmwareUpgradePrompt() const;
    static bool FirmwareUpgradeConfirmed(int boxAnswer) { return boxAnswer != 2; }

private:
    FetchTextFn fetch_;
    mutable std::mutex lock_;
    Text publishedSoftware_;
    Text publishedFirmware_;
    int softwareStatus_ = kUpgradeNone;
    int firmwareStatus_ = kUpgradeNone;
};
