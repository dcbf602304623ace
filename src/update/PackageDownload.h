#pragma once

#include "base/Text.h"
#include "update/HttpTransfer.h"
#include "update/ZipExtract.h"

#include <functional>

// The two packages the server offers: the software itself and the firmware
// update tool.
enum class PackageKind { Software, FirmwareTool };

// Names and places of one package download.
struct PackagePlan {
    Text archiveName;     // "Keyboard-Software-<version>.zip" / "FirmwareUpdateTool-<version>.zip"
    Text programName;     // the same with ".exe": the program the package holds
    Text downloadAddress; // base address + "//" + archive name
    Text tempFolder;      // "<user data folder>temp/"
    Text archivePath;
    Text programPath;
};

// userDataFolder ends with '/'.
PackagePlan PlanPackage(PackageKind kind, TextView version, TextView baseAddress, TextView userDataFolder);

using DownloadFn = std::function<int(const Text& url, const Text& path, const ProgressFn& progress)>;
// Starts a program detached from this process; false when it did not start.
using ProgramLauncher = std::function<bool(const Text& programPath)>;

struct PackageServices {
    DownloadFn download;
    ProgramLauncher launch;
    ExtractLimits limits;
};

enum class PackageOutcome {
    NoArchive,         // nothing arrived; the program goes on
    ProgramStarted,    // the package's program runs; this process is to end with status 0
    ProgramNotStarted, // an archive arrived but no program of it could be started; the program goes on
    ProgramNotRunnable, // the package's program is not one this machine runs (a Windows program); not started
};

// Whether the file is a program this machine can start: an ELF executable or
// a script with "#!"; a Windows program ("MZ") or any other file is not.
bool IsRunnableHere(const std::string& path);

// Tasks 13 and 14: creates the temporary folder, deletes an old archive,
// downloads the package, unpacks it into the temporary folder (deleting the
// archive when it opened as a zip archive) and starts its program when it is
// one this machine runs (else ProgramNotRunnable). The
// program gets its owner's execute bit first, since archives made on Windows
// carry none. Ending the process is the caller's move, on ProgramStarted.
// A stop request on the limits' token ends the unpacking and starts nothing.
PackageOutcome DownloadPackage(const PackagePlan& plan, const PackageServices& services, const ProgressFn& progress);
