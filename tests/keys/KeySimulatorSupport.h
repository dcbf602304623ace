#pragma once

#include "device/KeyboardFirmware.h"

#include "support/SimulatorRun.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// The legacy keyboard fed with the reports of the emulator's log in order;
// after, when given, sees its state after each report it took.
inline KeyboardState ReplayLegacy(const std::vector<ReportLine>& reports,
                                  const std::function<void(const KeyboardState&)>& after = {})
{
    KeyboardFirmware firmware(KeyboardGeneration::Legacy, 0x0100);
    for (const ReportLine& report : reports) {
        if (report.direction == "set:legacy")
            firmware.OnFeatureReport(report.bytes);
        else if (report.direction == "out:legacy")
            firmware.OnOutputReport(report.bytes);
        else
            continue;
        if (after)
            after(firmware.State());
    }
    return firmware.State();
}

// A script line that saves a picture of the main window, or of the open
// window with that title, as sim-<name>-<language>.png in the test artifacts
// folder; empty when the run has no such folder.
inline std::string PngLine(const std::string& locale, const std::string& name, const std::string& window = "")
{
    const char* artifacts = std::getenv("ORVA_TEST_ARTIFACTS");
    if (!artifacts)
        return std::string();
    const char* language = locale.rfind("en", 0) == 0 ? "1033" : "2052";
    return "png " + std::string(artifacts) + "/sim-" + name + "-" + language + ".png" +
        (window.empty() ? "" : " " + window) + "\n";
}
