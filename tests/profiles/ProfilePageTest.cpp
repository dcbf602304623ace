/*
 * Drives ProfilePage through a PageHarness, with list clicks, buttons, menu messages and
 * key-function requests. Afterwards it checks the database, the harness task queue, the keyboard
 * state and the KeyPage's marks. The fixture replaces the prompt with a recorder that returns
 * answer_, and replaces the paster and the notification service with fakes that write into the
 * fixture's vectors. Each test can thus script the user's answers and read back what the page
 * showed. Load calls the loadProfileList link, and Type goes through the rename button and the
 * list's in-place editor. Derived fixtures change the language, the paste result or notification
 * support through the constructor. Other derived fixtures answer file choices through a callback
 * or through real Qt file dialogs.
 */
#include "profiles/ProfileIds.h"
#include "profiles/ProfilePage.h"

#include "keys/KeyActionKinds.h"
#include "keys/KeyPage.h"
#include "platform/TextPaster.h"
#include "pagekit/TaskIds.h"
#include "pagekit/WindowMessages.h"
#include "ui/DListBox.h"
#include "ui/KeyboardCtrl.h"

#include "support/PageHarness.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace profile_ids;
using Asked = std::tuple<int, int, int32_t>; // message text, caption text, style

// Records each text it is asked to paste and returns a fixed result. The callback handed over for
// text left on the clipboard goes into the fixture's own std::function, so a test can fire it
// later, as the desktop would.
class FakePaster : public TextPaster {
public:
    // Holds references to fixture members, so those members must be built before the harness and
    // must outlive it.
    FakePaster(std::vector<Text>& pasted, PasteResult result, std::function<void()>& leftOnClipboard)
        : pasted_(pasted), result_(result), leftOnClipboard_(leftOnClipboard)
    {
    }
    PasteResult Paste(const Text& text) override
    {
        pasted_.push_back(text);
        return result_;
    }
    void SetLeftOnClipboard(std::function<void()> told) override { leftOnClipboard_ = std::move(told); }

private:
    std::vector<Text>& pasted_;
    PasteResult result_;
    std::function<void()>& leftOnClipboard_;
};

// A notification service that shows notes, or, where `shown` is false, one
// that never answers.
class FakeNotice : public DesktopNotice {
public:
    // When shown is false, Show calls the unanswered callback at once, inside the call, and
    // records nothing.
    FakeNotice(std::vector<std::pair<Text, Text>>& notes, bool shown) : notes_(notes), shown_(shown) {}
    void Show(const Text& summary, const Text& body, std::function<void()> unanswered) override
    {
        if (!shown_) {
            unanswered();
            return;
        }
        notes_.emplace_back(summary, body);
    }

private:
    std::vector<std::pair<Text, Text>>& notes_;
    bool shown_;
};

class ProfilePageTest : public testing::Test {
protected:
    // The defaults give the Legacy kind, language 1033, typed pasting and no notification support;
    // subclasses pass other values here.
    explicit ProfilePageTest(PageHarness::Kind kind = PageHarness::Kind::Legacy, int32_t language = 1033,
                             PasteResult paste = PasteResult::Typed, bool notificationsShown = false)
        : harness_(kind, language),
          page_(harness_.Load<ProfilePage>(std::make_unique<FakePaster>(pasted_, paste, leftOnClipboard_),
                                           std::make_unique<FakeNotice>(notes_, notificationsShown))),
          // The key map's owner: marks the profile's keys and uploads them.
          keys_(harness_.Load<KeyPage>())
    {
        // Each prompt becomes a (message, caption, style) tuple, and answer_ is returned as the
        // user's choice. The delete and reset tests show 2 making the page back out.
        page_.SetPrompt([this](int message, int caption, int32_t style) {
            asked_.emplace_back(message, caption, style);
            return answer_;
        });
    }

    // Looks the list up by kList on each call and dereferences the result unchecked.
    DListBox& List() { return *harness_.Window().FindControl<DListBox>(kList); }
    ProfileDatabase& Db() { return harness_.Profiles(); }

    // Reads the displayed texts, which can differ from the stored names by language.
    std::vector<Text> Items()
    {
        std::vector<Text> items;
        for (int i = 0; i < List().GetItemCount(); ++i)
            items.push_back(List().GetItemText(i));
        return items;
    }
    // The lookup's result is ignored, so a missing profile reads as an empty name.
    Text Stored(int32_t id)
    {
        Text name;
        Db().GetProfileName(id, name);
        return name;
    }
    void Load() { PageLinks::Call(harness_.Links().loadProfileList); }
    // Ends an in-place edit of the selected item with the text typed.
    void Type(int item, const Text& text)
    {
        // Rename edits the selected item, so the selection is set first.
        List().SetCurSel(item);
        harness_.Notify(kRenameButton, kNotifyClick);
        // An ASSERT inside a void helper returns from the helper only; the calling test carries
        // on.
        ASSERT_TRUE(List().IsEditing());
        List().GetEditor()->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        // Passing true commits the edit, which starts the page's rename path.
        List().EndEdit(true);
    }
    // This is a profile id held by the harness selection, not a list index.
    int32_t Current() { return harness_.GetSelection().CurrentProfile(); }

    std::vector<Text> pasted_;
    // Set by the page before the page's harness exists: declared first.
    std::function<void()> leftOnClipboard_;
    std::vector<std::pair<Text, Text>> notes_;
    // Built after pasted_, leftOnClipboard_ and notes_, because the fakes it creates refer to
    // them. page_ and keys_ are references to pages the harness owns.
    PageHarness harness_;
    ProfilePage& page_;
    KeyPage& keys_;
    std::vector<Asked> asked_;
    int answer_ = 1;
};

TEST_F(ProfilePageTest, ButtonsAndListArePlacedWithTheirTooltips)
{
    const struct {
        int id;
        MRect rect;
        int tooltip; // text id, 0 for none
    } expected[] = {
        {kAddButton, {70, 65, 90, 85}, 28},       {kDeleteButton, {100, 65, 120, 85}, 30},
        {kRenameButton, {130, 65, 150, 85}, 29},  {kResetKeysButton, {160, 65, 180, 85}, 37},
        {kImportButton, {190, 65, 210, 85}, 26},  {kExportButton, {220, 65, 240, 85}, 27},
        {kListFrame, {60, 90, 260, 419}, 0},      {kList, {60, 90, 260, 419}, 0},
    };
    for (const auto& e : expected) {
        MControl* control = harness_.Window().FindControl(e.id);
        ASSERT_NE(control, nullptr) << e.id;
        EXPECT_EQ(control->GetRect(), e.rect) << e.id;
        if (e.tooltip != 0) {
            // Checking for a non-empty tooltip first keeps a missing text from passing as empty
            // equal to empty.
            EXPECT_FALSE(control->GetTooltip().empty()) << e.id;
            EXPECT_EQ(control->GetTooltip(), harness_.Texts().LoadText(e.tooltip)) << e.id;
        }
    }
}

TEST_F(ProfilePageTest, DeviceReadyCreatesThreeProfilesOnANewDatabaseAndShowsTheFirst)
{
    Load();
    EXPECT_EQ(Items(), (std::vector<Text>{u"Profile 1", u"Profile 2", u"Profile 3"}));
    EXPECT_EQ(List().GetCurSel(), 0);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Db().GetActiveProfile(), 1);
    EXPECT_TRUE(harness_.Tasks().Queued().empty()) << "loading sends nothing";
    Load();
    EXPECT_EQ(List().GetItemCount(), 3) << "loading again adds nothing";
}

TEST_F(ProfilePageTest, ChoosingAProfileMakesItActiveAndUploadsItsKeys)
{
    Load();
    // A key row for profile 2 is saved before profile 2 is chosen, so the upload has exactly one
    // remap to carry.
    ASSERT_GT(Db().SaveKeyAction({0, 2, 0, 0x04, 0, u"", kKeyFunction, 0x05, 0, 0, u"B"}), 0);
    List().PerformClickItem(1);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(Db().GetActiveProfile(), 2);
    // One choice queues exactly one key-map upload and shows the wait indicator once.
    EXPECT_EQ(harness_.Tasks().Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});
    EXPECT_EQ(harness_.Tasks().waitShown, 1);
    ASSERT_EQ(keys_.Marks().size(), 1u);
    EXPECT_EQ(keys_.Marks()[0].keyCode, 0x04);
    EXPECT_EQ(keys_.Marks()[0].title, harness_.Texts().LoadText(205));

    // RunQueuedTasks returns the ids it ran. The keyboard then holds the saved row: key 0x04
    // remapped to 0x05.
    EXPECT_EQ(harness_.RunQueuedTasks(), std::vector<int32_t>{tasks::kUploadKeyMap});
    const KeyboardState state = harness_.Keyboard().State();
    ASSERT_EQ(state.remapTable.size(), 1u);
    EXPECT_EQ(state.remapTable[0].keyCode, 0x04);
    EXPECT_EQ(state.remapTable[0].value, 0x05);
}

TEST_F(ProfilePageTest, AChoiceWhileAnUploadWaitsChangesNothing)
{
    Load();
    // While the task queue is busy, the click is undone: the selection goes back to the current
    // profile and nothing is stored or queued.
    harness_.Tasks().SetBusy(true);
    List().PerformClickItem(2);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(Db().GetActiveProfile(), 1);
    EXPECT_EQ(List().GetCurSel(), 0) << "the list shows the profile the keyboard gets";
    EXPECT_TRUE(harness_.Tasks().Queued().empty());
}

TEST_F(ProfilePageTest, AddTakesTheFirstFreeNumberAndStopsAt200)
{
    Load();
    // Renaming the third item to "Profile 4" leaves numbers 1, 2 and 4 taken. Add then appends
    // "Profile 3" as id 4 and makes it current.
    Type(2, u"Profile 4");
    harness_.Notify(kAddButton, kNotifyClick);
    EXPECT_EQ(Items(), (std::vector<Text>{u"Profile 1", u"Profile 2", u"Profile 4", u"Profile 3"}));
    EXPECT_EQ(List().GetCurSel(), 3);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(harness_.Tasks().Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});

    // Adding up to 199 items raises no prompt. The 200th add succeeds, and the 201st is refused
    // with one prompt.
    while (List().GetItemCount() < 199)
        harness_.Notify(kAddButton, kNotifyClick);
    EXPECT_TRUE(asked_.empty());
    harness_.Notify(kAddButton, kNotifyClick);
    EXPECT_EQ(List().GetItemCount(), 200) << "the 200th profile";
    harness_.Notify(kAddButton, kNotifyClick);
    EXPECT_EQ(List().GetItemCount(), 200);
    EXPECT_EQ(asked_, (std::vector<Asked>{{295, 65, 0}}));
    std::vector<ProfileInfo> all;
    // ListProfiles returns the count, which confirms that the refused add stored nothing.
    EXPECT_EQ(Db().ListProfiles(all), 200);
}

TEST_F(ProfilePageTest, DeleteAsksThenTheItemTheListSelectsBecomesCurrentAndIsUploaded)
{
    Load();
    // The third profile is chosen and its upload run, so the queue is empty before deleting.
    List().PerformClickItem(2);
    harness_.RunQueuedTasks();

    // A cancelled delete still records its prompt, which is why asked_ holds two identical entries
    // below.
    answer_ = 2;
    harness_.Notify(kDeleteButton, kNotifyClick);
    EXPECT_EQ(List().GetItemCount(), 3) << "cancelled";

    answer_ = 1;
    harness_.Notify(kDeleteButton, kNotifyClick);
    EXPECT_EQ(asked_, (std::vector<Asked>{{290, 291, 4}, {290, 291, 4}}));
    EXPECT_EQ(Items(), (std::vector<Text>{u"Profile 1", u"Profile 2"}));
    // Deleting index 2 of three selects index 1 (Profile 2). That profile becomes current, is
    // stored as active and has its keys uploaded.
    EXPECT_EQ(List().GetCurSel(), 1);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(Db().GetActiveProfile(), 2);
    EXPECT_EQ(harness_.Tasks().Queued().back(), tasks::kUploadKeyMap);

    // Deleting the first item selects the new first one.
    List().SetCurSel(0);
    // Deleting index 0 selects the new first item, which is Profile 2.
    harness_.Notify(kDeleteButton, kNotifyClick);
    EXPECT_EQ(Items(), std::vector<Text>{u"Profile 2"});
    EXPECT_EQ(List().GetCurSel(), 0);
    EXPECT_EQ(Current(), 2);

    // One profile left: nothing is asked and nothing deleted.
    asked_.clear();
    // With one profile, CanDelete fails before any prompt.
    harness_.Notify(kDeleteButton, kNotifyClick);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(List().GetItemCount(), 1);
}

TEST_F(ProfilePageTest, DeleteDoesNothingWithoutAKeyboard)
{
    Load();
    // Position -1 leaves no keyboard, which blocks both the button and the menu before they ask
    // anything.
    harness_.GetSelection().SetDevicePosition(-1);
    harness_.Notify(kDeleteButton, kNotifyClick);
    harness_.Window().SendMessage(messages::kProfileMenu, 0, kMenuDelete);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(List().GetItemCount(), 3);
}

TEST_F(ProfilePageTest, RenameRefusesForbiddenWordsAndEmptyNamesAndKeepsAnyOtherText)
{
    Load();
    // A forbidden word raises prompt 621, and the item goes back to its stored name.
    Type(1, u"My WTF keys");
    EXPECT_EQ(asked_.back(), Asked(621, 33, 0));
    EXPECT_EQ(List().GetItemText(1), u"Profile 2");
    EXPECT_EQ(Stored(2), u"Profile 2");

    Type(1, u"");
    EXPECT_EQ(asked_.back(), Asked(330, 33, 0));
    EXPECT_EQ(List().GetItemText(1), u"Profile 2");

    asked_.clear();
    // Quotes, markup characters, an emoji outside the Basic Multilingual Plane and CJK text must
    // pass through the editor and the database unchanged.
    const Text odd = u"Q \"<&>\" \U0001F3AE 配置";
    Type(1, odd);
    EXPECT_EQ(List().GetItemText(1), odd);
    EXPECT_EQ(Stored(2), odd);
    const Text longName(300, u'x');
    Type(0, longName);
    EXPECT_EQ(Stored(1), longName);
    EXPECT_EQ(List().GetItemText(0), longName);
    EXPECT_TRUE(asked_.empty());
    // Reloading from the database shows the same names, so the list showed what was stored.
    Load();
    EXPECT_EQ(Items(), (std::vector<Text>{longName, odd, u"Profile 3"}));
}

TEST_F(ProfilePageTest, TheMenuRenamesAndDeletesAndIgnoresOtherCommands)
{
    Load();
    List().SetCurSel(1);
    // The menu's rename opens the editor on the selected item; EndEdit(false) cancels it and
    // leaves all names.
    harness_.Window().SendMessage(messages::kProfileMenu, 0, kMenuRename);
    EXPECT_TRUE(List().IsEditing());
    List().EndEdit(false);
    // The menu's delete, with answer_ still 1, removes the selected item; command 999 is ignored.
    harness_.Window().SendMessage(messages::kProfileMenu, 0, kMenuDelete);
    EXPECT_EQ(List().GetItemCount(), 2);
    harness_.Window().SendMessage(messages::kProfileMenu, 0, 999);
    EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(ProfilePageTest, ResetClearsTheCurrentProfilesKeysFromEitherButton)
{
    Load();
    ASSERT_GT(Db().SaveKeyAction({0, 1, 0, 0x04, 0, u"", kKeyFunction, 0x05, 0, 0, u"B"}), 0);
    // Marks the current profile's saved key on the key page, so the reset below has a mark to
    // clear.
    PageLinks::Call(harness_.Links().showProfileKeys);
    EXPECT_EQ(keys_.Marks().size(), 1u);
    // Answering 2 to the button's prompt keeps the marks and queues nothing.
    answer_ = 2;
    harness_.Notify(kResetKeysButton, kNotifyClick);
    EXPECT_EQ(keys_.Marks().size(), 1u);
    EXPECT_TRUE(harness_.Tasks().Queued().empty());
    answer_ = 1;
    // The settings page's button calls the same operation through the link.
    PageLinks::Call(harness_.Links().resetProfileKeys);
    EXPECT_EQ(asked_, (std::vector<Asked>{{165, 166, 4}, {165, 166, 4}}));
    EXPECT_TRUE(keys_.Marks().empty());
    std::vector<KeyAction> keys;
    // No key rows remain for profile 1, and the cleared map is queued for upload.
    EXPECT_EQ(Db().ListKeyActions(1, 0, keys), 0);
    EXPECT_EQ(harness_.Tasks().Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});
}

TEST_F(ProfilePageTest, KeyActionRequestsRunOnTheDesktop)
{
    Load();
    // Each AddKeyOtherData id is sent as the message's last argument; 250 matches no row and is
    // ignored without a prompt.
    const int program = Db().AddKeyOtherData(u"Editor", u"/usr/bin/editor", kKeyLaunchProgram);
    const int address = Db().AddKeyOtherData(u"example.com", u"", kKeyOpenWebPage);
    const int text = Db().AddKeyOtherData(u"hello \U0001F600", u"", kKeyPasteText);
    // The switch row's second text, "3", names the target profile id.
    const int toThree = Db().AddKeyOtherData(u"Profile 3", u"3", kKeySwitchProfile);
    for (const int id : {program, address, text, toThree, 250})
        harness_.Window().SendMessage(messages::kKeyFunctionRequest, 0, id);
    EXPECT_EQ(harness_.DesktopShell().started, std::vector<Text>{u"/usr/bin/editor"});
    // The bare address is opened with an http scheme and a www prefix added.
    EXPECT_EQ(harness_.DesktopShell().opened, std::vector<Text>{u"http://www.example.com"});
    EXPECT_EQ(pasted_, std::vector<Text>{u"hello \U0001F600"});
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(List().GetCurSel(), 2);
    EXPECT_EQ(Db().GetActiveProfile(), 3) << "the switch is the user's choice of profile";
    EXPECT_EQ(harness_.Tasks().Queued(), std::vector<int32_t>{tasks::kUploadKeyMap})
        << "the keyboard learns the keys of the profile it switched to";
    EXPECT_TRUE(asked_.empty());
}

class ProfilePageWithoutX : public ProfilePageTest {
protected:
    // OnClipboardOnly makes every paste report that the text stayed on the clipboard.
    ProfilePageWithoutX() : ProfilePageTest(PageHarness::Kind::Legacy, 1033, PasteResult::OnClipboardOnly) {}
};

TEST_F(ProfilePageWithoutX, TheUserIsToldOnceToPasteByHand)
{
    const int text = Db().AddKeyOtherData(u"hello", u"", kKeyPasteText);
    harness_.Window().SendMessage(messages::kKeyFunctionRequest, 0, text);
    harness_.Window().SendMessage(messages::kKeyFunctionRequest, 0, text);
    // Both requests reach the paster, but the user is told only once (message 213 under caption
    // 212).
    EXPECT_EQ(pasted_.size(), 2u);
    EXPECT_EQ(asked_, (std::vector<Asked>{{213, 212, 0}}));
}

// The desktop shows notifications: the user is told without a box that
// would take the focus from the window the text was meant for.
class ProfilePageWithNotifications : public ProfilePageTest,
                                     public testing::WithParamInterface<std::pair<int32_t, const char16_t*>> {
protected:
    // Pending leaves the outcome to the clipboard callback, and notifications are shown; the
    // language comes from the test parameter.
    ProfilePageWithNotifications()
        : ProfilePageTest(PageHarness::Kind::Legacy, GetParam().first, PasteResult::Pending, true)
    {
    }
};

TEST_P(ProfilePageWithNotifications, TextLeftOnTheClipboardLaterIsToldOnceByNotification)
{
    const int text = Db().AddKeyOtherData(u"hello", u"", kKeyPasteText);
    harness_.Window().SendMessage(messages::kKeyFunctionRequest, 0, text);
    // With Pending, nothing is said until the stored callback fires.
    EXPECT_TRUE(notes_.empty()) << "nothing to tell while the desktop decides";
    ASSERT_TRUE(leftOnClipboard_);
    // Fired twice, once after each request, yet only one note is shown.
    leftOnClipboard_();
    harness_.Window().SendMessage(messages::kKeyFunctionRequest, 0, text);
    leftOnClipboard_();
    ASSERT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0].first, harness_.Texts().LoadText(212));
    EXPECT_EQ(notes_[0].second, harness_.Texts().LoadText(213));
    // The body must contain the parameter's word for the clipboard in that language.
    EXPECT_NE(notes_[0].second.find(GetParam().second), Text::npos);
    EXPECT_TRUE(asked_.empty()) << "no box";
}

// Instances are named by their language id.
INSTANTIATE_TEST_SUITE_P(Languages, ProfilePageWithNotifications,
                         testing::Values(std::pair<int32_t, const char16_t*>{1033, u"clipboard"},
                                         std::pair<int32_t, const char16_t*>{2052, u"剪贴板"}),
                         [](const auto& info) { return std::to_string(info.param.first); });

class ProfilePageInChinese : public ProfilePageTest {
protected:
    ProfilePageInChinese() : ProfilePageTest(PageHarness::Kind::Legacy, 2052) {}
};

TEST_F(ProfilePageInChinese, EnglishDefaultNamesShowInChinese)
{
    // Stored English names show translated; "Profiles" shows as "配置方案s". Add then takes number 1,
    // the first free number among the shown names.
    ASSERT_GT(Db().AddProfile({0, u"Profile 2", 0, u"", 0}), 0);
    ASSERT_GT(Db().AddProfile({0, u"Profiles", 0, u"", 0}), 0);
    ASSERT_GT(Db().AddProfile({0, u"My Profile", 0, u"", 0}), 0);
    Load();
    EXPECT_EQ(Items(), (std::vector<Text>{u"配置方案 2", u"配置方案s", u"My Profile"}));
    EXPECT_EQ(Stored(1), u"Profile 2");
    harness_.Notify(kAddButton, kNotifyClick);
    EXPECT_EQ(Items().back(), u"配置方案 1");
}

TEST_F(ProfilePageTest, AFailingDatabaseLeavesTheListEmptyAndNothingBreaks)
{
    // Closed before the first Load, so the list stays empty and every action below must do
    // nothing.
    Db().CloseDatabase();
    Load();
    EXPECT_EQ(List().GetItemCount(), 0);
    harness_.Notify(kAddButton, kNotifyClick);
    harness_.Notify(kDeleteButton, kNotifyClick);
    harness_.Notify(kRenameButton, kNotifyClick);
    List().PerformClickItem(0);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(harness_.Tasks().Queued().empty());
}

// The file commands with the dialogs answered by the test.
class ProfileFilePageTest : public ProfilePageTest {
protected:
    ProfileFilePageTest()
    {
        // Records whether a save or an open was asked and with which filter, then returns chosen_.
        // An empty chosen_ acts as a cancelled dialog.
        page_.SetFileChoice([this](bool save, const Text& filter) {
            dialogs_.emplace_back(save, filter);
            return chosen_;
        });
        // Counts macro list refills; an import refills the list only when it created a macro.
        harness_.Links().fillMacroList = [this] { ++macroListFills_; };
    }

    static Text AsText(const std::string& utf8) { return Utf8ToText(utf8); }

    TempFolder files_;
    Text chosen_;
    std::vector<std::pair<bool, Text>> dialogs_;
    int macroListFills_ = 0;
};

TEST_F(ProfileFilePageTest, ExportWithoutSelectionSaysSoAndAsksForNoFile)
{
    Load();
    // -1 clears the selection.
    List().SetCurSel(-1);
    harness_.Notify(kExportButton, kNotifyClick);
    // "Select the profile you want to export first." under "Export profile".
    EXPECT_EQ(asked_, (std::vector<Asked>{{475, 476, 0}}));
    EXPECT_TRUE(dialogs_.empty());
}

TEST_F(ProfileFilePageTest, ExportThenImportGivesANewCurrentProfileWithTheKeysUploaded)
{
    Load();
    // The second key row refers to this macro by id and name, so the export must carry it.
    const int32_t macro = Db().AddMacro(u"Combo");
    ASSERT_GT(Db().SaveKeyAction({0, 2, 0, 0x04, 0, u"", kKeyFunction, 0x05, 0, 0, u"B"}), 0);
    ASSERT_GT(Db().SaveKeyAction({0, 2, 0, 0x05, 0, u"", 3, macro, 0, 0, u"Combo"}), 0);
    List().SetCurSel(1);
    // The imported profile is named "my keys": everything from the first dot of the file name is
    // dropped, as the expected list shows.
    chosen_ = AsText(files_ / "my keys.v2.xml");
    harness_.Window().SendMessage(messages::kProfileMenu, 0, kMenuExport);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0], std::make_pair(true, Text(u"Profile (*.xml)")));
    ASSERT_TRUE(std::filesystem::exists(files_ / "my keys.v2.xml"));

    harness_.Notify(kImportButton, kNotifyClick);
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[1], std::make_pair(false, Text(u"Custom Key (*.xml)")));
    EXPECT_EQ(Items(), (std::vector<Text>{u"Profile 1", u"Profile 2", u"Profile 3", u"my keys"}));
    EXPECT_EQ(List().GetCurSel(), 3);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(Db().GetActiveProfile(), 4);
    // The macro still existed, so none was created and the list was not refilled.
    EXPECT_EQ(macroListFills_, 0) << "the macro existed: none was added";
    ASSERT_EQ(keys_.Marks().size(), 2u);
    EXPECT_EQ(harness_.Tasks().Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});
    EXPECT_EQ(harness_.Tasks().waitShown, 1);
    EXPECT_EQ(harness_.RunQueuedTasks(), std::vector<int32_t>{tasks::kUploadKeyMap});
    EXPECT_FALSE(harness_.Keyboard().State().remapTable.empty());

    // Into a database without the macro: it is created and the macro list refilled.
    ASSERT_TRUE(Db().DeleteMacro(macro));
    harness_.Window().SendMessage(messages::kProfileMenu, 0, kMenuImport);
    EXPECT_EQ(macroListFills_, 1);
    EXPECT_EQ(List().GetItemCount(), 5);
}

TEST_F(ProfileFilePageTest, CancelledOrUnreadableImportChangesNothing)
{
    Load();
    // A truncated XML document that cannot be read as a profile.
    const std::string bad = files_ / "bad.xml";
    std::ofstream(bad) << "<profile><keyitems>";
    // A cancel, an unreadable file and a missing file each open the dialog once and change
    // nothing.
    for (const Text& path : {Text(), AsText(bad), AsText(files_ / "missing.xml")}) {
        chosen_ = path;
        harness_.Notify(kImportButton, kNotifyClick);
    }
    EXPECT_EQ(dialogs_.size(), 3u);
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(harness_.Tasks().Queued().empty());
    EXPECT_EQ(macroListFills_, 0);

    // A cancelled save writes nothing.
    chosen_.clear();
    harness_.Notify(kExportButton, kNotifyClick);
    // The folder holds only the file written above, so the cancelled export wrote nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files_.Path()), {}), 1) << "only bad.xml";
}

// The dialogs themselves, answered as the automation driver's `file` command
// does: the open file dialog's name field filled in, then accepted.
class ProfileFileDialogTest : public ProfilePageTest {
protected:
    // Answers the next file dialog with path (cancels it when empty); the
    // name filters it showed.
    void AnswerNextDialog(const std::string& path)
    {
        // Armed before the click, so it can fire while the page waits on its dialog. It looks for
        // the visible QFileDialog among the top-level widgets.
        QTimer::singleShot(50, [this, path] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // The filters are recorded before answering, so a cancelled dialog reports them
                // too.
                filters_ = dialog->nameFilters();
                if (path.empty()) {
                    dialog->reject();
                    return;
                }
                // The name field is found by its object name; when it is absent, the dialog is
                // accepted without a name.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(QString::fromStdString(path));
                QMetaObject::invokeMethod(dialog, "accept");
                return;
            }
        });
    }

    TempFolder files_;
    QStringList filters_;
};

TEST_F(ProfileFileDialogTest, TheDialogsTakeTheirFilesFromTheNameField)
{
    Load();
    List().SetCurSel(0);
    // The non-ASCII name is converted with u8path when checked, so the check does not depend on
    // the locale's narrow encoding.
    const std::string path = files_ / "saved ü.xml";
    AnswerNextDialog(path);
    harness_.Notify(kExportButton, kNotifyClick);
    EXPECT_EQ(filters_, QStringList{QStringLiteral("Profile (*.xml)")});
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::u8path(path)));

    AnswerNextDialog(path);
    harness_.Notify(kImportButton, kNotifyClick);
    EXPECT_EQ(filters_, QStringList{QStringLiteral("Custom Key (*.xml)")});
    EXPECT_EQ(List().GetItemCount(), 4);
    // The file name minus ".xml" becomes the profile's name.
    EXPECT_EQ(List().GetItemText(3), u"saved ü");

    // An empty path rejects the dialog, so the list keeps four items.
    AnswerNextDialog("");
    harness_.Notify(kImportButton, kNotifyClick);
    EXPECT_EQ(List().GetItemCount(), 4);
}

} // namespace
