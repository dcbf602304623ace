/*
 * Turns a package kind and version into file names and paths, then fetches the archive, unpacks it
 * beside itself and starts the program it holds. PlanPackage only builds texts; DownloadPackage
 * works on the disk through the injected download, ExtractZip and the launcher, in a fixed order:
 * folder, old archive removed, download, unpack, program checks, execute bit, launch. The result
 * depends on which files exist afterwards, not on what the download returns.
 */
#include "update/PackageDownload.h"

#include "base/Format.h"
#include "base/RegularFile.h"
#include "base/Trace.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat does not follow symbolic links, so a link counts as no file even when it points at one.
// `st` is filled for the caller, which reads the mode later.
bool IsRegularFile(const std::string& path, struct stat& st)
{
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Reads only the first four bytes at offset 0; a file shorter than that, or one that cannot be
// opened, is not runnable.
bool IsRunnableHere(const std::string& path)
{
    const RegularFile file = RegularFile::Open(path, UINT64_MAX);
    char head[4] = {};
    if (!file.IsOpen() || ::pread(file.Descriptor(), head, sizeof head, 0) != static_cast<ssize_t>(sizeof head))
        return false;
    const std::string_view start(head, sizeof head);
    // The ELF magic is split into two literals because "\x7FELF" would read the E as a further hex
    // digit of the escape.
    return start == "\x7F" "ELF" || start.substr(0, 2) == "#!";
}

// Example: Software, version "5.6", user folder "/home/u/data/" gives archive
// "Keyboard-Software-5.6.zip", program "Keyboard-Software-5.6.exe", address
// "<base>//Keyboard-Software-5.6.zip" and both paths under "/home/u/data/temp/".
PackagePlan PlanPackage(PackageKind kind, TextView version, TextView baseAddress, TextView userDataFolder)
{
    const TextView stem = kind == PackageKind::Software ? u"Keyboard-Software-%s" : u"FirmwareUpdateTool-%s";
    PackagePlan plan;
    const Text name = FormatText(stem, version);
    plan.archiveName = name + u".zip";
    plan.programName = name + u".exe";
    plan.downloadAddress = FormatText(u"%s//%s", baseAddress, plan.archiveName);
    plan.tempFolder = FormatText(u"%stemp/", userDataFolder);
    plan.archivePath = plan.tempFolder + plan.archiveName;
    plan.programPath = plan.tempFolder + plan.programName;
    return plan;
}

PackageOutcome DownloadPackage(const PackagePlan& plan, const PackageServices& services, const ProgressFn& progress)
{
    const std::string temp = TextToUtf8(plan.tempFolder);
    const std::string archive = TextToUtf8(plan.archivePath);
    const std::string program = TextToUtf8(plan.programPath);
    std::error_code error;
    // The error_code form does not throw; an existing folder is no error, and a failure shows up
    // later as a missing archive.
    std::filesystem::create_directories(temp, error);
    ::unlink(archive.c_str());

    // The download's return value is not used; the archive file's presence decides. Unlinking
    // first keeps an old archive from passing this check.
    services.download(plan.downloadAddress, plan.archivePath, progress);
    struct stat st {};
    if (!IsRegularFile(archive, st))
        return PackageOutcome::NoArchive;
    // The archive is removed only when ExtractZip reports success; otherwise it stays in the
    // temporary folder.
    if (ExtractZip(plan.archivePath, plan.tempFolder, services.limits))
        ::unlink(archive.c_str());

    if (!IsRegularFile(program, st)) {
        Trace("update", "%s: no program %s in the package", archive.c_str(), program.c_str());
        return PackageOutcome::ProgramNotStarted;
    }
    if (!IsRunnableHere(program)) {
        Trace("update", "%s: %s is no program this machine runs", archive.c_str(), program.c_str());
        return PackageOutcome::ProgramNotRunnable;
    }
    // Keeps every existing permission bit and adds the owner's execute bit; a failed chmod is only
    // traced, and the launch is still tried.
    if ((st.st_mode & S_IXUSR) == 0 && ::chmod(program.c_str(), (st.st_mode & 07777) | S_IXUSR) != 0)
        Trace("update", "cannot make %s executable: %s", program.c_str(), std::strerror(errno));
    // The window that would end for the package is closing already.
    if (services.limits.stop.stop_requested())
        return PackageOutcome::ProgramNotStarted;
    if (!services.launch || !services.launch(plan.programPath)) {
        Trace("update", "cannot start %s", program.c_str());
        return PackageOutcome::ProgramNotStarted;
    }
    return PackageOutcome::ProgramStarted;
}
