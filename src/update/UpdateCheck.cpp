/*
 * Asks the server for published software and firmware versions through the injected fetch
 * function, compares them with the local ones and keeps the results and two button statuses under
 * one mutex. The worker's checks write this state; the window thread reads it through the getters
 * and the click helpers, each of which takes the lock for a single read. A status is raised only
 * by a check and lowered only by KeyboardSwitched.
 */
#include "update/UpdateCheck.h"

#include "base/Numbers.h"
#include "update/Versions.h"

namespace {

// Texts of the message boxes.
constexpr int kSoftwareCaption = 156;
constexpr int kFirmwareCaption = 157;
constexpr int kSoftwareCurrent = 175;
constexpr int kFirmwareNewer = 176;
constexpr int kFirmwareReinstall = 177;

} // namespace

UpdateCheck::UpdateCheck(FetchTextFn fetch) : fetch_(std::move(fetch)) {}

bool UpdateCheck::CheckSoftwareUpdate(TextView localVersion, TextView updateAddress)
{
    Text published;
    // The fetch's result code is ignored: a failed fetch leaves the text empty or unusable, which
    // the next check catches.
    fetch_(Text(updateAddress) + u"version", published);
    if (!IsUsableVersionText(published))
        return false;
    const bool newer = CompareVersions(localVersion, published) >= kPublishedNewer;
    std::lock_guard guard(lock_);
    // The published version is kept even when it is not newer, so later downloads can name the
    // package; the status is never lowered here.
    publishedSoftware_ = published;
    if (newer)
        softwareStatus_ = kUpgradeAvailable;
    return newer;
}

bool UpdateCheck::CheckFirmwareUpdate(TextView firmwareAddress, const QueryFirmwareFn& queryFirmware)
{
    {
        std::lock_guard guard(lock_);
        // Cleared before fetching, so a failed check leaves no version from an earlier keyboard
        // behind.
        publishedFirmware_.clear();
    }
    Text published;
    fetch_(Text(firmwareAddress) + u"version", published);
    if (!IsUsableVersionText(published))
        return false;
    {
        std::lock_guard guard(lock_);
        publishedFirmware_ = published;
    }
    int32_t raw = 0;
    if (queryFirmware)
        queryFirmware(raw);
    // Example: raw 0x0105 formats as "105" and reads as 105; a published "106" is greater, so an
    // upgrade is offered. No query function, or one that left raw at 0, means no offer.
    if (raw <= 0 || DecimalToInt(published) <= FirmwareVersionFromRaw(raw))
        return false;
    std::lock_guard guard(lock_);
    firmwareStatus_ = kUpgradeAvailable;
    return true;
}

void UpdateCheck::KeyboardSwitched()
{
    std::lock_guard guard(lock_);
    firmwareStatus_ = kUpgradeNone;
}

int UpdateCheck::SoftwareButtonStatus() const
{
    std::lock_guard guard(lock_);
    return softwareStatus_;
}

int UpdateCheck::FirmwareButtonStatus() const
{
    std::lock_guard guard(lock_);
    return firmwareStatus_;
}

Text UpdateCheck::PublishedSoftwareVersion() const
{
    std::lock_guard guard(lock_);
    return publishedSoftware_;
}

Text UpdateCheck::PublishedFirmwareVersion() const
{
    std::lock_guard guard(lock_);
    return publishedFirmware_;
}

std::optional<MessageBoxRequest> UpdateCheck::SoftwareUpgradeClicked() const
{
    // No box means the caller queues the software download; a box appears only when no newer
    // version is known.
    if (SoftwareButtonStatus() == kUpgradeAvailable)
        return std::nullopt;
    return MessageBoxRequest{0, kSoftwareCaption, kSoftwareCurrent};
}

MessageBoxRequest UpdateCheck::FirmwareUpgradePrompt() const
{
    const bool newer = FirmwareButtonStatus() == kUpgradeAvailable;
    // Style 4 has two buttons; the message says whether a newer firmware is offered or the current
    // one would be installed again.
    return MessageBoxRequest{4, kFirmwareCaption, newer ? kFirmwareNewer : kFirmwareReinstall};
}
