/*
 * Runs the key customisation page: a keyboard picture whose keys are selected and marked, and a
 * picker of key functions. A click stores the key in the shared selection and marks its current
 * function. A right click also opens a menu of restore, macro, shortcut, PC-side actions and
 * disable. Picking a function or a menu command checks the layer's limits and stores the
 * assignment through KeyActions or the custom key dialog. It then redraws the key's check and tip
 * and queues the upload task. The shown layer's marks are kept under a lock and read as copies.
 */
#include "keys/KeyPage.h"

#include "keys/CustomKeyDlg.h"
#include "store/ProfileDatabase.h"
#include "keys/KeyActionKinds.h"
#include "keys/KeyActions.h"
#include "keys/KeyFunctionCatalogue.h"
#include "keys/KeyPageIds.h"
#include "keys/KeyTip.h"
#include "protocol/KeyMapUpload.h"
#include "protocol/KeyboardAccess.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/PageContext.h"
#include "pagekit/PageLinks.h"
#include "pagekit/RouteTable.h"
#include "pagekit/Selection.h"
#include "pagekit/TaskIds.h"
#include "pagekit/TaskSink.h"
#include "pagekit/TaskTable.h"
#include "pagekit/TextCatalogue.h"
#include "pagekit/WindowMessages.h"
#include "ui/KeyFuncControl.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MDialog.h"
#include "ui/MenuWnd.h"

#include <QPoint>
#include <QWidget>

#include <map>

using namespace key_page_ids;

namespace {

constexpr int kTextRestoreDefault = 201;
constexpr int kTextDisabled = 202;
constexpr int kTextDisableKey = 460;
constexpr int kTextMacro = 206;
constexpr int kTextShortcut = 209;
constexpr int kTextLimitMacros = 363;
constexpr int kTextLimitMacrosCaption = 364;
constexpr int kTextNoKey = 365;
constexpr int kTextNoKeyCaption = 366;
constexpr int kTextLimitFunctions = 367;
constexpr int kTextLimitFunctionsCaption = 368;
constexpr int kTextSwitchProfile = 214;
constexpr int kTextNoOtherProfile = 472;

// The picture reports this code when a click hits no key; it is also stored as the selected key,
// so later picks are refused.
constexpr uint32_t kNoKey = KeyboardCtrl::kNoKey;

// Only these kinds are marked in the picker, whose items carry function codes alone.
bool IsFunctionKind(int32_t kind)
{
    return kind == kKeyFunction || kind == kKeyFunctionHigh;
}

// The key menu's entries after restore, macro and shortcut: the PC-side
// actions, each with its dialog mode, then disabling the key.
struct ActionEntry {
    int command;
    int text;
    int32_t mode;
};
// Menu order of the PC-side actions; text is the entry's language text and mode the dialog mode it
// opens.
constexpr ActionEntry kActionEntries[] = {
    {kMenuLaunchProgram, 210, CustomKeyDlg::kProgramMode},
    {kMenuOpenWebPage, 211, CustomKeyDlg::kWebMode},
    {kMenuPasteText, 212, CustomKeyDlg::kTextMode},
    {kMenuSwitchProfile, 214, CustomKeyDlg::kProfileMode},
};

// Zero for restore, disable and unknown commands, which OnMenuCommand handles before calling this
// or ignores.
int32_t DialogModeOf(int command)
{
    if (command == kMenuAssignMacro)
        return CustomKeyDlg::kMacroMode;
    if (command == kMenuAssignShortcut)
        return CustomKeyDlg::kShortcutMode;
    for (const ActionEntry& entry : kActionEntries)
        if (entry.command == command)
            return entry.mode;
    return 0;
}

} // namespace

KeyPage::KeyPage(PageContext& context) : PageModule(context) {}

KeyPage::~KeyPage() = default;

std::optional<PageTab> KeyPage::Tab() const
{
    return PageTab{kPageItem, 51, u"icon/tab_customkey.png", kPageContainer, 51, u"icon/icon_keyboard.png", true, false};
}

void KeyPage::Link(PageLinks& links)
{
    // Lets other pages redraw the keys for whatever profile is current when they call it.
    links.showProfileKeys = [this] { ShowProfileKeys(context_.selection.CurrentProfile()); };
}

void KeyPage::DeclareRoutes(RouteTable& routes)
{
    // The picture passes the key code in WParam; returning 1 marks the notification handled.
    routes.AddControl(kPicture, kNotifyClick, Name(), [this](int, int, WParam key, LParam) -> LResult {
        OnKeyClick(static_cast<uint32_t>(key));
        return 1;
    });
    // The click point is packed into LParam and unpacked by KeyboardCtrl.
    routes.AddControl(kPicture, kNotifyRightClick, Name(), [this](int, int, WParam key, LParam at) -> LResult {
        OnKeyRightClick(static_cast<uint32_t>(key), KeyboardCtrl::PointX(at), KeyboardCtrl::PointY(at));
        return 1;
    });
    // A notification with no picked item returns 0; the record carries only the item's values and
    // label, and its kind is set in OnFunctionPicked.
    routes.AddControl(kFunctionPicker, RouteTable::kAnyCode, Name(), [this](int, int, WParam, LParam item) -> LResult {
        const KeyFuncControl::Item* picked = KeyFuncControl::PickedItem(item);
        if (!picked)
            return 0;
        KeyAction record;
        record.macro_value = picked->value;
        record.macro_value2 = picked->value2;
        record.macro_value3 = picked->value3;
        record.macro_desc = picked->label;
        OnFunctionPicked(record);
        return 1;
    });
    // The key menu posts its commands as this message, the one it is created with in
    // OnKeyRightClick.
    routes.AddMessage(messages::kKeyMenu, Name(), [this](WParam command, LParam) -> LResult {
        OnMenuCommand(static_cast<int>(command));
        return 1;
    });
}

void KeyPage::RegisterTasks(TaskTable& tasks)
{
    tasks.Register(tasks::kUploadKeyMap, Name(), [this] { UploadKeyMapTask(); }, true);
}

void KeyPage::Build()
{
    MDialog& window = context_.window;
    MControl* page = Container();
    // Keys, picture and size come from the layout when a keyboard is chosen.
    if (auto* picture = window.CreateControl<KeyboardCtrl>(kPicture, {}, {}, page))
        picture->SetKeyboardCtrlMode(KeyboardCtrl::kModeKeys);
    if (auto* picker = window.CreateControl<KeyFuncControl>(kFunctionPicker, {}, {}, page)) {
        picker->SetBkColor(MakeRgb(220, 220, 220));
        picker->SetImage(u"icon/icon_menu.png", 1);
    }
    FillPicker();
}

void KeyPage::Place(int width, int height)
{
    // The picker fills a strip 250 pixels high along the bottom, from x 280 to the right edge.
    if (KeyFuncControl* picker = Picker())
        picker->SetRect(280, height - 250, width - 1, height - 1);
}

void KeyPage::RefreshTexts()
{
    // Refilling reloads the group titles and labels in the current language.
    FillPicker();
    // The tips' titles follow the language.
    if (KeyboardCtrl* picture = Picture(); picture && !picture->GetKeyItems().empty())
        ShowProfileKeys(context_.selection.CurrentProfile());
}

KeyboardCtrl* KeyPage::Picture() const
{
    return context_.window.FindControl<KeyboardCtrl>(kPicture);
}

KeyFuncControl* KeyPage::Picker() const
{
    return context_.window.FindControl<KeyFuncControl>(kFunctionPicker);
}

// Converts each catalogue group into the picker's form, resolving titles and text-id labels in the
// interface language. Each item gets the kind its code is stored as: code 41 gives kind 2, a code
// of 500 or more kind 12. Media items then get their descriptions.
void KeyPage::FillPicker()
{
    KeyFuncControl* picker = Picker();
    if (!picker)
        return;
    std::vector<KeyFuncControl::Group> groups;
    for (const KeyFunctionGroup& group : KeyFunctionCatalogue()) {
        KeyFuncControl::Group shown;
        shown.title = context_.texts.LoadText(group.titleText);
        for (const KeyFunctionItem& item : group.items) {
            shown.items.push_back(KeyFuncControl::Item{FunctionKindFor(item.value), item.value, item.value2,
                                                       item.value3,
                                                       item.labelText ? context_.texts.LoadText(item.labelText)
                                                                      : item.label});
        }
        groups.push_back(std::move(shown));
    }
    picker->InitItemInfo(std::move(groups));
    for (const MediaFunctionText& media : MediaFunctionTexts())
        picker->SetItemDesc(media.code, context_.texts.LoadText(media.text));
}

// When notice_ is set it receives the text ids and no message box is shown.
void KeyPage::Tell(int messageText, int captionText)
{
    if (notice_) {
        notice_(messageText, captionText);
        return;
    }
    ShowMessageBox(&context_.window, context_.texts.LoadText(messageText), context_.texts.LoadText(captionText),
                   CUIMessageBox::kStyleOneButton, context_.texts);
}

// Every catalogue item has a nonzero value, so 0, 0, 0 matches no item.
void KeyPage::ClearPickerMark()
{
    if (KeyFuncControl* picker = Picker())
        picker->SetItemCheckByItemData(0, 0, 0);
}

void KeyPage::MarkPickerItem(const KeyAction& action)
{
    if (!IsFunctionKind(action.macro_type))
        return;
    if (KeyFuncControl* picker = Picker())
        picker->SetItemCheckByItemData(action.macro_value, action.macro_value2, action.macro_value3);
}

// The wait indicator is shown as soon as the upload task is queued.
void KeyPage::Upload()
{
    context_.tasks.Queue(tasks::kUploadKeyMap);
    context_.tasks.ShowWait();
}

// Takes profile, layer and key from the selection, overriding whatever the record held, so callers
// fill in only the kind, values and description.
void KeyPage::SaveAssignment(KeyAction record)
{
    const SelectionState selection = context_.selection.Get();
    record.profile = selection.currentProfile;
    record.fn_layer = selection.fnLayer;
    record.key_code = selection.selectedKey;
    const int result = KeyActions(context_.profiles).Save(record);
    KeyboardCtrl* picture = Picture();
    const auto key = static_cast<uint32_t>(record.key_code);
    // A result below 1 means the key has no assignment now: its check, tip and the picture's
    // selection are cleared. Otherwise the key is checked and gets the tip KeyTip builds.
    if (result < 1) {
        if (picture) {
            picture->SetTipKey(key, Text(), Text());
            picture->SetKeyCheck(key, false);
            picture->SetSelectItem(-1);
            picture->UpdateControl(1, 0);
        }
        ClearPickerMark();
    } else {
        if (picture) {
            picture->SetKeyCheck(key, true);
            picture->UpdateControl(1, 0);
            if (const auto tip = KeyTip(record))
                picture->SetTipKey(key, context_.texts.LoadText(tip->titleTextId), tip->line);
        }
        MarkPickerItem(record);
    }
    // The upload is queued in both cases, so a cleared key is sent too.
    Upload();
}

bool KeyPage::SelectKey(uint32_t key)
{
    // The previous key's mark is dropped before any new one is set.
    ClearPickerMark();
    // The key is stored even when it is kNoKey, so a later pick sees that nothing is selected.
    context_.selection.SetSelectedKey(static_cast<int32_t>(key));
    if (key == kNoKey) {
        if (KeyboardCtrl* picture = Picture())
            picture->SetSelectItem(-1);
        Tell(kTextNoKey, kTextNoKeyCaption);
        return false;
    }
    return true;
}

void KeyPage::OnKeyClick(uint32_t key)
{
    if (!SelectKey(key))
        return;
    const SelectionState selection = context_.selection.Get();
    MarkPickerItem(KeyActions(context_.profiles).Get(selection.currentProfile, selection.fnLayer,
                                                     static_cast<int32_t>(key)));
}

void KeyPage::OnKeyRightClick(uint32_t key, int x, int y)
{
    // Key 0 is selected but gets no menu, since Save stores nothing for key code 0.
    if (!SelectKey(key) || key == 0)
        return;
    const SelectionState selection = context_.selection.Get();
    MarkPickerItem(KeyActions(context_.profiles).Get(selection.currentProfile, selection.fnLayer,
                                                     static_cast<int32_t>(key)));
    KeyboardCtrl* picture = Picture();
    // Created once and kept; the items are rebuilt on every popup so their texts follow the
    // current language.
    if (!menu_)
        menu_ = std::make_unique<MenuWnd>(&context_.window, messages::kKeyMenu);
    menu_->ClearItems();
    menu_->AddItem(context_.texts.LoadText(kTextRestoreDefault), kMenuRestoreDefault);
    menu_->AddItem(context_.texts.LoadText(kTextMacro), kMenuAssignMacro);
    menu_->AddItem(context_.texts.LoadText(kTextShortcut), kMenuAssignShortcut);
    for (const ActionEntry& entry : kActionEntries)
        menu_->AddItem(context_.texts.LoadText(entry.text), entry.command);
    menu_->AddItem(context_.texts.LoadText(kTextDisableKey), kMenuDisableKey);
    // The point arrives in picture coordinates and is mapped to the screen; without a widget it is
    // used as it stands.
    QPoint at(x, y);
    if (QWidget* widget = picture ? picture->GetWidget() : nullptr)
        at = widget->mapToGlobal(at);
    menu_->Popup(at.x(), at.y(), 150);
}

void KeyPage::OnMenuCommand(int command)
{
    const SelectionState selection = context_.selection.Get();
    if (command == kMenuRestoreDefault) {
        // An empty record has values 0 and 0, so saving it removes the key's row.
        SaveAssignment(KeyAction{});
        ClearPickerMark();
        return;
    }
    if (command == kMenuDisableKey) {
        // Disabling counts against the twelve function places.
        if (!KeyActions(context_.profiles).Fits(selection.currentProfile, selection.fnLayer, kKeyDisabled)) {
            Tell(kTextLimitFunctions, kTextLimitFunctionsCaption);
            return;
        }
        KeyAction record;
        record.macro_type = kKeyDisabled;
        record.macro_value = 1;
        record.macro_desc = context_.texts.LoadText(kTextDisabled);
        SaveAssignment(record);
        return;
    }
    const int32_t mode = DialogModeOf(command);
    if (mode == 0)
        return;
    // Decides only which limit message is shown; the limit itself comes from Fits, which receives
    // the dialog mode as the kind.
    const bool macroSlot = mode == CustomKeyDlg::kMacroMode || mode == CustomKeyDlg::kShortcutMode;
    if (!KeyActions(context_.profiles).Fits(selection.currentProfile, selection.fnLayer, mode)) {
        if (macroSlot)
            Tell(kTextLimitMacros, kTextLimitMacrosCaption);
        else
            Tell(kTextLimitFunctions, kTextLimitFunctionsCaption);
        return;
    }
    // Switching needs a profile to switch to; with only the current one, the dialog is not opened.
    if (mode == CustomKeyDlg::kProfileMode && !HasOtherProfile(selection.currentProfile)) {
        Tell(kTextNoOtherProfile, kTextSwitchProfile);
        return;
    }
    // dialog_, when set, replaces the custom key dialog; either one gets key, profile and mode.
    const int result =
        dialog_ ? dialog_(selection.selectedKey, selection.currentProfile, mode)
                : CustomKeyDlg::Run(context_.window, context_.profiles, context_.texts, context_.languageId.load(),
                                    selection.selectedKey, selection.currentProfile, mode);
    if (result != kModalOk)
        return;
    // The dialog stored the assignment.
    ShowProfileKeys(selection.currentProfile);
    // Reached only after OK, so a cancelled dialog sends nothing to the keyboard.
    Upload();
}

// True as soon as any listed profile has another id; an empty list gives false.
bool KeyPage::HasOtherProfile(int32_t current) const
{
    std::vector<ProfileInfo> profiles;
    context_.profiles.ListProfiles(profiles);
    for (const ProfileInfo& profile : profiles)
        if (profile.profile != current)
            return true;
    return false;
}

void KeyPage::OnFunctionPicked(const KeyAction& picked)
{
    const SelectionState selection = context_.selection.Get();
    // The picker can be used before any key is chosen, so the selection is checked here.
    if (static_cast<uint32_t>(selection.selectedKey) == kNoKey) {
        Tell(kTextNoKey, kTextNoKeyCaption);
        return;
    }
    // Kind 2 stands for both function kinds, which share the Functions limit group.
    if (!KeyActions(context_.profiles).Fits(selection.currentProfile, selection.fnLayer, kKeyFunction)) {
        Tell(kTextLimitFunctions, kTextLimitFunctionsCaption);
        return;
    }
    KeyAction record = picked;
    // The stored kind follows the code, whatever the picker reports.
    record.macro_type = FunctionKindFor(record.macro_value);
    SaveAssignment(record);
}

// Rebuilds the marks of the given profile on the selected layer from the database. It publishes
// them under the lock, then redraws every check and tip from a copy.
void KeyPage::ShowProfileKeys(int32_t profile)
{
    KeyActions keys(context_.profiles);
    std::vector<KeyMark> marks;
    // A handful of titles serve every key; each lookup reads the language file.
    std::map<int, Text> titles;
    for (const KeyAction& action : keys.List(profile, context_.selection.FnLayer())) {
        KeyMark mark;
        mark.keyCode = action.key_code;
        mark.tip = KeyTip(action);
        if (mark.tip) {
            // Titles are cached per text id, so five keys sharing one title load it once.
            auto [title, added] = titles.try_emplace(mark.tip->titleTextId);
            if (added)
                title->second = context_.texts.LoadText(mark.tip->titleTextId);
            mark.title = title->second;
        }
        marks.push_back(std::move(mark));
    }
    {
        std::lock_guard guard(marksLock_);
        marks_ = std::move(marks);
    }
    ClearPickerMark();
    if (KeyboardCtrl* picture = Picture()) {
        // All checks and tips are reset first, so keys that lost their row lose their mark.
        picture->ResetAllItemCheck();
        picture->ResetTipKey();
        for (const KeyMark& mark : Marks()) {
            const auto code = static_cast<uint32_t>(mark.keyCode);
            picture->SetKeyCheck(code, true);
            if (mark.tip)
                picture->SetTipKey(code, mark.title, mark.tip->line);
        }
        picture->UpdateControl(1, 0);
    } else if (MControl* other = context_.window.FindControl(kPicture)) {
        other->UpdateControl(1, 0);
    }
}

// Returns a copy taken under the lock, so a caller on another thread gets a whole list.
std::vector<KeyMark> KeyPage::Marks() const
{
    std::lock_guard guard(marksLock_);
    return marks_;
}

void KeyPage::UploadKeyMapTask()
{
    // Reads the selection when the task runs, not when it was queued; the stop token lets the task
    // be stopped.
    const SelectionState selection = context_.selection.Get();
    KeyboardCommands commands = context_.keyboard.Commands(selection.deviceType, selection.devicePosition,
                                                          context_.tasks.TaskStopToken());
    UploadKeyMap(context_.profiles, commands, selection.currentProfile, selection.fnLayer);
}
