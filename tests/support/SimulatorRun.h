#pragma once

#include "support/ReadFile.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The first line of text that contains part, or "no <part>" (which a test
// comparing or searching the line then shows).
std::string LineWith(const std::string& text, const std::string& part);

// One line of the emulated keyboards' report log: "12.345 set:legacy 07 FF ...".
struct ReportLine {
    double timeMs = 0;
    std::string direction;  // set:legacy, out:framed, get-failed:legacy, ...
    std::vector<uint8_t> bytes;
};
std::vector<ReportLine> ParseReportLog(const std::string& text);

// Settings that keep a run of the program off the outside network: the
// update check two seconds after launch is refused at once by a closed local
// port, instead of holding the window disabled for as long as a name server
// or a silent server takes. A test with a server of its own sets no_proxy.
std::vector<std::string> OfflineEnvironment();

struct SimulatorOptions {
    std::string emulator = "legacy";
    // LANG and LC_ALL ("en_US.UTF-8") when set.
    std::string locale;
    // An X display (":5"); the offscreen platform when empty.
    std::string display;
    // A Wayland display (a socket's path); in place of the X display.
    std::string wayland;
    // Another orva87-sim, such as one in a module folder of the test's own;
    // the build's when empty.
    std::string program;
    // A folder searched for programs before PATH (stand-ins), when set.
    std::string programsFolder;
    // More NAME=value settings.
    std::vector<std::string> environment;
    std::chrono::seconds timeout{60};
};

// orva87-sim run with an automation script in a sandbox of its own: its own
// HOME and XDG folders (the runtime folder private, mode 700), the report
// log and the script in it. Runs share the sandbox, so a second run finds
// what the first stored.
class SimulatorRun {
public:
    SimulatorRun() = default;
    SimulatorRun(const SimulatorRun&) = delete;
    SimulatorRun& operator=(const SimulatorRun&) = delete;

    // Runs the script to the program's end: its exit status, or -1 for a
    // signal or a run that did not end in time (it is then killed).
    int Run(const std::string& script, const SimulatorOptions& options = {});

    // A file or folder in the sandbox.
    std::string Path(const std::string& name) const { return home_ / name; }
    const std::filesystem::path& Home() const { return home_.Path(); }
    std::string Read(const std::string& name) const { return ReadFile(home_.Path() / name); }

    // Standard output and standard error of the last run (script failures,
    // sanitizer reports).
    const std::string& Output() const { return output_; }
    // The line of a dump written by the script that contains part.
    std::string DumpLine(const std::string& dump, const std::string& part) const { return LineWith(Read(dump), part); }
    // The reports of the log, all runs.
    std::vector<ReportLine> Reports() const { return ParseReportLog(Read("reports.log")); }

    // The build's orva87-sim, beside the test program.
    static std::string BuiltProgram();

private:
    TempFolder home_;
    std::string output_;
};
