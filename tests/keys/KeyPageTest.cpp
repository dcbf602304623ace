/*
 * Drives the key page through its controls on a harness window and checks what reaches storage,
 * the picture, the picker, the task queue and the keyboard. KeyPageOnWindow builds the shared
 * setup: both pages are loaded, and the profile prompt, the notices and the custom key dialog are
 * replaced by callbacks that record their arguments. It also copies the shipped layout's keys into
 * the picture and loads the profile list. Tests click or right-click keys, pick functions or send
 * key menu commands, then read rows back through KeyActions and queued tasks through Queued.
 * Notices are compared as pairs of text ids, and dialog calls as key, profile and mode.
 */
#include "keys/KeyPage.h"
#include "keys/KeyPageIds.h"

#include "definitions/LayoutKeys.h"
#include "definitions/LayoutDefinition.h"
#include "platform/Folders.h"
#include "keys/KeyActionKinds.h"
#include "keys/KeyActions.h"
#include "store/ProfileDatabase.h"
#include "profiles/ProfileIds.h"
#include "profiles/ProfilePage.h"
#include "pagekit/TaskIds.h"
#include "pagekit/WindowMessages.h"
#include "ui/KeyFuncControl.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MenuWnd.h"

#include "support/PageHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <iterator>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace key_page_ids;
using Told = std::pair<int, int>; // message text, caption text

// Key codes of A and B; B's code is also picked as a function value, which the page labels "B".
constexpr uint32_t kA = 0x04;
constexpr uint32_t kB = 0x05;
// Clicking this code counts as a click beside the keys.
constexpr uint32_t kNoKey = KeyboardCtrl::kNoKey;

// The profile and key pages on one window, the keys of the shipped layout in
// the picture as the layout loader puts them there, and the first profiles
// loaded. Notices and the custom key dialog are answered by the test.
class KeyPageOnWindow {
public:
    explicit KeyPageOnWindow(int32_t language = 1033) : harness(PageHarness::Kind::Legacy, language)
    {
        profiles = &harness.Load<ProfilePage>();
        page = &harness.Load<KeyPage>();
        // The profile page's prompt always answers 1 and is recorded in the same list as the key
        // page's notices.
        profiles->SetPrompt([this](int message, int caption, int32_t) {
            told.emplace_back(message, caption);
            return 1;
        });
        page->SetNotice([this](int message, int caption) { told.emplace_back(message, caption); });
        // No dialog opens; the call is recorded and dialogResult is returned, so tests decide what
        // the page sees.
        page->SetKeyDialog([this](int32_t key, int32_t profile, int32_t mode) {
            dialogs.push_back({key, profile, mode});
            return dialogResult;
        });
        const LayoutKeys keys = ReadLayoutKeys(LayoutPath(GetModuleFolder(), harness.GetSelection().LayoutName()));
        const KeyboardPicture& p = keys.picture;
        Picture().SetRect(p.xpos, p.ypos, p.xpos + p.width, p.ypos + p.height);
        Picture().SetWidthAndHeight(p.width, p.height);
        for (const LayoutKey& key : keys.keys)
            Picture().AddKeyItem(key.name, key.desc, key.code,
                                 {key.rect.left, key.rect.top, key.rect.right, key.rect.bottom}, {});
        PageLinks::Call(harness.Links().loadProfileList);
        harness.Window().ShowWindow(kSwShow);
        // Tasks queued while loading are run and the wait counter is zeroed, so Queued and
        // waitShown count only what each test does.
        harness.RunQueuedTasks();
        harness.Tasks().waitShown = 0;
    }

    KeyboardCtrl& Picture() { return *harness.Window().FindControl<KeyboardCtrl>(kPicture); }
    KeyFuncControl& Picker() { return *harness.Window().FindControl<KeyFuncControl>(kFunctionPicker); }
    int32_t Profile() { return harness.GetSelection().CurrentProfile(); }
    // Profile 0 stands for the current profile, as in Store.
    std::vector<KeyAction> Rows(int32_t profile = 0)
    {
        return KeyActions(harness.Profiles()).List(profile ? profile : Profile(), 0);
    }
    void Store(uint32_t key, int32_t kind, int32_t value, const Text& desc, int32_t profile = 0)
    {
        KeyAction action;
        action.profile = profile ? profile : Profile();
        action.key_code = static_cast<int32_t>(key);
        action.macro_type = kind;
        action.macro_value = value;
        action.macro_desc = desc;
        // An ASSERT inside a void helper returns only from the helper, so the test records the
        // failure and goes on.
        ASSERT_GT(KeyActions(harness.Profiles()).Save(action), 0);
    }
    void Click(uint32_t key) { Picture().PerformKeyClick(key); }
    void Pick(int32_t code) { ASSERT_TRUE(Picker().PerformPick(code)); }
    // Commands take the same window message a chosen menu item sends, so the menu need not be
    // open.
    void Menu(int command) { harness.Window().SendMessage(messages::kKeyMenu, static_cast<WParam>(command), 0); }
    std::optional<int32_t> Checked()
    {
        // Empty when the picker has nothing checked, otherwise the checked item's value.
        const auto item = Picker().GetCheckedItem();
        return item ? std::optional<int32_t>(item->value) : std::nullopt;
    }
    std::vector<int32_t> Queued() { return harness.Tasks().Queued(); }

    struct DialogCall {
        int32_t key, profile, mode;
    };
    PageHarness harness;
    ProfilePage* profiles = nullptr;
    KeyPage* page = nullptr;
    std::vector<Told> told;
    std::vector<DialogCall> dialogs;
    // With the default of 2, DialogThatStoredRefreshesAndUploads expects nothing queued; tests
    // change it or replace the callback.
    int dialogResult = 2;
};

TEST(KeyPage, PickedFunctionIsStoredMarkedTippedAndUploaded)
{
    KeyPageOnWindow f;
    f.Click(kA);
    EXPECT_EQ(f.harness.GetSelection().SelectedKey(), int32_t(kA));
    f.Pick(int32_t(kB));

    const std::vector<KeyAction> rows = f.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key_code, int32_t(kA));
    EXPECT_EQ(rows[0].macro_type, kKeyFunction);
    EXPECT_EQ(rows[0].macro_value, int32_t(kB));
    EXPECT_EQ(rows[0].macro_desc, u"B");
    EXPECT_TRUE(f.Picture().IsKeyChecked(kA));
    const auto items = f.Picture().GetKeyItems();
    for (const auto& key : items) {
        if (key.code == kA) {
            EXPECT_EQ(key.tipTitle, f.harness.Texts().LoadText(205));
            EXPECT_EQ(key.tipLine, u"B");
        }
    }
    EXPECT_EQ(f.Checked(), int32_t(kB));
    // Exactly one upload and one wait, because the fixture zeroed both after setup.
    EXPECT_EQ(f.Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});
    EXPECT_EQ(f.harness.Tasks().waitShown, 1);
    EXPECT_TRUE(f.told.empty());

    // The upload puts it into the keyboard's remap table.
    f.harness.RunQueuedTasks();
    const KeyboardState state = f.harness.Keyboard().State();
    ASSERT_EQ(state.remapTable.size(), 1u);
    EXPECT_EQ(state.remapTable[0].keyCode, kA);
    EXPECT_EQ(state.remapTable[0].value, kB);
}

// Clicking a key of a function kind marks its item in the picker. A code the
// keyboard defines no byte for (an older version's mouse buttons, 506..510) is
// offered by no item, shows as an unknown function and restores to default.
TEST(KeyPage, FunctionKindsMarkThePickerAndUnknownCodesRestore)
{
    KeyPageOnWindow f;
    // These codes have no picker item, so the pick is refused.
    for (const int32_t code : {506, 507, 510})
        EXPECT_FALSE(f.Picker().PerformPick(code)) << code;

    f.Store(kB, kKeyFunctionHigh, 506, u"Left click");
    f.Store(0x06, kKeyFunction, 0x2C, u"Space");
    f.Store(0x07, kKeyMacro, 1, u"M");
    PageLinks::Call(f.harness.Links().showProfileKeys);
    // Only the plain function on 0x06 checks an item; the high-kind code 506, the macro key and
    // the unassigned 0x08 leave the picker unchecked.
    const std::pair<uint32_t, std::optional<int32_t>> cases[] = {
        {kB, std::nullopt}, {0x06, 0x2C}, {0x07, std::nullopt}, {0x08, std::nullopt}};
    for (const auto& [key, checked] : cases) {
        f.Click(key);
        EXPECT_EQ(f.Checked(), checked) << key;
    }
    for (const KeyboardCtrl::KeyItem& item : f.Picture().GetKeyItems()) {
        if (item.code == kB) {
            // The unknown code is tipped with text 215 and its number as the line.
            EXPECT_EQ(std::tie(item.tipTitle, item.tipLine),
                std::make_tuple(f.harness.Texts().LoadText(215), Text(u"506")));
        }
    }
    f.Picture().PerformKeyRightClick(kB);
    f.Menu(kMenuRestoreDefault);
    // After restoring, the list holds only the other two rows and a lookup of B reads kind
    // kKeyNone.
    EXPECT_EQ(f.Rows().size(), 2u);
    EXPECT_EQ(KeyActions(f.harness.Profiles()).Get(f.Profile(), 0, kB).macro_type, kKeyNone);
}

TEST(KeyPage, ClickBesideTheKeysThenPickStoresNothing)
{
    KeyPageOnWindow f;
    f.Click(kA);
    f.Click(kNoKey);
    EXPECT_EQ(f.harness.GetSelection().SelectedKey(), int32_t(kNoKey));
    f.Pick(int32_t(kB));
    // The click beside the keys and the pick with no selected key each give notice 365/366, so the
    // pair is recorded twice.
    EXPECT_EQ(f.told, (std::vector<Told>{{365, 366}, {365, 366}}));
    EXPECT_TRUE(f.Rows().empty());
    EXPECT_TRUE(f.Queued().empty());

    // A right click beside the keys says the same and opens no menu.
    f.Picture().PerformKeyRightClick(kNoKey);
    EXPECT_EQ(f.told.size(), 3u);
    auto* menu = dynamic_cast<MenuWnd*>(MWindow::FindByTitle(u"Menu Window"));
    EXPECT_TRUE(!menu || !menu->IsWindowVisible());
}

TEST(KeyPage, ThirteenthFunctionIsRefusedButMacrosStillFit)
{
    KeyPageOnWindow f;
    // Twelve keys, each given function 0x1E, reach the function limit without a notice.
    const uint32_t keys[] = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    for (const uint32_t key : keys) {
        f.Click(key);
        f.Pick(0x1E);
    }
    ASSERT_EQ(f.Rows().size(), 12u);
    ASSERT_TRUE(f.told.empty());
    const size_t uploads = f.Queued().size();

    // At the limit a pick is refused even on a key that already holds a function: notice 367/368
    // each time, no row changed and no upload queued.
    for (const uint32_t key : {0x10u, 0x04u}) { // a new key, and one of the twelve
        f.Click(key);
        f.Pick(0x1F);
        EXPECT_EQ(f.told.back(), Told(367, 368)) << key;
    }
    EXPECT_EQ(f.Rows().size(), 12u);
    EXPECT_EQ(f.Rows()[0].macro_value, 0x1E);
    EXPECT_EQ(f.Queued().size(), uploads);

    // The function limit does not block the macro dialog; it still opens for the new key in mode
    // kKeyMacro.
    f.Click(0x10);
    f.Menu(kMenuAssignMacro);
    ASSERT_EQ(f.dialogs.size(), 1u);
    EXPECT_EQ(f.dialogs[0].key, 0x10);
    EXPECT_EQ(f.dialogs[0].profile, f.Profile());
    EXPECT_EQ(f.dialogs[0].mode, kKeyMacro);
}

TEST(KeyPage, TwelveMacrosAndShortcutsRefuseTheNextDialog)
{
    KeyPageOnWindow f;
    // Even codes get macros and odd codes shortcuts, twelve rows in all.
    for (uint32_t key = 0x04; key < 0x10; ++key)
        f.Store(key, key % 2 ? kKeyShortcut : kKeyMacro, 1, u"x");
    f.Click(0x1E);
    // With twelve macros and shortcuts, both dialog commands give notice 363/364 and the dialog is
    // never called.
    for (const int command : {kMenuAssignMacro, kMenuAssignShortcut}) {
        f.Menu(command);
        EXPECT_EQ(f.told.back(), Told(363, 364));
    }
    EXPECT_TRUE(f.dialogs.empty());
    // A function still fits.
    f.Pick(0x1E);
    EXPECT_EQ(f.Rows().size(), 13u);
}

TEST(KeyPage, DialogThatStoredRefreshesAndUploads)
{
    KeyPageOnWindow f;
    f.Click(kA);
    f.Menu(kMenuAssignShortcut); // cancelled
    EXPECT_TRUE(f.Queued().empty());

    f.dialogResult = 1;
    // This dialog stores a shortcut row itself and returns 1, after which the page marks the key
    // and queues one upload.
    f.page->SetKeyDialog([&f](int32_t key, int32_t profile, int32_t mode) {
        f.Store(static_cast<uint32_t>(key), mode, 10, u"Switch windows", profile);
        return 1;
    });
    f.Menu(kMenuAssignShortcut);
    EXPECT_TRUE(f.Picture().IsKeyChecked(kA));
    EXPECT_EQ(f.Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});
    EXPECT_EQ(f.harness.Tasks().waitShown, 1);
}

TEST(KeyPage, RestoreDefaultOnAKeyWithoutAssignmentStillUploads)
{
    KeyPageOnWindow f;
    // B's row shows that restoring A leaves other keys' rows alone.
    f.Store(kB, kKeyFunction, 0x06, u"C");
    f.Click(kA);
    f.Menu(kMenuRestoreDefault);
    EXPECT_FALSE(f.Picture().IsKeyChecked(kA));
    EXPECT_EQ(f.Rows().size(), 1u);
    EXPECT_EQ(f.Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});
    EXPECT_EQ(f.harness.Tasks().waitShown, 1);

    // On an assigned key it removes the row, the mark and the picker's mark.
    f.Click(kB);
    ASSERT_EQ(f.Checked(), 0x06);
    f.Menu(kMenuRestoreDefault);
    EXPECT_TRUE(f.Rows().empty());
    EXPECT_FALSE(f.Picture().IsKeyChecked(kB));
    EXPECT_EQ(f.Checked(), std::nullopt);
}

TEST(KeyPage, MacroKeyReassignedToAFunctionKeepsOneRow)
{
    KeyPageOnWindow f;
    f.Store(kA, kKeyMacro, 3, u"Macro 3");
    f.Click(kA);
    // Picking on a macro key replaces its row instead of adding a second one for the same key.
    f.Pick(0x28);
    const std::vector<KeyAction> rows = f.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].macro_type, kKeyFunction);
    EXPECT_EQ(rows[0].macro_value, 0x28);
}

TEST(KeyPage, PickBeforeAnyClickStoresNothingButUploads)
{
    KeyPageOnWindow f;
    f.Pick(int32_t(kB));
    EXPECT_TRUE(f.Rows().empty());
    EXPECT_EQ(f.Queued(), std::vector<int32_t>{tasks::kUploadKeyMap});
}

TEST(KeyPage, ResetClearsMarksOfTheCurrentProfileOnly)
{
    KeyPageOnWindow f;
    const int32_t current = f.Profile();
    std::vector<ProfileInfo> all;
    f.harness.Profiles().ListProfiles(all);
    ASSERT_GE(all.size(), 2u);
    // Takes whichever of the first two profiles is not current.
    const int32_t other = all[0].profile == current ? all[1].profile : all[0].profile;
    f.Store(kB, kKeyFunction, 0x06, u"C", other);
    f.Click(kA);
    f.Pick(0x1E);
    ASSERT_TRUE(f.Picture().IsKeyChecked(kA));
    f.Click(kA);
    ASSERT_EQ(f.Checked(), 0x1E);

    // The reset is the profile page's button; it clears the current profile's rows, marks and
    // picker check, while the other profile's row stays.
    f.harness.Notify(profile_ids::kResetKeysButton, kNotifyClick);
    EXPECT_FALSE(f.Picture().IsKeyChecked(kA));
    EXPECT_EQ(f.Checked(), std::nullopt);
    EXPECT_TRUE(f.Rows().empty());
    EXPECT_EQ(f.Rows(other).size(), 1u);
}

TEST(KeyPage, RightClickSelectsTheKeyAndOpensItsMenu)
{
    KeyPageOnWindow f;
    f.Store(kB, kKeyFunction, 0x06, u"C");
    // A right click selects the key as a left click does, so the picker shows B's function before
    // the menu opens.
    f.Picture().PerformKeyRightClick(kB);
    EXPECT_EQ(f.harness.GetSelection().SelectedKey(), int32_t(kB));
    EXPECT_EQ(f.Checked(), 0x06);
    auto* menu = dynamic_cast<MenuWnd*>(MWindow::FindByTitle(u"Menu Window"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsWindowVisible());
    const int commands[] = {kMenuRestoreDefault, kMenuAssignMacro, kMenuAssignShortcut, kMenuLaunchProgram,
                            kMenuOpenWebPage,    kMenuPasteText,   kMenuSwitchProfile,  kMenuDisableKey};
    ASSERT_EQ(menu->GetItemCount(), static_cast<int>(std::size(commands)));
    for (int i = 0; i < menu->GetItemCount(); ++i)
        EXPECT_EQ(menu->GetItemCommand(i), commands[i]) << i;
    // Choosing reaches the page through the key menu's window message.
    menu->PerformChoose(0);
    // Processing events lets the chosen command arrive before the check that restore default left
    // no row.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.Rows().empty());
}

// Each PC-side entry of the key menu opens the dialog in its mode; disabling
// stores at once; a switch without another profile is refused.
TEST(KeyPage, MenuEntriesOpenTheirModesAndDisableStores)
{
    KeyPageOnWindow f;
    f.dialogResult = kModalOk;
    // The second number of each pair is the mode the page passes to the dialog for that command.
    const std::pair<int, int32_t> entries[] = {{kMenuLaunchProgram, 8}, {kMenuOpenWebPage, 9}, {kMenuPasteText, 10},
                                               {kMenuSwitchProfile, 11}, {kMenuAssignMacro, 3}};
    f.Click(kA);
    for (const auto& [command, mode] : entries) {
        f.dialogs.clear();
        f.Menu(command);
        ASSERT_EQ(f.dialogs.size(), 1u) << command;
        EXPECT_EQ(f.dialogs[0].mode, mode);
        EXPECT_EQ(f.dialogs[0].key, int32_t(kA));
    }
    // Disabling writes a kKeyDisabled row with value 1 without any dialog.
    f.Menu(kMenuDisableKey);
    ASSERT_EQ(f.Rows().size(), 1u);
    EXPECT_EQ(f.Rows()[0].macro_type, kKeyDisabled);
    EXPECT_EQ(f.Rows()[0].macro_value, 1);

    std::vector<ProfileInfo> profiles;
    f.harness.Profiles().ListProfiles(profiles);
    // After every other profile is deleted, switching has no target: notice 472/214 and no dialog.
    for (const ProfileInfo& profile : profiles)
        if (profile.profile != f.Profile())
            f.harness.Profiles().DeleteProfile(profile.profile);
    f.dialogs.clear();
    f.Menu(kMenuSwitchProfile);
    EXPECT_TRUE(f.dialogs.empty());
    EXPECT_EQ(f.told.back(), (Told{472, 214}));
}

// The picker's texts follow the language; its mark stays.
TEST(KeyPage, PickerTextsFollowTheLanguage)
{
    // In language 2052, labels are compared with the harness texts for that language: the first
    // group with text 441 and value 238 with text 230.
    KeyPageOnWindow f(2052);
    const auto groups = f.Picker().GetGroups();
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups[0].title, f.harness.Texts().LoadText(441));
    bool media = false;
    for (const auto& group : groups) {
        for (const auto& item : group.items) {
            if (item.value == 238) {
                EXPECT_EQ(item.label, f.harness.Texts().LoadText(230));
                media = true;
            }
        }
    }
    EXPECT_TRUE(media);
}

} // namespace
