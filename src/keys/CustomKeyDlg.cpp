/*
 * Builds and runs the dialog that puts one action on a key of a profile. The mode, forced into a
 * known one at construction, fixes the layout: InitUI creates the common controls and the macro or
 * shortcut list, and CreateActionEditors creates the other modes' editors. OnInitDialog fills the
 * choice list, whose item data (macro ids, shortcut numbers, profile ids or indexes into
 * programs_) Apply and ApplyAction read back on OK. A refused or failed save leaves the dialog
 * open, mostly with a message box; only a stored assignment ends it through DoOK.
 */
#include "keys/CustomKeyDlg.h"

#include "keys/ActionEditors.h"
#include "keys/DesktopEntries.h"
#include "keys/KeyActions.h"
#include "keys/KeyNames.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/FileChooser.h"
#include "pagekit/TextCatalogue.h"
#include "store/DisplayName.h"
#include "store/ProfileDatabase.h"
#include "ui/CArea.h"
#include "ui/CImageButton.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MEdit.h"
#include "ui/MIcon.h"
#include "ui/MText.h"
#include "ui/MTextArea.h"
#include "ui/UiCall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr int kTextClose = 2;
constexpr int kTextOk = 22;
constexpr int kTextKind = 204;
constexpr int kTextMacro = 206;
constexpr int kTextShortcut = 209;
constexpr int kTextMacroEmpty = 293;
constexpr int kTextMacroBase = 331;
// Shortcut n, from 1 to kShortcuts, shows text kTextFirstShortcut - 1 + n, so 701 to 715.
constexpr int kTextFirstShortcut = 701;
constexpr int kShortcuts = 15;
constexpr int kTextProfileBase = 65;
constexpr int kTextLaunchProgram = 210;
constexpr int kTextOpenWebPage = 211;
constexpr int kTextPasteText = 212;
constexpr int kTextSwitchProfile = 214;
constexpr int kTextProgramCaption = 461;
constexpr int kTextBrowse = 463;
constexpr int kTextAddressCaption = 464;
constexpr int kTextTextCaption = 465;
constexpr int kTextProfileCaption = 466;
// A text key types at most this much.
constexpr int kMaxTypedText = 2000;
constexpr int kMaxAddress = 2000;

// Gives the title text of each mode; any other value falls back to the macro text, matching
// KnownMode.
int ModeText(int32_t mode)
{
    switch (mode) {
    case CustomKeyDlg::kShortcutMode: return kTextShortcut;
    case CustomKeyDlg::kProgramMode: return kTextLaunchProgram;
    case CustomKeyDlg::kWebMode: return kTextOpenWebPage;
    case CustomKeyDlg::kTextMode: return kTextPasteText;
    case CustomKeyDlg::kProfileMode: return kTextSwitchProfile;
    default: return kTextMacro;
    }
}

// Any mode outside the five listed becomes kMacroMode, so mode_ always names a layout that InitUI
// can build.
int32_t KnownMode(int32_t mode)
{
    switch (mode) {
    case CustomKeyDlg::kShortcutMode:
    case CustomKeyDlg::kProgramMode:
    case CustomKeyDlg::kWebMode:
    case CustomKeyDlg::kTextMode:
    case CustomKeyDlg::kProfileMode:
        return mode;
    default:
        return CustomKeyDlg::kMacroMode;
    }
}

// The language of desktop entries' names for the interface language.
const char* EntryLocale(int32_t languageId)
{
    // Only id 2052 asks for zh_CN names; every other id gets en_US.
    return languageId == 2052 ? "zh_CN" : "en_US";
}

// stat follows links, so a link to an executable regular file passes; folders and files this
// process may not execute fail.
bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Returns the part after the last slash, or the whole path when there is none.
Text FileNameOf(const Text& path)
{
    const size_t slash = path.rfind(u'/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

} // namespace

CustomKeyDlg::CustomKeyDlg(ProfileDatabase& profiles, const TextCatalogue& texts, int32_t languageId,
                           int32_t keyCode, int32_t profile, int32_t mode)
    : profiles_(profiles), texts_(texts), languageId_(languageId), keyCode_(keyCode), profile_(profile),
      mode_(KnownMode(mode))
{
    LoadBKImage(u"bk_prompt.png");
    SetBackMode(1, 30);
}

// The dialog is a local of the lambda given to UiCall. A failed Create and every result other than
// kModalOk both reach the caller as kModalCancel.
int CustomKeyDlg::Run(MWindow& owner, ProfileDatabase& profiles, const TextCatalogue& texts, int32_t languageId,
                      int32_t keyCode, int32_t profile, int32_t mode)
{
    return UiCall([&] {
        CustomKeyDlg dialog(profiles, texts, languageId, keyCode, profile, mode);
        if (!dialog.Create(&owner, kWindowTitle, 0, 0, kWidth, kHeight))
            return kModalCancel;
        dialog.CenterWindow();
        const int result = dialog.ShowModal();
        dialog.DestroyDialog();
        return result == kModalOk ? kModalOk : kModalCancel;
    });
}

// The dialog is found by its window title, so a hidden dialog with that title counts as not open.
CustomKeyDlg* CustomKeyDlg::FindOpen()
{
    return UiCall([] {
        auto* dialog = dynamic_cast<CustomKeyDlg*>(MWindow::FindByTitle(kWindowTitle));
        return dialog && dialog->IsWindowVisible() ? dialog : nullptr;
    });
}

void CustomKeyDlg::InitUI()
{
    const int w = GetClientWidth();
    const int h = GetClientHeight();
    const Text modeText = texts_.LoadText(ModeText(mode_));

    if (auto* bar = dynamic_cast<CArea*>(CreateArea(CArea::kClassName, kTitleBar, {1, 1, w - 1, 51}, {})))
        bar->SetTransparent(100, 100, MakeRgb(55, 55, 55) & 0xFFFFFF);
    if (auto* title = CreateControl<MText>(kTitle, {w / 2 - 100, 1, w / 2 + 100, 51}, modeText)) {
        title->SetFontSize(16);
        title->SetBold(true);
        title->SetAlignment(MControlFont::kAlignCenter);
        title->SetVAlignment(MControlFont::kVAlignCenter);
    }
    if (auto* close = CreateControl<CImageButton>(kCloseButton, {w - 40, 15, w - 20, 35})) {
        close->SetImage(u"sysbtn_close.png", 4);
        close->SetTooltip(texts_.LoadText(kTextClose));
    }
    if (auto* frame = dynamic_cast<CArea*>(CreateArea(CArea::kClassName, kKeyFrame, {50, 130, 170, 198}, {})))
        frame->SetTransparent(30, 80, MakeRgb(0, 180, 255) & 0xFFFFFF);
    if (auto* label = CreateControl<MText>(kKeyLabel, {50, 130, 170, 198}, Text(UsageLabel(keyCode_)))) {
        label->SetFontSize(20);
        label->SetBold(true);
        label->SetAlignment(MControlFont::kAlignCenter);
        label->SetVAlignment(MControlFont::kVAlignCenter);
    }
    if (auto* arrow = CreateControl<MText>(kArrow, {170, 130, 200, 198}, u"\u2192")) {
        arrow->SetFontSize(20);
        arrow->SetAlignment(MControlFont::kAlignCenter);
        arrow->SetVAlignment(MControlFont::kVAlignCenter);
    }
    CreateControl<MText>(kKindCaption, {}, texts_.LoadText(kTextKind));
    // Holds one item only: the current mode, with mode_ as its data, which Apply reads back as the
    // type it stores.
    if (auto* kind = CreateControl<MComboBox>(kKindList, {})) {
        kind->SetImage(u"img_combobox.png", 4);
        kind->AddString(modeText, mode_);
        kind->SetCurSel(0);
    }
    // Macro and shortcut modes show only the choice list beside the arrow; the four other modes
    // get their editor from CreateActionEditors.
    if (mode_ == kMacroMode || mode_ == kShortcutMode) {
        if (auto* choices = CreateControl<MComboBox>(kChoiceList, {200, 147, 400, 177}))
            choices->SetImage(u"img_combobox.png", 4);
    } else {
        CreateActionEditors(w);
    }
    if (auto* ok = CreateControl<MButton>(kOkButton, {w - 150, h - 40, w - 50, h - 10}, texts_.LoadText(kTextOk))) {
        ok->SetImage(u"btn_apply.png", 4);
        ok->SetFontSize(14);
    }
}

// Each editor spans from x 200 to 24 pixels short of the right edge. The caption above it uses
// kTextProgramCaption unless a case below changes it.
void CustomKeyDlg::CreateActionEditors(int width)
{
    const int right = width - 24;
    int caption = kTextProgramCaption;
    switch (mode_) {
    case kProgramMode:
        if (auto* icon = CreateControl<MIcon>(kProgramIcon, {200, 147, 230, 177}))
            icon->SetIcon({});
        if (auto* choices = CreateControl<MComboBox>(kChoiceList, {236, 147, right, 177}))
            choices->SetImage(u"img_combobox.png", 4);
        if (auto* browse = CreateControl<MButton>(kBrowseButton, {236, 185, 356, 213}, texts_.LoadText(kTextBrowse))) {
            browse->SetImage(u"btn_apply.png", 4);
            browse->SetFontSize(12);
        }
        break;
    case kWebMode:
        caption = kTextAddressCaption;
        if (auto* edit = CreateControl<MEdit>(kAddressEdit, {200, 147, right, 177})) {
            edit->SetLimitText(kMaxAddress);
            edit->SetFontSize(13);
        }
        break;
    case kTextMode:
        caption = kTextTextCaption;
        if (auto* area = CreateControl<MTextArea>(kTextArea, {200, 122, right, 222})) {
            area->SetLimitText(kMaxTypedText);
            area->SetFontSize(13);
        }
        break;
    // Only kProfileMode reaches here, since mode_ is a known mode and InitUI sends macro and
    // shortcut modes elsewhere.
    default:
        caption = kTextProfileCaption;
        if (auto* choices = CreateControl<MComboBox>(kChoiceList, {200, 147, right, 177}))
            choices->SetImage(u"img_combobox.png", 4);
        break;
    }
    // The text area starts at y 122, so its caption sits at 94 to 118; the other editors start at
    // 147 and get 117 to 141.
    const int captionBottom = mode_ == kTextMode ? 118 : 141;
    if (auto* text = CreateControl<MText>(kFieldCaption, {200, captionBottom - 24, right, captionBottom},
                                          texts_.LoadText(caption))) {
        text->SetFontSize(13);
        text->SetVAlignment(MControlFont::kVAlignCenter);
    }
}

// The choice list is filled once here; web and text modes have no such list, so FillChoices does
// nothing for them.
bool CustomKeyDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    FillChoices();
    return true;
}

// Rebuilds the list from scratch. Macro items carry their macro_id and shortcut items their number
// 1 to 15, which Apply stores as the action's value; programs and profiles are filled by their own
// methods.
void CustomKeyDlg::FillChoices()
{
    auto* choices = FindControl<MComboBox>(kChoiceList);
    if (!choices)
        return;
    choices->DeleteAllItems();
    if (mode_ == kProgramMode) {
        FillPrograms();
        return;
    }
    if (mode_ == kProfileMode) {
        FillProfiles();
        return;
    }
    if (mode_ == kMacroMode) {
        std::vector<MacroInfo> macros;
        profiles_.ListMacros(macros);
        const Text base = texts_.LoadText(kTextMacroBase);
        for (const MacroInfo& macro : macros)
            choices->AddString(DisplayMacroName(macro.name, languageId_, base), macro.macro_id);
    } else {
        for (int n = 1; n <= kShortcuts; ++n)
            choices->AddString(texts_.LoadText(kTextFirstShortcut - 1 + n), n);
    }
    choices->SetCurSel(0);
}

void CustomKeyDlg::FillPrograms()
{
    auto* choices = FindControl<MComboBox>(kChoiceList);
    if (!choices)
        return;
    // The folders come from the XDG variables only when SetDataFolders gave none, and are kept for
    // later fills.
    if (dataFolders_.empty())
        dataFolders_ = XdgDataFolders(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME"));
    // Each item's data is its index into programs_, which ShowProgramIcon and ApplyAction use to
    // find the program, so the list and programs_ are rebuilt together.
    programs_.clear();
    for (DesktopEntry& entry : InstalledApplications(dataFolders_, EntryLocale(languageId_)))
        programs_.push_back({std::move(entry.name), Utf8ToText(entry.path), std::move(entry.icon)});
    for (size_t i = 0; i < programs_.size(); ++i)
        choices->AddString(programs_[i].name, static_cast<int64_t>(i));
    choices->SetCurSel(programs_.empty() ? -1 : 0);
    ShowProgramIcon();
}

// The key's own profile is left out, so an empty list means there is no other profile; ApplyAction
// then passes profile 0 and gets kTextNoOtherProfile.
void CustomKeyDlg::FillProfiles()
{
    auto* choices = FindControl<MComboBox>(kChoiceList);
    if (!choices)
        return;
    std::vector<ProfileInfo> profiles;
    profiles_.ListProfiles(profiles);
    const Text base = texts_.LoadText(kTextProfileBase);
    for (const ProfileInfo& profile : profiles) {
        if (profile.profile != profile_)
            choices->AddString(DisplayProfileName(profile.name, languageId_, base), profile.profile);
    }
    choices->SetCurSel(choices->GetItemCount() > 0 ? 0 : -1);
}

// With nothing chosen, the index is set to programs_.size(), which is out of range and shows an
// empty icon; so does any data past the end.
void CustomKeyDlg::ShowProgramIcon()
{
    auto* icon = FindControl<MIcon>(kProgramIcon);
    auto* choices = FindControl<MComboBox>(kChoiceList);
    if (!icon || !choices)
        return;
    const int chosen = choices->GetCurSel();
    const auto index = chosen < 0 ? programs_.size() : static_cast<size_t>(choices->GetCurData());
    icon->SetIcon(index < programs_.size() ? programs_[index].icon : Text());
}

// An empty path means the chooser was dismissed, and nothing changes. An executable file is
// appended to programs_ without an icon, its list item gets the new index as data, and AddString's
// returned position selects it.
void CustomKeyDlg::BrowseProgram()
{
    auto* choices = FindControl<MComboBox>(kChoiceList);
    if (!choices)
        return;
    DialogFileChooser chooser;
    const Text path = chooser.ChooseOpenFile(*this, {});
    if (path.empty())
        return;
    if (!IsExecutableFile(TextToUtf8(path))) {
        Refuse(kTextNoProgram);
        return;
    }
    programs_.push_back({FileNameOf(path), path, Text()});
    choices->SetCurSel(choices->AddString(FileNameOf(path), static_cast<int64_t>(programs_.size() - 1)));
    ShowProgramIcon();
}

// The message box is titled with the mode's name, so each refusal says which kind of action
// failed.
void CustomKeyDlg::Refuse(int messageText)
{
    ShowMessageBox(this, texts_.LoadText(messageText), texts_.LoadText(ModeText(mode_)),
                   CUIMessageBox::kStyleOneButton, texts_);
}

// Collects the editor's input and refuses it with its refusal text, or otherwise saves it through
// KeyActions::SaveOther along with description and parameter. A kind of 0 means no editor was
// found, since the default ActionInput stays, and it is shown as kTextNotStored.
void CustomKeyDlg::ApplyAction()
{
    ActionInput input;
    auto* choices = FindControl<MComboBox>(kChoiceList);
    const int chosen = choices ? choices->GetCurSel() : -1;
    switch (mode_) {
    case kProgramMode: {
        // With three programs and nothing chosen, the index is 3, which is not below the size, so
        // ProgramInput({}, {}) refuses with kTextNoProgram.
        const auto index = chosen < 0 ? programs_.size() : static_cast<size_t>(choices->GetCurData());
        input = index < programs_.size() ? ProgramInput(programs_[index].name, programs_[index].path)
                                         : ProgramInput({}, {});
        break;
    }
    case kWebMode:
        if (auto* edit = FindControl<MEdit>(kAddressEdit))
            input = WebAddressInput(edit->GetText());
        break;
    case kTextMode:
        if (auto* area = FindControl<MTextArea>(kTextArea))
            input = TypedTextInput(area->GetText());
        break;
    default:
        // With nothing chosen, profile 0 makes ProfileSwitchInput refuse; otherwise the item's
        // data is the profile id and its text the shown name.
        input = chosen < 0 ? ProfileSwitchInput(0, {})
                           : ProfileSwitchInput(static_cast<int32_t>(choices->GetCurData()), choices->GetItemText(chosen));
        break;
    }
    if (input.kind == 0 || input.refusalText != 0) {
        Refuse(input.kind == 0 ? kTextNotStored : input.refusalText);
        return;
    }
    KeyAction action;
    action.profile = profile_;
    action.fn_layer = 0;
    action.key_code = keyCode_;
    action.macro_type = input.kind;
    action.macro_desc = input.tipLine;
    const OtherKeySave saved = KeyActions(profiles_).SaveOther(action, input.description, input.parameter);
    // NoFreeId gets its own message; any other outcome but Stored is shown as kTextNotStored.
    if (saved.outcome == OtherKeySave::NoFreeId) {
        Refuse(kTextNoFreeActionId);
        return;
    }
    if (saved.outcome != OtherKeySave::Stored) {
        Refuse(kTextNotStored);
        return;
    }
    DoOK();
}

// Macro and shortcut assignments are stored as one row whose value is the chosen item's data; the
// other modes go to ApplyAction.
void CustomKeyDlg::Apply()
{
    if (mode_ != kMacroMode && mode_ != kShortcutMode) {
        ApplyAction();
        return;
    }
    auto* kind = FindControl<MComboBox>(kKindList);
    auto* choices = FindControl<MComboBox>(kChoiceList);
    if (!kind || !choices)
        return;
    const auto type = static_cast<int32_t>(kind->GetCurData());
    const int chosen = choices->GetCurSel();
    const auto value = chosen < 0 ? 0 : static_cast<int32_t>(choices->GetCurData());
    // A macro without steps would give the key nothing to play; an empty list
    // ends here too.
    if (type == kMacroMode && (chosen < 0 || profiles_.CountMacroRecords(value) <= 0)) {
        ShowMessageBox(this, texts_.LoadText(kTextMacroEmpty), texts_.LoadText(kTextMacro),
                       CUIMessageBox::kStyleOneButton, texts_);
        return;
    }
    // A shortcut with nothing chosen stores nothing and shows no message; the dialog stays open.
    if (chosen < 0)
        return;
    KeyAction action;
    action.profile = profile_;
    action.fn_layer = 0;
    action.key_code = keyCode_;
    action.macro_type = type;
    action.macro_value = value;
    action.macro_desc = choices->GetItemText(chosen);
    // Save returning zero or below counts as a failure.
    if (KeyActions(profiles_).Save(action) <= 0) {
        Refuse(kTextNotStored);
        return;
    }
    DoOK();
}

// Returns 1 for the notifications it handles and 0 for all others. Selection changes are handled
// only in program mode, where they update the icon.
LResult CustomKeyDlg::OnMessage(int id, int code, WParam, LParam)
{
    if (id == kChoiceList && mode_ == kProgramMode && code == kNotifySelChange) {
        ShowProgramIcon();
        return 1;
    }
    if (code != kNotifyClick)
        return 0;
    if (id == kBrowseButton) {
        BrowseProgram();
        return 1;
    }
    if (id == kCloseButton) {
        DoCancel();
        return 1;
    }
    if (id == kOkButton) {
        Apply();
        return 1;
    }
    return 0;
}
