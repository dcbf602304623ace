/*
 * Builds and runs the settings page on the shared dialog: Build creates its controls,
 * DeclareRoutes sends their clicks to the page's operations, and Place lays them out at fixed
 * coordinates. A language or autostart choice goes straight to the application context and its
 * stored settings; a language change then asks the window to renew every text. A settings reset
 * asks first and restores defaults. With a valid keyboard selection it also recreates the profile
 * database and queues the factory-reset task, which the worker later runs through FactoryReset.
 * Each update button either queues a download task or tells the user none is known, depending on
 * the button's upgrade status.
 */
#include "app/SettingsPage.h"

#include "app/AppContext.h"
#include "app/LayoutApply.h"
#include "app/SettingsIds.h"
#include "base/Trace.h"
#include "platform/Autostart.h"
#include "platform/Folders.h"
#include "platform/ProductNames.h"
#include "platform/SettingsStore.h"
#include "platform/UiLanguage.h"
#include "protocol/FactoryReset.h"
#include "protocol/KeyboardAccess.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/KeyboardList.h"
#include "pagekit/PageContext.h"
#include "pagekit/PageLinks.h"
#include "pagekit/RouteTable.h"
#include "pagekit/Selection.h"
#include "pagekit/TaskIds.h"
#include "pagekit/TaskSink.h"
#include "pagekit/TaskTable.h"
#include "pagekit/TextCatalogue.h"
#include "pagekit/WindowMessages.h"
#include "store/ProfileDatabase.h"
#include "ui/CArea.h"
#include "ui/CCheckButton.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MDialog.h"
#include "ui/MText.h"
#include "ui/UpgradeButton.h"

using namespace settings_ids;

namespace {

// The page's captions; the language selector's entries name each language
// in its own words and stay as they are.
constexpr struct {
    // The control whose caption this entry sets, looked up on the window by RefreshTexts.
    int id;
    // Catalogue id of the caption, loaded in the current language each time RefreshTexts runs.
    int text;
} kCaptions[] = {
    {kLanguageTitle, 150},       {kAutostartBox, 151},         {kResetKeysButton, 152},
    {kSettingsResetButton, 153}, {kSoftwareUpdateButton, 156}, {kFirmwareUpdateButton, 157},
};

// Catalogue ids of the reset question and the update messages; Ask loads them through the page's
// text catalogue, or hands them to a prompt set through SetPrompt.
constexpr int kTextResetQuestion = 167;
constexpr int kTextResetCaption = 168;
constexpr int kTextNoSoftwareUpdate = 175;
constexpr int kTextFirmwareUpdate = 176;
constexpr int kTextNoFirmwareUpdate = 177;

} // namespace

// Keeps a reference to the application context, so that context must live at least as long as the
// page.
SettingsPage::SettingsPage(PageContext& context, AppContext& app) : PageModule(context), app_(app) {}

std::optional<PageTab> SettingsPage::Tab() const
{
    return PageTab{kPageItem, 56, u"icon/tab_config.png", kPage, 56, u"icon/icon_config.png", false, true};
}

void SettingsPage::DeclareRoutes(RouteTable& routes)
{
    // Each action is moved into its own route under this page's name, and the route returns 1 for
    // every click, whatever the action did.
    const auto click = [&](int id, std::function<void()> action) {
        routes.AddControl(id, kNotifyClick, Name(), [action = std::move(action)](int, int, WParam, LParam) -> LResult {
            action();
            return 1;
        });
    };
    // The selector's item data is the language id given to AddString in Build, so choosing an
    // entry passes that id on; without the selector the click does nothing.
    click(kLanguageSelector, [this] {
        if (auto* languages = context_.window.FindControl<MComboBox>(kLanguageSelector))
            SelectLanguage(static_cast<int32_t>(languages->GetCurData()));
    });
    // The box is read after the click, so the autostart follows the state the box now shows.
    click(kAutostartBox, [this] {
        if (auto* box = context_.window.FindControl<CCheckButton>(kAutostartBox))
            SetAutostart(box->GetCheck() != 0);
    });
    // The keys reset is not done here; it runs through the page link.
    click(kResetKeysButton, [this] { PageLinks::Call(context_.links.resetProfileKeys); });
    click(kSettingsResetButton, [this] { ResetSettings(); });
    click(kSoftwareUpdateButton, [this] { SoftwareUpdateButton(); });
    click(kFirmwareUpdateButton, [this] { FirmwareUpdateButton(); });
}

void SettingsPage::RegisterTasks(TaskTable& tasks)
{
    // The worker calls FactoryReset when it takes this task id from its queue; ResetSettings is
    // what queues it.
    tasks.Register(tasks::kFactoryReset, Name(), [this] { FactoryReset(); }, true);
}

void SettingsPage::Build()
{
    MDialog& window = context_.window;
    MControl* page = Container();
    // A control whose id another module took is refused (null); the window
    // then does not start.
    if (auto* panel = window.CreateControl<CArea>(kPanel, MRect{}, Text(), page))
        panel->SetTransparent(20, 20, MakeRgb(55, 55, 55));
    if (auto* title = window.CreateControl<MText>(kLanguageTitle, MRect{}, Text(), page))
        title->SetVAlignment(MControlFont::kVAlignCenter);
    // Each language entry carries its language id as item data, and SelectData marks the entry
    // whose data matches the page context's current language id.
    if (auto* languages = window.CreateControl<MComboBox>(kLanguageSelector, MRect{}, Text(), page)) {
        languages->SetImage(u"img_combobox.png", 4);
        languages->AddString(u"Chinese(简体中文)", 2052);
        languages->AddString(u"English", 1033);
        languages->SelectData(context_.languageId.load());
    }
    if (auto* autostart = window.CreateControl<CCheckButton>(kAutostartBox, MRect{}, Text(), page)) {
        autostart->SetImage(u"btn_checkbox.png", 8);
        // The box starts from the platform's actual autostart state rather than from a stored
        // setting.
        autostart->SetCheck(app_.autostart.IsAutostartEnabled() ? 1 : 0);
    }
    // The two reset buttons share one image strip; the update buttons are UpgradeButtons so that
    // their upgrade status can be read when they are clicked.
    for (const int id : {kResetKeysButton, kSettingsResetButton}) {
        if (auto* button = window.CreateControl<MButton>(id, MRect{}, Text(), page))
            button->SetImage(u"btn_apply.png", 4);
    }
    for (const int id : {kSoftwareUpdateButton, kFirmwareUpdateButton}) {
        if (auto* button = window.CreateControl<UpgradeButton>(id, MRect{}, Text(), page))
            button->SetImage(u"btn_apply.png", 4);
    }
    // Captions are set only once every captioned control exists; RefreshTexts skips any id it
    // can't find.
    RefreshTexts();
    // The third keyboard picture carries the layout's light colour for the
    // settings; the layout loader gives it the keyboard's area, where it would
    // cover the settings, so it stays hidden.
    if (auto* picture = window.CreateControl<KeyboardCtrl>(kKeyboardPicture, MRect{}, Text(), page))
        picture->SetVisible(false);
}

// Positions are fixed pixel coordinates and the width is not used; only the panel follows the
// height. With a height of 600 the panel spans 60,60 to 320,599.
void SettingsPage::Place(int /*width*/, int height)
{
    MDialog& window = context_.window;
    const auto place = [&](int id, int left, int top, int right, int bottom) {
        if (MControl* control = window.FindControl(id))
            control->SetRect(left, top, right, bottom);
    };
    place(kPanel, 60, 60, 320, height - 1);
    place(kLanguageTitle, 80, 120, 180, 150);
    place(kLanguageSelector, 80, 150, 300, 188);
    place(kAutostartBox, 80, 200, 300, 238);
    place(kSettingsResetButton, 80, 360, 300, 396);
    place(kSoftwareUpdateButton, 80, 415, 300, 451);
    place(kFirmwareUpdateButton, 80, 470, 300, 506);
}

// Runs from Build and again whenever the window renews its texts, so captions follow a language
// change.
void SettingsPage::RefreshTexts()
{
    for (const auto& caption : kCaptions) {
        if (MControl* control = context_.window.FindControl(caption.id))
            control->SetText(context_.texts.LoadText(caption.text));
    }
}

int SettingsPage::Ask(int messageText, int captionText, int32_t style)
{
    // A prompt set through SetPrompt takes the place of the message box; callers compare either
    // result with kModalCancel.
    if (prompt_)
        return prompt_(messageText, captionText, style);
    return ShowMessageBox(&context_.window, context_.texts.LoadText(messageText), context_.texts.LoadText(captionText),
                          style, context_.texts);
}

void SettingsPage::RefreshWindowTexts()
{
    // The window's owner renews the frame's texts and every page's.
    context_.window.SendMessage(messages::kTextRefresh, 0, 0);
}

void SettingsPage::SelectLanguage(int32_t languageId)
{
    // The id is set and stored before the window is asked to renew its texts.
    app_.languageId = languageId;
    app_.settings.WriteLanguageSetting(languageId);
    RefreshWindowTexts();
}

void SettingsPage::SetAutostart(bool enabled)
{
    app_.autostart.SetAutostart(enabled);
}

void SettingsPage::ResetSettings()
{
    // A cancelled question leaves everything as it was; any other answer goes on with the whole
    // reset.
    if (Ask(kTextResetQuestion, kTextResetCaption, CUIMessageBox::kStyleTwoButtons) == kModalCancel)
        return;
    // The exit_mode setting is stored as the string 0.
    app_.settings.WriteSettingString(u"exit_mode", u"0");
    // The desktop's language becomes the current id at once. The store only ever receives one of
    // the two ids the selector offers: 2052 is kept and any other id is written as 1033. A desktop
    // language of 1031, for example, is stored as 1033.
    const int32_t userLanguage = GetUserDefaultUiLanguage();
    app_.languageId = userLanguage;
    app_.settings.WriteLanguageSetting(userLanguage == 2052 ? 2052 : 1033);
    // The selector is then asked to show the desktop language, and the first custom slot is
    // selected through its link. After that, the language id and the stored setting are both taken
    // from the entry the selector actually shows, so all three agree.
    if (auto* languages = context_.window.FindControl<MComboBox>(kLanguageSelector)) {
        languages->SelectData(userLanguage);
        PageLinks::Call(context_.links.selectFirstCustomSlot);
        app_.languageId = static_cast<int32_t>(languages->GetCurData());
        app_.settings.WriteLanguageSetting(app_.languageId);
    }
    RefreshWindowTexts();
    // The box and the platform autostart are both switched off, so the control matches the real
    // state.
    if (auto* box = context_.window.FindControl<CCheckButton>(kAutostartBox))
        box->SetCheck(false);
    app_.autostart.SetAutostart(false);

    // The keyboard part needs a selected keyboard. A negative index, or one at or past the end of
    // the keyboard list, ends the reset here, after the settings part is done.
    const int32_t index = context_.selection.KeyboardIndex();
    const bool haveKeyboard = index >= 0 && static_cast<size_t>(index) < context_.keyboards.Keyboards().size();
    if (!haveKeyboard)
        return;
    ProfileDatabase& database = context_.profiles;
    // The database is closed before its file is deleted and then opened again for the model.
    // Failures are only traced, and the reset goes on.
    database.CloseDatabase();
    if (!database.DeleteDatabaseFile(GetUserDataFolder(), kProfileModelName))
        Trace("profiles", "the profile database of %s cannot be deleted", TextToUtf8(kProfileModelName).c_str());
    if (!database.OpenForModel(GetUserDataFolder(), kProfileModelName))
        Trace("profiles", "the profile database of %s cannot be created", TextToUtf8(kProfileModelName).c_str());
    // The selected layout's capabilities are reloaded on the window before the task is queued.
    LoadSelectedLayoutCapabilities(context_.window, context_.selection);
    // The keyboard itself is reset later on the worker, through FactoryReset; the wait display is
    // shown right after queueing.
    context_.tasks.Queue(tasks::kFactoryReset);
    context_.tasks.ShowWait();
}

void SettingsPage::FactoryReset()
{
    // Runs on the worker. The selection is copied once, so one device type and position are
    // addressed for the whole task, and the commands receive the task's stop token.
    const SelectionState selection = context_.selection.Get();
    KeyboardCommands commands = context_.keyboard.Commands(selection.deviceType, selection.devicePosition,
                                                          context_.tasks.TaskStopToken());
    const PageLinks& links = context_.links;
    // After the reset, the three page links (macro list, profile list and light modes) are handed
    // over to refill what the reset cleared.
    RunFactoryReset(commands, FactoryResetRefill{links.fillMacroList, links.loadProfileList, links.loadLightModes});
}

void SettingsPage::SoftwareUpdateButton()
{
    auto* button = context_.window.FindControl<UpgradeButton>(kSoftwareUpdateButton);
    // A non-zero upgrade status means an update is known, and the download is queued without a
    // question. Otherwise, or without the button, the user is told no update exists; 156 is also
    // the button's caption id.
    if (button && button->GetUpgradeStatus() != 0) {
        context_.tasks.Queue(tasks::kSoftwareDownload);
        return;
    }
    Ask(kTextNoSoftwareUpdate, 156, CUIMessageBox::kStyleOneButton);
}

void SettingsPage::FirmwareUpdateButton()
{
    auto* button = context_.window.FindControl<UpgradeButton>(kFirmwareUpdateButton);
    const bool available = button && button->GetUpgradeStatus() != 0;
    // The message depends on the status, but any answer other than cancel queues the firmware
    // download; 157 is also the button's caption id.
    if (Ask(available ? kTextFirmwareUpdate : kTextNoFirmwareUpdate, 157, CUIMessageBox::kStyleTwoButtons)
        != kModalCancel)
        context_.tasks.Queue(tasks::kFirmwareDownload);
}
