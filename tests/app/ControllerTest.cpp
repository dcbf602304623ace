/*
 * Tests the main window controller (KeyboardDlg) against emulated keyboards: plugging and removal,
 * which tabs a device type shows, the order of queued tasks and the wait dialog, closing while the
 * worker is busy, a profile store that fails to open, and routing. The Controller fixture uses the
 * product's own pages. ControllerRouting composes RecordedController, where RecordingPage
 * instances stand in for most pages and write every call into one shared Recorder, so a test
 * compares the recorded sequence. Tests queue tasks or send notifications and messages, then call
 * WaitIdle before checking, because the work runs on the window's worker thread.
 */
#include "app/FrameIds.h"
#include "app/HomePage.h"
#include "app/SettingsPage.h"
#include "lighting/LightingIds.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/PageContext.h"
#include "pagekit/PageLinks.h"
#include "pagekit/PageModule.h"
#include "pagekit/RouteTable.h"
#include "pagekit/TaskTable.h"
#include "ui/MText.h"
#include "ui/UpgradeButton.h"

#include "ControllerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What the recording pages saw, in order, shared by all of them. Uploads can
// be held until the test lets one go, and then look at the window.
class Recorder {
public:
    // Returns a copy taken under the lock, so the test can read it while the worker thread is
    // still recording.
    std::vector<std::string> Calls()
    {
        std::lock_guard guard(lock_);
        return calls_;
    }
    // Clears only the recorded calls; sightings and pending releases are kept.
    void Forget()
    {
        std::lock_guard guard(lock_);
        calls_.clear();
    }
    // Searches a snapshot from Calls, so a record added during the search is not seen.
    bool Called(const std::string& name)
    {
        const auto calls = Calls();
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
    // Called from both the UI thread (notifications, messages) and the worker thread (tasks),
    // hence the lock.
    void Record(const std::string& call)
    {
        std::lock_guard guard(lock_);
        calls_.push_back(call);
    }

    // While holding, each upload waits for one Release, then looks.
    void HoldUploads(MDialog& window, WaitDialogHolder& wait)
    {
        // Must be called before the uploads are queued, as the test does: Upload checks window_ to
        // decide whether to wait at all.
        window_ = &window;
        wait_ = &wait;
    }
    // Releases are counted, not just signalled, so a Release that comes before the upload starts
    // waiting is not lost; each one lets exactly one Upload go on.
    void Release()
    {
        std::lock_guard guard(lock_);
        ++released_;
        go_.notify_all();
    }
    // What each upload saw of the window and the wait dialog: "disabled" or
    // "enabled", "+wait" when the wait dialog was open.
    std::vector<std::string> Sightings()
    {
        std::lock_guard guard(lock_);
        return sightings_;
    }
    // Records before waiting, so Calls shows the upload even while it is held. Without HoldUploads
    // it returns at once.
    void Upload()
    {
        Record("UploadKeyMap");
        if (!window_)
            return;
        {
            std::unique_lock guard(lock_);
            // Consumes one release; a second upload waits for the next Release.
            go_.wait(guard, [&] { return released_ > 0; });
            --released_;
        }
        // The look happens after the release but while the task is still running, so it shows the
        // window's state during the task, not after it.
        std::string seen = window_->IsWindowEnabled() ? "enabled" : "disabled";
        if (wait_->IsOpen())
            seen += "+wait";
        std::lock_guard guard(lock_);
        sightings_.push_back(seen);
    }

private:
    std::mutex lock_;
    std::condition_variable go_;
    std::vector<std::string> calls_;
    std::vector<std::string> sightings_;
    // Releases given but not yet consumed by an Upload.
    int released_ = 0;
    MDialog* window_ = nullptr;
    WaitDialogHolder* wait_ = nullptr;
};

// As a route code, matches every notification code for the control id.
constexpr int kAny = RouteTable::kAnyCode;

// A page that owns the given notifications, window messages and tasks and
// records every call: "<name> <id>" for a notification, "<name> msg <n>
// <lParam>" for a message, the task's name for a task. With a tab it has a
// page in the bar; with a control id it makes that control.
struct RecordingPageSpec {
    // Used both as the owner name in the route and task tables and as the prefix of every record.
    std::string name;
    // Pairs of control id and notification code the page claims.
    std::vector<std::pair<int, int>> controls;
    std::vector<uint32_t> messages;
    // Task id, the call name recorded, and the flag passed on to TaskTable::Register.
    std::vector<std::tuple<int32_t, std::string, bool>> tasks;
    std::optional<PageTab> tab = std::nullopt;
    // Id of an MText control made in Build; 0 makes none.
    int makes = 0;
};

class RecordingPage : public PageModule {
public:
    RecordingPage(PageContext& context, Recorder& recorder, RecordingPageSpec spec)
        : PageModule(context), recorder_(recorder), spec_(std::move(spec))
    {
    }
    std::string Name() const override { return spec_.name; }
    // Every route returns 1, so the window reports the notification or message as handled.
    void DeclareRoutes(RouteTable& routes) override
    {
        for (const auto& [id, code] : spec_.controls) {
            routes.AddControl(id, code, spec_.name, [this](int id, int, WParam, LParam) -> LResult {
                recorder_.Record(spec_.name + " " + std::to_string(id));
                return 1;
            });
        }
        for (uint32_t msg : spec_.messages) {
            routes.AddMessage(msg, spec_.name, [this, msg](WParam, LParam l) -> LResult {
                recorder_.Record(spec_.name + " msg " + std::to_string(msg) + " " + std::to_string(l));
                return 1;
            });
        }
    }
    void RegisterTasks(TaskTable& table) override
    {
        for (const auto& [task, call, closes] : spec_.tasks) {
            // The init-capture copies the call name into the task body.
            table.Register(task, spec_.name, [this, call = call] {
                // Uploads go through the Recorder so a test can hold them and see the window
                // mid-task.
                if (call == "UploadKeyMap")
                    recorder_.Upload();
                else
                    recorder_.Record(call);
            }, closes);
        }
    }
    std::optional<PageTab> Tab() const override { return spec_.tab; }
    void Build() override
    {
        // Used by SecondOwnerIsRefused to create a control whose id another page or the frame
        // already made.
        if (spec_.makes != 0)
            context_.window.CreateControl<MText>(spec_.makes, MRect{}, Text(), Container());
    }
    void Start() override { recorder_.Record(spec_.name + " Start"); }
    void Stop() override { recorder_.Record(spec_.name + " Stop"); }
    // Only the page named "lighting" records, and only for the lighting page item, so a test can
    // tell when the lighting tab was shown.
    void OnPageShown(int item) override
    {
        if (spec_.name == "lighting" && item == lighting_ids::kPageItem)
            recorder_.Record("SelectLightMode");
    }

private:
    Recorder& recorder_;
    RecordingPageSpec spec_;
};

// The cross-page calls, recorded by name.
class RecordingLinks : public PageModule {
public:
    RecordingLinks(PageContext& context, Recorder& recorder) : PageModule(context), recorder_(recorder) {}
    std::string Name() const override { return "links"; }
    // Replaces the cross-page calls with closures that record their names; these names make up the
    // "ready" sequence checked after start.
    void Link(PageLinks& links) override
    {
        // The outer lambda builds one recording closure per name; the names are string literals,
        // so keeping the pointer is enough.
        const auto record = [this](const char* name) { return [this, name] { recorder_.Record(name); }; };
        links.fillMacroList = record("FillMacroList");
        links.loadProfileList = record("LoadProfileList");
        links.loadLightModes = record("LoadLightModes");
        links.sendLightMode = record("SendLightMode");
        links.endPerKeyEdit = record("EndPerKeyEdit");
        links.selectFirstCustomSlot = record("SelectFirstCustomSlot");
    }

private:
    Recorder& recorder_;
};

// The owners of the main window's page rows and of the page tasks.
std::vector<RecordingPageSpec> PageRows()
{
    const int click = kNotifyClick;
    // The rows' order is the composition order: pages start in this order and stop in reverse. The
    // PageTab first members 1, 2 and 3 match the tab indices the tests click for keys, macros and
    // lighting.
    return {
        {"profile",
         {{56, click}, {57, click}, {58, click}, {59, click}, {60, click}, {61, click}, {63, kAny}},
         {0x0444, 0x0722},
         {}},
        {"keys",
         {{64, kAny}, {66, kAny}},
         {0x0721},
         {{6, "UploadKeyMap", true}},
         PageTab{1, 51, u"icon/tab_customkey.png", 48, 51, u"icon/icon_keyboard.png", true, false}},
        {"macros",
         {{85, kAny},    {91, kAny},    {88, click},   {89, click},   {90, click},   {95, click},   {96, click},
          {97, click},   {98, click},   {99, click},   {100, click},  {103, click},  {104, click},  {105, click},
          {108, click},  {109, click},  {113, click},  {114, click},  {115, click},  {121, click},
          {94, click},   {112, click},  {101, kNotifyEditEnd}, {120, kNotifyEditEnd}},
         {0x0676, 0x0723},
         {},
         PageTab{2, 52, u"icon/tab_macro.png", 50, 52, u"icon/icon_macro.png", true, false}},
        {"lighting",
         {{68, kAny}, {72, click}, {74, click}},
         {},
         {{7, "SendLightMode", true}},
         PageTab{3, 53, u"icon/tab_light.png", 49, 53, u"icon/icon_lightmode.png", false, false}},
        {"perkey", {{69, kAny}, {75, click}, {76, click}}, {}, {}},
        {"music", {{78, click}, {80, click}, {82, click}}, {}, {}},
        {"update",
         {},
         {},
         {{11, "CheckSoftwareUpdate", false},
          {12, "CheckFirmwareUpdate", false},
          {13, "DownloadSoftware", false},
          {14, "DownloadFirmwareTool", false}}},
        {"presence", {}, {0x0219}, {}},
    };
}

// Constructed before the controller and destroyed after it, so the worker
// never calls a recorder that is gone.
struct RecorderHolder {
    // A plain member in its own base, so RecordedController can list it before KeyboardDlg.
    Recorder recorder;
};

// The controller composed of the home and settings pages and recording pages
// in the product's order.
class RecordedController : private RecorderHolder, public KeyboardDlg {
public:
    // RecorderHolder is listed first among the bases, so the recorder is already built when
    // KeyboardDlg's constructor runs this composition and still alive while the worker ends.
    RecordedController(AppContext& context, HidDeviceManager& devices)
        : KeyboardDlg(context, devices, [this](PageModules& modules, PageContext& page, AppContext& app, HidDeviceManager&) {
              modules.Add(std::make_unique<HomePage>(page));
              std::vector<RecordingPageSpec> rows = PageRows();
              for (size_t row = 0; row < rows.size(); ++row) {
                  // The settings page goes in just before the update row, keeping the product's
                  // order; the routing test expects it to own ids 125 and 126.
                  if (rows[row].name == "update")
                      modules.Add(std::make_unique<SettingsPage>(page, app));
                  modules.Add(std::make_unique<RecordingPage>(page, recorder, std::move(rows[row])));
              }
              // Added last, after every page it links.
              modules.Add(std::make_unique<RecordingLinks>(page, recorder));
          })
    {
    }
    using RecorderHolder::recorder;
};

// Device types of the shipped configuration.
constexpr int32_t kLegacyType = 1;
// The device type reported for the "framed" emulated keyboard.
constexpr int32_t kFramedType = 200;

// The controller with the main window its layout builds.
class Controller : public ControllerFixture<KeyboardDlg> {
protected:
    // Changes the emulator's plugged state, then tells the window the change (1 arrival, 2
    // removal) and the type, and queues task 2 or 3; the name "legacy" gives type 1, any other
    // 200.
    void Change(const char* name, bool arrival)
    {
        arrival ? keyboards_->Plug(name) : keyboards_->Unplug(name);
        const int32_t type = std::string(name) == "legacy" ? kLegacyType : kFramedType;
        window_->SetLastChange(arrival ? 1 : 2, type);
        window_->QueueTask(arrival ? 2 : 3);
        WaitIdle();
    }

    // False also when the tab has no item at that index.
    bool TabShown(int index)
    {
        MTabItemInfo info;
        return Tabs()->GetItemInfo(index, info) && info.visible;
    }

};

TEST_F(Controller, StartWithoutKeyboardShowsHomeAndDropsTheUpdateCheck)
{
    // No keyboard attached: the window must fall back to the home page with the tab bar hidden.
    Start({});
    EXPECT_FALSE(window_->KeyboardPresent());
    EXPECT_EQ(window_->CurrentDeviceType(), 0);
    EXPECT_EQ(window_->SelectedDevicePosition(), -1);
    EXPECT_FALSE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    // Label 52 shows text 61 without a keyboard; with one it shows text 60, as the next test
    // checks.
    EXPECT_EQ(window_->FindControl(52)->GetText(), window_->Texts().LoadText(61));
    EXPECT_FALSE(window_->Texts().LoadText(61).empty());
    ASSERT_EQ(window_->Keyboards().size(), 2u);
    ASSERT_EQ(Selector()->GetDevices().size(), 2u);
    for (const auto& device : Selector()->GetDevices())
        EXPECT_FALSE(device.connected);

    // Timer 200 queues the software check, which is dropped without a keyboard.
    window_->SendMessage(kWmTimer, 200, 0);
    // The task is still queued right after the timer message; it is dropped only when the worker
    // takes it.
    EXPECT_FALSE(window_->IsTaskQueueEmpty());
    WaitIdle();
    EXPECT_TRUE(window_->IsWindowEnabled());
}

TEST_F(Controller, PluggingInSelectsTheKeyboardAndItsPage)
{
    Start({});
    // Change waits for the worker, so everything below is the state after the arrival has been
    // handled.
    Change("legacy", true);
    EXPECT_TRUE(window_->KeyboardPresent());
    EXPECT_EQ(window_->CurrentDeviceType(), kLegacyType);
    EXPECT_EQ(window_->SelectedDevicePosition(), 0);
    EXPECT_EQ(window_->LayoutName(), u"orva87");
    EXPECT_EQ(window_->Layout().lightModes.size(), 8u);
    EXPECT_TRUE(Tabs()->IsVisible());
    // The legacy type opens on tab 1, the framed type on tab 3.
    EXPECT_EQ(Tabs()->GetSelectItem(), 1);
    EXPECT_TRUE(TabShown(1));
    EXPECT_TRUE(TabShown(2));
    EXPECT_TRUE(window_->IsWindowEnabled());
    EXPECT_EQ(window_->FindControl(52)->GetText(), window_->Texts().LoadText(60));
    EXPECT_EQ(window_->FindControl(39)->GetText(), window_->Texts().LoadText(51));
}

TEST_F(Controller, TaskDroppedWithoutKeyboardClosesTheWaitDialog)
{
    Start({});
    bool closedByTimeout = false;
    // A guard against a hung test: if the worker never closes the wait dialog, this closes it
    // after five seconds and the expectation below fails.
    QTimer::singleShot(5000, [&] {
        closedByTimeout = true;
        window_->WaitDialog().CloseWaitDialog();
    });
    // Queued before the dialog opens; without a keyboard the worker drops task 6 and must still
    // close the dialog, or ShowWaitDialog would not return.
    window_->QueueTask(6);
    window_->WaitDialog().ShowWaitDialog(*window_);
    EXPECT_FALSE(closedByTimeout);
    EXPECT_FALSE(window_->WaitDialog().IsOpen());
    EXPECT_TRUE(window_->IsWindowEnabled());
}

TEST_F(Controller, LanguageChangeRenewsTheWindowTexts)
{
    Start({"legacy"});
    const Text english = window_->FindControl(39)->GetText();
    // The language is changed in the shared context and the texts are reloaded, without restarting
    // the window.
    window_->Context().languageId = 2052;
    window_->RefreshTexts();
    const Text chinese = window_->FindControl(39)->GetText();
    EXPECT_NE(chinese, english);
    EXPECT_EQ(chinese, window_->Texts().LoadText(51));
    MTabItemInfo info;
    // Tab item 3 must also take the text of the new language.
    ASSERT_TRUE(Tabs()->GetItemInfo(3, info));
    EXPECT_EQ(info.text, window_->Texts().LoadText(53));
}

TEST_F(Controller, FramedKeyboardOffersOnlyLightingAndSettings)
{
    Start({"framed"});
    EXPECT_EQ(window_->CurrentDeviceType(), kFramedType);
    // The framed type starts on tab 3 and hides the key and macro tabs.
    EXPECT_EQ(Tabs()->GetSelectItem(), 3);
    EXPECT_FALSE(TabShown(1));
    EXPECT_FALSE(TabShown(2));
    EXPECT_TRUE(TabShown(3));
}

TEST_F(Controller, ChoosingTheSelectedKeyboardQueuesNothing)
{
    Start({"legacy", "framed"});
    ASSERT_EQ(window_->CurrentDeviceType(), kLegacyType);
    // Choosing the position already selected returns without queueing a switch.
    Selector()->PerformChoose(0);
    EXPECT_TRUE(window_->IsTaskQueueEmpty());
    EXPECT_EQ(window_->CurrentDeviceType(), kLegacyType);

    Selector()->PerformChoose(1);
    EXPECT_FALSE(window_->IsTaskQueueEmpty());
    WaitIdle();
    EXPECT_EQ(window_->CurrentDeviceType(), kFramedType);
    // The new position must be the one the device manager reports for those ids.
    EXPECT_EQ(window_->SelectedDevicePosition(), devices_.FindDevice(0x1209, 0x0002));
}

TEST_F(Controller, RemovingOneOfTwoSwitchesToTheOther)
{
    Start({"legacy", "framed"});
    // Tab 3 is chosen first so the test can see that the switch to the framed keyboard keeps it.
    Tabs()->PerformClickItem(3);
    ASSERT_EQ(window_->CurrentPage(), 3);
    Change("legacy", false);
    EXPECT_TRUE(window_->KeyboardPresent());
    EXPECT_EQ(window_->CurrentDeviceType(), kFramedType);
    EXPECT_EQ(window_->SelectedDevicePosition(), 0);
    EXPECT_EQ(Tabs()->GetSelectItem(), 3);
    EXPECT_TRUE(Tabs()->IsVisible());
}

TEST_F(Controller, RemovingTheOnlyKeyboardShowsHomeAndReplugReturns)
{
    Start({"legacy"});
    Tabs()->PerformClickItem(1);
    // Removing the last keyboard falls back to the home page.
    Change("legacy", false);
    EXPECT_FALSE(window_->KeyboardPresent());
    EXPECT_FALSE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    // The selection is kept for the keyboard's return.
    EXPECT_EQ(window_->CurrentDeviceType(), kLegacyType);

    // The kept selection lets the same tab come back on replug.
    Change("legacy", true);
    EXPECT_TRUE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 1);
    EXPECT_EQ(window_->CurrentDeviceType(), kLegacyType);
}

TEST_F(Controller, SettingsResetAsksThenResetsSettingsAndTheKeyboard)
{
    Start({"legacy"});
    // Reading once creates the store file before values are written to it.
    settings_.ReadSettingInt(u"exit_mode"); // creates the store
    settings_.WriteSettingString(u"exit_mode", u"2");
    autostart_.SetAutostart(true);

    // Cancel changes nothing.
    AnswerMessageBoxWhenOpen(2);
    // Notification 127 with code 2 starts the reset; the answer queued above closes its question
    // box.
    window_->SendNotification(127, 2, 0, 0);
    EXPECT_EQ(settings_.ReadSettingInt(u"exit_mode"), 2);
    EXPECT_TRUE(autostart_.IsAutostartEnabled());

    // Confirmed: the wait dialog stays until the keyboard has been reset.
    AnswerMessageBoxWhenOpen(1);
    window_->SendNotification(127, 2, 0, 0);
    // Settings and autostart are reset before SendNotification returns; the keyboard's own reset
    // runs on the worker, so it is checked only after WaitIdle.
    EXPECT_FALSE(window_->WaitDialog().IsOpen());
    EXPECT_EQ(settings_.ReadSettingInt(u"exit_mode"), 0);
    EXPECT_FALSE(autostart_.IsAutostartEnabled());
    WaitIdle();
    EXPECT_EQ(keyboards_->Keyboard("legacy")->State().factoryResets, 1);

}

// The orderly close while the framed keyboard's reset waits between its two
// reports: the pause ends at once, the second report and the refill of the
// light modes (whose list the close is about to free) are left out, and the
// window goes only after the worker has ended.
TEST_F(Controller, CloseDuringTheFramedResetEndsItBetweenItsReports)
{
    Start({"framed"});
    const std::shared_ptr<EmulatedKeyboard> keyboard = keyboards_->Keyboard("framed");
    // Counts the output reports the emulated keyboard has received so far.
    const auto outputs = [&] {
        const std::vector<LoggedReport> log = keyboard->Log();
        return std::count_if(log.begin(), log.end(),
                             [](const LoggedReport& r) { return r.direction == ReportDirection::Output; });
    };
    const auto before = outputs();
    window_->QueueTask(10);
    // Waits until task 10 has sent its first output report, so the close lands in the pause
    // between the two.
    ASSERT_TRUE(WaitServingUiCalls([&] { return outputs() > before; }, 10000));
    const auto closing = std::chrono::steady_clock::now();
    // Returns only after the worker has ended, so the time taken measures how quickly the pause
    // was cut.
    window_->DestroyDialog();
    // Generous: the pause it cut short is 1600 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(1000));
    EXPECT_FALSE(window_->IsRunning());
    // Exactly one more output report: the second was never sent, and the keyboard counts no
    // factory reset.
    EXPECT_EQ(outputs(), before + 1);
    EXPECT_EQ(keyboard->State().factoryResets, 0);
}

// A task that has something to ask only once the window has begun to close
// (a download that ended as the user quit): its question must not open a
// box that nobody answers while the close waits for the worker.
class LateQuestionPage final : public PageModule {
public:
    // An id no other page claims.
    static constexpr int32_t kTask = 40;
    using PageModule::PageModule;
    std::string Name() const override { return "late question"; }
    void RegisterTasks(TaskTable& table) override
    {
        // The task body waits until the window asks the worker to stop, then asks its question,
        // which is what the test must see answered.
        table.Register(kTask, Name(), [this] {
            started = true;
            // Nothing ever notifies this condition variable; with the predicate always false, the
            // wait ends only when the stop token is requested, that is, when the close begins.
            std::mutex mutex;
            std::condition_variable_any stopAsked;
            std::unique_lock lock(mutex);
            stopAsked.wait(lock, context_.tasks.TaskStopToken(), [] { return false; });
            answer = ShowMessageBox(&context_.window, u"?", u"?", CUIMessageBox::kStyleOneButton, context_.texts);
        }, false);
    }
    // Atomic because the task writes them on the worker thread and the test reads them on the UI
    // thread.
    std::atomic<bool> started{false};
    std::atomic<int> answer{-1};
};

class LateQuestion : public ControllerFixture<ControllerWith<LateQuestionPage>> {};

TEST_F(LateQuestion, AskedWhileTheWindowClosesItIsAnsweredAsCancelled)
{
    Start({"legacy"});
    window_->QueueTask(LateQuestionPage::kTask);
    // WaitServingUiCalls keeps serving the UI calls the worker makes while it waits.
    ASSERT_TRUE(WaitServingUiCalls([&] { return window_->Added().started.load(); }, 5000));
    window_->DestroyDialog();
    EXPECT_FALSE(window_->IsRunning());
    EXPECT_EQ(window_->Added().answer.load(), kModalCancel);
}

// Records every message box that opens (title, message) and closes it with
// its first button, while alive.
class MessageBoxWatch {
public:
    // Polls every 20 ms on a Qt timer, which fires only while events are processed, hence Pump.
    MessageBoxWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The box is found by its window title; no box open means nothing to record on this
            // tick.
            auto* box = dynamic_cast<MDialog*>(MWindow::FindByTitle(CUIMessageBox::kWindowTitle));
            if (!box)
                return;
            const MControl* title = box->FindControl(CUIMessageBox::kTitleId);
            const MControl* message = box->FindControl(CUIMessageBox::kMessageId);
            shown.emplace_back(title ? title->GetText() : Text(), message ? message->GetText() : Text());
            // Button 1 answers the box, which lets a waiting caller go on.
            CUIMessageBox::AnswerOpenBox(1);
        });
        timer_.start(20);
    }

    // Processes events for at least the given milliseconds, in slices of at most 10 ms, so the
    // watch's timer can fire.
    void Pump(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::vector<std::pair<Text, Text>> shown;

private:
    QTimer timer_;
};

// A profile store that cannot be opened is kept as it is and the user is
// told once, with its place; the settings reset starts a new store.
TEST_F(Controller, ProfileStoreThatCannotBeOpenedIsToldOnceAndKept)
{
    // The store file the window will try to open, inside the db folder the fixture created; 4096
    // 'z' bytes cannot be opened as a store.
    const std::string path = TextToUtf8(GetUserDataFolder()) + "db/ORVA 87_V1_data.db";
    const std::string garbage(4096, 'z');
    std::filesystem::remove_all(path);
    std::ofstream(path, std::ios::binary) << garbage;
    // Removes the file at scope exit even when an ASSERT ends the test early.
    struct Removal {
        std::string path;
        ~Removal() { std::filesystem::remove(path); }
    } removal{path};
    // Made before Start so the box shown during start-up is caught.
    MessageBoxWatch boxes;

    Start({"legacy"});
    boxes.Pump(300);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, TextOf(383));
    EXPECT_NE(boxes.shown[0].second.find(TextOf(382)), Text::npos);
    EXPECT_NE(boxes.shown[0].second.find(Utf8ToText(path)), Text::npos);
    // The failed store is left closed, not replaced.
    EXPECT_FALSE(context_.profiles.IsOpenFlagSet());

    // Not again when the keyboard comes back, and the file stays as it was.
    Change("legacy", false);
    Change("legacy", true);
    boxes.Pump(300);
    EXPECT_EQ(boxes.shown.size(), 1u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    in.close();

    // The settings reset (answered by the watch) starts a new, empty store.
    window_->SendNotification(127, 2, 0, 0);
    WaitIdle();
    EXPECT_TRUE(context_.profiles.IsOpenFlagSet());
    // After the reset a new store is created rather than the old file opened.
    EXPECT_EQ(context_.profiles.LastOpenResult(), StoreOpenResult::Created);
}

TEST_F(Controller, TasksWaitTheirTurnAndRunInOrder)
{
    Start({"legacy"});
    // Two uploads and a light-mode send queued back to back; the queue must drain with the window
    // enabled again.
    for (int32_t task : {6, 6, 7})
        window_->QueueTask(task);
    WaitIdle();
    EXPECT_TRUE(window_->IsTaskQueueEmpty());
    EXPECT_TRUE(window_->IsWindowEnabled());
}

class ControllerRouting : public ControllerFixture<RecordedController> {
protected:
    Recorder& Modules() { return window_->recorder; }
    // Always reports an arrival with type 1 and queues task 2; this fixture has no removal.
    void Change(const char* name)
    {
        keyboards_->Plug(name);
        window_->SetLastChange(1, 1);
        window_->QueueTask(2);
        WaitIdle();
    }
};

TEST_F(ControllerRouting, InitialisationStartsTheModulesAndTheCloseStopsThem)
{
    Start({"legacy"});
    const auto calls = Modules().Calls();
    // The first eight calls are the Start of each recording page in composition order; the home
    // and settings pages record nothing.
    const std::vector<std::string> init(calls.begin(), calls.begin() + 8);
    EXPECT_EQ(init, (std::vector<std::string>{"profile Start", "keys Start", "macros Start", "lighting Start",
                                              "perkey Start", "music Start", "update Start", "presence Start"}));
    EXPECT_FALSE(window_->GetWidget()->windowIcon().isNull());
    EXPECT_EQ(window_->MediaKeys().size(), 18u);
    EXPECT_TRUE(window_->MediaKeys().contains(166) && window_->MediaKeys().contains(183));

    // The legacy keyboard was ready: its macro and profile lists, then the
    // light modes and the light mode sent.
    const std::vector<std::string> ready(calls.begin() + 8, calls.end());
    // The cross-page calls that follow the start, in this order, when the keyboard is already
    // attached.
    EXPECT_EQ(ready, (std::vector<std::string>{"FillMacroList", "LoadProfileList", "LoadLightModes", "SendLightMode"}));

    Modules().Forget();
    window_->DestroyDialog();
    // Pages stop in reverse of their start order.
    EXPECT_EQ(Modules().Calls(), (std::vector<std::string>{"presence Stop", "update Stop", "music Stop", "perkey Stop",
                                                          "lighting Stop", "macros Stop", "keys Stop", "profile Stop"}));
    EXPECT_FALSE(window_->IsRunning());
}

TEST_F(ControllerRouting, EveryNotificationReachesItsOwner)
{
    Start({});
    struct Case {
        int id;
        int code;
        const char* reaches; // a page's record; "frame" for the controller's own, "settings" for the
                             // settings page, which records nothing; empty: unhandled
    };
    const Case cases[] = {
        {56, 2, "profile"},  {61, 2, "profile"},  {63, 1, "profile"},  {63, 29, "profile"},
        {126, 2, "settings"}, {64, 5, "keys"},     {66, 1, "keys"},     {68, 1, "lighting"},
        {72, 2, "lighting"}, {74, 2, "lighting"}, {69, 2, "perkey"},   {75, 2, "perkey"},
        {76, 2, "perkey"},   {78, 2, "music"},    {80, 2, "music"},    {82, 2, "music"},
        {85, 5, "macros"},   {91, 29, "macros"},  {88, 2, "macros"},   {90, 2, "macros"},
        {95, 2, "macros"},   {100, 2, "macros"},  {103, 2, "macros"},  {105, 2, "macros"},
        {108, 2, "macros"},  {109, 2, "macros"},  {113, 2, "macros"},  {115, 2, "macros"},
        {121, 2, "macros"},  {101, 29, "macros"}, {120, 29, "macros"},
        // Rows without a window of their own: the controller's and a page's.
        {43, 2, "frame"},    {94, 2, "macros"},   {112, 2, "macros"},  {44, 2, "frame"},
        {45, 2, "frame"},    {46, 2, "frame"},    {125, 2, "settings"},
        // Rows that take clicks only, or edit ends only, and ids no row names.
        {72, 1, ""},         {76, 5, ""},         {101, 2, ""},        {120, 2, ""},
        {126, 1, ""},        {62, 2, ""},         {92, 2, ""},         {106, 2, ""},
        {43, 1, ""},         {44, 5, ""},         {53, 2, ""},         {128, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.id << " code " << c.code);
        Modules().Forget();
        const LResult handled = window_->SendNotification(c.id, c.code, 0, 0);
        const std::string reaches = c.reaches;
        // Only recording pages leave a record; notifications owned by the frame or the settings
        // page are handled without one.
        const bool page = !reaches.empty() && reaches != "frame" && reaches != "settings";
        const std::string expected = page ? reaches + " " + std::to_string(c.id) : "";
        EXPECT_EQ(Modules().Calls(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        // A notification counts as handled exactly when some owner claims it.
        EXPECT_EQ(handled != 0, !reaches.empty());
        // The owner name the route table reports, empty for an unclaimed id or code.
        EXPECT_EQ(window_->Routes().ControlOwner(c.id, c.code), reaches);
    }
    // Two of the cases open an address through the shell; NoShell keeps them instead of opening
    // anything.
    EXPECT_EQ(shell_.opened.size(), 2u);
}

TEST_F(ControllerRouting, WindowMessagesReachTheirOwners)
{
    Start({});
    struct Case {
        uint32_t msg;
        const char* reaches;
    };
    const Case cases[] = {
        {0x0219, "presence"}, {0x0444, "profile"}, {0x0676, "macros"},
        {0x0721, "keys"},     {0x0722, "profile"}, {0x0723, "macros"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reaches);
        Modules().Forget();
        // wParam 3 and lParam 18; the recording route writes only lParam into its record.
        EXPECT_EQ(window_->SendMessage(c.msg, 3, 18), 1);
        EXPECT_EQ(Modules().Calls(),
                  std::vector<std::string>{std::string(c.reaches) + " msg " + std::to_string(c.msg) + " 18"});
    }
    // The controller's own: an exit request with another code does nothing.
    Modules().Forget();
    EXPECT_EQ(window_->SendMessage(0x069B, 0, 611), 1);
    // Both messages are owned by the controller itself, not by any page.
    EXPECT_EQ(window_->Routes().MessageOwner(0x069A), "frame");
    EXPECT_EQ(window_->Routes().MessageOwner(0x07E6), "frame");
    EXPECT_TRUE(Modules().Calls().empty());
}

TEST_F(ControllerRouting, QueuedTasksRunInTheirOrder)
{
    Start({"legacy"});
    Modules().Forget();
    // The queue keeps the order given, also when the same task appears twice.
    for (int32_t task : {7, 6, 7})
        window_->QueueTask(task);
    WaitIdle();
    EXPECT_EQ(Modules().Calls(), (std::vector<std::string>{"SendLightMode", "UploadKeyMap", "SendLightMode"}));
    EXPECT_TRUE(window_->IsWindowEnabled());
}

// Two owners of one notification, window message, task or control id keep the
// window from starting; the first owner keeps what it claimed and the refusal
// names the second.
TEST_F(Controller, SecondOwnerIsRefused)
{
    struct Case {
        RecordingPageSpec second;
        const char* refusal;
    };
    // Each second page claims something the first page, the frame or the device handling already
    // owns; the expected refusal names the second claimant and the owner it lost to.
    const Case cases[] = {
        {{"twin", {{64, 2}}, {}, {}}, "id 64 code 2: twin, already first"},
        {{"twin", {{63, 29}}, {}, {}}, "id 63 code 29: twin, already first"},
        {{"twin", {{41, 2}}, {}, {}}, "id 41 code 2: twin, already frame"},
        {{"twin", {}, {0x0721}, {}}, "message 1825: twin, already first"},
        {{"twin", {}, {0x069B}, {}}, "message 1691: twin, already frame"},
        {{"twin", {}, {}, {{6, "UploadKeyMap", true}}}, "task 6: twin, already first"},
        {{"twin", {}, {}, {{4, "SwitchDevice", false}}}, "task 4: twin, already devices"},
        {{"twin", {}, {}, {}, std::nullopt, 900}, "control id 900: MText, already MText"},
        {{"twin", {}, {}, {}, std::nullopt, 41}, "control id 41: MText, already CImageButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // A fresh recorder for each case; the window is built on the stack and never shown.
        Recorder recorder;
        // The first page claims ids 64 and 63 with every code, so a second claim with a single
        // code still collides.
        KeyboardDlg window(context_, devices_, [&](PageModules& modules, PageContext& page, AppContext&, HidDeviceManager&) {
            modules.Add(std::make_unique<RecordingPage>(
                page, recorder,
                RecordingPageSpec{"first", {{64, kAny}, {63, kAny}}, {0x0721}, {{6, "UploadKeyMap", true}}, {}, 900}));
            modules.Add(std::make_unique<RecordingPage>(page, recorder, c.second));
        });
        // Route and task refusals are read after construction; control refusals are read only
        // after Run has returned.
        std::vector<std::string> refusals = window.Routes().Refusals();
        const auto& tasks = window.TaskBodies().Refusals();
        refusals.insert(refusals.end(), tasks.begin(), tasks.end());
        // Run refuses to start, returning -1, and the window is never created.
        EXPECT_EQ(window.Run(), -1);
        EXPECT_FALSE(window.IsCreated());
        const auto& controls = window.RefusedControls();
        refusals.insert(refusals.end(), controls.begin(), controls.end());
        EXPECT_EQ(refusals, std::vector<std::string>{c.refusal});
        // No page was started, because the refusal ended the run before any page Start.
        EXPECT_TRUE(recorder.Calls().empty()) << "nothing started";
    }
}

TEST_F(ControllerRouting, UpdateChecksRunOnlyWithAKeyboard)
{
    Start({});
    // Timer 200 checks for a software update, dropped while no keyboard is present.
    window_->SendMessage(kWmTimer, 200, 0);
    WaitIdle();
    EXPECT_FALSE(Modules().Called("CheckSoftwareUpdate"));

    Change("legacy");
    Modules().Forget();
    // With a keyboard, timer 300 queues the firmware check.
    window_->SendMessage(kWmTimer, 300, 0);
    WaitIdle();
    EXPECT_EQ(Modules().Calls(), std::vector<std::string>{"CheckFirmwareUpdate"});
    // Each start of the timer gives one task.
    window_->SendMessage(kWmTimer, 300, 0);
    WaitIdle();
    // Each timer message adds one check: two in all since Forget.
    EXPECT_EQ(Modules().Calls().size(), 2u);
}

TEST_F(ControllerRouting, UpdateButtonsAskOrQueueTheDownload)
{
    Start({"legacy"});
    // Ids 128 and 129 are the software and firmware update buttons.
    auto* software = window_->FindControl<UpgradeButton>(128);
    auto* firmware = window_->FindControl<UpgradeButton>(129);
    ASSERT_TRUE(software && firmware);
    // The keyboard switch left the firmware button without an update.
    EXPECT_EQ(firmware->GetUpgradeStatus(), 0);

    // No software update: a message box, nothing queued.
    Modules().Forget();
    AnswerMessageBoxWhenOpen(1);
    // Status 0 means no software update: the click shows a box, answered with button 1, and queues
    // no download.
    window_->SendNotification(128, 2, 0, 0);
    WaitIdle();
    EXPECT_FALSE(Modules().Called("DownloadSoftware"));

    // With status 1 the click queues the software download.
    software->SetUpgradeStatus(1);
    window_->SendNotification(128, 2, 0, 0);
    WaitIdle();
    EXPECT_TRUE(Modules().Called("DownloadSoftware"));

    // The firmware button asks either way; the second button declines.
    AnswerMessageBoxWhenOpen(2);
    window_->SendNotification(129, 2, 0, 0);
    WaitIdle();
    EXPECT_FALSE(Modules().Called("DownloadFirmwareTool"));
    AnswerMessageBoxWhenOpen(1);
    window_->SendNotification(129, 2, 0, 0);
    WaitIdle();
    EXPECT_TRUE(Modules().Called("DownloadFirmwareTool"));
}

TEST_F(ControllerRouting, LeavingTheLightingPageEndsThePerKeyEdit)
{
    Start({"legacy"});
    // Showing the lighting tab calls OnPageShown with the lighting item, which the recording page
    // turns into SelectLightMode.
    Tabs()->PerformClickItem(3);
    EXPECT_TRUE(Modules().Called("SelectLightMode"));
    Modules().Forget();
    // Clicking the tab already shown does not end the per-key edit; only leaving it does.
    Tabs()->PerformClickItem(3);
    EXPECT_FALSE(Modules().Called("EndPerKeyEdit"));
    Tabs()->PerformClickItem(1);
    EXPECT_TRUE(Modules().Called("EndPerKeyEdit"));
}

TEST_F(ControllerRouting, QueuedUploadsEachCloseTheWaitDialogOpenAtTheirEnd)
{
    Start({"legacy"});
    // Set before the uploads are queued, so each waits for a Release before looking.
    Modules().HoldUploads(*window_, window_->WaitDialog());
    window_->QueueTask(6);
    window_->QueueTask(6);
    for (int upload = 0; upload < 2; ++upload) {
        bool closedByTimeout = false;
        // A zero-delay timer fires once ShowWaitDialog's event loop runs, releasing exactly one
        // upload.
        QTimer::singleShot(0, [&] { Modules().Release(); });
        // Guard against a hang if no upload closes the dialog.
        QTimer::singleShot(5000, [&] {
            closedByTimeout = true;
            window_->WaitDialog().CloseWaitDialog();
        });
        // Returns when the worker closes it after the upload.
        window_->WaitDialog().ShowWaitDialog(*window_);
        EXPECT_FALSE(closedByTimeout);
    }
    WaitIdle();
    // Both uploads saw the window disabled with the wait dialog open, so each upload reopened and
    // then closed its own dialog.
    EXPECT_EQ(Modules().Sightings(), (std::vector<std::string>{"disabled+wait", "disabled+wait"}));
    EXPECT_TRUE(window_->IsWindowEnabled());
}

} // namespace
