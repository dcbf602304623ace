/*
 * Runs FocusFollowPage in a PageHarness with a real X11FocusSource on a private display. A window
 * activation travels from the source through the settle timer into the task queue, and the queued
 * upload changes the harness keyboard's remap table. The tests check which profile becomes current
 * while the stored active profile stays 1, that a burst gives a single upload, and that the
 * program's own window is ignored. They also check that a focus during an upload waits behind it,
 * that following continues through ApplicationFocused after the server is gone, that the on/off
 * setting is kept, and that editing the application list gives the expected notices.
 */
#include "profiles/FocusFollowIds.h"
#include "profiles/FocusFollowPage.h"
#include "profiles/ProfileIds.h"
#include "profiles/ProfilePage.h"

#include "keys/KeyActionKinds.h"
#include "keys/KeyPage.h"
#include "pagekit/TaskIds.h"
#include "platform/X11FocusSource.h"
#include "ui/DListBox.h"
#include "ui/MComboBox.h"
#include "ui/MEdit.h"

#include "app/FakeSettings.h"
#include "support/PageHarness.h"
#include "support/XDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace focus_ids;
using Notice = std::pair<int, int>; // message text, caption text

// Runs the event loop until done() holds or the time has passed.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// The key page with its profile list and the applications below it, on a
// private X display where the test is the window manager. Profile 1 is the
// active one; profile 2 puts key A on B and follows "first", profile 3 puts
// key A on C and follows "Second" (by class) and "first" again, which the
// earlier profile 2 takes.
class FocusFollowPageTest : public testing::Test {
protected:
    FocusFollowPageTest()
    {
        // The page takes the sources vector by move, and from then on it owns the X11 source;
        // RunningSources reports the ones still running.
        std::vector<FocusSourcePtr> sources;
        sources.push_back(std::make_unique<X11FocusSource>(desktop_.Name()));
        profiles_ = &harness_.Load<ProfilePage>();
        harness_.Load<KeyPage>();
        profiles_->LoadProfileList();
        first_ = desktop_.MakeWindow("first", "First");
        second_ = desktop_.MakeWindow("second", "Second");
        other_ = desktop_.MakeWindow("xterm", "XTerm");
        own_ = desktop_.MakeWindow("orva87", "orva87");
        ProfileDatabase& db = harness_.Profiles();
        // Profile 2 maps key code 0x04 (key A) to 0x05 and profile 3 maps it to 0x06.
        // KeyAAfterUpload reads these values back from the remap table to show which profile was
        // uploaded.
        db.SaveKeyAction({0, 2, 0, 0x04, 0, u"", kKeyFunction, 0x05, 0, 0, u"B"});
        db.SaveKeyAction({0, 3, 0, 0x04, 0, u"", kKeyFunction, 0x06, 0, 0, u"C"});
        db.SetProfileApps(2, u"first");
        // App ids are stored one per line. "first" is listed again here, but profile 2 comes
        // earlier in list order, so focusing it chooses profile 2.
        db.SetProfileApps(3, u"Second\nfirst");
        // The program's own id. A window whose instance is this id is ignored when following, so
        // own_ never causes a switch.
        page_ = &harness_.Load<FocusFollowPage>(settings_, std::move(sources), std::vector<std::string>{"orva87"});
        page_->SetNotice([this](int message, int caption) { notices_.emplace_back(message, caption); });
        harness_.Links().showProfileApps();
    }

    void SetUp() override
    {
        ASSERT_TRUE(desktop_.Ready()) << "Xvfb did not start";
        // If the display did not start, or the X11 source failed, every test stops here instead of
        // timing out in RunUntil.
        ASSERT_EQ(page_->RunningSources(), std::vector<std::string>{"X11"});
    }

    // Waits for the switch the focus causes, runs the upload and returns the
    // value key A has on the keyboard then (0: its own function).
    int KeyAAfterUpload()
    {
        // First waits until the settle timer queues work. The page must then have queued exactly
        // one task, the key-map upload. The result is the remap value for key code 0x04, or 0 when
        // the profile has no entry for it.
        EXPECT_TRUE(RunUntil([&] { return !harness_.Tasks().IsIdle(); }));
        EXPECT_EQ(harness_.RunQueuedTasks(), std::vector<int32_t>{tasks::kUploadKeyMap});
        for (const auto& entry : harness_.Keyboard().State().remapTable) {
            if (entry.keyCode == 0x04)
                return entry.value;
        }
        return 0;
    }
    // Lets more than the settle time pass: nothing may be queued.
    void ExpectNothingQueued(const char* why)
    {
        // Twice the settle time, so a change that should not be uploaded would already have been
        // queued if it were going to be.
        RunUntil([] { return false; }, 2 * FocusFollowing::kSettleMs);
        EXPECT_TRUE(harness_.Tasks().IsIdle()) << why;
    }
    int32_t Current() { return harness_.GetSelection().CurrentProfile(); }
    DListBox& Apps() { return *harness_.Window().FindControl<DListBox>(kAppList); }
    void SelectProfile(int index)
    {
        harness_.Window().FindControl<DListBox>(profile_ids::kList)->PerformClickItem(index);
        harness_.RunQueuedTasks();
    }

    XDesktop desktop_;
    PageHarness harness_;
    FakeSettings settings_;
    ProfilePage* profiles_ = nullptr;
    FocusFollowPage* page_ = nullptr;
    std::vector<Notice> notices_;
    uint32_t first_ = 0;
    uint32_t second_ = 0;
    uint32_t other_ = 0;
    uint32_t own_ = 0;
};

TEST_F(FocusFollowPageTest, TheFocusedApplicationsProfileIsUploadedWithoutBecomingActive)
{
    const struct {
        const char* what;
        uint32_t* window;
        int32_t current;
        int keyA;
    } steps[] = {
        {"listed by instance", &first_, 2, 0x05},
        {"listed by class, other case", &second_, 3, 0x06},
        {"listed by two profiles: the first wins", &first_, 2, 0x05},
        {"unlisted: the active profile comes back", &other_, 1, 0},
    };
    for (const auto& step : steps) {
        desktop_.Activate(*step.window);
        EXPECT_EQ(KeyAAfterUpload(), step.keyA) << step.what;
        EXPECT_EQ(Current(), step.current) << step.what;
        // Following only changes the current profile. The stored active profile stays 1 through
        // every step.
        EXPECT_EQ(harness_.Profiles().GetActiveProfile(), 1) << step.what;
        EXPECT_EQ(harness_.Tasks().waitShown, 0) << "following never covers the window";
    }
}

TEST_F(FocusFollowPageTest, ABurstOfFocusChangesUploadsOnceAfterTheSettleTime)
{
    QElapsedTimer sinceLast;
    // Five activations with no waiting in between, ending on first_. Only the last one counts, so
    // profile 2 and 0x05 are expected.
    for (uint32_t* window : {&second_, &other_, &second_, &other_, &first_})
        desktop_.Activate(*window);
    // The timer starts after the last activation. The upload may only be queued once a full settle
    // time has passed since then.
    sinceLast.start();
    ASSERT_TRUE(RunUntil([&] { return !harness_.Tasks().IsIdle(); }));
    EXPECT_GE(sinceLast.elapsed(), FocusFollowing::kSettleMs);
    EXPECT_EQ(KeyAAfterUpload(), 0x05);
    ExpectNothingQueued("one upload for the burst");
}

TEST_F(FocusFollowPageTest, NothingIsSentForTheCurrentProfileOrTheProgramsOwnWindow)
{
    desktop_.Activate(first_);
    EXPECT_EQ(KeyAAfterUpload(), 0x05);
    // own_ carries the program's own id, so profile 2 stays current while its keys are being
    // edited.
    desktop_.Activate(own_);
    ExpectNothingQueued("the program's own window keeps the followed profile, to edit it");
    // first_ again chooses profile 2, which is already current, so no upload is queued.
    desktop_.Activate(first_);
    ExpectNothingQueued("profile 2 is current already");
    EXPECT_EQ(Current(), 2);
}

TEST_F(FocusFollowPageTest, AFocusDuringAnUploadWaitsBehindItAndTheLatestWins)
{
    desktop_.Activate(first_);
    ASSERT_TRUE(RunUntil([&] { return !harness_.Tasks().IsIdle(); }));
    // The worker has taken the upload of profile 2 and runs it.
    harness_.RunQueuedTasks();
    // Makes the task queue report busy, so the next uploads stay queued while Current still
    // follows each focus right away.
    harness_.Tasks().SetBusy(true);
    const size_t before = harness_.Tasks().Queued().size();
    desktop_.Activate(second_);
    ASSERT_TRUE(RunUntil([&] { return Current() == 3; }));
    desktop_.Activate(other_);
    ASSERT_TRUE(RunUntil([&] { return Current() == 1; }));
    // The focus on second_ and the focus on other_ share one queued upload instead of adding one
    // each.
    EXPECT_EQ(harness_.Tasks().Queued().size(), before + 1) << "queued once behind the running one, not stacked";
    harness_.Tasks().SetBusy(false);
    harness_.RunQueuedTasks();
    // The queued upload runs with the latest choice, profile 1. Profile 1 has no key actions, so
    // the table is left empty.
    EXPECT_TRUE(harness_.Keyboard().State().remapTable.empty()) << "the last focus (unlisted) won";
}

TEST_F(FocusFollowPageTest, WhenTheServerGoesFollowingGoesOnThroughTheDesktopsCall)
{
    desktop_.Activate(second_);
    EXPECT_EQ(KeyAAfterUpload(), 0x06);
    desktop_.Kill();
    // The source drops out of RunningSources once the server has died.
    ASSERT_TRUE(RunUntil([&] { return page_->RunningSources().empty(); }));
    EXPECT_EQ(Current(), 3) << "the profile stays until something else is focused";

    // Another source reports a focus directly. The id differs in case from "first" and still
    // chooses profile 2.
    page_->ApplicationFocused({{"FIRST"}});
    EXPECT_EQ(KeyAAfterUpload(), 0x05);
    EXPECT_EQ(Current(), 2);
}

TEST_F(FocusFollowPageTest, TurningFollowingOffBringsTheActiveProfileBackAndIsKept)
{
    desktop_.Activate(first_);
    EXPECT_EQ(KeyAAfterUpload(), 0x05);
    // Turning following off brings back the active profile, which means one more upload.
    page_->SetFollowing(false);
    EXPECT_EQ(KeyAAfterUpload(), 0);
    EXPECT_EQ(Current(), 1);
    // The setting is stored as "2" while following is off and as "1" while it is on.
    EXPECT_EQ(settings_.values[kFollowSetting], u"2");
    desktop_.Activate(second_);
    ExpectNothingQueued("following is off");
    // While following is off, the summary shows text 1615 instead of the list of profiles.
    EXPECT_EQ(harness_.Window().FindControl(kFollowSummary)->GetText(), harness_.Texts().LoadText(1615));

    page_->SetFollowing(true);
    EXPECT_EQ(settings_.values[kFollowSetting], u"1");
    desktop_.Activate(first_);
    EXPECT_EQ(KeyAAfterUpload(), 0x05);
}

TEST_F(FocusFollowPageTest, ThePageListsTheSelectedProfilesApplicationsAndRefusesBadIds)
{
    // List index 2 is profile 3. Its "first" entry is marked because profile 2 lists it first. The
    // summary names each profile that has applications.
    SelectProfile(2);
    EXPECT_EQ(Apps().GetItemTexts(), (std::vector<Text>{u"Second", u"first (Profile 2 first)"}));
    EXPECT_EQ(harness_.Window().FindControl(kFollowSummary)->GetText(), u"Profile 2: first\nProfile 3: Second");

    const struct {
        std::string typed;
        int notice; // 0: added
    } cases[] = {
        {"  Minecraft 1.20.1  ", 0},
        {"say \"hi\"", 0},
        {"", 1608},
        {"   ", 1608},
        {std::string(256, 'x'), 1609},
        {std::string(5000, 'x'), 1609},
        {"two\tparts", 1610},
        {"SECOND", 1611},
    };
    for (const auto& c : cases) {
        notices_.clear();
        page_->AddApp(c.typed);
        if (c.notice == 0)
            EXPECT_TRUE(notices_.empty()) << c.typed;
        else
            EXPECT_EQ(notices_, (std::vector<Notice>{{c.notice, 1613}})) << c.typed.substr(0, 20);
    }
    std::vector<ProfileInfo> stored;
    harness_.Profiles().ListProfiles(stored);
    // Profile 3's stored list keeps its order, with the accepted ids added at the end in their
    // trimmed form.
    EXPECT_EQ(stored[2].app, u"Second\nfirst\nMinecraft 1.20.1\nsay \"hi\"");

    // Removes the selected entry, "Second", through the remove button's click notice.
    Apps().SetCurSel(0);
    harness_.Notify(kAppRemove, kNotifyClick);
    EXPECT_EQ(Apps().GetItemTexts(),
              (std::vector<Text>{u"first (Profile 2 first)", u"Minecraft 1.20.1", u"say \"hi\""}));

    // Typed in the field and added with its button; the field empties.
    auto* edit = harness_.Window().FindControl<MEdit>(kAppEdit);
    edit->SetText(u"org.gnome.Nautilus");
    harness_.Notify(kAppAddTyped, kNotifyClick);
    // Before this there were three entries, and the typed id makes four.
    EXPECT_EQ(Apps().GetItemCount(), 4);
    EXPECT_EQ(edit->GetText(), u"");
}

TEST_F(FocusFollowPageTest, TheChoicesAreTheApplicationsWithWindowsButTheProgramsOwn)
{
    // Four windows exist, but only three choices appear, because own_ is left out.
    page_->FillOpenApplications();
    auto* choice = harness_.Window().FindControl<MComboBox>(kAppChoice);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetItemCount(), 3);
    EXPECT_EQ(choice->GetItemText(0), u"first");
    EXPECT_EQ(choice->GetItemText(2), u"xterm");

    // List index 0 is profile 1, the profile that is current while nothing is followed.
    SelectProfile(0);
    choice->SetCurSel(2);
    harness_.Notify(kAppAddChosen, kNotifyClick);
    EXPECT_EQ(Apps().GetItemTexts(), std::vector<Text>{u"xterm"});
    desktop_.Activate(other_);
    // Adding "xterm" to profile 1 makes that focus choose profile 1, which is already current, so
    // nothing is queued.
    ExpectNothingQueued("xterm follows profile 1, which is current");
}

} // namespace
