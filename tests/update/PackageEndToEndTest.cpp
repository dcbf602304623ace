/*
 * Runs the check and package steps against a real local HTTP server. UpdateCheck fetches the
 * version text, and PlanPackage turns that version into an address and paths. DownloadPackage then
 * downloads through DownloadFile and starts the program through RunProgram. The tree outside temp
 * is compared before and after to show that entries trying to leave temp stay inside it.
 */
#include "update/PackageDownload.h"
#include "update/UpdateCheck.h"

#include "support/TempFolder.h"
#include "update/FileTree.h"
#include "update/LocalHttpServer.h"
#include "update/ProgramRunner.h"
#include "update/ZipWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

HttpOptions LocalOptions()
{
    // Short connect and stall limits keep a failing test quick, and a no-proxy of star keeps
    // environment proxies out of loopback requests.
    HttpOptions o;
    o.connectTimeout = std::chrono::milliseconds(1000);
    o.stallWindow = std::chrono::milliseconds(800);
    o.noProxy = "*";
    return o;
}

// The whole path against a real server: the version check finds 5.6, the
// package with hostile names and the program arrives, is unpacked inside the
// temporary folder, the archive goes and the program runs.
TEST(PackageEndToEnd, CheckDownloadUnpackAndStart)
{
    TempFolder served;
    TempFolder root;
    const fs::path user = root.Path() / "user";
    fs::create_directories(user);
    std::ofstream(served.Path() / "version", std::ios::binary) << "5.6";
    // Besides the program, the archive holds a parent-folder climb, a drive-letter path, a symlink
    // to a system folder and an absolute path. The expected listing shows the climb reduced to x,
    // the drive and leading slash dropped, and no symlink.
    WriteBytes((served.Path() / "Keyboard-Software-5.6.zip").string(),
               BuildZip({UnixFile("Keyboard-Software-5.6.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n", 0755),
                         UnixFile("../../x", "1"), WindowsFile("C:\\tool\\x.exe", "2"),
                         UnixSymlink("lib", "/usr/lib"), UnixFile("/abs/y", "3")}));
    LocalHttpServer server(served.Path().string());
    ASSERT_TRUE(server.Running());
    const Text base = Utf8ToText(server.Url("/"));

    UpdateCheck check([](const Text& url, Text& text) { return FetchText(url, text, LocalOptions()); });
    ASSERT_TRUE(check.CheckSoftwareUpdate(u"5.5", base));
    EXPECT_EQ(check.PublishedSoftwareVersion(), u"5.6");

    const PackagePlan plan =
        PlanPackage(PackageKind::Software, check.PublishedSoftwareVersion(), base, Utf8ToText(user.string() + "/"));
    std::vector<int> progress;
    PackageServices services;
    services.download = [](const Text& url, const Text& path, const ProgressFn& p) {
        return DownloadFile(url, path, p, LocalOptions());
    };
    services.launch = [](const Text& path) { return RunProgram(TextToUtf8(path)); };
    const auto before = FileTree(root.Path(), user / "temp");

    EXPECT_EQ(DownloadPackage(plan, services, [&](int v) { progress.push_back(v); }), PackageOutcome::ProgramStarted);

    EXPECT_EQ(ListBelow(user / "temp"), (std::set<std::string>{"Keyboard-Software-5.6.exe", "x", "tool/", "tool/x.exe",
                                                               "abs/", "abs/y", "ran"}));
    EXPECT_EQ(FileTree(root.Path(), user / "temp"), before);
    // The callback passed to DownloadPackage reaches DownloadFile through the lambda above, and a
    // finished download reports 100 last.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
}

TEST(PackageEndToEnd, AnErrorPageLeavesNoArchiveAndTheProgramGoesOn)
{
    TempFolder served;
    TempFolder root;
    LocalHttpServer server(served.Path().string());
    ASSERT_TRUE(server.Running());
    // The base names a path that yields an error page, so the download fails and no archive may
    // remain.
    const PackagePlan plan = PlanPackage(PackageKind::FirmwareTool, u"121", Utf8ToText(server.Url("/status/404")),
                                         Utf8ToText(root.Path().string() + "/"));
    bool launched = false;
    PackageServices services;
    services.download = [](const Text& url, const Text& path, const ProgressFn& p) {
        return DownloadFile(url, path, p, LocalOptions());
    };
    services.launch = [&](const Text&) { return launched = true; };
    EXPECT_EQ(DownloadPackage(plan, services, {}), PackageOutcome::NoArchive);
    EXPECT_FALSE(launched);
    // With nothing kept, the temporary folder lists empty.
    EXPECT_TRUE(ListBelow(root.Path() / "temp").empty());
}

} // namespace
