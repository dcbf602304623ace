#include "platform/WlrFocusSource.h"

#include "base/Text.h"
#include "platform/Folders.h"
#include "platform/RunUntil.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

// The first file in folder whose name starts with prefix, waiting up to the
// timeout for the process that makes it.
std::string AwaitFile(const std::filesystem::path& folder, const std::string& prefix, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix) && !name.ends_with(".lock"))
                return name;
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

// sway on its headless back end with a private runtime folder. It refuses to
// run as root, so under root it runs as nobody.
class HeadlessSway {
public:
    HeadlessSway()
    {
        const std::string config = runtime_ / "config";
        std::ofstream(config) << "xwayland disable\noutput HEADLESS-1 resolution 800x600\n";
        std::string command = "exec sway -c '" + config + "' 2>/dev/null";
        if (::geteuid() == 0) {
            for (const auto& path : {runtime_.Path(), std::filesystem::path(config)})
                [[maybe_unused]] int ignored = ::chown(path.c_str(), 65534, 65534);
            command = "exec setpriv --reuid=65534 --regid=65534 --clear-groups sway -c '" + config + "' 2>/dev/null";
        }
        process_ = std::make_unique<Subprocess>(
            "/bin/sh", std::vector<std::string>{"-c", command},
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_.Path().string(), "HOME=" + runtime_.Path().string(),
                                     "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
        display_ = AwaitFile(runtime_.Path(), "wayland-", 10s);
        const std::string ipc = AwaitFile(runtime_.Path(), "sway-ipc.", 5s);
        if (!ipc.empty())
            ipc_ = runtime_ / ipc;
    }

    bool Running() const { return !display_.empty() && !ipc_.empty(); }
    const std::string& Display() const { return display_; }
    std::string Runtime() const { return runtime_.Path().string(); }

    bool Command(const std::string& command) const
    {
        Subprocess swaymsg("/usr/bin/swaymsg", {"-s", ipc_, command});
        return swaymsg.Wait(5s) == 0;
    }

    void End() { process_.reset(); }

private:
    TempFolder runtime_;
    std::unique_ptr<Subprocess> process_;
    std::string display_;
    std::string ipc_;
};

std::vector<Ids> WithoutEmpty(const std::vector<Ids>& reports)
{
    std::vector<Ids> named;
    for (const auto& ids : reports) {
        if (!ids.empty())
            named.push_back(ids);
    }
    return named;
}

// The same source on a real wlroots compositor with two Qt clients. Between
// two toplevels sway may pass through a moment with none activated, so only
// the named applications' order is checked.
TEST(WlrFocusOnSwayTest, FollowsFocusBetweenTwoClients)
{
    if (!std::filesystem::exists("/usr/bin/sway") || !std::filesystem::exists("/usr/bin/swaymsg"))
        GTEST_SKIP() << "sway is not installed";
    HeadlessSway sway;
    if (!sway.Running())
        GTEST_SKIP() << "sway did not start on its headless back end here";
    ScopedEnv runtime("XDG_RUNTIME_DIR", sway.Runtime().c_str());
    ScopedEnv display("WAYLAND_DISPLAY", sway.Display().c_str());
    auto source = CreateWlrFocusSource();
    ASSERT_NE(source, nullptr);

    std::vector<Ids> reports;
    int gone = 0;
    ASSERT_TRUE(source->Start([&](const FocusedApplication& app) { reports.push_back(app.ids); }, [&] { ++gone; }));
    auto lastIs = [&](const Ids& ids) { return !reports.empty() && reports.back() == ids; };

    const std::string window = TextToUtf8(GetModuleFolder()) + "wayland_window";
    // The windows stand in for other programs: what a sanitizer finds in the
    // toolkit's Wayland plugin there is not under test.
    const std::vector<std::string> env{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=" + sway.Display(),
                                       "XDG_RUNTIME_DIR=" + sway.Runtime(), "TSAN_OPTIONS=report_bugs=0"};
    auto alpha = std::make_unique<Subprocess>(window, std::vector<std::string>{"org.example.alpha"}, env);
    ASSERT_TRUE(RunUntil([&] { return lastIs({"org.example.alpha"}); }));
    EXPECT_EQ(source->OpenApplications(), Ids{"org.example.alpha"});
    Subprocess beta(window, {"org.example.beta"}, env);
    ASSERT_TRUE(RunUntil([&] { return lastIs({"org.example.beta"}); }));
    EXPECT_EQ(source->OpenApplications(), (Ids{"org.example.alpha", "org.example.beta"}));

    ASSERT_TRUE(sway.Command("[app_id=org.example.alpha] focus"));
    ASSERT_TRUE(RunUntil([&] { return lastIs({"org.example.alpha"}); }));
    alpha.reset(); // its window closes while it has the focus
    ASSERT_TRUE(RunUntil([&] { return lastIs({"org.example.beta"}); }));
    EXPECT_EQ(source->OpenApplications(), Ids{"org.example.beta"});
    EXPECT_EQ(WithoutEmpty(reports),
              (std::vector<Ids>{{"org.example.alpha"}, {"org.example.beta"}, {"org.example.alpha"}, {"org.example.beta"}}));

    sway.End();
    ASSERT_TRUE(RunUntil([&] { return gone == 1; }));
    source.reset();
}

} // namespace
