/*
 * Pushes a product configuration into the device manager, the keyboard selector and the window's
 * labels. LoadProductConfig reads the file from the module folder, applies it, then moves the
 * keyboards and software info into the caller's outputs and returns the read status, which the
 * moves leave untouched.
 */
#include "app/ProductConfigApply.h"

#include "device/HidDeviceManager.h"
#include "ui/CDeviceCtrl.h"
#include "ui/MControl.h"

namespace {

void SetLabel(MControl* label, const Text& text)
{
    if (label)
        label->SetText(text);
}

} // namespace

void ApplyProductConfig(const ProductConfig& config, HidDeviceManager& devices, CDeviceCtrl* selector,
                        const SoftwareLabels& labels)
{
    for (const KeyboardEntry& entry : config.keyboards) {
        // The device manager accepts every entry even when there is no selector to show it.
        devices.AddAcceptedDevice(entry.vendorId, entry.productId, entry.pathPattern);
        if (selector)
            selector->AddDevice(entry.name, entry.vendorId, entry.productId, entry.deviceType, false);
    }
    if (!config.hasSoftware)
        return;
    SetLabel(labels.caption, config.software.caption);
    // The version gets a prefix: version 1.2 shows as "Ver: 1.2".
    SetLabel(labels.version, u"Ver: " + config.software.version);
    if (config.hasCopyright)
        SetLabel(labels.copyright, config.software.copyright);
}

ProductConfigStatus LoadProductConfig(const Text& moduleFolder, HidDeviceManager& devices, CDeviceCtrl* selector,
                       const SoftwareLabels& labels, std::vector<KeyboardEntry>& keyboards, SoftwareInfo& software)
{
    ProductConfig config = ReadProductConfig(ProductConfigPath(moduleFolder));
    ApplyProductConfig(config, devices, selector, labels);
    // Moved only after ApplyProductConfig has used the config.
    keyboards = std::move(config.keyboards);
    software = std::move(config.software);
    return config.status;
}
