/*
 * Tests UpdateModule inside a PageHarness. The module is loaded with a Setup whose callbacks stand
 * in for ending the process, asking whether the program can replace itself, and telling the user.
 * A LocalHttpServer serves version texts and archives from a temporary folder. Each test serves
 * files, queues check tasks and runs the harness queue. It then inspects the task order, button
 * statuses, the desktop shell's started and opened lists, the messages told and the files under
 * the user folder. A parameterized test draws the download progress window on its own in two
 * languages.
 */
#include "update/UpdateModule.h"

#include "pagekit/TaskIds.h"
#include "ui/CGifPicture.h"
#include "ui/MText.h"
#include "ui/UpgradeButton.h"
#include "update/DownloadProgressWindow.h"

#include "support/PageHarness.h"
#include "support/TempFolder.h"
#include "update/FileTree.h"
#include "update/LocalHttpServer.h"
#include "update/ZipWriter.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// The ids the module is told to find its upgrade buttons by; SetUp creates buttons under the same
// ids.
constexpr int kSoftwareButton = 128;
constexpr int kFirmwareButton = 129;

// The update module on a harness window with the two upgrade buttons, a local
// server standing in for the publisher's and a private user data folder.
class UpdateModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Declared after served_, the server is destroyed before the folder it serves is removed;
        // harness_, declared later still, is destroyed first of all.
        server_ = std::make_unique<LocalHttpServer>(served_.Path().string());
        ASSERT_TRUE(server_->Running());
        harness_.Window().CreateControl<UpgradeButton>(kSoftwareButton, {10, 10, 110, 40});
        harness_.Window().CreateControl<UpgradeButton>(kFirmwareButton, {10, 50, 110, 80});
        // Setup carries no firmware address, so the firmware check gets its base from the
        // selection's layout.
        harness_.GetSelection().Update([&](SelectionState& s) {
            s.layout.firmwareAddress = Utf8ToText(server_->Url("/fw/"));
        });
        fs::create_directories(served_.Path() / "fw");

        UpdateModule::Setup setup;
        setup.softwareButtonId = kSoftwareButton;
        setup.firmwareButtonId = kFirmwareButton;
        const Text base = Utf8ToText(server_->Url("/sw/"));
        setup.software = [base] {
            SoftwareInfo info;
            info.version = u"5.5";
            info.updateAddress = base;
            info.websiteAddress = u"https://www.example.com/orva";
            return info;
        };
        setup.userDataFolder = Utf8ToText(user_.Path().string() + "/");
        setup.http.connectTimeout = std::chrono::milliseconds(1000);
        setup.http.stallWindow = std::chrono::milliseconds(800);
        setup.http.noProxy = "*";
        // Counts end requests instead of ending the test process.
        setup.endProcess = [this] { ++ends_; };
        setup.canReplaceProgram = [this] { return replaceable_; };
        // Records each message id with its detail text and answers with answer_, which tests set
        // to steer the dialog's outcome.
        setup.tell = [this](int text, const Text& detail, int32_t) {
            told_.emplace_back(text, TextToUtf8(detail));
            return answer_;
        };
        // module_ is a plain pointer into the harness, valid while harness_ lives.
        module_ = &harness_.Load<UpdateModule>(std::move(setup));
    }

    int Status(int id) { return harness_.Window().FindControl<UpgradeButton>(id)->GetUpgradeStatus(); }
    void Serve(const std::string& path, const std::string& bytes)
    {
        // Creates any missing parent folders, so nested paths such as sw/version need no
        // preparation.
        fs::create_directories((served_.Path() / path).parent_path());
        WriteBytes((served_.Path() / path).string(), bytes);
    }

    TempFolder served_;
    TempFolder user_;
    std::unique_ptr<LocalHttpServer> server_;
    PageHarness harness_;
    UpdateModule* module_ = nullptr;
    int ends_ = 0;
    bool replaceable_ = true;
    int answer_ = 1;
    std::vector<std::pair<int, std::string>> told_; // message text, detail
};

TEST_F(UpdateModuleTest, NewerSoftwareIsMarkedFetchedUnpackedStartedAndTheProcessEnds)
{
    Serve("sw/version", "5.6");
    Serve("sw/Keyboard-Software-5.6.zip",
          BuildZip({UnixFile("Keyboard-Software-5.6.exe", "#!/bin/sh\nexit 0\n", 0755),
                    WindowsFile("..\\..\\Windows\\evil.dll", "x")}));
    const auto around = FileTree(user_.Path(), user_.Path() / "temp");

    harness_.Tasks().Queue(tasks::kSoftwareCheck);
    // The check finds 5.6 against the local 5.5 and queues the download itself, so one queued
    // check runs both tasks.
    EXPECT_EQ(harness_.RunQueuedTasks(), (std::vector<int32_t>{tasks::kSoftwareCheck, tasks::kSoftwareDownload}));

    EXPECT_EQ(Status(kSoftwareButton), kUpgradeAvailable);
    EXPECT_EQ(Status(kFirmwareButton), kUpgradeNone);
    const Text program = Utf8ToText((user_.Path() / "temp" / "Keyboard-Software-5.6.exe").string());
    EXPECT_EQ(harness_.DesktopShell().started, std::vector<Text>{program});
    // Exactly one end request; the module refuses further downloads after it, as the end of this
    // test checks.
    EXPECT_EQ(ends_, 1);
    // The backslash climb lands inside temp, the archive is deleted after unpacking, and the tree
    // outside temp stays unchanged.
    EXPECT_EQ(ListBelow(user_.Path() / "temp"),
              (std::set<std::string>{"Keyboard-Software-5.6.exe", "Windows/", "Windows/evil.dll"}));
    EXPECT_EQ(FileTree(user_.Path(), user_.Path() / "temp"), around);

    // The progress window shows the end until the process is gone.
    ASSERT_NE(module_->ProgressWindow(), nullptr);
    EXPECT_EQ(module_->ProgressWindow()->Progress(), 100);
    EXPECT_EQ(module_->ProgressWindow()->FindControl<MText>(DownloadProgressWindow::kPercentId)->GetText(), u"100%");
    harness_.Screenshot("update-download-finished");

    // After the end was asked for, no further download starts.
    harness_.Tasks().Queue(tasks::kSoftwareDownload);
    harness_.RunQueuedTasks();
    EXPECT_EQ(harness_.DesktopShell().started.size(), 1u);
}

TEST_F(UpdateModuleTest, NewerFirmwareIsOfferedAndAMissingToolLetsTheProgramGoOn)
{
    Serve("sw/version", "5.5");
    // No firmware archive is served, so the download gets an error page, and the user is told with
    // message 478 and no detail.
    Serve("fw/version", "121"); // the emulated keyboard runs firmware 100

    harness_.Tasks().Queue(tasks::kSoftwareCheck);
    harness_.Tasks().Queue(tasks::kFirmwareCheck);
    EXPECT_EQ(harness_.RunQueuedTasks(),
              (std::vector<int32_t>{tasks::kSoftwareCheck, tasks::kFirmwareCheck, tasks::kFirmwareDownload}));
    EXPECT_EQ(Status(kSoftwareButton), kUpgradeNone);
    EXPECT_EQ(Status(kFirmwareButton), kUpgradeAvailable);
    EXPECT_EQ(module_->Check().PublishedFirmwareVersion(), u"121");

    // The tool's archive is missing (404): nothing is kept, nothing starts,
    // the progress window is gone and the program goes on.
    EXPECT_TRUE(harness_.DesktopShell().started.empty());
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(module_->ProgressWindow(), nullptr);
    EXPECT_TRUE(ListBelow(user_.Path() / "temp").empty());
    EXPECT_EQ(told_, (std::vector<std::pair<int, std::string>>{{478, ""}})) << "the user learns nothing arrived";

    // Switching keyboards drops the firmware offer.
    module_->OnKeyboardSwitched();
    EXPECT_EQ(module_->Check().FirmwareButtonStatus(), kUpgradeNone);
}

// A copy installed from the system's packages cannot replace itself: the
// newer version is reported and the web page offered instead of a download.
TEST_F(UpdateModuleTest, FromAReadOnlyModuleFolderTheWebPageIsOffered)
{
    Serve("sw/version", "5.6");
    Serve("sw/Keyboard-Software-5.6.zip", BuildZip({UnixFile("Keyboard-Software-5.6.exe", "#!/bin/sh\n", 0755)}));
    replaceable_ = false;
    // The same check runs twice with two dialog answers. Each time the newer version is told with
    // its number, but the website opens only once over both runs.
    for (const int answer : {2, 1}) {
        answer_ = answer;
        told_.clear();
        harness_.Tasks().Queue(tasks::kSoftwareCheck);
        EXPECT_EQ(harness_.RunQueuedTasks(), std::vector<int32_t>{tasks::kSoftwareCheck});
        EXPECT_EQ(Status(kSoftwareButton), kUpgradeAvailable);
        EXPECT_EQ(told_, (std::vector<std::pair<int, std::string>>{{477, "5.6"}}));
    }
    EXPECT_EQ(harness_.DesktopShell().opened, std::vector<Text>{u"https://www.example.com/orva"});
    EXPECT_TRUE(harness_.DesktopShell().started.empty());
    EXPECT_EQ(ends_, 0);
    // No download was tried, since the temp folder was never created.
    EXPECT_FALSE(fs::exists(user_.Path() / "temp"));
}

TEST_F(UpdateModuleTest, APackageHoldingOnlyAWindowsProgramIsNotStarted)
{
    Serve("sw/version", "5.6");
    Serve("sw/Keyboard-Software-5.6.zip",
          BuildZip({WindowsFile("Keyboard-Software-5.6.exe", std::string("MZ\x90\0\3\0\0\0PE\0\0", 12))}));
    harness_.Tasks().Queue(tasks::kSoftwareCheck);
    EXPECT_EQ(harness_.RunQueuedTasks(), (std::vector<int32_t>{tasks::kSoftwareCheck, tasks::kSoftwareDownload}));
    EXPECT_TRUE(harness_.DesktopShell().started.empty());
    EXPECT_EQ(ends_, 0) << "the program keeps running";
    EXPECT_EQ(module_->ProgressWindow(), nullptr);
    // The message carries the website address as its detail, and no progress window is left.
    EXPECT_EQ(told_, (std::vector<std::pair<int, std::string>>{{479, "https://www.example.com/orva"}}));
}

TEST_F(UpdateModuleTest, AfterTheCloseNothingIsFetched)
{
    Serve("sw/version", "5.6");
    Serve("sw/Keyboard-Software-5.6.zip", BuildZip({UnixFile("Keyboard-Software-5.6.exe", "#!/bin/sh\n", 0755)}));
    // Stop comes before any task runs; the queued check and download then change nothing and
    // create no temp folder.
    module_->Stop();
    harness_.Tasks().Queue(tasks::kSoftwareCheck);
    harness_.Tasks().Queue(tasks::kSoftwareDownload);
    harness_.RunQueuedTasks();
    EXPECT_EQ(Status(kSoftwareButton), kUpgradeNone);
    EXPECT_TRUE(harness_.DesktopShell().started.empty());
    EXPECT_EQ(ends_, 0);
    EXPECT_FALSE(fs::exists(user_.Path() / "temp"));
}

class DownloadProgressWindowTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(DownloadProgressWindowTest, ShowsTheShareOrActivityInTheLanguage)
{
    // GetParam selects the language the harness loads texts in; the caption and activity texts
    // come from the same ids the checks compare against.
    PageHarness harness(PageHarness::Kind::Legacy, GetParam());
    DownloadProgressWindow window(harness.Texts().LoadText(1201), harness.Texts().LoadText(1203));
    ASSERT_TRUE(window.Open(harness.Window()));
    auto* caption = window.FindControl<MText>(DownloadProgressWindow::kCaptionId);
    auto* fill = window.FindControl<MText>(DownloadProgressWindow::kFillId);
    auto* track = window.FindControl<MText>(DownloadProgressWindow::kTrackId);
    auto* percent = window.FindControl<MText>(DownloadProgressWindow::kPercentId);
    auto* ring = window.FindControl<CGifPicture>(DownloadProgressWindow::kActivityId);
    ASSERT_TRUE(caption && fill && track && percent && ring);
    EXPECT_FALSE(caption->GetText().empty());
    EXPECT_EQ(caption->GetText(), harness.Texts().LoadText(1201));

    window.SetProgress(55);
    EXPECT_EQ(percent->GetText(), u"55%");
    // The fill width is the track width times the share with integer division, so a 200-wide track
    // gives 110 at 55.
    EXPECT_EQ(fill->GetRect().Width(), track->GetRect().Width() * 55 / 100);
    EXPECT_FALSE(ring->IsVisible());
    // Saves a picture of the window to the artifacts folder named in the environment, or to the
    // working folder when that is unset.
    window.GetWidget()->grab().save(
        QString::fromStdString(std::string(std::getenv("ORVA_TEST_ARTIFACTS") ? std::getenv("ORVA_TEST_ARTIFACTS") : ".")
                               + "/update-progress-" + std::to_string(GetParam()) + ".png"));

    // An unknown share swaps the bar for a running activity ring and shows the activity text
    // instead of a percentage.
    window.SetProgress(kProgressUnknown);
    EXPECT_TRUE(ring->IsVisible());
    EXPECT_TRUE(ring->IsRunning());
    EXPECT_FALSE(fill->IsVisible());
    EXPECT_EQ(percent->GetText(), harness.Texts().LoadText(1203));

    window.SetProgress(100);
    EXPECT_EQ(percent->GetText(), u"100%");
    EXPECT_EQ(fill->GetRect().Width(), track->GetRect().Width());
    EXPECT_FALSE(ring->IsVisible());
    window.DestroyWindow();
}

// Runs every test of the suite once per language id listed.
INSTANTIATE_TEST_SUITE_P(BothLanguages, DownloadProgressWindowTest, ::testing::Values(1033, 2052));

} // namespace
