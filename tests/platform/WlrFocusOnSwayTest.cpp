#include "platform/WlrFocusSource.h"

#include "base/Text.h"
#include "platform/Folders.h"
#include "platform/RunUntil.h"
#include "support/HeadlessCompositor.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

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
    HeadlessCompositor sway(HeadlessCompositor::Kind::Sway);
    if (!sway.Ready())
        GTEST_SKIP() << sway.Reason();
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
