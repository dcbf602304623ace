/*
 * Runs the simulator program under an automation script and reads back what it leaves. Run writes
 * the script into the sandbox home, then builds an environment that points HOME, the XDG folders,
 * the emulator log and the script into that home and picks the Qt platform. It then launches the
 * program with standard output and standard error captured and keeps that output. LineWith and
 * ParseReportLog scan the text left behind.
 */
#include "support/SimulatorRun.h"

#include "support/Subprocess.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string LineWith(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(part) != std::string::npos)
            return line;
    }
    // With no matching line, the sentinel "no <part>" is returned.
    return "no " + part;
}

// Each line is read as a time, a direction word, then hex bytes; a line without the first two
// fields is skipped. For example, "12.345 set:legacy 07 FF" gives timeMs 12.345, direction
// "set:legacy" and bytes {0x07, 0xFF}.
std::vector<ReportLine> ParseReportLog(const std::string& text)
{
    std::vector<ReportLine> reports;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        ReportLine report;
        if (!(words >> report.timeMs >> report.direction))
            continue;
        for (std::string hex; words >> hex;)
            report.bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        reports.push_back(std::move(report));
    }
    return reports;
}

std::vector<std::string> OfflineEnvironment()
{
    return {"http_proxy=http://127.0.0.1:9", "https_proxy=http://127.0.0.1:9"};
}

std::string SimulatorRun::BuiltProgram()
{
    // /proc/self/exe resolves to the running test binary, and the simulator is expected in the
    // same folder.
    return (fs::read_symlink("/proc/self/exe").parent_path() / "orva87-sim").string();
}

int SimulatorRun::Run(const std::string& script, const SimulatorOptions& options)
{
    const fs::path home = home_.Path();
    // The script is overwritten on every run, while the rest of the sandbox persists.
    std::ofstream(home / "script.txt") << script;
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    // A Wayland socket takes precedence over an X display, and offscreen is used when neither is
    // set. For example, display ":5" with an empty wayland gives xcb.
    std::vector<std::string> env = {
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CACHE_HOME=" + (home / "cache").string(),
        "XDG_STATE_HOME=" + (home / "state").string(),
        "XDG_RUNTIME_DIR=" + (home / "run").string(),
        !options.wayland.empty()  ? "QT_QPA_PLATFORM=wayland"
        : options.display.empty() ? "QT_QPA_PLATFORM=offscreen"
                                  : "QT_QPA_PLATFORM=xcb",
        "DISPLAY=" + options.display,
        "WAYLAND_DISPLAY=" + options.wayland,
        "ORVA87_EMULATOR=" + options.emulator,
        "ORVA87_EMULATOR_LOG=" + (home / "reports.log").string(),
        "ORVA87_AUTOMATION=" + (home / "script.txt").string(),
    };
    const std::vector<std::string> offline = OfflineEnvironment();
    env.insert(env.end(), offline.begin(), offline.end());
    if (!options.locale.empty()) {
        env.push_back("LANG=" + options.locale);
        env.push_back("LC_ALL=" + options.locale);
    }
    if (!options.programsFolder.empty()) {
        const char* path = std::getenv("PATH");
        // The programs folder is searched first; a fallback path is used when PATH is unset.
        env.push_back("PATH=" + options.programsFolder + ":" + (path ? path : "/usr/bin:/bin"));
    }
    // Caller settings come last, and because the child applies them in order with putenv, they
    // override earlier ones of the same name.
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    Subprocess sim(options.program.empty() ? BuiltProgram() : options.program, {}, env, Subprocess::kWithErrors);
    const int status = sim.Wait(options.timeout);
    output_ = sim.Output();
    return status;
}
