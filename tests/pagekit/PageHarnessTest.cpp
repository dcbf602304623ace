/*
 * Checks PageHarness with a minimal page whose click route adds a profile and queues the
 * factory-reset task, and whose task body sends a factory reset to the selected keyboard. Notify
 * goes through the page's routes, RunQueuedTasks runs the queued bodies, and the harness's own
 * database and emulated keyboard show the results.
 */
#include "protocol/KeyboardAccess.h"
#include "pagekit/TaskIds.h"
#include "store/ProfileRecords.h"
#include "ui/MButton.h"

#include "support/PageHarness.h"

#include <gtest/gtest.h>

namespace {

// A page as small as a page can be: one button that stores a profile and
// queues the factory reset, whose body resets the selected keyboard.
class SamplePage : public PageModule {
public:
    static constexpr int kButton = 900;
    using PageModule::PageModule;

    std::string Name() const override { return "sample"; }
    void DeclareRoutes(RouteTable& routes) override
    {
        // Returning 1 marks the click handled; a notice with no route, as the right click below,
        // gives 0.
        routes.AddControl(kButton, kNotifyClick, Name(), [this](int, int, WParam, LParam) -> LResult {
            ProfileInfo info;
            info.name = u"from the page";
            context_.profiles.AddProfile(info);
            context_.tasks.Queue(tasks::kFactoryReset);
            context_.tasks.ShowWait();
            return 1;
        });
    }
    void RegisterTasks(TaskTable& table) override
    {
        // The last argument true sets the task's closesWaitDialog flag.
        table.Register(tasks::kFactoryReset, Name(), [this] {
            const SelectionState s = context_.selection.Get();
            context_.keyboard.Commands(s.deviceType, s.devicePosition).SendLegacyFactoryReset();
        }, true);
    }
    void Build() override { context_.window.CreateControl<MButton>(kButton, {100, 100, 200, 140}, u"Go"); }
};

TEST(PageHarness, RunsAPageAgainstItsOwnDatabaseAndTheEmulatedKeyboard)
{
    PageHarness harness;
    harness.Load<SamplePage>();
    ASSERT_NE(harness.Window().FindControl(SamplePage::kButton), nullptr);
    EXPECT_EQ(harness.GetSelection().DeviceType(), 1);
    EXPECT_EQ(harness.GetSelection().LayoutName(), u"orva87");

    EXPECT_EQ(harness.Notify(SamplePage::kButton, kNotifyRightClick), 0);
    EXPECT_TRUE(harness.Tasks().Queued().empty());
    EXPECT_EQ(harness.Notify(SamplePage::kButton, kNotifyClick), 1);
    EXPECT_EQ(harness.Tasks().Queued(), std::vector<int32_t>{tasks::kFactoryReset});
    EXPECT_EQ(harness.Tasks().waitShown, 1);
    // Queuing runs nothing: the keyboard sees the reset only after RunQueuedTasks.
    EXPECT_EQ(harness.Keyboard().State().factoryResets, 0);

    EXPECT_EQ(harness.RunQueuedTasks(), std::vector<int32_t>{tasks::kFactoryReset});
    EXPECT_EQ(harness.Keyboard().State().factoryResets, 1);
    std::vector<ProfileInfo> profiles;
    ASSERT_EQ(harness.Profiles().ListProfiles(profiles), 1);
    EXPECT_EQ(profiles[0].name, u"from the page");
}

TEST(PageHarness, SelectsTheFramedKeyboardWithItsLayout)
{
    // The framed kind selects another device type, 200, with its own layout.
    PageHarness harness(PageHarness::Kind::Framed);
    EXPECT_EQ(harness.GetSelection().DeviceType(), 200);
    EXPECT_GE(harness.GetSelection().DevicePosition(), 0);
    EXPECT_EQ(harness.GetSelection().LayoutName(), u"orva87rgb");
}

} // namespace
