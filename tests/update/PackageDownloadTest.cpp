/*
 * Tests the package step on its own. PlanPackage derives names, the address and paths from kind,
 * version, base and user folder. DownloadPackage fetches, unpacks, starts the program and reports
 * an outcome. The fixture replaces the network and the launcher with recording lambdas. Each test
 * therefore sets answer_, calls DownloadPackage, and then checks the outcome, the requests, the
 * starts and the files left under temp.
 */
#include "update/PackageDownload.h"

#include "support/TempFolder.h"
#include "update/FileTree.h"
#include "update/ProgramRunner.h"
#include "update/ZipWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(PackagePlan, NamesAndPlacesFollowKindAndVersion)
{
    const PackagePlan software =
        PlanPackage(PackageKind::Software, u"5.6", u"https://update.example.com/kb/", u"/home/u/.local/share/B Files/");
    EXPECT_EQ(software.archiveName, u"Keyboard-Software-5.6.zip");
    EXPECT_EQ(software.programName, u"Keyboard-Software-5.6.exe");
    // The base is used as given and joined with two more slashes, so a base ending in one slash
    // yields three before the archive name.
    EXPECT_EQ(software.downloadAddress, u"https://update.example.com/kb///Keyboard-Software-5.6.zip");
    // The temporary folder is the user data folder plus temp and a slash; the archive and program
    // paths are built on it.
    EXPECT_EQ(software.tempFolder, u"/home/u/.local/share/B Files/temp/");
    EXPECT_EQ(software.archivePath, u"/home/u/.local/share/B Files/temp/Keyboard-Software-5.6.zip");
    EXPECT_EQ(software.programPath, u"/home/u/.local/share/B Files/temp/Keyboard-Software-5.6.exe");

    const PackagePlan firmware = PlanPackage(PackageKind::FirmwareTool, u"121", u"http://fw", u"/d/");
    EXPECT_EQ(firmware.archiveName, u"FirmwareUpdateTool-121.zip");
    EXPECT_EQ(firmware.programPath, u"/d/temp/FirmwareUpdateTool-121.exe");
    EXPECT_EQ(firmware.downloadAddress, u"http://fw//FirmwareUpdateTool-121.zip");
}

// A shell script that writes a file named started beside itself, so a real run shows up in the
// listed tree.
const char* const kProgram = "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n";

// A user data folder and a "server" that answers with fixed archive bytes.
class PackageDownloadTest : public ::testing::Test {
protected:
    // user_ must be initialized before plan_, which reads it; the member declaration order
    // guarantees that.
    PackageDownloadTest()
        : user_(root_.Path() / "user"),
          plan_(PlanPackage(PackageKind::Software, u"5.6", u"http://server/kb/", Utf8ToText(user_.string() + "/")))
    {
        fs::create_directories(user_);
        // Writes the fixed bytes to the requested path and returns 1, or returns -1 without
        // writing when answer_ is empty, like a failed transfer.
        services_.download = [this](const Text& url, const Text& path, const ProgressFn&) {
            asked_.push_back(url);
            if (answer_)
                WriteBytes(TextToUtf8(path), *answer_);
            return answer_ ? 1 : -1;
        };
        // Records the path and really runs the program, so the script's exit status decides the
        // launch result.
        services_.launch = [this](const Text& path) {
            started_.push_back(path);
            return RunProgram(TextToUtf8(path));
        };
    }

    fs::path Temp() const { return user_ / "temp"; }

    TempFolder root_;
    fs::path user_;
    PackagePlan plan_;
    PackageServices services_;
    std::optional<std::string> answer_;
    std::vector<Text> asked_;
    std::vector<Text> started_;
};

TEST_F(PackageDownloadTest, UnpacksStartsTheProgramAndDropsTheArchive)
{
    struct Case {
        const char* what;
        ZipEntrySpec program;
    };
    // Both cases must start: the Windows-made entry carries no execute bits, so the program has to
    // be runnable after unpacking whatever mode was stored.
    const Case cases[] = {
        {"made on Unix", UnixFile("Keyboard-Software-5.6.exe", kProgram, 0755)},
        {"made on Windows, no execute bits", WindowsFile("Keyboard-Software-5.6.exe", kProgram)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Temp());
        started_.clear();
        // The second entry tries to climb out with backslash separators; it must land inside temp
        // as Windows/evil.dll.
        answer_ = BuildZip({c.program, WindowsFile("..\\..\\Windows\\evil.dll", "x")});
        // Snapshot of everything under the root except temp; comparing it after the call shows
        // nothing was written outside temp.
        const auto before = FileTree(root_.Path(), Temp());
        EXPECT_EQ(DownloadPackage(plan_, services_, {}), PackageOutcome::ProgramStarted);
        EXPECT_EQ(asked_.back(), u"http://server/kb///Keyboard-Software-5.6.zip");
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0], plan_.programPath);
        // The archive is missing from the listing, so it was deleted after unpacking, and started
        // shows the script ran.
        EXPECT_EQ(ListBelow(Temp()),
                  (std::set<std::string>{"Keyboard-Software-5.6.exe", "Windows/", "Windows/evil.dll", "started"}));
        EXPECT_EQ(FileTree(root_.Path(), Temp()), before);
    }
}

TEST_F(PackageDownloadTest, GoesOnWhenNothingArrivedOrNothingCanStart)
{
    // Nothing arrived: an archive of an earlier run is deleted all the same.
    fs::create_directories(Temp());
    std::ofstream(Temp() / "Keyboard-Software-5.6.zip") << "old";
    answer_.reset();
    EXPECT_EQ(DownloadPackage(plan_, services_, {}), PackageOutcome::NoArchive);
    EXPECT_FALSE(fs::exists(Temp() / "Keyboard-Software-5.6.zip"));
    EXPECT_TRUE(started_.empty());

    // Not a zip archive and no program: the archive stays, nothing starts.
    answer_ = "<html>captive portal</html>";
    // The fake writes the page bytes to the archive path, so the file exists but cannot be
    // unpacked.
    EXPECT_EQ(DownloadPackage(plan_, services_, {}), PackageOutcome::ProgramNotStarted);
    EXPECT_TRUE(fs::exists(Temp() / "Keyboard-Software-5.6.zip"));
    EXPECT_TRUE(started_.empty());

    // An archive without the named program.
    answer_ = BuildZip({UnixFile("readme.txt", "no program here")});
    EXPECT_EQ(DownloadPackage(plan_, services_, {}), PackageOutcome::ProgramNotStarted);
    EXPECT_TRUE(started_.empty());

    // A program that exists but cannot start.
    answer_ = BuildZip({UnixFile("Keyboard-Software-5.6.exe", kProgram, 0755)});
    // The launcher now fails whatever the program is, which must come back as not started.
    services_.launch = [](const Text&) { return false; };
    EXPECT_EQ(DownloadPackage(plan_, services_, {}), PackageOutcome::ProgramNotStarted);
}

// A package whose program this machine cannot run is not started: the
// program goes on and the caller tells the user.
TEST_F(PackageDownloadTest, ProgramsThisMachineCannotRunAreNotStarted)
{
    struct Case {
        const char* what;
        std::string bytes;
        PackageOutcome outcome;
    };
    const Case cases[] = {
        {"Windows program", std::string("MZ\x90\0\3\0\0\0PE\0\0", 12), PackageOutcome::ProgramNotRunnable},
        {"text file", "just some text", PackageOutcome::ProgramNotRunnable},
        {"too short", "#", PackageOutcome::ProgramNotRunnable},
        // Taken for a program of this machine: started (this one fails to).
        {"ELF program", std::string("\x7F" "ELF\2\1\1\0", 8), PackageOutcome::ProgramNotStarted},
        {"script", kProgram, PackageOutcome::ProgramStarted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Temp());
        started_.clear();
        answer_ = BuildZip({UnixFile("Keyboard-Software-5.6.exe", c.bytes, 0755)});
        EXPECT_EQ(DownloadPackage(plan_, services_, {}), c.outcome);
        // Only the not-runnable outcome skips the launcher; the bare ELF header is launched, fails
        // in RunProgram and still counts one start.
        EXPECT_EQ(started_.size(), c.outcome == PackageOutcome::ProgramNotRunnable ? 0u : 1u);
    }
}

TEST_F(PackageDownloadTest, ProgramNameThatIsAFolderIsNotStarted)
{
    // An entry below a folder named like the program makes that name a folder, which must never
    // reach the launcher.
    answer_ = BuildZip({UnixFile("Keyboard-Software-5.6.exe/inner", "x")});
    EXPECT_EQ(DownloadPackage(plan_, services_, {}), PackageOutcome::ProgramNotStarted);
    EXPECT_TRUE(started_.empty());
}

} // namespace
