/*
 * Tests X11FocusSource against a private X display that XDesktop provides, where the test itself
 * activates windows. The fixture records the ids of each focus report in reported_ and counts
 * server-gone callbacks in gone_. Reports arrive through the Qt event loop, so every check first
 * waits for them with RunUntil. The cases cover reports as the focus moves, the open-application
 * list with and without a client list, a single gone report after the server dies, and a start
 * that fails when no display answers.
 */
#include "platform/X11FocusSource.h"

#include "support/XDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::string>;

// Runs the event loop until done() holds or the time has passed.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    // The condition is checked once more after the loop, so a result that arrives during the last
    // processEvents pass still counts; false means the time ran out first.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

class X11FocusSourceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(desktop_.Ready()) << "Xvfb did not start"; }

    bool Start()
    {
        return source_.Start([this](const FocusedApplication& app) { reported_.push_back(app.ids); },
                             [this] { ++gone_; });
    }

    XDesktop desktop_;
    // Built from desktop_'s display name, so desktop_ must stay declared before source_, because
    // members are initialized in declaration order.
    X11FocusSource source_{desktop_.Name()};
    std::vector<Ids> reported_;
    int gone_ = 0;
};

TEST_F(X11FocusSourceTest, ReportsEveryWindowTheWindowManagerActivates)
{
    const uint32_t first = desktop_.MakeWindow("first", "First");
    const uint32_t second = desktop_.MakeWindow("second-instance", "Second", "org.example.Second");
    const uint32_t nameless = desktop_.MakeWindow("", "");
    const uint32_t sameNames = desktop_.MakeWindow("xterm", "xterm");
    desktop_.Activate(first);
    ASSERT_TRUE(Start());
    // The first report comes without any activation: it is the window that already had the focus
    // when Start ran.
    ASSERT_TRUE(RunUntil([&] { return reported_.size() == 1; })) << "the focus at start";

    // Expected ids for each activation. An instance and class that match give one id. Empty names
    // give no ids. Window 0 means no focus and gives an empty report. A third id is reported when
    // the window has one.
    const struct {
        uint32_t window;
        Ids ids;
    } steps[] = {
        {second, {"second-instance", "Second", "org.example.Second"}},
        {nameless, {}},
        {sameNames, {"xterm"}},
        {0u, {}},
        {first, {"first", "First"}},
    };
    for (const auto& step : steps) {
        const size_t before = reported_.size();
        desktop_.Activate(step.window);
        ASSERT_TRUE(RunUntil([&] { return reported_.size() > before; })) << step.window;
        EXPECT_EQ(reported_.back(), step.ids) << step.window;
    }
    // The first report is the focus that existed at start, checked after the loop so that it sits
    // in front of all the step reports.
    EXPECT_EQ(reported_.front(), (Ids{"first", "First"}));
    EXPECT_EQ(gone_, 0);
}

TEST_F(X11FocusSourceTest, OpenApplicationsFromTheClientListElseTheRootsChildren)
{
    const uint32_t first = desktop_.MakeWindow("first", "First");
    desktop_.MakeWindow("second", "Second");
    desktop_.MakeWindow("FIRST", "First");
    desktop_.MakeWindow("", "");
    ASSERT_TRUE(Start());
    // The window whose instance differs only in case and the window with no names are both left
    // out, which gives two ids from four windows.
    EXPECT_EQ(source_.OpenApplications(), (Ids{"first", "second"})) << "no window manager: the root's children";

    desktop_.SetClientList({first});
    // Once a client list is set, it alone decides the result, even though the other windows still
    // exist.
    EXPECT_EQ(source_.OpenApplications(), Ids{"first"});
}

TEST_F(X11FocusSourceTest, ServerGoneIsReportedOnceAndNothingAfter)
{
    const uint32_t first = desktop_.MakeWindow("first", "First");
    ASSERT_TRUE(Start());
    desktop_.Activate(first);
    ASSERT_TRUE(RunUntil([&] { return !reported_.empty() && reported_.back() == Ids{"first", "First"}; }));
    const size_t before = reported_.size();

    desktop_.Kill();
    ASSERT_TRUE(RunUntil([&] { return gone_ > 0; }));
    // Real time for anything else to arrive, which must not.
    RunUntil([] { return false; }, 300);
    // A second gone callback, or any focus report, would mean the source kept reading after the
    // server died.
    EXPECT_EQ(gone_, 1);
    EXPECT_EQ(reported_.size(), before);
    // After the server is gone, the source has nothing to list.
    EXPECT_TRUE(source_.OpenApplications().empty());
}

TEST(X11FocusSource, NoDisplayMeansNotStarted)
{
    // Nothing serves this display name, so Start must fail and leave no list.
    X11FocusSource source(":9876");
    EXPECT_FALSE(source.Start([](const FocusedApplication&) {}, [] {}));
    EXPECT_TRUE(source.OpenApplications().empty());
}

} // namespace
