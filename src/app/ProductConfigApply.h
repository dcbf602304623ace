#pragma once

#include "definitions/ProductConfig.h"

#include <functional>
#include <vector>

class CDeviceCtrl;
class HidDeviceManager;
class MControl;

// The main window's three texts that the configuration fills.
struct SoftwareLabels {
    MControl* caption = nullptr;   // the title beside the logo
    MControl* version = nullptr;   // "Ver: <version>"
    MControl* copyright = nullptr;
};

// Hands a read configuration to the device manager (accepted ids), the
// keyboard selector (one card per entry, absent) and the labels. Without a
// software element the labels keep their texts. Null controls are skipped.
void ApplyProductConfig(const ProductConfig& config, HidDeviceManager& devices, CDeviceCtrl* selector,
                        const SoftwareLabels& labels);

// Reads config.xml of the module folder into keyboards and software and
// applies it; the result says whether the file could be read.
ProductConfigStatus LoadProductConfig(const Text& moduleFolder, HidDeviceManager& devices, CDeviceCtrl* selector,
                       const SoftwareLabels& labels, std::vector<KeyboardEntry>& keyboards, SoftwareInfo& software);
